#include "core/api/api_client.h"

#include <QCoroFuture>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cstring>

#include "core/api/endpoints.h"
#include "core/api/reply_awaiter.h"
#include "core/api/reply_classifier.h"
#include "core/api/reply_watch.h"
#include "core/api/request_slots.h"

namespace zorvi {

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;

namespace {

const QString kChangePasswordPath = u"/app/change-password"_s;

// A method must be an HTTP token, or it would change the request line.
bool isValidMethod(const QByteArray& method) {
    if (method.isEmpty()) {
        return false;
    }
    for (const char c : method) {
        const bool ok =
            (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
        if (!ok) {
            return false;
        }
    }
    return true;
}

// A "." or ".." segment, even percent-encoded: QUrl decodes "%2E" and Qt resolves such segments, which
// would send the request to another path.
bool hasDotSegment(const QString& path) {
    const QStringView pathOnly = QStringView(path).left(path.indexOf(u'?') < 0 ? path.size() : path.indexOf(u'?'));
    for (const QStringView segment : pathOnly.split(u'/')) {
        const QByteArray decoded = QByteArray::fromPercentEncoding(segment.toUtf8());
        if (decoded == "." || decoded == "..") {
            return true;
        }
    }
    return false;
}

// Our own words for the failures Qt only describes technically.
QString failureText(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::ContentReSendError:
            return u"The server closed the connection before the reply was complete."_s;
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
            return u"The network connection was lost."_s;
        case QNetworkReply::InsecureRedirectError:
        case QNetworkReply::TooManyRedirectsError:
            return u"The server redirected the request to another address."_s;
        case QNetworkReply::ProtocolFailure:
        case QNetworkReply::ProtocolUnknownError:
        case QNetworkReply::ProtocolInvalidOperationError:
            return u"The server's reply could not be understood."_s;
        default:
            return {};
    }
}

// The errors Qt derives from a 4xx or 5xx status (400 and 418 count as "invalid operation", 407 as a proxy
// error); with a status they are complete replies all the same.
bool isStatusError(QNetworkReply::NetworkError error) {
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError) ||
           error == QNetworkReply::ProtocolInvalidOperationError ||
           error == QNetworkReply::ProxyAuthenticationRequiredError;
}

// The body of a write that must reach the server once. Qt's HTTP layer sends a request again by itself when
// its connection ends after the request went out and before the reply began, and must rewind the body to do
// so; this body cannot be rewound, so the layer fails the request (ContentReSendError) instead.
class SendOnceBody : public QIODevice {
public:
    explicit SendOnceBody(QByteArray bytes) : m_bytes(std::move(bytes)) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    qint64 size() const override { return m_bytes.size(); }
    bool reset() override { return false; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 at = pos();
        const qint64 count = std::clamp<qint64>(m_bytes.size() - at, 0, maxSize);
        std::memcpy(data, m_bytes.constData() + at, std::size_t(count));
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
};

// A request not safe to repeat: a write without an Idempotency-Key for the server to recognise it by.
bool mustGoOutOnce(const QByteArray& method, const HeaderMap& headers) {
    if (method != "POST" && method != "PATCH" && method != "PUT" && method != "DELETE") {
        return false;
    }
    return std::none_of(headers.cbegin(), headers.cend(), [](const auto& header) {
        return header.first.compare(u"Idempotency-Key"_s, Qt::CaseInsensitive) == 0 && !header.second.isEmpty();
    });
}

// The reply as `send` gives it, or none when `read` took its bytes.
ApiResult<std::optional<Json>> decodeOrRead(int statusCode, const reply::RawHeaders& headers, const QByteArray& body,
                                            const ApiClient::BodyReader& read) {
    if (read && statusCode >= 200 && statusCode <= 299 && reply::isJsonContentType(reply::contentTypeOf(headers)) &&
        read(body)) {
        return std::optional<Json>();
    }
    ApiResult<Json> decoded = reply::classifyJsonReply(statusCode, headers, body);
    if (const ApiError* error = decoded.errorIf()) {
        return *error;
    }
    return std::optional<Json>(std::move(decoded).data());
}

}  // namespace

struct ApiClient::Request {
    QByteArray method;
    QString path;
    QueryMap query;
    RequestBody body;
    HeaderMap headers;
    milliseconds sendTimeout;
    milliseconds receiveTimeout;
    qint64 maxReplyBytes;
};

// What came back: a reply (status, headers, bytes) or the error that took its place.
struct ApiClient::Exchange {
    std::optional<ApiError> failure;
    int statusCode = 0;
    reply::RawHeaders headers;
    QByteArray body;
    QString sentToken;                        // the bearer token the request carried; empty without one
    std::optional<QString> tokenReadFailure;  // why the stored token could not be read
};

ApiClient::ApiClient(QUrl baseUrl, UnauthorizedHandler onUnauthorized, TokenReader readToken, QObject* parent)
    : ApiClient(std::move(baseUrl), std::move(onUnauthorized), std::move(readToken), Options{}, parent) {}

ApiClient::ApiClient(QUrl baseUrl, UnauthorizedHandler onUnauthorized, TokenReader readToken, Options options,
                     QObject* parent)
    : QObject(parent),
      m_baseUrl(std::move(baseUrl)),
      m_onUnauthorized(std::move(onUnauthorized)),
      m_readToken(std::move(readToken)),
      m_options(options),
      m_network(new QNetworkAccessManager(this)),
      m_slots(std::make_shared<RequestSlots>(kMaxConnections)) {
    // Same-origin only: a redirect must never carry the bearer token to another host.
    m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

ApiClient::~ApiClient() {
    // Requests still waiting for a connection end as cancelled.
    m_slots->close();
}

int ApiClient::requestsOut() const {
    return m_slots->inUse() + m_slots->waiting();
}

QUrl ApiClient::urlFor(const QString& path, const QueryMap& query) const {
    QString url = m_baseUrl.toString(QUrl::FullyEncoded);
    while (url.endsWith(u'/')) {
        url.chop(1);
    }
    // The path is appended as text, never resolved, so it cannot name another host.
    if (!path.startsWith(u'/')) {
        url += u'/';
    }
    url += path;
    if (!query.isEmpty()) {
        QString encoded;
        for (const auto& [key, value] : query) {
            if (!encoded.isEmpty()) {
                encoded += u'&';
            }
            encoded += Endpoints::encodeQueryValue(key) % u'=' % Endpoints::encodeQueryValue(value);
        }
        url += (path.contains(u'?') ? u'&' : u'?') + encoded;
    }
    return QUrl(url, QUrl::TolerantMode);
}

QCoro::Task<ApiClient::Exchange> ApiClient::exchange(Request request) {
    QPointer<ApiClient> self(this);
    Exchange out;
    if (!isValidMethod(request.method)) {
        out.failure = ClientError{u"Unsupported request method."_s};
        co_return out;
    }
    if (hasDotSegment(request.path)) {
        out.failure = ClientError{u"Unsupported request path."_s};
        co_return out;
    }

    // Nothing is timed while the request waits for a free connection.
    std::shared_ptr<RequestSlots> slots = m_slots;
    std::optional<RequestSlots::Lease> lease = co_await slots->acquire();
    if (!self || !lease) {
        out.failure = reply::failureError(reply::Failure::Cancelled);
        co_return out;
    }

    // The token is read anew for every request, when it is sent; nothing is cached.
    std::optional<QString> token;
    std::optional<QString> readFailure;
    try {
        if (m_readToken) {
            token = co_await m_readToken();
        }
    } catch (const std::exception& e) {
        readFailure = QString::fromUtf8(e.what());
    } catch (...) {
        readFailure = u"Unexpected error."_s;
    }
    if (!self) {
        out.failure = reply::failureError(reply::Failure::Cancelled);
        co_return out;
    }
    // An unreadable store holds no token we could send: requests that need none (sign-in, the school contact)
    // still go out; one that needed it is answered with the store's failure instead of the server's 401.
    out.tokenReadFailure = std::move(readFailure);

    QNetworkRequest http(urlFor(request.path, request.query));
    for (const auto& [name, value] : std::as_const(request.headers)) {
        // A body brings its own content type (JSON, or multipart with Qt's boundary); no body, none.
        if (name.compare(u"Content-Type"_s, Qt::CaseInsensitive) == 0) {
            continue;
        }
        http.setRawHeader(name.toUtf8(), value.toUtf8());
    }
    if (token && !token->isEmpty()) {
        http.setRawHeader("Authorization", "Bearer " + token->toUtf8());
        out.sentToken = *token;
    }
    http.setRawHeader("Accept", "application/json");
    // HTTP/1.1 as the backend has always been spoken to; its signals mark the phases the time-outs use.
    http.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Qt keeps a host's connections for two minutes after its last request ended; this closes them sooner, so that a
    // request after a pause opens a fresh one. Qt times them from the end of the last request out to the host, so
    // connections idle beside a long request stay open.
    http.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute,
                      static_cast<int>(m_options.idleConnectionTimeout.count()));

    const bool sendOnce = mustGoOutOnce(request.method, request.headers);
    std::optional<QByteArray> body;
    if (const Json* json = request.body.json()) {
        body = QByteArray::fromStdString(json->dump(-1, ' ', false, Json::error_handler_t::replace));
        http.setRawHeader("Content-Type", "application/json");
    } else if (const MultipartForm* form = request.body.form()) {
        MultipartForm::Encoded encoded = form->encode();
        body = std::move(encoded.bytes);
        http.setRawHeader("Content-Type", encoded.contentType);
    } else if (sendOnce || request.method == "POST" || request.method == "PUT" || request.method == "PATCH") {
        // The server is told the length (0) and waits for nothing. A DELETE that must go out once gets this empty
        // body too: only a body that refuses to be rewound stops Qt from sending the request again.
        body = QByteArray();
    }
    const qint64 bodySize = body ? body->size() : 0;

    QNetworkReply* reply = nullptr;
    if (sendOnce) {
        http.setHeader(QNetworkRequest::ContentLengthHeader, bodySize);
        auto* device = new SendOnceBody(*std::move(body));
        reply = m_network->sendCustomRequest(http, request.method, device);
        device->setParent(reply);
    } else if (body && !body->isEmpty()) {
        reply = m_network->sendCustomRequest(http, request.method, *body);
    } else if (request.method == "GET") {
        reply = m_network->get(http);
    } else if (body) {
        // No upload device: with one, Qt reports nothing until the reply (see ReplyWatch::Reporting).
        http.setHeader(QNetworkRequest::ContentLengthHeader, 0);
        reply = m_network->sendCustomRequest(http, request.method);
    } else {
        reply = m_network->sendCustomRequest(http, request.method);
    }
    ReplyWatch::Reporting reporting = ReplyWatch::Reporting::Progress;
    if (sendOnce && bodySize == 0) {
        // This request holds the only slot taken: no other is out to free a connection it could be handed.
        const bool alone = m_slots->inUse() == 1;
        reporting = alone && http.url().scheme() == u"https"_s ? ReplyWatch::Reporting::SilentAfterHandshake
                                                               : ReplyWatch::Reporting::Silent;
    }
    auto* watch = new ReplyWatch(
        reply, {m_options.connectTimeout, request.sendTimeout, request.receiveTimeout, request.maxReplyBytes}, bodySize,
        reporting);
    QPointer<QNetworkReply> guard(reply);

    co_await ReplyAwaiter(reply);

    if (!self || !guard) {
        out.failure = reply::failureError(reply::Failure::Cancelled);
        co_return out;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    out.statusCode = status.isValid() ? status.toInt() : 0;
    out.headers = reply->rawHeaderPairs();
    if (reply->isOpen()) {
        out.body = reply->readAll();
    }
    const std::optional<reply::Failure> timedOut = watch->failure();
    const bool tooLarge = watch->tooLarge();
    const bool cutShort = endedShortOfItsLength(*reply, out.body.size());
    const bool wentOut = watch->requestWentOut();
    reply->deleteLater();

    if (tooLarge) {
        out.failure = TransportError{u"The server's reply was too large to read."_s, false};
    } else if (timedOut) {
        out.failure = reply::failureError(*timedOut);
    } else if (cutShort) {
        out.failure =
            reply::failureError(reply::Failure::Unknown, {}, {}, failureText(QNetworkReply::RemoteHostClosedError));
    } else if (error == QNetworkReply::NoError || (status.isValid() && isStatusError(error))) {
        // A reply: its status goes to the classification.
    } else {
        switch (error) {
            case QNetworkReply::OperationCanceledError:
                out.failure = reply::failureError(reply::Failure::Cancelled);
                break;
            case QNetworkReply::SslHandshakeFailedError:
                out.failure = reply::failureError(reply::Failure::BadCertificate);
                break;
            case QNetworkReply::ConnectionRefusedError:
            case QNetworkReply::HostNotFoundError:
            case QNetworkReply::ProxyConnectionRefusedError:
            case QNetworkReply::ProxyNotFoundError:
                out.failure = reply::failureError(reply::Failure::ConnectionError);
                break;
            case QNetworkReply::TimeoutError:
                out.failure = reply::failureError(reply::Failure::ReceiveTimeout);
                break;
            default:
                out.failure = reply::failureError(reply::Failure::Unknown, {}, {}, failureText(error));
                break;
        }
    }
    // Qt may have sent the request once already before a later attempt of its own could not connect.
    if (out.failure && wentOut) {
        if (const TransportError* transport = out.failure->asTransportError(); transport && transport->notSent) {
            out.failure = TransportError{transport->message, false};
        }
    }
    co_return out;
}

QCoro::Task<ApiResult<Json>> ApiClient::send(QString method, QString path, SendOptions options) {
    auto sending = sendOrRead(std::move(method), std::move(path), std::move(options), {});
    ApiResult<std::optional<Json>> result = co_await sending;
    if (const ApiError* error = result.errorIf()) {
        co_return *error;
    }
    co_return *std::move(result).data();
}

QCoro::Task<ApiResult<std::optional<Json>>> ApiClient::sendOrRead(QString method, QString path, SendOptions options,
                                                                  BodyReader read) {
    QPointer<ApiClient> self(this);
    Request request{method.toUpper().toUtf8(),
                    path,
                    std::move(options.query),
                    std::move(options.body),
                    std::move(options.headers),
                    options.sendTimeout.value_or(m_options.sendTimeout),
                    options.receiveTimeout.value_or(m_options.receiveTimeout),
                    m_options.maxJsonReplyBytes};
    Exchange exchanged = co_await exchange(std::move(request));
    if (exchanged.failure) {
        co_return *std::move(exchanged.failure);
    }
    ApiResult<std::optional<Json>> result;
    if (exchanged.body.size() < kDecodeOnPoolBytes) {
        result = decodeOrRead(exchanged.statusCode, exchanged.headers, exchanged.body, read);
    } else {
        // A reply of megabytes (a whole account book) takes a good part of a second to parse: not on the UI thread.
        QFuture<ApiResult<std::optional<Json>>> decoding = QtConcurrent::run(
            &decodeOrRead, exchanged.statusCode, exchanged.headers, std::move(exchanged.body), std::move(read));
        result = co_await decoding;
    }
    if (exchanged.tokenReadFailure && result.hasError() && result.error().statusCode() == 401) {
        co_return ClientError{*exchanged.tokenReadFailure};
    }
    if (self && !exchanged.sentToken.isEmpty() && result.hasError() && result.error().statusCode() == 401) {
        co_await self->onUnauthorizedReply(std::move(path), std::move(exchanged.sentToken));
    }
    co_return result;
}

QCoro::Task<ApiResult<Json>> ApiClient::send(QString method, QString path) {
    return send(std::move(method), std::move(path), SendOptions{});
}

QCoro::Task<ApiResult<Json>> ApiClient::get(QString path, QueryMap query) {
    return send(u"GET"_s, std::move(path), {.query = std::move(query)});
}

QCoro::Task<ApiResult<Json>> ApiClient::post(QString path, RequestBody body, std::optional<milliseconds> sendTimeout,
                                             std::optional<milliseconds> receiveTimeout) {
    return send(u"POST"_s, std::move(path),
                {.body = std::move(body), .receiveTimeout = receiveTimeout, .sendTimeout = sendTimeout});
}

QCoro::Task<ApiResult<Json>> ApiClient::put(QString path, Json body) {
    return send(u"PUT"_s, std::move(path), {.body = RequestBody(std::move(body))});
}

QCoro::Task<ApiResult<Json>> ApiClient::del(QString path, QueryMap query) {
    return send(u"DELETE"_s, std::move(path), {.query = std::move(query)});
}

QCoro::Task<ApiResult<QByteArray>> ApiClient::sendGetBinary(QString path) {
    return sendBinary("GET", std::move(path), {}, m_options.sendTimeout, m_options.receiveTimeout);
}

QCoro::Task<ApiResult<QByteArray>> ApiClient::sendPostBinary(QString path, Json body) {
    return sendBinary("POST", std::move(path), RequestBody(std::move(body)), kBinaryPostSendTimeout,
                      kBinaryPostReceiveTimeout);
}

QCoro::Task<ApiResult<QByteArray>> ApiClient::sendBinary(QByteArray method, QString path, RequestBody body,
                                                         milliseconds sendTimeout, milliseconds receiveTimeout) {
    QPointer<ApiClient> self(this);
    Request request{
        std::move(method), path, {}, std::move(body), {}, sendTimeout, receiveTimeout, m_options.maxBinaryReplyBytes};
    Exchange exchanged = co_await exchange(std::move(request));
    if (exchanged.failure) {
        co_return *std::move(exchanged.failure);
    }
    ApiResult<QByteArray> result = reply::classifyBinaryReply(exchanged.statusCode, exchanged.body);
    if (exchanged.tokenReadFailure && result.hasError() && result.error().statusCode() == 401) {
        co_return ClientError{*exchanged.tokenReadFailure};
    }
    if (self && !exchanged.sentToken.isEmpty() && result.hasError() && result.error().statusCode() == 401) {
        co_await self->onUnauthorizedReply(std::move(path), std::move(exchanged.sentToken));
    }
    co_return result;
}

QCoro::Task<> ApiClient::onUnauthorizedReply(QString path, QString sentToken) {
    QPointer<ApiClient> self(this);
    if (path == kChangePasswordPath || m_unauthorizedLatched) {
        co_return;
    }
    // A late reply to a request of an earlier session must not end the session signed in since.
    std::optional<QString> stored;
    try {
        stored = co_await m_readToken();
    } catch (...) {
        stored = sentToken;  // the store cannot tell: the 401 stands
    }
    if (!self || self->m_unauthorizedLatched || stored != sentToken) {
        co_return;
    }
    self->m_unauthorizedLatched = true;
    // After the current step, so the caller gets its rejection before the sign-out starts.
    QTimer::singleShot(0, self.data(), [self] {
        if (self) {
            // Started and let go: the task frees itself when it completes.
            QCoro::Task<> running = self->signOut();
            Q_UNUSED(running);
        }
    });
}

QCoro::Task<> ApiClient::signOut() {
    QPointer<ApiClient> self(this);
    const UnauthorizedHandler handler = m_onUnauthorized;
    if (!handler) {
        co_return;
    }
    bool signedOut = false;
    try {
        signedOut = co_await handler();
    } catch (...) {
    }
    if (self && !signedOut) {
        self->m_unauthorizedLatched = false;
    }
}

}  // namespace zorvi
