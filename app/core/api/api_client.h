#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/api/api_error.h"
#include "core/api/api_result.h"
#include "core/api/request_body.h"

class QNetworkAccessManager;

namespace zorvi {

// Query parameters in the order given; keys and values are form-encoded by the client.
using QueryMap = QList<std::pair<QString, QString>>;
// Extra request headers, name to value.
using HeaderMap = QList<std::pair<QString, QString>>;

class RequestSlots;

// The application's one HTTP client for the backend. Every call completes with an ApiResult and never
// throws; a 401 to a request that carried the token still stored signs the user out once, through the
// callback.
class ApiClient : public QObject {
    Q_OBJECT
public:
    using TokenReader = std::function<QCoro::Task<std::optional<QString>>()>;
    // Signs the user out; completes with false when that failed, so that the next 401 tries again.
    using UnauthorizedHandler = std::function<QCoro::Task<bool>()>;

    struct Options {
        std::chrono::milliseconds connectTimeout{6000};
        std::chrono::milliseconds sendTimeout{20000};
        std::chrono::milliseconds receiveTimeout{20000};
        // Connections stay open this long (whole seconds) once nothing is out, then close. Servers commonly close a
        // connection idle for 5 s; a request put on one whose close is already on its way is lost, and a write that
        // must go out once cannot be sent again.
        std::chrono::seconds idleConnectionTimeout{4};
        // Larger replies are refused rather than held in memory.
        qint64 maxJsonReplyBytes = 64ll * 1024 * 1024;
        qint64 maxBinaryReplyBytes = 2048ll * 1024 * 1024;
    };

    // Everything `send` takes besides the method and path.
    struct SendOptions {
        RequestBody body{};
        HeaderMap headers{};
        QueryMap query{};
        std::optional<std::chrono::milliseconds> receiveTimeout{};
        std::optional<std::chrono::milliseconds> sendTimeout{};
    };

    // Requests sent at once; later ones wait for a free connection before their time-outs start. Qt opens
    // no more connections than this to one host (HTTP/2 is off).
    static constexpr int kMaxConnections = 6;

    // Replies from this size on are decoded on a pool thread.
    static constexpr qsizetype kDecodeOnPoolBytes = 512 * 1024;

    static constexpr std::chrono::milliseconds kBinaryPostSendTimeout{120'000};
    static constexpr std::chrono::milliseconds kBinaryPostReceiveTimeout{300'000};

    ApiClient(QUrl baseUrl, UnauthorizedHandler onUnauthorized, TokenReader readToken, QObject* parent = nullptr);
    ApiClient(QUrl baseUrl, UnauthorizedHandler onUnauthorized, TokenReader readToken, Options options,
              QObject* parent = nullptr);
    ~ApiClient() override;

    QUrl baseUrl() const { return m_baseUrl; }
    // Requests sent or waiting for a connection.
    int requestsOut() const;
    const Options& options() const { return m_options; }

    QCoro::Task<ApiResult<Json>> get(QString path, QueryMap query = {});
    QCoro::Task<ApiResult<Json>> post(QString path, RequestBody body = {},
                                      std::optional<std::chrono::milliseconds> sendTimeout = std::nullopt,
                                      std::optional<std::chrono::milliseconds> receiveTimeout = std::nullopt);
    QCoro::Task<ApiResult<Json>> put(QString path, Json body);
    // DELETE (a keyword in C++).
    QCoro::Task<ApiResult<Json>> del(QString path, QueryMap query = {});
    // Any method (upper-cased); the outbox passes its stored method and an "Idempotency-Key" header.
    QCoro::Task<ApiResult<Json>> send(QString method, QString path, SendOptions options);
    QCoro::Task<ApiResult<Json>> send(QString method, QString path);

    // Reads the bytes of a 2xx reply of a JSON type itself, on the thread that would decode them, and returns
    // true; false leaves them to the usual decoding (a reply of a shape it does not read). It judges the reply's
    // envelope itself, and never throws.
    using BodyReader = std::function<bool(const QByteArray& body)>;
    // `send` with such a reply offered to `read` first: none when `read` took it, else what `send` gives. A big
    // list read this way never becomes a JSON tree.
    QCoro::Task<ApiResult<std::optional<Json>>> sendOrRead(QString method, QString path, SendOptions options,
                                                           BodyReader read);

    // The reply's bytes for a 2xx status; no success envelope is looked for.
    QCoro::Task<ApiResult<QByteArray>> sendGetBinary(QString path);
    QCoro::Task<ApiResult<QByteArray>> sendPostBinary(QString path, Json body);

    // Lets the next 401 sign out again; called after a successful sign-in was stored.
    void resetUnauthorizedLatch() { m_unauthorizedLatched = false; }

    // The address a path (with its own query, if any) plus the query map is sent to.
    QUrl urlFor(const QString& path, const QueryMap& query) const;

private:
    struct Request;
    struct Exchange;

    QCoro::Task<Exchange> exchange(Request request);
    QCoro::Task<ApiResult<QByteArray>> sendBinary(QByteArray method, QString path, RequestBody body,
                                                  std::chrono::milliseconds sendTimeout,
                                                  std::chrono::milliseconds receiveTimeout);
    QCoro::Task<> onUnauthorizedReply(QString path, QString sentToken);
    QCoro::Task<> signOut();

    QUrl m_baseUrl;
    UnauthorizedHandler m_onUnauthorized;
    TokenReader m_readToken;
    Options m_options;
    QNetworkAccessManager* m_network;
    std::shared_ptr<RequestSlots> m_slots;
    bool m_unauthorizedLatched = false;
};

}  // namespace zorvi
