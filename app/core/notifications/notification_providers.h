#pragma once

#include <QCoroTask>
#include <QList>
#include <memory>

#include "core/notifications/app_notification.h"
#include "core/notifications/notification_repository.h"
#include "core/providers/provider_container.h"

namespace zorvi {

QCoro::Task<QList<AppNotification>> loadNotifications(Ref& ref);
QCoro::Task<qint64> loadNotificationUnreadCount(Ref& ref);

// Follows the shared client, so a new session's token is used.
std::shared_ptr<NotificationRepository> makeNotificationRepository(Ref& ref);

extern const Provider<std::shared_ptr<NotificationRepository>> notificationRepositoryProvider;

// The latest notifications of the signed-in person; empty when signed out or when the request fails.
// Discarded when no page watches it, so opening the list always reads afresh.
extern const FutureProvider<QList<AppNotification>> notificationsProvider;

// The unread count; 0 when signed out or when the request fails. Kept once read, so a bell shown
// again has its last count at once.
extern const FutureProvider<qint64> notificationUnreadCountProvider;

// The mark-as-read calls: whatever the outcome, the count and the list are read again afterwards.
class NotificationActions : public std::enable_shared_from_this<NotificationActions> {
public:
    explicit NotificationActions(Ref ref) : m_ref(std::move(ref)) {}

    QCoro::Task<bool> markRead(qint64 id);
    QCoro::Task<bool> markAllRead();

private:
    void rereadAll();

    Ref m_ref;
};

extern const Provider<std::shared_ptr<NotificationActions>> notificationActionsProvider;

// True when the server accepted the call.
QCoro::Task<bool> markNotificationRead(ProviderContainer& container, qint64 id);
QCoro::Task<bool> markAllNotificationsRead(ProviderContainer& container);

}  // namespace zorvi
