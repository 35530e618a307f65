#pragma once

#include <QCoroTask>
#include <memory>

#include "core/api/api_result.h"
#include "core/notifications/app_notification.h"
#include "core/notifications/broadcast_attachment.h"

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

    // The media files of a broadcast, in the server's order ("data" not an array gives none).
    QCoro::Task<ApiResult<QList<BroadcastAttachment>>> fetchBroadcastMedia(qint64 broadcastId);
    // The bytes of one media file of a broadcast.
    QCoro::Task<ApiResult<QByteArray>> fetchMediaFile(qint64 mediaId);
    // The PDF of an appraisal-report notification.
    QCoro::Task<ApiResult<QByteArray>> fetchReport(qint64 notificationId);

    // The notifications of a list reply: "data" as an array of objects, anything else none.
    static QList<AppNotification> parseList(const Json& reply);
    // The "count" of a count reply: a number truncated, missing gives 0.
    static qint64 parseCount(const Json& reply);
    // The attachments of a media-list reply: "data" as an array of objects, anything else none.
    static QList<BroadcastAttachment> parseMedia(const Json& reply);

private:
    std::shared_ptr<ApiClient> m_api;
};

}  // namespace zorvi
