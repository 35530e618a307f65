#pragma once

// The frame every staff operation is built on: one request described as data (StaffCall), sent through the
// shared ApiClient, judged by the operation's envelope rule and read into the operation's result.

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/api/api_client.h"
#include "core/api/api_result.h"
#include "core/api/list_reply_reader.h"
#include "core/api/read_reply.h"
#include "core/format/json_fields.h"
#include "shells/staff/data/staff_json.h"

namespace zorvi {

// How an operation judges a reply that the client has already accepted (a 2xx object whose "success" is
// true or whose "status" is "success").
enum class Envelope {
    Client,           // nothing beyond the client's own check
    Success,          // "success" must be the boolean true
    Status,           // "status" must be the text "success"
    SuccessOrStatus,  // either of the two
};

// A file on this computer that an operation uploads: where it lies and the name it is sent under.
struct LocalFile {
    QString path;
    QString name;  // sent as the part's file name, and named in the error when the file cannot be read
};

// A local file sent as one part of a multipart upload.
struct UploadFile {
    QString partName;
    QString path;
    QString displayName;  // the file name sent, and named in the error when the file cannot be read
};

// One request of a staff operation and the rule its reply must pass: a row of an operation table.
// A call with fields or files is sent as a multipart form (fields first, in order); otherwise `json`, when
// given, is the body. Time-outs left empty are the client's defaults. A call by any method but GET is a write,
// unless it only reads: a write that may have been made (its reply never came, or a 500, 502 or 504) says so
// (asWriteFailure).
struct StaffCall {
    QString method = QStringLiteral("GET");
    QString path;
    QueryMap query{};
    std::optional<Json> json{};
    QList<std::pair<QString, QString>> fields{};
    QList<UploadFile> files{};
    std::optional<std::chrono::milliseconds> sendTimeout{};
    std::optional<std::chrono::milliseconds> receiveTimeout{};
    Envelope envelope = Envelope::Client;
    QString fallback{};      // the message of a refusal that names none
    bool readsOnly = false;  // a POST that changes nothing on the server (a report drawn up from the books)
};

// Adds key=value to a query unless the value is empty (an optional filter that was not set).
inline void addUnlessEmpty(QueryMap& query, const QString& key, const QString& value) {
    if (!value.isEmpty()) {
        query.append({key, value});
    }
}

// A call judged by the envelope rule and refused with the fallback; `json`, when given, is the body.
StaffCall judgedCall(QString method, QString path, Envelope envelope, QString fallback,
                     std::optional<Json> json = std::nullopt);
// The same under the rules S ("success" true) and T ("status" "success").
inline StaffCall successCall(QString method, QString path, QString fallback, std::optional<Json> json = std::nullopt) {
    return judgedCall(std::move(method), std::move(path), Envelope::Success, std::move(fallback), std::move(json));
}
inline StaffCall statusCall(QString method, QString path, QString fallback, std::optional<Json> json = std::nullopt) {
    return judgedCall(std::move(method), std::move(path), Envelope::Status, std::move(fallback), std::move(json));
}

// A POST of one local file as the part "file" (after any fields the caller adds), with its own time-outs.
StaffCall fileUpload(QString path, LocalFile file, std::chrono::seconds sendTimeout,
                     std::chrono::seconds receiveTimeout, Envelope envelope = Envelope::Client, QString fallback = {});

// ReplyReader (core/api/read_reply.h) turns an accepted reply into an operation's result; a staff reader throws
// StaffParseError for a record it cannot read.

// Whether an accepted reply passes the rule.
bool passesEnvelope(Envelope envelope, const Json& body);

// The refusal of a reply: the first of "message", "error" and "detail" that is present and not null, as
// text (so 42 gives "42" and "" stays empty), else the fallback; the body attached, no status code.
ServerRejection rejectionFrom(const Json& body, const QString& fallback);

// Reads the call's files (a ClientError naming the first unreadable one, before anything is sent), sends
// the call and applies its envelope: the accepted body, or the error.
QCoro::Task<ApiResult<Json>> sendStaffCall(std::shared_ptr<ApiClient> api, StaffCall call);
// The same, with an accepted reply's bytes first offered to `read` (ApiClient::sendOrRead): none when it took
// them, which vouches for the envelope.
QCoro::Task<ApiResult<std::optional<Json>>> sendStaffCallOrRead(std::shared_ptr<ApiClient> api, StaffCall call,
                                                                ApiClient::BodyReader read);

template <typename T>
QCoro::Task<ApiResult<T>> sendStaffCall(std::shared_ptr<ApiClient> api, StaffCall call, ReplyReader<T> read) {
    QCoro::Task<ApiResult<Json>> sending = sendStaffCall(std::move(api), std::move(call));
    const ApiResult<Json> reply = co_await sending;
    if (const ApiError* error = reply.errorIf()) {
        co_return ApiResult<T>(*error);
    }
    co_return read(reply.data());
}

// Reads an operation's result straight from an accepted reply's bytes when they have the one shape it knows,
// judging the envelope itself; none leaves the reply to the operation's ReplyReader.
template <typename T>
using BytesReader = std::function<std::optional<T>(const QByteArray& body)>;

// sendStaffCall with the reply offered to `readBytes` first; a reply it declines is judged and read by `read`.
template <typename T>
QCoro::Task<ApiResult<T>> sendStaffCall(std::shared_ptr<ApiClient> api, StaffCall call, ReplyReader<T> read,
                                        BytesReader<T> readBytes) {
    // Filled on the thread that decodes the reply, read here once the reply is over.
    auto readData = std::make_shared<std::optional<T>>();
    ApiClient::BodyReader claim = [readData, readBytes = std::move(readBytes)](const QByteArray& body) {
        *readData = readBytes(body);
        return readData->has_value();
    };
    QCoro::Task<ApiResult<std::optional<Json>>> sending =
        sendStaffCallOrRead(std::move(api), std::move(call), std::move(claim));
    const ApiResult<std::optional<Json>> reply = co_await sending;
    if (const ApiError* error = reply.errorIf()) {
        co_return ApiResult<T>(*error);
    }
    if (!reply.data()) {
        co_return ApiResult<T>(*std::move(*readData));
    }
    co_return read(*reply.data());
}

// The readers of the operation tables' result column.

// The reply object itself, for callers that read further keys such as "message".
inline ReplyReader<Json> wholeBody() {
    return [](const Json& body) { return ApiResult<Json>(body); };
}

// A success that carries no data.
inline ReplyReader<std::monostate> noData() {
    return [](const Json&) { return ApiResult<std::monostate>(std::monostate{}); };
}

// The record read from the whole reply.
template <typename T>
ReplyReader<T> parsedBody() {
    return [](const Json& body) { return ApiResult<T>(T::fromJson(body)); };
}

// The list of records under key (recordsUnder).
template <typename T>
ReplyReader<QList<T>> recordsAt(std::string key) {
    return [key = std::move(key)](const Json& body) { return ApiResult<QList<T>>(recordsUnder<T>(body, key)); };
}

// recordsAt read from the bytes of a reply whose "success" is true (reply::readListElementsInPieces), without the
// reply's JSON tree and, for a list of megabytes, on several threads at once: for lists of thousands of records.
template <typename T>
BytesReader<QList<T>> recordsAtInBytes(std::string key) {
    return [key = std::move(key)](const QByteArray& body) -> std::optional<QList<T>> {
        const int most = reply::mostListPieces();
        std::vector<QList<T>> pieces;
        pieces.resize(std::size_t(most));
        const auto take = [&pieces](int piece, const Json& element) {
            pieces[std::size_t(piece)].append(T::fromJson(element));
        };
        const int count = reply::readListElementsInPieces(body, key, most, take);
        if (count == 0) {
            return std::nullopt;
        }
        pieces.resize(std::size_t(count));
        qsizetype size = 0;
        for (const QList<T>& piece : pieces) {
            size += piece.size();
        }
        QList<T> records = std::move(pieces.front());
        records.reserve(size);
        for (auto piece = pieces.begin() + 1; piece != pieces.end(); ++piece) {
            records.append(std::move(*piece));
        }
        return records;
    };
}

// Every element of the list under key as text (textsUnder).
inline ReplyReader<QStringList> textsAt(std::string key) {
    return [key = std::move(key)](const Json& body) { return ApiResult<QStringList>(textsUnder(body, key)); };
}

// Whether the reply carries a body with its refusal.
enum class WithBody { No, Yes };

// The record read from the object under key; a reply without that object is refused with `missing`.
template <typename T>
ReplyReader<T> recordAt(std::string key, QString missing, WithBody withBody) {
    return [key = std::move(key), missing = std::move(missing), withBody](const Json& body) -> ApiResult<T> {
        const Json* object = presentField(body, key);
        if (!object || !object->is_object()) {
            return ServerRejection{missing, std::nullopt,
                                   withBody == WithBody::Yes ? std::optional<Json>(body) : std::nullopt};
        }
        return T::fromJson(*object);
    };
}

// The record read from the whole reply, accepted only when its own flag is set; otherwise refused with its own
// reason, else the fallback.
template <typename T>
ReplyReader<T> judgedByItself(bool T::*flag, std::optional<QString> T::*reason, QString fallback) {
    return [flag, reason, fallback = std::move(fallback)](const Json& body) -> ApiResult<T> {
        T result = T::fromJson(body);
        if (!(result.*flag)) {
            return ServerRejection{(result.*reason).value_or(fallback), std::nullopt, body};
        }
        return result;
    };
}

}  // namespace zorvi
