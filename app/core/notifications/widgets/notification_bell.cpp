/*
 * Mirrors the unread-count provider in the badge through a subscription held as a member, and
 * opens the notifications route on a click.
 */
#include "core/notifications/widgets/notification_bell.h"

#include "core/auth/router/router.h"
#include "core/notifications/notification_providers.h"

namespace zorvi {

using namespace Qt::StringLiterals;

NotificationBell::NotificationBell(ProviderContainer& container, QWidget* parent)
    : IconButton(u"notifications_none"_s, u"Notifications"_s, parent) {
    setObjectName(u"NotificationBell"_s);
    m_count = container.listen(
        notificationUnreadCountProvider,
        [this](const AsyncValue<qint64>& next) {
            if (next.hasValue()) {
                // Clamped before the cast so that a count beyond int cannot wrap: 5,000,000,000
                // becomes 1000, still above the badge's limit.
                setBadgeCount(static_cast<int>(std::clamp<qint64>(next.value(), 0, 1000)));
            }
        },
        true);
    connect(this, &QToolButton::clicked, this, [] {
        if (Navigator* navigator = rootNavigatorKey.currentNavigator()) {
            navigator->router()->push(u"/notifications"_s);
        }
    });
}

}  // namespace zorvi
