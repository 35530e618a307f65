/*
 * Fetches server documents over HTTP with a bearer token, either into a file or into memory, and
 * words failures for the user. download() and postJson() build the address with urlFor(), then
 * hand exchange() a sink that takes the bytes. exchange() sends the request, moves arriving data
 * through drain(), and after the reply ends judges the outcome from the shared Progress and the
 * reply's own state. An empty optional of DocumentFailure means success, so a value in it is the
 * reason for failing.
 */
#include "shells/shared/utils/document_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <functional>
#include <limits>
#include <memory>

#include "core/api/reply_awaiter.h"
#include "core/api/reply_watch.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Takes the bytes of a 2xx reply as they arrive; false stops the exchange.
using Sink = std::function<bool(const QByteArray&)>;

// Shared by the readyRead handler and exchange(), which reads it after the reply has ended. The
// status decides whether a chunk goes to the refusal or is counted as received.
struct Progress {
    QByteArray refusal;   // the start of a reply outside 2xx
    qint64 received = 0;  // the bytes of a 2xx reply
    bool sinkFailed = false;
};

bool isSuccess(int status) {
    return status >= 200 && status < 300;
}

// Moves what the reply holds to the sink (2xx) or to the refusal buffer (any other status).
void drain(QNetworkReply* reply, Progress& progress, const Sink& sink) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Until a status is known the bytes cannot be sorted into document or refusal, so they stay in
    // the reply for a later call.
    if (!status.isValid() || !reply->isOpen()) {
        return;
    }
    const QByteArray chunk = reply->readAll();
    if (chunk.isEmpty()) {
        return;
    }
    if (!isSuccess(status.toInt())) {
        // Keeps the refusal within its limit of 65536 bytes: with 65000 held and 1000 arriving,
        // 536 are added. Once it is full, left(0) adds nothing, yet readAll() has still emptied
        // the reply.
        progress.refusal += chunk.left(DocumentClient::kMaxRefusalBytes - progress.refusal.size());
        return;
    }
    // Counted before the sink runs, because exchange() compares the total with the length of the
    // reply, not with what was stored.
    progress.received += chunk.size();
    if (!progress.sinkFailed && !sink(chunk)) {
        // Set before abort(), which can emit finished() at once: exchange() may then resume and
        // must already see why the transfer stopped. The flag also keeps later chunks away from a
        // sink that has refused one.
        progress.sinkFailed = true;
        reply->abort();
    }
}

// Sorts Qt's network errors into the failure kinds that friendlyDocumentError() words. Errors Qt
// derives from an HTTP status land in the default, but exchange() deals with a refused status
// before it asks here.
reply::Failure failureOf(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::SslHandshakeFailedError:
            return reply::Failure::BadCertificate;
        case QNetworkReply::OperationCanceledError:
            return reply::Failure::Cancelled;
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TimeoutError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyTimeoutError:
            return reply::Failure::ConnectionError;
        default:
            return reply::Failure::Unknown;
    }
}

// The arguments are taken by value so that the coroutine owns them while it is suspended;
// references could outlive the caller's objects.
QCoro::Task<std::optional<DocumentFailure>> exchange(QUrl url, QString token, QByteArray method, QByteArray body,
                                                     DocumentClient::Timeouts timeouts, Sink sink) {
    // One manager per call, gone with it.
    std::unique_ptr<QNetworkAccessManager, void (*)(QNetworkAccessManager*)> network(
        new QNetworkAccessManager, [](QNetworkAccessManager* m) { m->deleteLater(); });
    network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);

    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // Keeps the request on HTTP/1.1.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply* reply = nullptr;
    if (method == "GET") {
        reply = network->get(request);
    } else {
        request.setRawHeader("Content-Type", "application/json");
        reply = network->sendCustomRequest(request, method, body);
    }
    auto* watch = new ReplyWatch(
        reply, {timeouts.connect, timeouts.send, timeouts.receive, std::numeric_limits<qint64>::max()}, body.size());
    auto progress = std::make_shared<Progress>();
    // The handler holds its own share of the progress and a copy of the sink. With the reply as
    // context object, the connection ends when the reply does.
    const QMetaObject::Connection reading = QObject::connect(
        reply, &QNetworkReply::readyRead, reply, [reply, progress, sink] { drain(reply, *progress, sink); });

    ReplyAwaiter finished(reply);
    co_await finished;

    // No further readyRead may reach the sink from here; the drain() below collects what is still
    // buffered, such as a last chunk that arrived together with the end.
    QObject::disconnect(reading);
    drain(reply, *progress, sink);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    const std::optional<reply::Failure> timedOut = watch->failure();
    const bool cutShort = endedShortOfItsLength(*reply, progress->received);
    // Deleted later, not at once, because this coroutine may be running inside the reply's own
    // finished signal. The values needed below are read before this.
    reply->deleteLater();

    // The order of these checks matters. A time-out or a failed sink also ends the exchange early,
    // so the specific reason is tested before the general network error that such an end can leave
    // behind.
    if (timedOut) {
        co_return DocumentFailure::of(*timedOut);
    }
    if (progress->sinkFailed) {
        co_return DocumentFailure::unwritable();
    }
    // Comes before the network error because Qt reports a 404, for instance, as an error too;
    // tested later, it would lose its status and body and become Unknown.
    if (status.isValid() && !isSuccess(status.toInt())) {
        co_return DocumentFailure::refused(status.toInt(), progress->refusal);
    }
    // A reply that stopped before its announced length counts as a lost connection, even if Qt
    // reported no error, so that download() does not commit a partial file.
    if (cutShort) {
        co_return DocumentFailure::of(failureOf(QNetworkReply::RemoteHostClosedError));
    }
    // A reply with neither an error nor a status is a failure as well: NoError falls to the
    // default of failureOf() and gives Unknown.
    if (error != QNetworkReply::NoError || !status.isValid()) {
        co_return DocumentFailure::of(failureOf(error));
    }
    co_return std::nullopt;
}

}  // namespace

// Kinds without a status get their text straight from the switch; BadResponse leaves it and is
// worded by status. A failure to write locally has the kind Unknown and would read as a failed
// download, so callers that want another text test localFile first.
QString friendlyDocumentError(const DocumentFailure& failure) {
    switch (failure.kind) {
        case reply::Failure::ConnectTimeout:
        case reply::Failure::SendTimeout:
        case reply::Failure::ReceiveTimeout:
        case reply::Failure::ConnectionError:
            return u"Could not reach the server. Check your connection and try again."_s;
        case reply::Failure::BadResponse:
            break;
        default:
            return u"Download failed. Please try again."_s;
    }
    const int status = failure.status;
    if (status == 400) {
        const std::optional<Json> body = reply::parseJson(failure.body);
        if (body && body->is_object()) {
            const auto detail = body->find("detail");
            // A body of {"detail": " Week is missing "} yields "Week is missing". When detail is
            // absent, blank or not a string, such as a list of errors, the general sentence is
            // used.
            if (detail != body->end() && detail->is_string()) {
                const QString text = QString::fromStdString(detail->get<std::string>()).trimmed();
                if (!text.isEmpty()) {
                    return text;
                }
            }
        }
        return u"The server rejected the request."_s;
    }
    if (status == 401) {
        return u"Session expired. Please log in again."_s;
    }
    if (status == 403) {
        return u"You do not have access to this document."_s;
    }
    if (status == 404) {
        return u"That file is no longer available."_s;
    }
    if (status >= 500) {
        return u"The server had a problem. Try again shortly."_s;
    }
    return u"Download failed (status %1)."_s.arg(status);
}

std::optional<QUrl> DocumentClient::urlFor(const QUrl& base, const QString& path) {
    const qsizetype query = path.indexOf(u'?');
    // Checks the part before the question mark, after decoding: "/a/%2e%2e/b" has a segment that
    // decodes to ".." and gives nothing. Dots inside a query value are left alone.
    for (const QStringView segment : QStringView(path).left(query < 0 ? path.size() : query).split(u'/')) {
        const QByteArray decoded = QByteArray::fromPercentEncoding(segment.toUtf8());
        if (decoded == "." || decoded == "..") {
            return std::nullopt;
        }
    }
    QString url = base.toString(QUrl::FullyEncoded);
    // Leaves exactly one slash at the joint when path starts with one or none: a base ending in
    // "/api//" and the path "files/x" end in "/api/files/x".
    while (url.endsWith(u'/')) {
        url.chop(1);
    }
    url += path.startsWith(u'/') ? path : u'/' + path;
    return QUrl(url, QUrl::TolerantMode);
}

QCoro::Task<std::optional<DocumentFailure>> DocumentClient::download(QUrl base, QString token, QString path,
                                                                     QString target, Timeouts timeouts) {
    const std::optional<QUrl> url = urlFor(base, path);
    if (!url) {
        co_return DocumentFailure::of(reply::Failure::Unknown);
    }
    // Written beside the target and renamed over it at the end: a failed download leaves no partial file
    // and keeps an older copy whole.
    auto file = std::make_shared<QSaveFile>(target);
    // Opened before the request, so an unwritable target fails without any network traffic.
    if (!file->open(QIODevice::WriteOnly)) {
        co_return DocumentFailure::unwritable();
    }
    // The file is shared because std::function needs a copyable callable and QSaveFile cannot be
    // copied. A short write, as on a full disk, returns false and stops the exchange.
    Sink sink = [file](const QByteArray& chunk) { return file->write(chunk) == chunk.size(); };
    std::optional<DocumentFailure> failure =
        co_await exchange(*url, std::move(token), "GET", {}, timeouts, std::move(sink));
    if (failure) {
        file->cancelWriting();
        co_return failure;
    }
    // The target is replaced here; a failure at this last step still counts as a local one
    // although the whole reply arrived.
    if (!file->commit()) {
        co_return DocumentFailure::unwritable();
    }
    co_return std::nullopt;
}

QCoro::Task<std::variant<QByteArray, DocumentFailure>> DocumentClient::postJson(QUrl base, QString token, QString path,
                                                                                Json body, Timeouts timeouts) {
    const std::optional<QUrl> url = urlFor(base, path);
    if (!url) {
        co_return DocumentFailure::of(reply::Failure::Unknown);
    }
    auto bytes = std::make_shared<QByteArray>();
    Sink sink = [bytes](const QByteArray& chunk) {
        // Tested before appending, so the buffer never grows past kMaxPreviewBytes. Going over the
        // limit stops the exchange and is reported as unwritable().
        if (bytes->size() + chunk.size() > kMaxPreviewBytes) {
            return false;
        }
        bytes->append(chunk);
        return true;
    };
    // Written compactly, with invalid UTF-8 replaced by U+FFFD; the default error handler would
    // throw instead.
    const QByteArray payload = QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
    std::optional<DocumentFailure> failure =
        co_await exchange(*url, std::move(token), "POST", payload, timeouts, std::move(sink));
    if (failure) {
        co_return *failure;
    }
    co_return std::move(*bytes);
}

}  // namespace zorvi
