#pragma once

#include <QByteArray>
#include <QList>
#include <QMultiMap>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace zorvi::test {

// What the fake backend answers to one request.
struct FakeReply {
    // How the connection ends instead of with a complete reply.
    enum class Drop {
        None,
        BeforeReply,  // closed (reset) without a single byte of reply
        MidBody,      // status line, headers and half of the body, then closed
    };
    static constexpr int kNever = -1;  // delayMs: answer only when the backend stops

    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;
    // Answered only once the test calls releaseHeld() (or the backend stops), after any delay.
    bool held = false;
    Drop drop = Drop::None;

    static FakeReply json(int status, QByteArray body);
    static FakeReply json(QByteArray body) { return json(200, std::move(body)); }
    static FakeReply ok() { return json(R"({"success":true})"); }
    static FakeReply bytes(QByteArray body, QByteArray contentType, int status = 200);
};

struct RecordedPart {
    QByteArray name;
    QByteArray filename;
    QByteArray contentType;
    QByteArray content;
};

struct RecordedRequest {
    QByteArray method;
    QByteArray rawPath;  // as sent, still percent-encoded, without the query
    QString path;        // decoded
    QByteArray rawQuery;
    QList<QPair<QByteArray, QByteArray>> headers;  // names in lower case, in arrival order
    QByteArray body;                               // empty for multipart requests: see parts
    QList<RecordedPart> parts;

    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    const RecordedPart* part(const QByteArray& name) const;
};

// A real HTTP/1.1 (or HTTPS) server on 127.0.0.1 at a free port, run in a thread of the test.
// Replies are scripted per method and raw path; every request is recorded. Unscripted requests get 404.
class FakeBackend {
public:
    enum class Scheme { Http, Https };
    using Handler = std::function<FakeReply(const RecordedRequest&)>;

    explicit FakeBackend(Scheme scheme = Scheme::Http);
    ~FakeBackend();
    FakeBackend(const FakeBackend&) = delete;
    FakeBackend& operator=(const FakeBackend&) = delete;

    // Starts listening; false when no port could be bound.
    bool start();
    // Stops and waits for the server thread; requests still delayed are released.
    void stop();

    quint16 port() const;
    QUrl baseUrl() const;
    // PEM of the self-signed certificate (HTTPS only), to trust it in a test.
    QByteArray certificatePem() const;

    // Every request to method + path gets this reply. A path ending in "*" matches by prefix.
    void on(const QByteArray& method, const QString& path, FakeReply reply);
    void on(const QByteArray& method, const QString& path, Handler handler);
    // Successive requests get successive replies; the last one repeats.
    void onSequence(const QByteArray& method, const QString& path, QList<FakeReply> replies);
    void setFallback(FakeReply reply);

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requests(const QByteArray& method, const QString& path) const;
    int requestCount() const;
    void clearRequests();

    // Answers every held reply now waiting; later ones wait for the next call.
    void releaseHeld();
    // The replies held now.
    int heldCount() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace zorvi::test
