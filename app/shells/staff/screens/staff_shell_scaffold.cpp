#include "staff_shell_scaffold.h"

#include "core/notifications/widgets/notification_bell.h"
#include "shells/shared/widgets/placeholder_page.h"

namespace zorvi {

using namespace Qt::StringLiterals;

StaffShellScaffold::StaffShellScaffold(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    fillWorkspacePlaceholder(this, u"StaffShellScaffold"_s, u"Staff workspace"_s, adultLogOut(container),
                             {new NotificationBell(container)});
}

}  // namespace zorvi
