#pragma once

#include <QCoroTask>
#include <memory>

#include "core/api/api_result.h"
#include "core/notifications/app_notification.h"

namespace zorvi {

class ApiClient;

// The REST calls of the notification centre, through the shared client (bearer token, success envelope).
class NotificationRepository {
public:
    static constexpr int kPageSize = 100;

    explicit NotificationRepository(std::shared_ptr<ApiClient> api);

    // The first page of the latest notifications, in the server's order. A refused or failed request
    // gives the error; a reply that cannot be read throws NotificationParseError.
    QCoro::Task<ApiResult<QList<AppNotification>>> fetchNotifications();
    // The unread count; same rules.
    QCoro::Task<ApiResult<qint64>> fetchUnreadCount();
    // Whether the server accepted the call.
    QCoro::Task<bool> markRead(qint64 id);
    QCoro::Task<bool> markAllRead();

    // The notifications of a list reply: "data" as an array of objects, anything else none.
    static QList<AppNotification> parseList(const Json& reply);
    // The "count" of a count reply: a number truncated, missing gives 0.
    static qint64 parseCount(const Json& reply);

private:
    std::shared_ptr<ApiClient> m_api;
};

}  // namespace zorvi
