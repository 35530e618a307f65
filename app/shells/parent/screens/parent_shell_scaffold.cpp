#include "parent_shell_scaffold.h"

#include "core/notifications/widgets/notification_bell.h"
#include "shells/shared/widgets/placeholder_page.h"

namespace zorvi {

using namespace Qt::StringLiterals;

ParentShellScaffold::ParentShellScaffold(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    fillWorkspacePlaceholder(this, u"ParentShellScaffold"_s, u"Parent workspace"_s, adultLogOut(container),
                             {new NotificationBell(container)});
}

}  // namespace zorvi
