/*
 * Merges changes of the app mode and of the settled session into one signal, through a guarded
 * pointer because the listeners belong to ref and may outlive this object.
 */
#include "router_session_signal.h"

#include <QPointer>

#include "core/auth/auth_providers.h"

namespace zorvi {

RouterSessionSignal::RouterSessionSignal(Ref& ref, QObject* parent) : QObject(parent) {
    QPointer<RouterSessionSignal> self(this);
    ref.listen(appModeProvider, [self](const AppMode&) {
        if (self) {
            Q_EMIT self->changed();
        }
    });
    ref.listen(authSessionProvider, [self](const AsyncValue<AuthSession>& next) {
        if (self && !next.isLoading()) {
            Q_EMIT self->changed();
        }
    });
}

}  // namespace zorvi
