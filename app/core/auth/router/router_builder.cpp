/*
 * Connects a router to the session: its redirect reads the app mode and session afresh on each
 * run, and a session signal makes it run again through refresh(). The signal object and the
 * navigator binding end together when ref is disposed.
 */
#include "router_builder.h"

#include "core/auth/auth_providers.h"
#include "core/auth/router/router_redirect.h"
#include "core/auth/router/router_session_signal.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> shellOf(const AsyncValue<AuthSession>& session) {
    // A session in error yields no shell, even if it also holds a value.
    if (!session.hasValue() || session.hasError()) {
        return std::nullopt;
    }
    return session.value().shell;
}

}  // namespace

std::shared_ptr<Router> buildRouter(Ref& ref, QList<Route> routes) {
    // Shared, because copies of the std::function must all work on the same forced-change flag.
    auto redirect = std::make_shared<RouterRedirect>();
    Ref reader = ref;
    auto router = std::make_shared<Router>(
        std::move(routes),
        [reader, redirect](const RouteState& state) mutable -> std::optional<QString> {
            // The router can be held longer than the ref is mounted; from then on providers are
            // not read and locations stand as given.
            if (!reader.mounted()) {
                return std::nullopt;
            }
            return (*redirect)(reader.read(appModeProvider), state.path, shellOf(reader.read(authSessionProvider)));
        },
        u"/"_s);

    auto* signal = new RouterSessionSignal(ref);
    QObject::connect(signal, &RouterSessionSignal::changed, router.get(), &Router::refresh);

    rootNavigatorKey.bind(&router->navigator());
    Router* bound = router.get();
    ref.onDispose([signal, bound] {
        rootNavigatorKey.unbind(&bound->navigator());
        delete signal;
    });
    return router;
}

}  // namespace zorvi
