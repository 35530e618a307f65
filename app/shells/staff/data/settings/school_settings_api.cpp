/*
 * Loads and changes the school's settings, logo and documents over the API, giving results that
 * carry either a value or a text for the user. JSON replies pass through one judgement: a client
 * error first, then the body's "success", then its failure text. The public methods chain small
 * coroutines, with settingsCall sending, boundedSettingsLoad adding a time limit for loads, and a
 * last step picking out the value. Uploads read the file first and then share the same judgement,
 * while the logo download reports just bytes or nothing.
 */
#include "shells/staff/data/settings/school_settings_api.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <optional>

#include "core/api/api_client.h"
#include "core/api/endpoints.h"
#include "core/format/json_fields.h"
#include "core/format/text_format.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

bool settingsSucceeded(const Json& body) {
    const Json* success = presentField(body, "success");
    // Only the JSON value true counts. A body with 1 or "true" compares unequal and is treated as
    // a failure.
    return success && *success == Json(true);
}

// The reply's "message" as text, else the fallback.
QString settingsMessage(const Json& body, const QString& fallback) {
    const Json* message = presentField(body, "message");
    return message ? jsonValueAsText(*message) : fallback;
}

// Any reply of the client as the layer judges it: its error's message (a write's as TextResult::writeFailure gives
// it), the body when "success" is true, else the body's own failure text.
TextResult<Json> judgedReply(const ApiResult<Json>& reply, const QString& fallback, bool writes) {
    // The error is looked at first because the body can be read only from a reply without one.
    if (const ApiError* error = reply.errorIf()) {
        return writes ? TextResult<Json>::writeFailure(*error) : TextResult<Json>::readFailure(*error);
    }
    if (!settingsSucceeded(reply.data())) {
        return TextResult<Json>::error(SchoolSettingsApi::failureText(reply.data(), fallback), FailureKind::Refused);
    }
    return TextResult<Json>::ok(reply.data());
}

// Exceptions end here as an ordinary error result, so the steps that await this call need no
// handling of their own for a failed send.
QCoro::Task<TextResult<Json>> settingsCall(std::shared_ptr<ApiClient> api, QString method, QString path,
                                           std::optional<Json> body, QString fallback) {
    try {
        ApiClient::SendOptions options;
        if (body) {
            options.body = RequestBody(std::move(*body));
        }
        // This has to be worked out before the next statement moves method away. POST and DELETE
        // count as writes, and their errors are worded by writeFailure.
        const bool writes = method != u"GET";
        auto sending = api->send(std::move(method), std::move(path), std::move(options));
        const ApiResult<Json> reply = co_await sending;
        co_return judgedReply(reply, fallback, writes);
    } catch (...) {
        co_return TextResult<Json>::error(serverUnreachableText());
    }
}

QCoro::Task<TextResult<Json>> boundedSettingsLoad(std::shared_ptr<ApiClient> api, std::shared_ptr<Clock> clock,
                                                  QString path, QString fallback) {
    // The limit applies to the settings and document loads. Updates and deletes call settingsCall
    // directly and are not cut off by it.
    auto bounded = boundedCall<Json>(std::move(clock),
                                     settingsCall(std::move(api), u"GET"_s, std::move(path), std::nullopt, fallback),
                                     SchoolSettingsApi::kLoadLimit);
    co_return co_await bounded;
}

// An empty file gives an empty array, which is still a value; nullopt is kept for a file that
// could not be opened or read.
std::optional<QByteArray> readSettingsFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray content = file.readAll();
    // readAll has no way to report a failure in its return value, so the file's error state is
    // what tells a partial read from a complete one.
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return content;
}

// One multipart field "file" under the path's last component; the reply's message or "Uploaded.".
QCoro::Task<TextResult<QString>> uploadSettingsFile(std::shared_ptr<ApiClient> api, QString path, QString filePath,
                                                    QByteArray contentType) {
    // Checked before anything is read or sent, so a wrong path gets its own message instead of a
    // general read error.
    if (!QFileInfo::exists(filePath)) {
        co_return TextResult<QString>::error(u"File does not exist: "_s + filePath);
    }
    try {
        // Read on a pool thread: a large PDF must not stall the window.
        QFuture<std::optional<QByteArray>> reading = QtConcurrent::run(readSettingsFile, filePath);
        std::optional<QByteArray> content = co_await reading;
        if (!content) {
            co_return TextResult<QString>::error(u"Upload error: could not read "_s + filePath);
        }
        MultipartForm form;
        form.addFile(u"file"_s, QFileInfo(filePath).fileName(), std::move(*content), contentType);
        auto sending = api->post(std::move(path), RequestBody(std::move(form)), SchoolSettingsApi::kUploadSendTimeout,
                                 SchoolSettingsApi::kUploadReceiveTimeout);
        // The last argument marks the upload as a write, so a client error is worded as for the
        // other changes.
        const TextResult<Json> reply = judgedReply(co_await sending, u"Upload failed"_s, true);
        if (!reply.isOk()) {
            co_return TextResult<QString>::failureOf(reply);
        }
        co_return TextResult<QString>::ok(settingsMessage(reply.data(), u"Uploaded."_s));
    } catch (const std::exception& e) {
        co_return TextResult<QString>::error(u"Upload error: "_s + QString::fromUtf8(e.what()));
    }
}

// The task is taken by value, so it lives in this coroutine's frame until the awaited reply is in.
QCoro::Task<TextResult<QString>> settingsAction(QCoro::Task<TextResult<Json>> call, QString done) {
    const TextResult<Json> reply = co_await call;
    if (!reply.isOk()) {
        co_return TextResult<QString>::failureOf(reply);
    }
    // An empty done text means the reply's own message is ignored and "Saved." is shown. With
    // "Deleted." the server's message is shown if it has one, and "Deleted." otherwise.
    co_return TextResult<QString>::ok(done.isEmpty() ? u"Saved."_s : settingsMessage(reply.data(), done));
}

QCoro::Task<TextResult<Json>> settingsObject(QCoro::Task<TextResult<Json>> call) {
    const TextResult<Json> reply = co_await call;
    if (!reply.isOk()) {
        co_return reply;
    }
    const Json* settings = presentField(reply.data(), "settings");
    // A reply can succeed and still hold no settings object; callers get an error then, so an ok
    // result is always an object.
    if (!settings || !settings->is_object()) {
        co_return TextResult<Json>::error(u"Settings payload was not a map."_s);
    }
    co_return TextResult<Json>::ok(*settings);
}

QCoro::Task<TextResult<QList<Json>>> documentObjects(QCoro::Task<TextResult<Json>> call) {
    const TextResult<Json> reply = co_await call;
    if (!reply.isOk()) {
        co_return TextResult<QList<Json>>::failureOf(reply);
    }
    QList<Json> documents;
    const Json* data = presentField(reply.data(), "data");
    // Missing or non-list data gives an empty list and not an error. Of [{"name":"a"}, null, 3]
    // only the first item is kept.
    if (data && data->is_array()) {
        for (const Json& item : *data) {
            if (item.is_object()) {
                documents.append(item);
            }
        }
    }
    co_return TextResult<QList<Json>>::ok(std::move(documents));
}

// Each failure, thrown or returned, becomes nullopt, so the caller cannot tell a missing logo from
// a lost connection.
QCoro::Task<std::optional<QByteArray>> logoBytes(std::shared_ptr<ApiClient> api, QString path) {
    try {
        auto fetching = api->sendGetBinary(std::move(path));
        ApiResult<QByteArray> reply = co_await fetching;
        if (reply.hasError()) {
            co_return std::nullopt;
        }
        co_return std::move(reply).data();
    } catch (...) {
        co_return std::nullopt;
    }
}

}  // namespace

// The calls copy these shared pointers into their coroutines, so a request under way keeps the
// client alive even if this object is destroyed.
SchoolSettingsApi::SchoolSettingsApi(std::shared_ptr<ApiClient> api, std::shared_ptr<Clock> clock)
    : m_api(std::move(api)), m_clock(std::move(clock)) {}

QString SchoolSettingsApi::documentsPath(const QString& audience) {
    // Everything other than kStaffDocuments, an empty text included, leads to the parent and
    // student documents.
    return audience == kStaffDocuments ? u"/admin/settings/documents/staff"_s
                                       : u"/admin/settings/documents/parent-students"_s;
}

QString SchoolSettingsApi::failureText(const Json& body, const QString& fallback) {
    // The order decides which text wins: a body with "detail" and "message" but no "error" shows
    // "message".
    for (const char* key : {"error", "message", "detail"}) {
        if (const Json* value = presentField(body, key)) {
            return jsonValueAsText(*value);
        }
    }
    return fallback;
}

// The load is sent and timed by the inner task; the outer one then unwraps "settings" from the
// reply.
QCoro::Task<TextResult<Json>> SchoolSettingsApi::fetchAllSettings() const {
    return settingsObject(boundedSettingsLoad(m_api, m_clock, u"/admin/settings/all"_s, u"Failed to load settings"_s));
}

QCoro::Task<TextResult<QString>> SchoolSettingsApi::updateSettings(Json changes) const {
    return settingsAction(
        settingsCall(m_api, u"POST"_s, u"/admin/settings/update"_s, std::move(changes), u"Failed to update settings"_s),
        QString());
}

QCoro::Task<TextResult<QString>> SchoolSettingsApi::uploadLogo(QString filePath) const {
    // The type goes by the file name alone, in any letter case: "LOGO.PNG" is sent as image/png
    // and names without that ending as image/jpeg. It is worked out before filePath is moved.
    const QByteArray type = filePath.toLower().endsWith(u".png"_s) ? "image/png" : "image/jpeg";
    return uploadSettingsFile(m_api, u"/admin/settings/logo"_s, std::move(filePath), type);
}

QCoro::Task<std::optional<QByteArray>> SchoolSettingsApi::fetchLogo(qint64 stamp) const {
    // Stamp 5 asks for "?v=5". A new stamp makes a different address, so a cache that goes by
    // address does not answer with the earlier image.
    return logoBytes(m_api, u"/admin/settings/logo?v="_s + QString::number(stamp));
}

QCoro::Task<TextResult<QList<Json>>> SchoolSettingsApi::listDocuments(QString audience) const {
    return documentObjects(boundedSettingsLoad(m_api, m_clock, documentsPath(audience), u"Failed to load documents"_s));
}

QCoro::Task<TextResult<QString>> SchoolSettingsApi::uploadDocument(QString audience, QString filePath) const {
    return uploadSettingsFile(m_api, documentsPath(audience), std::move(filePath), "application/pdf");
}

QCoro::Task<TextResult<QString>> SchoolSettingsApi::deleteDocument(QString audience, QString name) const {
    return settingsAction(
        settingsCall(m_api, u"DELETE"_s, documentsPath(audience) + u'/' + Endpoints::encodePathSegment(name),
                     std::nullopt, u"Failed to delete"_s),
        u"Deleted."_s);
}

}  // namespace zorvi
