/*
 * Sends the notification requests through the shared client and turns JSON replies into typed
 * values. Each fetch of JSON hands an error result on unchanged and gives a successful reply to a
 * static parser, which needs no repository or network. Failures thus travel two ways: a refused
 * request as an ApiError in the result, an unreadable reply as an exception out of the awaited
 * task.
 */
#include "notification_repository.h"

#include <cmath>

#include "core/api/api_client.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

void requireObject(const Json& reply) {
    if (!reply.is_object()) {
        throw NotificationParseError("The server's reply could not be read.");
    }
}

}  // namespace

NotificationRepository::NotificationRepository(std::shared_ptr<ApiClient> api) : m_api(std::move(api)) {}

QList<AppNotification> NotificationRepository::parseList(const Json& reply) {
    requireObject(reply);
    QList<AppNotification> list;
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_array()) {
        return list;
    }
    for (const Json& item : *data) {
        // Entries that are not objects are skipped, but an object with a non-numeric id makes
        // fromJson throw, and the whole list is lost with it.
        if (item.is_object()) {
            list.append(AppNotification::fromJson(item));
        }
    }
    return list;
}

qint64 NotificationRepository::parseCount(const Json& reply) {
    requireObject(reply);
    const auto count = reply.find("count");
    // A missing or null count means 0, whereas a count of another type, such as "3" as text,
    // throws.
    if (count == reply.end() || count->is_null()) {
        return 0;
    }
    if (!count->is_number()) {
        throw NotificationParseError("The unread count could not be read.");
    }
    return truncatedJsonNumber(*count);
}

// Has no requireObject step, unlike the other two parsers, and looks "data" up through
// presentField, so a null there gives an empty list.
QList<BroadcastAttachment> NotificationRepository::parseMedia(const Json& reply) {
    QList<BroadcastAttachment> list;
    const Json* data = presentField(reply, "data");
    if (!data || !data->is_array()) {
        return list;
    }
    for (const Json& item : *data) {
        if (item.is_object()) {
            list.append(BroadcastAttachment::fromJson(item));
        }
    }
    return list;
}

QCoro::Task<ApiResult<QList<AppNotification>>> NotificationRepository::fetchNotifications() {
    // The local copy keeps the client alive across the suspension even if the repository goes away
    // meanwhile; nothing after the co_await touches a member. The other requests do the same.
    const auto api = m_api;
    QueryMap query;
    // One page is requested, from offset 0, so notifications beyond the first kPageSize are not
    // loaded.
    query.append({u"limit"_s, QString::number(kPageSize)});
    query.append({u"offset"_s, u"0"_s});
    const QString path = u"/admin/push/notifications"_s;
    ApiResult<Json> reply = co_await api->get(path, std::move(query));
    if (const ApiError* error = reply.errorIf()) {
        // The error is taken out and returned by itself because the reply's result type,
        // ApiResult<Json>, differs from this task's.
        co_return *error;
    }
    co_return parseList(reply.data());
}

QCoro::Task<ApiResult<qint64>> NotificationRepository::fetchUnreadCount() {
    const auto api = m_api;
    const QString path = u"/admin/push/notifications/unread-count"_s;
    ApiResult<Json> reply = co_await api->get(path);
    if (const ApiError* error = reply.errorIf()) {
        co_return *error;
    }
    co_return parseCount(reply.data());
}

QCoro::Task<bool> NotificationRepository::markRead(qint64 id) {
    const auto api = m_api;
    const QString path = u"/admin/push/notifications/%1/read"_s.arg(id);
    const ApiResult<Json> reply = co_await api->post(path);
    // Just the outcome is kept; the reason for a refusal is dropped here.
    co_return reply.isSuccess();
}

QCoro::Task<bool> NotificationRepository::markAllRead() {
    const auto api = m_api;
    const QString path = u"/admin/push/notifications/read-all"_s;
    const ApiResult<Json> reply = co_await api->post(path);
    co_return reply.isSuccess();
}

QCoro::Task<ApiResult<QList<BroadcastAttachment>>> NotificationRepository::fetchBroadcastMedia(qint64 broadcastId) {
    const auto api = m_api;
    const QString path = u"/admin/broadcast/%1/media"_s.arg(broadcastId);
    ApiResult<Json> reply = co_await api->get(path);
    if (const ApiError* error = reply.errorIf()) {
        co_return *error;
    }
    co_return parseMedia(reply.data());
}

QCoro::Task<ApiResult<QByteArray>> NotificationRepository::fetchMediaFile(qint64 mediaId) {
    const auto api = m_api;
    // The binary result, bytes or error, is passed on as it is. Awaiting it here, and not
    // returning the inner task, holds api until the download ends.
    co_return co_await api->sendGetBinary(u"/admin/broadcast/media/%1/file"_s.arg(mediaId));
}

QCoro::Task<ApiResult<QByteArray>> NotificationRepository::fetchReport(qint64 notificationId) {
    const auto api = m_api;
    co_return co_await api->sendGetBinary(u"/admin/push/notifications/%1/report"_s.arg(notificationId));
}

}  // namespace zorvi
