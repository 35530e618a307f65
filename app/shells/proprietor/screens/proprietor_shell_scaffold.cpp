#include "proprietor_shell_scaffold.h"

#include "core/notifications/widgets/notification_bell.h"
#include "shells/shared/widgets/placeholder_page.h"

namespace zorvi {

using namespace Qt::StringLiterals;

ProprietorShellScaffold::ProprietorShellScaffold(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    fillWorkspacePlaceholder(this, u"ProprietorShellScaffold"_s, u"Proprietor workspace"_s, adultLogOut(container),
                             {new NotificationBell(container)});
}

}  // namespace zorvi
