/*
 * Carries one staff request from its description to a judged reply. The builders fill a StaffCall;
 * sendStaffCallOrRead turns it into a body, reading any files on a pool thread first, sends it,
 * marks failed writes and applies the envelope last. sendStaffCall is the same path without a byte
 * reader, for callers that want the JSON body.
 */
#include "shells/staff/data/staff_request.h"

#include <QCoroFuture>
#include <QFile>
#include <QMimeDatabase>
#include <QtConcurrent/QtConcurrentRun>

#include "core/format/text_format.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Both lists run parallel to the files asked for, index by index. Once unreadable is set they hold
// only the files before the failed one, so check it before indexing.
struct ReadUploads {
    QList<QByteArray> contents;
    QList<QByteArray> contentTypes;
    std::optional<QString> unreadable;  // display name of the first file that could not be read
};

// Runs on a pool thread, so a large attachment never stalls the window. Stops at the first failure.
ReadUploads readUploads(const QList<UploadFile>& files) {
    ReadUploads read;
    const QMimeDatabase mimeTypes;
    for (const UploadFile& file : files) {
        QFile in(file.path);
        QByteArray content;
        if (in.open(QIODevice::ReadOnly)) {
            content = in.readAll();
        }
        // Two failures are caught here: a file that did not open, and one whose reading broke off,
        // which readAll alone cannot report since it just returns the bytes it got.
        if (!in.isOpen() || in.error() != QFileDevice::NoError) {
            read.unreadable = file.displayName;
            return read;
        }
        read.contents.append(std::move(content));
        // By the extension only; an unknown one gives "application/octet-stream".
        read.contentTypes.append(
            mimeTypes.mimeTypeForFile(file.displayName, QMimeDatabase::MatchExtension).name().toUtf8());
    }
    return read;
}

}  // namespace

bool passesEnvelope(Envelope envelope, const Json& body) {
    const auto success = [&] { return flagField(body, "success"); };
    const auto status = [&] {
        const Json* value = presentField(body, "status");
        // The type is tested first because get<std::string> throws on a number or an object. The
        // match is exact: "Success" does not pass.
        return value && value->is_string() && value->get<std::string>() == "success";
    };
    switch (envelope) {
        case Envelope::Client:
            return true;
        case Envelope::Success:
            return success();
        case Envelope::Status:
            return status();
        case Envelope::SuccessOrStatus:
            return success() || status();
    }
    // Reached only by a value outside the enum, which is refused.
    return false;
}

ServerRejection rejectionFrom(const Json& body, const QString& fallback) {
    QString message = fallback;
    // The order decides: {"error": "Closed", "detail": "x"} gives "Closed". The search ends at the
    // first key present, even if its text is empty.
    for (const char* key : {"message", "error", "detail"}) {
        if (const Json* value = presentField(body, key)) {
            message = jsonValueAsText(*value);
            break;
        }
    }
    return ServerRejection{message, std::nullopt, body};
}

StaffCall judgedCall(QString method, QString path, Envelope envelope, QString fallback, std::optional<Json> json) {
    return StaffCall{.method = std::move(method),
                     .path = std::move(path),
                     .json = std::move(json),
                     .envelope = envelope,
                     .fallback = std::move(fallback)};
}

StaffCall fileUpload(QString path, LocalFile file, std::chrono::seconds sendTimeout,
                     std::chrono::seconds receiveTimeout, Envelope envelope, QString fallback) {
    // The time-outs widen to milliseconds, so 30 s is stored as 30000 ms. As a POST without
    // readsOnly, the upload counts as a write when it fails.
    return StaffCall{.method = u"POST"_s,
                     .path = std::move(path),
                     .files = {{u"file"_s, std::move(file.path), std::move(file.name)}},
                     .sendTimeout = sendTimeout,
                     .receiveTimeout = receiveTimeout,
                     .envelope = envelope,
                     .fallback = std::move(fallback)};
}

QCoro::Task<ApiResult<Json>> sendStaffCall(std::shared_ptr<ApiClient> api, StaffCall call) {
    // With no reader to take the bytes, an accepted reply arrives as a body, which the dereference
    // at the end relies on.
    auto sending = sendStaffCallOrRead(std::move(api), std::move(call), {});
    ApiResult<std::optional<Json>> reply = co_await sending;
    if (const ApiError* error = reply.errorIf()) {
        co_return *error;
    }
    co_return *std::move(reply).data();
}

QCoro::Task<ApiResult<std::optional<Json>>> sendStaffCallOrRead(std::shared_ptr<ApiClient> api, StaffCall call,
                                                                ApiClient::BodyReader read) {
    ApiClient::SendOptions options{
        .query = std::move(call.query), .receiveTimeout = call.receiveTimeout, .sendTimeout = call.sendTimeout};
    // Fields or files win over json: a call that has both is sent as a form and its json is left
    // out.
    if (!call.fields.isEmpty() || !call.files.isEmpty()) {
        MultipartForm form;
        for (auto& [name, value] : call.fields) {
            form.addField(std::move(name), std::move(value));
        }
        if (!call.files.isEmpty()) {
            // The files are passed on without being moved out of the call, as their part and
            // display names are still needed for the form below.
            QFuture<ReadUploads> reading = QtConcurrent::run(readUploads, call.files);
            const ReadUploads read = co_await reading;
            if (read.unreadable) {
                // Returned before anything is sent, so it is not reported as a write that may have
                // been made.
                co_return ClientError{u"Could not read \"%1\" from the device."_s.arg(*read.unreadable)};
            }
            for (qsizetype i = 0; i < call.files.size(); ++i) {
                form.addFile(call.files[i].partName, call.files[i].displayName, read.contents[i], read.contentTypes[i]);
            }
        }
        options.body = RequestBody(std::move(form));
    } else if (call.json) {
        options.body = RequestBody(*std::move(call.json));
    }

    // The comparison ignores case, so "get" is a read too, and so is a POST with readsOnly set.
    const bool writes = call.method.compare(u"GET"_s, Qt::CaseInsensitive) != 0 && !call.readsOnly;
    auto sending = api->sendOrRead(call.method, call.path, std::move(options), std::move(read));
    ApiResult<std::optional<Json>> reply = co_await sending;
    // A failed read skips this and the envelope check and is returned unchanged by the last line.
    if (const ApiError* error = reply.errorIf(); error && writes) {
        co_return asWriteFailure(*error);
    }
    // The body is empty when the reader took the bytes; it has then judged the envelope itself. A
    // refusal made here stays a plain rejection even for a write, since the server did answer.
    if (const std::optional<Json>* body = reply.dataIf(); body && *body && !passesEnvelope(call.envelope, **body)) {
        co_return rejectionFrom(**body, call.fallback);
    }
    co_return reply;
}

}  // namespace zorvi
