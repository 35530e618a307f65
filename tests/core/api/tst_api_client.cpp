// The HTTP client against a real HTTP server on loopback: request decoration, reply classification,
// byte replies, multipart bodies, the 401 sign-out latch and every way an exchange can fail.

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "core/api/api_client.h"
#include "core/api/endpoints.h"
#include "core/api/reply_watch.h"
#include "core/platform/secure_storage.h"
#include "tests/support/cut_reply_server.h"
#include "tests/support/fake_backend.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zorvi;
using zorvi::test::FakeBackend;
using zorvi::test::FakeReply;

namespace {

// Shared between a test and the callback inside its client, so a test can change the token or make
// the store fail between two requests. A non-empty failure wins over any token.
struct TokenSource {
    std::optional<QString> token;
    QString failure;  // when set, reading the token fails like a locked keychain
};

// The co_return makes this a coroutine, so the exception is kept in the task and comes out where
// the client awaits it, not at the call. The source is taken by value: the coroutine frame then
// owns a share of it and does not depend on the caller's lambda.
QCoro::Task<std::optional<QString>> readToken(std::shared_ptr<TokenSource> source) {
    if (!source->failure.isEmpty()) {
        throw SecureStorageError(source->failure.toStdString());
    }
    // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
    co_return std::optional<QString>(source->token);
}

// Stands for a sign-out that ran but could not clear the session: it finishes normally and answers
// false.
QCoro::Task<bool> failSignOut() {
    co_return false;
}

// QCoro tasks start running when called, so the count rises at once, before anyone awaits the
// result. The answer true tells the client that the session has ended.
QCoro::Task<bool> countSignOut(std::shared_ptr<int> count) {
    ++*count;
    co_return true;
}

// A client with a token source and a sign-out counter.
struct Client {
    // The callbacks copy these shared pointers, so token and signOuts have to be initialised
    // before api is made, and they stay valid for a callback still running when the Client is
    // destroyed.
    std::shared_ptr<TokenSource> token = std::make_shared<TokenSource>();
    std::shared_ptr<int> signOuts = std::make_shared<int>(0);
    std::unique_ptr<ApiClient> api;

    // Without options the ApiClient's own defaults apply; the tests of redirects and of idle
    // connections rely on that.
    explicit Client(const QUrl& base, ApiClient::Options options = {}) {
        api = std::make_unique<ApiClient>(
            base, [count = signOuts] { return countSignOut(count); }, [source = token] { return readToken(source); },
            options);
    }
    // Lets a test write client->get(...) for the API call and client.token or client.signOuts for
    // what surrounds it.
    ApiClient* operator->() const { return api.get(); }
};

// Bounds a hang without cutting off a loaded machine; a test of a time-out sets that one short itself.
ApiClient::Options fastOptions() {
    // Ten seconds for each phase. A test that expects a time-out shortens only the one it is
    // about, so the message it gets shows which clock ran out.
    ApiClient::Options options;
    options.connectTimeout = 10000ms;
    options.sendTimeout = 10000ms;
    options.receiveTimeout = 10000ms;
    return options;
}

// Pairs a reply with the sign-out count read in the same step, before control can return to the
// event loop.
struct Observed {
    ApiResult<Json> result;
    int signOuts = 0;
};

// The result together with the number of sign-outs at the moment the caller got it.
QCoro::Task<Observed> getAndCountSignOuts(ApiClient* api, QString path, std::shared_ptr<int> count) {
    // The path is a by-value parameter, so it lives in the coroutine frame across the wait; api is
    // a bare pointer and has to outlive the task. The count is read right after the resumption: a
    // sign-out run before the caller was resumed would show as 1 here.
    ApiResult<Json> result = co_await api->get(path);
    co_return Observed{std::move(result), *count};
}

// Uses the numeric address, so no name lookup takes part, and the servers listen on the same
// loopback interface.
QUrl urlWithPort(const QString& scheme, quint16 port) {
    QUrl url;
    url.setScheme(scheme);
    url.setHost(u"127.0.0.1"_s);
    url.setPort(port);
    return url;
}

// The failure's kind, message and notSent flag as one comparable text.
QString describe(const ApiError& error) {
    // The kinds are tried in turn and whatever is neither a transport nor a client error is a
    // rejection. A refused connection reads "transport(not sent): Cannot reach the server.", so
    // one comparison checks kind, flag and text together.
    if (const TransportError* t = error.asTransportError()) {
        return u"transport(%1): %2"_s.arg(t->notSent ? u"not sent"_s : u"maybe sent"_s, t->message);
    }
    if (error.asClientError()) {
        return u"client: "_s + error.message();
    }
    // A rejection need not have a status code: a 200 whose envelope says false gives
    // "rejection(-): Wrong password".
    return u"rejection(%1): %2"_s.arg(error.statusCode() ? QString::number(*error.statusCode()) : u"-"_s,
                                      error.message());
}

// A reply in the state Qt leaves a finished one in, without a connection behind it.
class FinishedReply : public QNetworkReply {
public:
    // The setters used here are protected in QNetworkReply, hence the subclass. An invalid
    // QVariant as contentLength leaves the header unset, which is how a reply without an announced
    // length is made.
    FinishedReply(QNetworkAccessManager::Operation operation, int status, const QVariant& contentLength,
                  QNetworkReply::NetworkError error) {
        setOperation(operation);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        setHeader(QNetworkRequest::ContentLengthHeader, contentLength);
        setError(error, QString());
        setFinished(true);
    }
    // Pure virtual in QNetworkReply; with no connection behind the reply there is nothing to stop.
    void abort() override {}

protected:
    // Reports no data. The test passes the number of received bytes separately, so the body is
    // never read from here.
    qint64 readData(char*, qint64) override { return -1; }
};

// A server on loopback that counts every whole request it reads (head and announced body) and then drops the
// connection without a byte of reply, as a backend that took a write and died would; when told to, it also stops
// listening, so that an attempt to send the request again finds nobody.
class WriteTakingServer : public QTcpServer {
public:
    explicit WriteTakingServer(bool stopsListening) : m_stopsListening(stopsListening) {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so they are taken until none
            // is left.
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                // One buffer for each connection, owned by the lambda below and freed with the
                // signal connection. A request may arrive in several reads, and they add up here.
                auto received = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                    *received += socket->readAll();
                    if (wholeRequest(*received)) {
                        ++m_requests;
                        if (m_stopsListening) {
                            // Stops listening but leaves the accepted socket open. It comes before
                            // the abort: otherwise the client could notice the drop and reconnect
                            // while the port still answers.
                            close();
                        }
                        // Ends the connection at once and discards anything unsent, so the client
                        // sees its whole request taken and no byte of reply.
                        socket->abort();
                    }
                });
            }
        });
    }

    QUrl baseUrl() const { return urlWithPort(u"http"_s, serverPort()); }
    int requests() const { return m_requests; }

private:
    // True once the blank line has come and as many bytes follow it as Content-Length announces.
    // For "POST / HTTP/1.1", "Content-Length: 5" and the body "hello", the head ends at 34 and the
    // size is 43, so 43 - 34 - 4 = 5 bytes are there and the request is whole. Without the header
    // the length is 0 and the head alone is enough. A chunked body is not recognised.
    static bool wholeRequest(const QByteArray& received) {
        const qsizetype headEnd = received.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            return false;
        }
        qint64 length = 0;
        for (const QByteArray& line : received.left(headEnd).split('\n')) {
            if (line.toLower().startsWith("content-length:")) {
                // The name with its colon is 15 characters long; trimming also removes the
                // carriage return that splitting on the newline leaves behind.
                length = line.mid(15).trimmed().toLongLong();
            }
        }
        return received.size() - headEnd - 4 >= length;
    }

    // Decides whether a second attempt can reach the server at all; fixed when the server is made.
    bool m_stopsListening;
    int m_requests = 0;
};

// A keep-alive server on loopback that closes a connection idle for `idleMs`, as servers commonly do, with the close
// on its way for `closeDelayMs`: from the idle time on it reads nothing more, and a request that arrives meanwhile is
// lost with the connection. Counts the connections it took and the whole requests it answered.
class IdleClosingServer : public QTcpServer {
public:
    // idleMs counts from the last bytes that arrived, closeDelayMs from the moment the idle time
    // ran out. With 5000 and 500 a connection stops being read after 5 s and is closed after 5.5
    // s.
    IdleClosingServer(int idleMs, int closeDelayMs) : m_idleMs(idleMs), m_closeDelayMs(closeDelayMs) {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                take(socket);
            }
        });
    }

    ~IdleClosingServer() override {
        // Its sockets close after this part of the server is gone: they must not report to it then.
        for (QTcpSocket* socket : findChildren<QTcpSocket*>()) {
            // Drops the signal connections of the socket, not its TCP connection. The base class
            // then deletes the sockets, and the disconnected signal can no longer run stopServing
            // on members that are gone.
            socket->disconnect();
        }
    }

    QUrl baseUrl() const { return urlWithPort(u"http"_s, serverPort()); }
    // Grows only; a client that reuses its connection leaves it at 1 however many requests it
    // sends.
    int connectionsTaken() const { return m_taken; }
    // Connections open and still reading: neither closed by the client nor closing for being idle.
    int connectionsServing() const { return m_serving; }
    QList<QByteArray> requestLines() const { return m_requestLines; }
    // Counts the reads that brought bytes after the idle time had run out. Above 0 means the
    // client wrote to a connection that was about to close.
    int lost() const { return m_lost; }

private:
    // Sets up one connection: a flag shared by its callbacks, an idle timer, and the reader that
    // answers requests. The timer is a child of the socket and goes with it.
    void take(QTcpSocket* socket) {
        ++m_taken;
        ++m_serving;
        auto serving = std::make_shared<bool>(true);
        // Runs when the idle time is over and again when the socket disconnects. The flag lets
        // only the first of the two lower m_serving, so a connection is never subtracted twice.
        const auto stopServing = [this, serving] {
            if (*serving) {
                *serving = false;
                --m_serving;
            }
        };
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        // From here on the connection counts as closing, though the client cannot know it yet. The
        // socket is the context of the delayed close, so nothing fires if the client has
        // disconnected and the socket is gone.
        connect(idle, &QTimer::timeout, socket, [this, socket, stopServing] {
            stopServing();
            QTimer::singleShot(m_closeDelayMs, socket, [socket] { socket->disconnectFromHost(); });
        });
        connect(socket, &QTcpSocket::disconnected, socket, stopServing);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, serving, received, idle] {
            *received += socket->readAll();
            // Bytes that come in the closing phase are counted and thrown away without an answer.
            // This is the race the server is here to produce.
            if (!*serving) {
                m_lost += received->isEmpty() ? 0 : 1;
                received->clear();
                return;
            }
            // Requests here carry no body.
            while (received->contains("\r\n\r\n")) {
                // The end lies behind the blank line, so removing that many bytes leaves the start
                // of the next request in front. Two requests in one read are therefore both
                // answered, in order.
                const qsizetype end = received->indexOf("\r\n\r\n") + 4;
                m_requestLines.append(received->left(received->indexOf("\r\n")));
                received->remove(0, end);
                const QByteArray body = R"({"success":true})";
                // The Content-Length lets the client see the end of the reply without a close,
                // which keeps the connection usable for the next request.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
            }
            // Any arrival restarts the clock, even a part of a request head.
            idle->start(m_idleMs);
        });
        // Also started for a new connection, so one that never carries a request is closed for
        // idleness as well.
        idle->start(m_idleMs);
    }

    int m_idleMs;
    int m_closeDelayMs;
    int m_taken = 0;
    // Goes up in take and down once for each connection, so it lies between 0 and m_taken.
    int m_serving = 0;
    int m_lost = 0;
    QList<QByteArray> m_requestLines;
};

}  // namespace

class TstApiClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decoratesEveryRequest_data() {
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("token") << std::optional<QString>(u"abc.def"_s) << QByteArray("Bearer abc.def");
        QTest::newRow("no token") << std::optional<QString>() << QByteArray();
        // An empty token has to behave like none: no Authorization header at all, not a "Bearer "
        // with nothing behind it.
        QTest::newRow("empty token") << std::optional<QString>(QString()) << QByteArray();
    }

    void decoratesEveryRequest() {
        QFETCH(std::optional<QString>, token);
        QFETCH(QByteArray, authorization);
        FakeBackend backend;
        QVERIFY(backend.start());
        backend.setFallback(FakeReply::ok());
        Client client(backend.baseUrl());
        client.token->token = token;

        // One call for each way of sending: a JSON read, a byte read and a write with a body. They
        // have to carry the same headers.
        QVERIFY(QCoro::waitFor(client->get(u"/a"_s)).isSuccess());
        QVERIFY(QCoro::waitFor(client->sendGetBinary(u"/b"_s)).isSuccess());
        QVERIFY(QCoro::waitFor(client->post(u"/c"_s, Json{{"k", 1}})).isSuccess());

        const auto requests = backend.requests();
        QCOMPARE(requests.size(), 3);
        for (const auto& request : requests) {
            // The method stands on both sides only so that a failed comparison names the request
            // it belongs to.
            QCOMPARE(request.method + ' ' + request.header("Authorization"), request.method + ' ' + authorization);
            // A missing header and an empty one both read as an empty value, so presence is
            // checked on its own.
            QCOMPARE(request.hasHeader("Authorization"), !authorization.isEmpty());
            QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        }
    }

    // Changes the stored token between two calls to the same client. A client that kept the first
    // token would go on sending the old session's after a new sign-in.
    void tokenIsReadForEveryRequest() {
        FakeBackend backend;
        QVERIFY(backend.start());
        backend.setFallback(FakeReply::ok());
        Client client(backend.baseUrl());
        client.token->token = u"one"_s;
        QCoro::waitFor(client->get(u"/a"_s));
        client.token->token = u"two"_s;
        QCoro::waitFor(client->get(u"/a"_s));
        QCOMPARE(backend.requests().at(0).header("Authorization"), QByteArray("Bearer one"));
        QCOMPARE(backend.requests().at(1).header("Authorization"), QByteArray("Bearer two"));
    }

    void sendsMethodsBodiesHeadersAndQueries() {
        // Sends six requests in a row and checks them together at the end. The backend records
        // them in the order sent, so r[0] to r[5] match the calls below one for one.
        FakeBackend backend;
        QVERIFY(backend.start());
        backend.setFallback(FakeReply::ok());
        Client client(backend.baseUrl());

        // A JSON body always goes as application/json, whatever the caller says.
        QCoro::waitFor(
            client->send(u"post"_s, u"/outbox"_s,
                         {.body = Json{{"b", 60.0}, {"a", "x"}},
                          .headers = {{u"Idempotency-Key"_s, u"k-1"_s}, {u"content-type"_s, u"text/plain"_s}},
                          .query = {{u"q"_s, u"a b&c"_s}}}));
        QCoro::waitFor(client->put(u"/items/1"_s, Json{{"n", 1}}));
        QCoro::waitFor(
            client->send(u"DELETE"_s, u"/items/1"_s,
                         {.headers = {{u"Content-Type"_s, u"application/json"_s}}, .query = {{u"force"_s, u"1"_s}}}));
        // This builder's path already has the query mode=exam; the extra parameter has to be
        // joined with an ampersand, not with a second question mark.
        QCoro::waitFor(client->get(Endpoints::cbtExamAttempts(5), {{u"page"_s, u"2"_s}}));
        QCoro::waitFor(client->post(u"/ping"_s));
        QCoro::waitFor(client->sendPostBinary(u"/admin/lesson-plans/bulk-download"_s, Json{{"term", "First Term"}}));

        const auto r = backend.requests();
        QCOMPARE(r.size(), 6);
        // The method was given in lower case and goes out in upper case.
        QCOMPARE(r[0].method, QByteArray("POST"));
        // Query values are form-encoded: the space becomes a plus and the ampersand %26, so "a
        // b&c" stays one value.
        QCOMPARE(r[0].rawQuery, QByteArray("q=a+b%26c"));
        QCOMPARE(r[0].header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(r[0].header("Idempotency-Key"), QByteArray("k-1"));
        // Member order and the real number are kept as written.
        QCOMPARE(r[0].body, QByteArray(R"({"b":60.0,"a":"x"})"));
        QCOMPARE(r[1].method, QByteArray("PUT"));
        QCOMPARE(r[1].body, QByteArray(R"({"n":1})"));
        QCOMPARE(r[2].method, QByteArray("DELETE"));
        QCOMPARE(r[2].rawQuery, QByteArray("force=1"));
        // No body, no content type, whatever the caller says.
        QVERIFY(!r[2].hasHeader("Content-Type"));
        QCOMPARE(r[3].rawPath, QByteArray("/admin/cbt/exams/5/attempts"));
        QCOMPARE(r[3].rawQuery, QByteArray("mode=exam&page=2"));
        // No body, no content type.
        QCOMPARE(r[4].method, QByteArray("POST"));
        QVERIFY(!r[4].hasHeader("Content-Type"));
        // A POST without a body still announces a length of 0, so the server does not wait for
        // one.
        QCOMPARE(r[4].header("Content-Length"), QByteArray("0"));
        QVERIFY(r[4].body.isEmpty());
        QCOMPARE(r[5].header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(r[5].body, QByteArray(R"({"term":"First Term"})"));
    }

    void pathsAreSentAsBuilt() {
        FakeBackend backend;
        QVERIFY(backend.start());
        backend.setFallback(FakeReply::ok());
        // A base address with a trailing slash and a path of its own.
        QUrl base = backend.baseUrl();
        // The slash at the end of the base and the one at the start of a path must become one:
        // "/api/" and "/items" give "/api/items". A path without a slash gets one, as the third
        // call shows.
        base.setPath(u"/api/"_s);
        Client client(base);

        QCoro::waitFor(client->get(Endpoints::lessonPlanAttachmentDelete(4, u"a/b c'(1)!*~.pdf"_s)));
        QCoro::waitFor(
            client->get(Endpoints::resultsClassScores(u"SS 1"_s, u"Maths"_s, u"First Term"_s, u"2025/2026"_s)));
        QCoro::waitFor(client->get(u"no-slash"_s));

        const auto r = backend.requests();
        // The slash inside the file name has to stay %2F, or the name would become two path
        // segments. The raw path is what went over the wire; the decoded path in the next check no
        // longer tells the two slashes apart.
        QCOMPARE(r[0].rawPath, QByteArray("/api/admin/lesson-plans/4/attachments/a%2Fb%20c'(1)!*~.pdf"));
        QCOMPARE(r[0].path, u"/api/admin/lesson-plans/4/attachments/a/b c'(1)!*~.pdf"_s);
        QCOMPARE(r[1].rawPath, QByteArray("/api/results/class/SS%201/scores"));
        // The same space is %20 in the path and a plus in the query, and the slash of the session
        // is escaped there too.
        QCOMPARE(r[1].rawQuery, QByteArray("subject=Maths&term=First+Term&session=2025%2F2026"));
        QCOMPARE(r[2].rawPath, QByteArray("/api/no-slash"));
    }

    void multipartPartsArriveIntact() {
        FakeBackend backend;
        QVERIFY(backend.start());
        backend.on("POST", u"/upload"_s, FakeReply::ok());
        Client client(backend.baseUrl());
        // The length is given because the bytes contain a NUL, where a plain C string would end:
        // 16 written bytes and the literal's own terminator make 17. The line break followed by
        // two dashes looks like the start of a boundary line and must not split the part.
        const QByteArray pdf("%PDF-1.7\x00\x01\xff\r\n--x", 17);
        MultipartForm form;
        form.addField(u"title"_s, u"Term 1 ₦"_s)
            .addField(u"duration_minutes"_s, u"45"_s)
            .addFile(u"file"_s, u"a\"b.pdf"_s, pdf, "application/pdf")
            .addFile(u"media2"_s, u"notes.bin"_s, QByteArray(300000, 'z'));

        // The two durations are the send and the receive time-out of this call alone.
        const ApiResult<Json> result = QCoro::waitFor(client->post(u"/upload"_s, form, 60s, 60s));

        QVERIFY(result.isSuccess());
        const auto request = backend.requests().value(0);
        QVERIFY(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
        // Two fields and two files. File content mistaken for a boundary would change this number.
        QCOMPARE(request.parts.size(), 4);
        QCOMPARE(request.part("title")->content, u"Term 1 ₦"_s.toUtf8());
        QVERIFY(request.part("title")->filename.isEmpty());
        QCOMPARE(request.part("duration_minutes")->content, QByteArray("45"));
        QCOMPARE(request.part("file")->content, pdf);
        QCOMPARE(request.part("file")->contentType, QByteArray("application/pdf"));
        // The quote cannot end the parameter early.
        QCOMPARE(request.part("file")->filename, QByteArray("a%22b.pdf"));
        // No type was given for this file, so the general one for raw bytes is sent.
        QCOMPARE(request.part("media2")->contentType, QByteArray("application/octet-stream"));
        QCOMPARE(request.part("media2")->content, QByteArray(300000, 'z'));
    }

    // The expected message and code follow from two questions: whether the body could be read as a
    // JSON object, and whether that object with its status means success. The helper ok adds rows
    // that succeed, no adds rows that end in a rejection.
    void classifiesReplies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("statusCode");  // -1: none
        QTest::addColumn<QString>("bodyType");

        const QByteArray json = "application/json";
        // On success the message column stays empty and is not compared; the body has to come back
        // whole.
        const auto ok = [&](const char* name, int status, const QByteArray& type, const QByteArray& body) {
            QTest::newRow(name) << status << type << body << true << QString() << status << u"object"_s;
        };
        // A code of -1 stands for a rejection without a status. That is expected when the status
        // was 2xx and only the envelope refused, since the status then says nothing about the
        // failure.
        const auto no = [&](const char* name, int status, const QByteArray& type, const QByteArray& body,
                            const QString& message, int code, const QString& bodyType) {
            QTest::newRow(name) << status << type << body << false << message << code << bodyType;
        };
        // Either form of envelope will do, "success":true or "status":"success", but the HTTP
        // status has to be in the 2xx range as well. The 500 row further down has the envelope and
        // still fails.
        ok("200 success true", 200, json, R"({"success":true,"data":{"id":1}})");
        ok("201 status success", 201, json, R"({"status":"success","id":3})");
        ok("charset parameter", 200, "application/json; charset=utf-8", R"({"success":true})");
        no("success outside 2xx", 500, json, R"({"success":true})", u"Request rejected (status 500)."_s, 500,
           u"object"_s);
        no("200 without envelope", 200, json, R"({"data":[]})", u"Request rejected (status 200)."_s, -1, u"object"_s);
        no("200 success false", 200, json, R"({"success":false,"message":"Wrong password"})", u"Wrong password"_s, -1,
           u"object"_s);
        // Only the boolean true counts; the text "true" does not.
        no("success as text", 200, json, R"({"success":"true"})", u"Request rejected (status 200)."_s, -1, u"object"_s);
        no("status other than success", 200, json, R"({"status":"error"})", u"Request rejected (status 200)."_s, -1,
           u"object"_s);
        // A list under detail has no text fit for the user, so a fixed sentence takes its place.
        // An empty list names no field and falls back to the general message with the status.
        no("detail list", 422, json, R"({"detail":[{"loc":["body","x"]}]})", u"Some fields are invalid."_s, 422,
           u"object"_s);
        no("empty detail list", 422, json, R"({"detail":[]})", u"Request rejected (status 422)."_s, 422, u"object"_s);
        no("detail text", 400, json, R"({"detail":"Bad class"})", u"Bad class"_s, 400, u"object"_s);
        no("detail object message", 400, json, R"({"detail":{"message":"Bad term"}})", u"Bad term"_s, 400, u"object"_s);
        no("detail object without text message", 400, json, R"({"detail":{"message":5}})",
           u"Request rejected (status 400)."_s, 400, u"object"_s);
        no("detail number", 400, json, R"({"detail":12})", u"Request rejected (status 400)."_s, 400, u"object"_s);
        // A message that is not text is shown as its JSON: 42 stays "42" and 3.0 keeps its
        // decimal.
        no("message number", 409, json, R"({"message":42})", u"42"_s, 409, u"object"_s);
        no("message real", 409, json, R"({"message":3.0})", u"3.0"_s, 409, u"object"_s);
        no("message object", 409, json, R"({"message":{"a":1}})", uR"({"a":1})"_s, 409, u"object"_s);
        // The order is message, then error, then detail. The two rows that follow take the
        // stronger keys away, once by leaving message out and once by making it null.
        no("message wins", 403, json, R"({"detail":"d","error":"e","message":"m"})", u"m"_s, 403, u"object"_s);
        no("error wins over detail", 403, json, R"({"detail":"d","error":"e"})", u"e"_s, 403, u"object"_s);
        no("null message is absent", 403, json, R"({"message":null,"error":"e"})", u"e"_s, 403, u"object"_s);
        // Valid JSON that is not an object cannot hold the envelope. It counts as an unexpected
        // reply and keeps its status, even a 200.
        no("200 array", 200, json, R"([{"id":1}])", u"Unexpected response from the server (200)."_s, 200, u"array"_s);
        // For 502 and 503 the user reads that the server is unavailable, whether the body came as
        // text or as unreadable JSON.
        no("502 text", 502, "text/plain", "Bad Gateway", u"The server is temporarily unavailable."_s, 502, u"string"_s);
        no("404 HTML", 404, "text/html", "<h1>Not found</h1>", u"Unexpected response from the server (404)."_s, 404,
           u"string"_s);
        // The content type decides, not the content: sent as plain text, even a correct envelope
        // is not parsed.
        no("object sent as text", 200, "text/plain", R"({"success":true})",
           u"Unexpected response from the server (200)."_s, 200, u"string"_s);
        no("invalid JSON claiming JSON", 200, json, "{oops", u"Unexpected response from the server (200)."_s, 200,
           u"string"_s);
        no("invalid JSON claiming JSON, 503", 503, json, "<html>", u"The server is temporarily unavailable."_s, 503,
           u"string"_s);
        // An empty body is kept as JSON null, so body is present but has no content.
        no("empty JSON reply", 204, json, "", u"Unexpected response from the server (204)."_s, 204, u"null"_s);
        no("non-UTF-8 bytes", 400, json, "\xff\xfe{\"a\":1}", u"Unexpected response from the server (400)."_s, 400,
           u"string"_s);
        // The byte C3 announces a two-byte character and 28 cannot be its second byte. The reply
        // counts as unreadable as a whole and no damaged message is taken from it.
        no("non-UTF-8 inside a string", 400, json, "{\"message\":\"\xc3\x28\"}",
           u"Unexpected response from the server (400)."_s, 400, u"string"_s);
        // Types that end in +json are parsed like application/json.
        no("problem+json", 409, "application/problem+json", R"({"detail":"Duplicate"})", u"Duplicate"_s, 409,
           u"object"_s);
    }

    void classifiesReplies() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, message);
        QFETCH(int, statusCode);
        QFETCH(QString, bodyType);

        FakeBackend backend;
        QVERIFY(backend.start());
        backend.on("GET", u"/r"_s, FakeReply::bytes(body, contentType, status));
        Client client(backend.baseUrl(), fastOptions());

        const ApiResult<Json> result = QCoro::waitFor(client->get(u"/r"_s));

        QCOMPARE(result.isSuccess(), success);
        if (success) {
            // Success hands over the whole reply, envelope included, not just its data member.
            QCOMPARE(result.data(), Json::parse(body.toStdString()));
            return;
        }
        const ServerRejection* rejection = result.error().asServerRejection();
        // A failure of another kind would give a null pointer here; the description then says what
        // came instead.
        QVERIFY2(rejection, qPrintable(describe(result.error())));
        QCOMPARE(rejection->message, message);
        QCOMPARE(rejection->statusCode, statusCode < 0 ? std::nullopt : std::optional<int>(statusCode));
        QVERIFY(rejection->body.has_value());
        QCOMPARE(QString::fromUtf8(rejection->body->type_name()), bodyType);
        if (bodyType == u"string"_s) {
            // An unreadable body is kept as text. Both sides decode invalid UTF-8 in the same way,
            // so the rows with broken bytes can be compared too.
            QCOMPARE(QString::fromStdString(rejection->body->get<std::string>()), QString::fromUtf8(body));
        }
    }

    void binaryReplies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");  // empty: success with the bytes

        // The explicit size of 6 keeps the NUL byte, which would otherwise end the text after four
        // characters.
        QTest::newRow("PDF bytes") << 200 << QByteArray("application/pdf") << QByteArray("%PDF\x00\xff", 6)
                                   << QString();
        // An empty body is a valid file as long as the status is 2xx; the JSON call refuses the
        // same emptiness.
        QTest::newRow("empty 2xx") << 204 << QByteArray("application/octet-stream") << QByteArray() << QString();
        // Byte requests prefer detail to message, the other way round from JSON requests.
        QTest::newRow("403 detail") << 403 << QByteArray("application/json")
                                    << QByteArray(R"({"detail":"Not allowed","message":"m"})") << u"Not allowed"_s;
        // An error page that is not JSON gives the general text with the status here, where a JSON
        // request would speak of an unexpected response.
        QTest::newRow("404 HTML") << 404 << QByteArray("text/html") << QByteArray("<html></html>")
                                  << u"Request rejected (status 404)."_s;
    }

    void binaryReplies() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);

        FakeBackend backend;
        QVERIFY(backend.start());
        backend.on("GET", u"/file"_s, FakeReply::bytes(body, contentType, status));
        Client client(backend.baseUrl(), fastOptions());

        const ApiResult<QByteArray> result = QCoro::waitFor(client->sendGetBinary(u"/file"_s));
        if (message.isEmpty()) {
            QVERIFY(result.isSuccess());
            QCOMPARE(result.data(), body);
        } else {
            // The first arg fills in the number and the second the message, so a 403 reads
            // "rejection(403): Not allowed".
            QCOMPARE(describe(result.error()), u"rejection(%1): %2"_s.arg(status).arg(message));
            // The raw body of a refused byte request is not passed on, unlike that of a JSON
            // request.
            QVERIFY(!result.error().asServerRejection()->body.has_value());
        }
    }

    // Follows the latch through its states: the first 401 sets it, later ones find it set, and
    // resetUnauthorizedLatch opens it again. The sign-out itself is deferred, so a caller can show
    // its error before the session goes.
    void unauthorizedSignsOutOnceAfterTheCallerHasItsResult() {
        FakeBackend backend;
        QVERIFY(backend.start());
        backend.setFallback(FakeReply::json(401, R"({"detail":"Token expired"})"));
        Client client(backend.baseUrl(), fastOptions());
        client.token->token = u"t"_s;

        const Observed first = QCoro::waitFor(getAndCountSignOuts(client.api.get(), u"/me"_s, client.signOuts));
        QCOMPARE(describe(first.result.error()), u"rejection(401): Token expired"_s);
        // Still 0 when the caller was resumed; the wait on the next line lets the event loop run
        // the deferred sign-out.
        QCOMPARE(first.signOuts, 0);
        QTRY_COMPARE(*client.signOuts, 1);

        // Latched: neither JSON nor byte requests sign out again.
        QCOMPARE(QCoro::waitFor(client->get(u"/me"_s)).error().statusCode(), std::optional<int>(401));
        QCOMPARE(QCoro::waitFor(client->sendGetBinary(u"/file"_s)).error().statusCode(), std::optional<int>(401));
        // Gives a sign-out that was wrongly scheduled the chance to run before the count is
        // compared.
        QCoreApplication::processEvents();
        QCOMPARE(*client.signOuts, 1);

        client->resetUnauthorizedLatch();
        // The reset is followed by a byte request on purpose: it has to trigger the sign-out as a
        // JSON request does.
        QCoro::waitFor(client->sendGetBinary(u"/file"_s));
        QTRY_COMPARE(*client.signOuts, 2);
    }

    void unauthorizedWithoutSignOut_data() {
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<QString>("path");
        // On this path a 401 means that the typed password was wrong, not that the session is
        // over.
        QTest::newRow("password change") << std::optional<QString>(u"t"_s) << u"/app/change-password"_s;
        // Without a token there is no session that a 401 could end.
        QTest::newRow("no token") << std::optional<QString>() << u"/me"_s;
        QTest::newRow("empty token") << std::optional<QString>(QString()) << u"/me"_s;
    }

    void unauthorizedWithoutSignOut() {
        QFETCH(std::optional<QString>, token);
        QFETCH(QString, path);
        FakeBackend backend;
        QVERIFY(backend.start());
        // Only this path refuses. The fallback accepts the later request, so any sign-out could
        // come only from the two posts.
        backend.on("POST", path, FakeReply::json(401, R"({"success":false,"message":"Wrong password"})"));
        backend.setFallback(FakeReply::ok());
        Client client(backend.baseUrl(), fastOptions());
        client.token->token = token;

        // Both ways of posting are tried, because JSON and byte replies are handled separately but
        // have to obey the same exception.
        QCOMPARE(describe(QCoro::waitFor(client->post(path, Json::object())).error()),
                 u"rejection(401): Wrong password"_s);
        QCOMPARE(describe(QCoro::waitFor(client->sendPostBinary(path, Json::object())).error()),
                 u"rejection(401): Wrong password"_s);
        // A later request would see the deferred sign-out had it been scheduled.
        QCoro::waitFor(client->get(u"/other"_s));
        QCoreApplication::processEvents();
        QCOMPARE(*client.signOuts, 0);
    }

    // A 401 ends only the session whose token the request carried: after a sign-out (and a new sign-in)
    // a late refusal of an earlier request changes nothing.
    void unauthorizedSignsOutOnlyTheSessionItWasSentIn_data() {
        QTest::addColumn<std::optional<QString>>("storedWhenRefused");
        QTest::addColumn<int>("signOuts");
        QTest::newRow("same token") << std::optional<QString>(u"old"_s) << 1;
        QTest::newRow("signed in again") << std::optional<QString>(u"new"_s) << 0;
        QTest::newRow("signed out meanwhile") << std::optional<QString>() << 0;
    }

    void unauthorizedSignsOutOnlyTheSessionItWasSentIn() {
        QFETCH(std::optional<QString>, storedWhenRefused);
        QFETCH(int, signOuts);
        FakeBackend backend;
        QVERIFY(backend.start());
        FakeReply refused = FakeReply::json(401, R"({"detail":"Token expired"})");
        // The backend keeps the reply until releaseHeld, which makes room to change the stored
        // token while the request is under way.
        refused.held = true;
        backend.setFallback(refused);
        Client client(backend.baseUrl(), fastOptions());
        client.token->token = u"old"_s;

        // The task starts at the call, so the request leaves with the token "old" although nothing
        // awaits it yet.
        QCoro::Task<ApiResult<Json>> late = client->get(u"/me"_s);
        // Makes sure that the request has arrived, token and all, before the stored token changes.
        // Without this wait the request might still be reading its token.
        QTRY_COMPARE(backend.heldCount(), 1);
        client.token->token = storedWhenRefused;
        backend.releaseHeld();
        QCOMPARE(QCoro::waitFor(std::move(late)).error().statusCode(), std::optional<int>(401));
        // A request that would see the deferred sign-out had it been scheduled.
        backend.setFallback(FakeReply::ok());
        QCoro::waitFor(client->get(u"/other"_s));
        QCoreApplication::processEvents();
        QCOMPARE(*client.signOuts, signOuts);

        // Not latched by the stale refusal: the current session's own 401 still signs out.
        if (signOuts == 0 && storedWhenRefused) {
            // Reached only in the row with a new token; after a plain sign-out there is no session
            // left to end. A latch set by the stale refusal would keep this sign-out from ever
            // coming.
            backend.setFallback(FakeReply::json(401, R"({"detail":"Token expired"})"));
            QCoro::waitFor(client->get(u"/me"_s));
            QTRY_COMPARE(*client.signOuts, 1);
        }
    }

    // A sign-out that failed (the store could not be cleared) leaves the session on: the next 401 tries
    // again.
    void failedSignOutIsTriedAgainOnTheNext401() {
        FakeBackend backend;
        QVERIFY(backend.start());
        backend.setFallback(FakeReply::json(401, R"({"detail":"Token expired"})"));
        auto attempts = std::make_shared<int>(0);
        ApiClient api(
            backend.baseUrl(),
            [attempts]() -> QCoro::Task<bool> {
                // Counts the attempt before the task exists. The lambda is no coroutine itself, it
                // only passes on the task of failSignOut, so no suspended frame depends on its
                // captures.
                ++*attempts;
                return failSignOut();
            },
            [] {
                // Every call gets a source of its own with the same token, so both requests belong
                // to the same session and differ only in the failed sign-out between them.
                return readToken(std::make_shared<TokenSource>(TokenSource{u"t"_s, {}}));
            },
            fastOptions());

        QCoro::waitFor(api.get(u"/a"_s));
        QTRY_COMPARE(*attempts, 1);
        QCoro::waitFor(api.get(u"/a"_s));
        // A second attempt is possible only if the answer false released the latch.
        QTRY_COMPARE(*attempts, 2);
    }

    // Qt opens six connections to a host; a request behind six slow ones waits for a free connection
    // before its connect time-out starts.
    void requestsWaitingForAConnectionAreNotTimedOut() {
        FakeBackend backend;
        QVERIFY(backend.start());
        FakeReply slow = FakeReply::ok();
        // Keeps all the slow replies back until the test releases them, so their connections stay
        // taken for exactly as long as needed.
        slow.held = true;
        backend.on("GET", u"/slow"_s, slow);
        backend.on("GET", u"/quick"_s, FakeReply::ok());
        // Short, yet long enough for six connections to be made on a loaded machine.
        ApiClient::Options options = fastOptions();
        options.connectTimeout = 2000ms;
        Client client(backend.baseUrl(), options);

        std::vector<QCoro::Task<ApiResult<Json>>> slowCalls;
        // Takes up every connection the client may open to this host; the calls start at once and
        // run side by side.
        for (int i = 0; i < ApiClient::kMaxConnections; ++i) {
            slowCalls.push_back(client->get(u"/slow"_s));
        }
        QTRY_COMPARE_WITH_TIMEOUT(backend.heldCount(), ApiClient::kMaxConnections, 20000);
        QCoro::Task<ApiResult<Json>> quickCall = client->get(u"/quick"_s);
        // Waiting for a connection for longer than the connect time-out.
        QTest::qWait(3000);
        // The quick request has not arrived, which proves that it really waited and did not just
        // have a slow reply.
        QCOMPARE(backend.requestCount(), ApiClient::kMaxConnections);
        backend.releaseHeld();
        const ApiResult<Json> quick = QCoro::waitFor(std::move(quickCall));

        QVERIFY2(quick.isSuccess(), qPrintable(quick.hasError() ? describe(quick.error()) : QString()));
        for (auto& call : slowCalls) {
            QVERIFY(QCoro::waitFor(std::move(call)).isSuccess());
        }
        // The quick one went out only once a slow one was done.
        QCOMPARE(backend.requests().last().path, u"/quick"_s);
    }

    void connectionRefused() {
        // Listening for a moment yields a port that is free; once closed, it refuses connections
        // at once instead of letting them time out.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        Client client(urlWithPort(u"http"_s, port), fastOptions());

        QCOMPARE(describe(QCoro::waitFor(client->get(u"/a"_s)).error()),
                 u"transport(not sent): Cannot reach the server."_s);
        QCOMPARE(describe(QCoro::waitFor(client->sendGetBinary(u"/a"_s)).error()),
                 u"transport(not sent): Cannot reach the server."_s);
        // Writes that must go out once, a bodyless one among them.
        QCOMPARE(describe(QCoro::waitFor(client->post(u"/a"_s)).error()),
                 u"transport(not sent): Cannot reach the server."_s);
        QCOMPARE(describe(QCoro::waitFor(client->del(u"/a"_s)).error()),
                 u"transport(not sent): Cannot reach the server."_s);
    }

    // The TCP connection is taken but TLS never completes: still connecting when the time runs out, with or without a
    // body, long before the reply's time-out.
    void connectTimeout_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("withBody");
        QTest::newRow("GET") << u"GET"_s << false;
        QTest::newRow("POST with a body") << u"POST"_s << true;
        QTest::newRow("POST without a body") << u"POST"_s << false;
        QTest::newRow("PUT") << u"PUT"_s << true;
        QTest::newRow("DELETE") << u"DELETE"_s << false;
    }

    void connectTimeout() {
        QFETCH(QString, method);
        QFETCH(bool, withBody);
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // The system still completes the TCP connection from its queue, but no one reads the
        // client's TLS greeting, so the handshake hangs.
        silent.pauseAccepting();
        ApiClient::Options options = fastOptions();
        // 50 ms against 10 s for the other phases: the message about connecting can come only from
        // this clock.
        options.connectTimeout = 50ms;
        Client client(urlWithPort(u"https"_s, silent.serverPort()), options);
        ApiClient::SendOptions send;
        if (withBody) {
            // Only some rows have a body, because a request without one gives no upload progress
            // from which the client could tell that it is connected.
            send.body = RequestBody(Json{{"status", "submitted"}});
        }

        QCOMPARE(describe(QCoro::waitFor(client->send(method, u"/a"_s, send)).error()),
                 u"transport(not sent): Connection timed out before reaching the server."_s);
    }

    // A bodyless write is timed as connecting only until its secure connection is up, on a new connection as on one
    // already open, and then as waiting for its reply: a reply slower than the connect and send time-outs arrives.
    void bodylessWriteOverASecureConnection() {
        FakeBackend backend(FakeBackend::Scheme::Https);
        QVERIFY(backend.start());
        // Time-outs that a handshake on a loaded machine (the sanitizer build, every core busy) still meets.
        FakeReply slow = FakeReply::ok();
        // 1800 ms is longer than the connect and the send time-out of 1500 ms and well within the
        // 10 s for the reply. A write still timed as connecting or sending would fail.
        slow.delayMs = 1800;
        backend.setFallback(slow);
        const QSslConfiguration defaults = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = defaults;
        trusting.addCaCertificates(QSslCertificate::fromData(backend.certificatePem()));
        // Changes the default for the whole process, so that the client trusts the backend's own
        // certificate. The guard below puts the old one back on every way out, a failed check
        // included.
        QSslConfiguration::setDefaultConfiguration(trusting);
        const auto restore = qScopeGuard([&defaults] { QSslConfiguration::setDefaultConfiguration(defaults); });
        ApiClient::Options options = fastOptions();
        options.connectTimeout = 1500ms;
        options.sendTimeout = 1500ms;
        Client client(backend.baseUrl(), options);

        // The first write opens the connection and the later ones can find it open, so both cases
        // from the comment above are met with both methods.
        for (const QString& method : {u"POST"_s, u"DELETE"_s, u"POST"_s}) {
            const ApiResult<Json> result = QCoro::waitFor(client->send(method, u"/lesson-plans/4/submit"_s));
            QVERIFY2(result.isSuccess(),
                     qPrintable(method + u": "_s + (result.hasError() ? describe(result.error()) : QString())));
        }
        QCOMPARE(backend.requestCount(), 3);
    }

    // The server takes the connection but never reads: the upload stalls. What was written may have reached it.
    void sendTimeout() {
        QTcpServer deaf;
        QVERIFY(deaf.listen(QHostAddress::LocalHost));
        deaf.pauseAccepting();
        Client client(urlWithPort(u"http"_s, deaf.serverPort()), fastOptions());
        MultipartForm form;
        // 48 MiB is far more than the socket buffers hold. The system accepts the first part, then
        // the upload stands still, which a small body would not show.
        form.addFile(u"file"_s, u"big.bin"_s, QByteArray(48 * 1024 * 1024, 'x'));

        // The 100 ms for sending run out long before the 5 s for the reply, so the message names
        // the sending.
        QCOMPARE(describe(QCoro::waitFor(client->post(u"/upload"_s, form, 100ms, 5s)).error()),
                 u"transport(maybe sent): The connection timed out while sending the request."_s);
    }

    void receiveTimeout() {
        FakeBackend backend;
        QVERIFY(backend.start());
        FakeReply never = FakeReply::ok();
        // The request is read in full but never answered, so only the receive time-out can end the
        // call.
        never.delayMs = FakeReply::kNever;
        backend.on("GET", u"/slow"_s, never);
        backend.on("POST", u"/slow"_s, never);
        ApiClient::Options options = fastOptions();
        options.receiveTimeout = 80ms;
        Client client(backend.baseUrl(), options);

        QCOMPARE(describe(QCoro::waitFor(client->get(u"/slow"_s)).error()),
                 u"transport(maybe sent): The server took too long to respond."_s);
        // The call's own 60 ms replace the 80 ms of the options, and 2 s leave ample time for
        // sending the small body.
        QCOMPARE(describe(QCoro::waitFor(client->post(u"/slow"_s, Json{{"a", 1}}, 2s, 60ms)).error()),
                 u"transport(maybe sent): The server took too long to respond."_s);
        QCOMPARE(describe(QCoro::waitFor(client->sendGetBinary(u"/slow"_s)).error()),
                 u"transport(maybe sent): The server took too long to respond."_s);
        // A POST without a body is out once its headers are: the wait is for the reply, not the connection.
        QCOMPARE(describe(QCoro::waitFor(client->post(u"/slow"_s)).error()),
                 u"transport(maybe sent): The server took too long to respond."_s);
        // The server may read a request only after the client has given up on it.
        QTRY_COMPARE(backend.requests().size(), 4);
    }

    // Once the request is out, only the receive time-out applies, whatever the send time-out.
    void slowReplyWithinTheReceiveTimeout() {
        FakeBackend backend;
        QVERIFY(backend.start());
        FakeReply slow = FakeReply::ok();
        slow.held = true;
        backend.setFallback(slow);
        // Long enough for a loaded machine to send in, shorter than the backend keeps each reply.
        ApiClient::Options options = fastOptions();
        // Send and receive time-outs are equally short. The calls below lengthen only the receive
        // time-out, so success shows both that their own value is used and that the send clock has
        // stopped.
        options.sendTimeout = 1000ms;
        options.receiveTimeout = 1000ms;
        Client client(backend.baseUrl(), options);
        MultipartForm form;
        form.addField(u"a"_s, u"b"_s);
        // The backend answers once the request has waited there past the send time-out.
        const auto answeredLate = [&backend](QCoro::Task<ApiResult<Json>> call) {
            // Waits until the request has reached the backend; only from there does the pause
            // below measure pure waiting for the reply.
            if (!QTest::qWaitFor([&backend] { return backend.heldCount() == 1; }, 20000)) {
                return false;
            }
            // 1500 ms exceed both time-outs of 1000 ms but stay far below the 20 s given with the
            // call.
            QTest::qWait(1500);
            backend.releaseHeld();
            return QCoro::waitFor(std::move(call)).isSuccess();
        };

        QVERIFY(answeredLate(client->send(u"GET"_s, u"/a"_s, {.receiveTimeout = 20s})));
        QVERIFY(answeredLate(client->post(u"/b"_s, Json{{"a", 1}}, std::nullopt, 20s)));
        QVERIFY(answeredLate(client->post(u"/c"_s, form, std::nullopt, 20s)));
        // The empty braces stand for no body: this case has to switch to the receive time-out
        // without any upload progress.
        QVERIFY(answeredLate(client->post(u"/d"_s, {}, std::nullopt, 20s)));
        // The override was for those calls only.
        QCOMPARE(QCoro::waitFor(client->get(u"/e"_s)).error().message(), u"The server took too long to respond."_s);
    }

    void badCertificate() {
        FakeBackend backend(FakeBackend::Scheme::Https);
        QVERIFY(backend.start());
        backend.setFallback(FakeReply::ok());
        // The backend's certificate is not made known here, unlike in the test of the bodyless
        // write, so the handshake has to fail.
        Client client(backend.baseUrl(), fastOptions());
        client.token->token = u"secret"_s;

        QCOMPARE(describe(QCoro::waitFor(client->get(u"/a"_s)).error()),
                 u"transport(not sent): Secure connection could not be verified."_s);
        // No request arrived, hence no token either: it must not go out before the server has
        // proved who it is.
        QCOMPARE(backend.requestCount(), 0);
    }

    void droppedConnections_data() {
        QTest::addColumn<int>("drop");
        QTest::newRow("before any reply") << int(FakeReply::Drop::BeforeReply);
        QTest::newRow("mid body") << int(FakeReply::Drop::MidBody);
    }

    void droppedConnections() {
        QFETCH(int, drop);
        FakeBackend backend;
        QVERIFY(backend.start());
        // A body of more than 8 KiB leaves something to cut off when the connection is dropped in
        // the middle.
        FakeReply reply = FakeReply::json(200, R"({"success":true,"data":")" + QByteArray(8192, 'x') + R"("})");
        reply.drop = static_cast<FakeReply::Drop>(drop);
        backend.setFallback(reply);
        Client client(backend.baseUrl(), fastOptions());

        const QString expected =
            u"transport(maybe sent): The server closed the connection before the reply was complete."_s;
        // One write and one byte read. Both have to say "maybe sent", because the server had the
        // request when it dropped the connection.
        QCOMPARE(describe(QCoro::waitFor(client->post(u"/a"_s, Json::object())).error()), expected);
        QCOMPARE(describe(QCoro::waitFor(client->sendGetBinary(u"/a"_s)).error()), expected);
    }

    // Qt's HTTP layer sends a request again by itself when its connection ends after the request went out and
    // before the reply: a write the server cannot recognise must not be applied twice.
    void writeGoesOutOnce_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("body");  // 0 none, 1 JSON, 2 multipart
        QTest::addColumn<QString>("idempotencyKey");
        QTest::addColumn<bool>("serverStopsListening");
        // How many whole requests the server may see: 1 means that nothing was sent again, 2 that
        // Qt's own second attempt was allowed.
        QTest::addColumn<int>("expectedRequests");
        QTest::addColumn<QString>("expected");

        const QString maybeClosed =
            u"transport(maybe sent): The server closed the connection before the reply was complete."_s;
        // Without a key the server could not tell a repeated write from a new one, so every method
        // that writes, with any kind of body, must arrive exactly once.
        QTest::newRow("JSON POST") << u"POST"_s << 1 << QString() << false << 1 << maybeClosed;
        QTest::newRow("multipart POST") << u"POST"_s << 2 << QString() << false << 1 << maybeClosed;
        QTest::newRow("POST without a body") << u"POST"_s << 0 << QString() << false << 1 << maybeClosed;
        QTest::newRow("PATCH") << u"PATCH"_s << 1 << QString() << false << 1 << maybeClosed;
        QTest::newRow("PUT") << u"PUT"_s << 1 << QString() << false << 1 << maybeClosed;
        QTest::newRow("DELETE") << u"DELETE"_s << 0 << QString() << false << 1 << maybeClosed;
        // With the server gone a second attempt would end in "Cannot reach the server."; the
        // message about the closed connection shows that none was made.
        QTest::newRow("DELETE, server gone after it") << u"DELETE"_s << 0 << QString() << true << 1 << maybeClosed;
        QTest::newRow("JSON POST, server gone after it") << u"POST"_s << 1 << QString() << true << 1 << maybeClosed;
        QTest::newRow("multipart POST, server gone after it")
            << u"POST"_s << 2 << QString() << true << 1 << maybeClosed;
        // A write the server can recognise, and a read, may go again; a later attempt that finds nobody does
        // not make the first one unsent.
        QTest::newRow("keyed POST") << u"POST"_s << 1 << u"k-1"_s << false << 2 << maybeClosed;
        QTest::newRow("keyed DELETE") << u"DELETE"_s << 0 << u"k-2"_s << false << 2 << maybeClosed;
        // The second attempt fails because nobody listens any more, and that gives the message.
        // The first one did arrive, so the flag has to remain "maybe sent"; "not sent" would
        // invite the user to do the same thing twice.
        QTest::newRow("keyed POST, server gone after it")
            << u"POST"_s << 1 << u"k-1"_s << true << 1 << u"transport(maybe sent): Cannot reach the server."_s;
        QTest::newRow("GET, server gone after it")
            << u"GET"_s << 0 << QString() << true << 1 << u"transport(maybe sent): Cannot reach the server."_s;
    }

    void writeGoesOutOnce() {
        QFETCH(QString, method);
        QFETCH(int, body);
        QFETCH(QString, idempotencyKey);
        QFETCH(bool, serverStopsListening);
        QFETCH(int, expectedRequests);
        QFETCH(QString, expected);
        WriteTakingServer server(serverStopsListening);
        QVERIFY(server.listen(QHostAddress::LocalHost));
        Client client(server.baseUrl(), fastOptions());
        ApiClient::SendOptions options;
        if (body == 1) {
            options.body = RequestBody(Json{{"item_id", 7}, {"quantity", 12}});
        } else if (body == 2) {
            MultipartForm form;
            // 200000 bytes arrive in several reads, so the server has to put the body together
            // before it counts the request.
            form.addField(u"title"_s, u"Week 3"_s).addFile(u"file"_s, u"plan.pdf"_s, QByteArray(200000, 'p'));
            options.body = RequestBody(std::move(form));
        }
        if (!idempotencyKey.isEmpty()) {
            // The key travels as an ordinary header; its presence is the only difference between
            // the rows that may repeat and those that may not.
            options.headers.append({u"Idempotency-Key"_s, idempotencyKey});
        }

        const ApiResult<Json> result = QCoro::waitFor(client->send(method, u"/admin/inventory/add-stock"_s, options));

        QVERIFY(result.hasError());
        QCOMPARE(describe(result.error()), expected);
        // Qt's resend happens before it reports the failure, so the count is final here.
        QCOMPARE(server.requests(), expectedRequests);
    }

    // A server closes a connection idle for 5 s; a write pressed once that connection is gone or closing goes out on
    // a fresh one, once, and succeeds: the client let go of the idle connection first.
    void aWriteAfterAPauseGoesOutOnAFreshConnection() {
        // Idle for 5 s, then half a second in which the connection looks open but loses whatever
        // arrives.
        IdleClosingServer server(5000, 500);
        QVERIFY(server.listen(QHostAddress::LocalHost));
        Client client(server.baseUrl());

        QVERIFY(QCoro::waitFor(client->get(u"/admin/fees"_s)).isSuccess());
        // Reaches 0 when the client has closed the connection or when the server has stopped
        // reading it. The 10 s leave room for the idle time of 5 s.
        QTRY_COMPARE_WITH_TIMEOUT(server.connectionsServing(), 0, 10000);
        const ApiResult<Json> deleted = QCoro::waitFor(client->del(u"/admin/fees/7"_s));

        QVERIFY2(deleted.isSuccess(), qPrintable(deleted.hasError() ? describe(deleted.error()) : QString()));
        // Each request is there once and in order; a DELETE sent again would show as a third line.
        QCOMPARE(server.requestLines(),
                 QList<QByteArray>({"GET /admin/fees HTTP/1.1", "DELETE /admin/fees/7 HTTP/1.1"}));
        // Success alone would not be enough: this shows that nothing was written to the dying
        // connection along the way.
        QCOMPARE(server.lost(), 0);
        QCOMPARE(server.connectionsTaken(), 2);
    }

    // Reads in quick succession, and a write after them, share one connection.
    void requestsInQuickSuccessionShareAConnection() {
        // With 5 s of idle time the server never closes in between, so a second connection could
        // only be the client's choice.
        IdleClosingServer server(5000, 0);
        QVERIFY(server.listen(QHostAddress::LocalHost));
        Client client(server.baseUrl(), fastOptions());

        for (int i = 0; i < 3; ++i) {
            QVERIFY(QCoro::waitFor(client->get(u"/admin/fees"_s)).isSuccess());
        }
        QVERIFY(QCoro::waitFor(client->post(u"/admin/lesson-plans/4/submit"_s)).isSuccess());

        QCOMPARE(server.requestLines().size(), 4);
        // Letting go of idle connections must not go so far that every request, or every write,
        // pays for a new one.
        QCOMPARE(server.connectionsTaken(), 1);
    }

    // Qt now and then finishes a reply cut off mid-body without an error; its length tells it apart.
    void repliesShortOfTheirLength_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QVariant>("contentLength");
        QTest::addColumn<int>("error");
        QTest::addColumn<qint64>("received");
        QTest::addColumn<bool>("cutShort");
        const int get = QNetworkAccessManager::GetOperation;
        const int ok = QNetworkReply::NoError;
        // 39 bytes announced and 19 received without an error from Qt: the very case the check is
        // for.
        QTest::newRow("half the body") << get << 200 << QVariant(39) << ok << qint64(19) << true;
        QTest::newRow("the whole body") << get << 200 << QVariant(39) << ok << qint64(39) << false;
        // Without an announced length there is nothing to compare with, so the reply counts as
        // whole.
        QTest::newRow("no length (chunked or decompressed)") << get << 200 << QVariant() << ok << qint64(19) << false;
        QTest::newRow("a refusal's body too") << get << 404 << QVariant(39) << ok << qint64(0) << true;
        // Replies with 204 or 304, and those to HEAD, have no body by the rules of HTTP, even if
        // they name a length. 0 of 39 bytes is complete there, while the same numbers with a 404
        // are a cut.
        QTest::newRow("no content") << get << 204 << QVariant(39) << ok << qint64(0) << false;
        QTest::newRow("not modified") << get << 304 << QVariant(39) << ok << qint64(0) << false;
        QTest::newRow("head") << int(QNetworkAccessManager::HeadOperation) << 200 << QVariant(39) << ok << qint64(0)
                              << false;
        // An error Qt has reported already keeps its own handling; the length check answers false
        // and does not replace it.
        QTest::newRow("already an error")
            << get << 200 << QVariant(39) << int(QNetworkReply::RemoteHostClosedError) << qint64(19) << false;
    }
    void repliesShortOfTheirLength() {
        QFETCH(int, operation);
        QFETCH(int, status);
        QFETCH(QVariant, contentLength);
        QFETCH(int, error);
        QFETCH(qint64, received);
        QFETCH(bool, cutShort);
        const FinishedReply reply(QNetworkAccessManager::Operation(operation), status, contentLength,
                                  QNetworkReply::NetworkError(error));
        QCOMPARE(endedShortOfItsLength(reply, received), cutShort);
    }

    // A reply whose connection closes after 19 of the 39 bytes it announced is a transport failure, whether Qt
    // reports the close or finishes the reply as if it were whole.
    void aReplyCutShortOfItsLengthFails() {
        const QByteArray body = R"({"success":true,"data":"0123456789abc"})";
        // Fixes the number that the 19 below depends on: whoever edits the text has to keep both
        // in step.
        QCOMPARE(body.size(), 39);
        zorvi::test::CutReplyServer server(body, "application/json");
        QVERIFY(server.start());
        QCOMPARE(server.bytesSent(), 19);
        Client client(server.baseUrl(), fastOptions());

        const QString expected =
            u"transport(maybe sent): The server closed the connection before the reply was complete."_s;
        // JSON and byte requests read their replies in different ways, so each has to notice the
        // missing bytes. For the byte request it matters most: half a file would otherwise pass
        // for the file.
        QCOMPARE(describe(QCoro::waitFor(client->get(u"/a"_s)).error()), expected);
        QCOMPARE(describe(QCoro::waitFor(client->sendGetBinary(u"/a"_s)).error()), expected);
        // Two calls and two answers: a reply cut in its middle does not lead to another attempt.
        QCOMPARE(server.answered(), 2);
    }

    void oversizedRepliesAreRefused() {
        FakeBackend backend;
        QVERIFY(backend.start());
        backend.on("GET", u"/big"_s, FakeReply::json(R"({"success":true,"x":")" + QByteArray(3 << 20, 'x') + R"("})"));
        backend.on("GET", u"/file"_s, FakeReply::bytes(QByteArray(3 << 20, 'y'), "application/zip"));
        backend.on("GET", u"/small"_s, FakeReply::bytes(QByteArray(1 << 19, 'z'), "application/zip"));
        // The usual time-outs: a loaded machine takes a while to serve megabytes, and no time-out is tested here.
        ApiClient::Options options;
        // The limit is 1 MiB for either kind. The two refused replies carry 3 MiB and the accepted
        // one half a MiB, 524288 bytes.
        options.maxJsonReplyBytes = 1 << 20;
        options.maxBinaryReplyBytes = 1 << 20;
        Client client(backend.baseUrl(), options);

        const QString tooLarge = u"transport(maybe sent): The server's reply was too large to read."_s;
        const ApiResult<Json> big = QCoro::waitFor(client->get(u"/big"_s));
        QVERIFY(big.hasError());
        // Counts as "maybe sent" because the server has handled the request; only its reply was
        // given up.
        QCOMPARE(describe(big.error()), tooLarge);
        QCOMPARE(describe(QCoro::waitFor(client->sendGetBinary(u"/file"_s)).error()), tooLarge);
        const ApiResult<QByteArray> small = QCoro::waitFor(client->sendGetBinary(u"/small"_s));
        QVERIFY2(small.isSuccess(), qPrintable(small.hasError() ? describe(small.error()) : QString()));
        QCOMPARE(small.data().size(), 1 << 19);
    }

    void redirectElsewhereDoesNotCarryTheToken() {
        FakeBackend elsewhere;
        QVERIFY(elsewhere.start());
        elsewhere.setFallback(FakeReply::ok());
        FakeBackend backend;
        QVERIFY(backend.start());
        // Redirects without a body: Qt 6.4 can crash decoding a compressed body of a redirect it follows.
        FakeReply moved = FakeReply::bytes({}, "application/json", 302);
        // Same host but another port, which makes it another server: the token was meant for the
        // first one only.
        moved.headers.append({"Location", elsewhere.baseUrl().toEncoded() + "/steal"});
        backend.on("GET", u"/moved"_s, moved);
        // The usual time-outs: no time-out is tested here, and a loaded machine can be slow to serve two hops.
        Client client(backend.baseUrl());
        client.token->token = u"secret"_s;

        QCOMPARE(describe(QCoro::waitFor(client->get(u"/moved"_s)).error()),
                 u"transport(maybe sent): The server redirected the request to another address."_s);
        // The redirect is not followed at all, rather than followed without the token.
        QCOMPARE(elsewhere.requestCount(), 0);

        // Within the same server a redirect is followed, token included.
        FakeReply slash = FakeReply::bytes({}, "application/json", 307);
        // Scheme, host and port are those of the request, only the path gains a slash, so the
        // client may follow with the token.
        slash.headers.append({"Location", backend.baseUrl().toEncoded() + "/items/"});
        backend.on("GET", u"/items"_s, slash);
        backend.on("GET", u"/items/"_s, FakeReply::ok());
        const ApiResult<Json> followed = QCoro::waitFor(client->get(u"/items"_s));
        QVERIFY2(followed.isSuccess(), qPrintable(followed.hasError() ? describe(followed.error()) : QString()));
        QCOMPARE(backend.requests("GET", u"/items/"_s).value(0).header("Authorization"), QByteArray("Bearer secret"));
    }

    // An unreadable store means no token: a request that needs none still works, one that needed it reports
    // the store's failure rather than a 401, and nobody is signed out.
    void tokenReadFailureSendsWithoutToken() {
        FakeBackend backend;
        QVERIFY(backend.start());
        backend.on("GET", u"/open"_s, FakeReply::json(R"({"success":true,"school_phone":"0800"})"));
        backend.on("GET", u"/open-file"_s, FakeReply::bytes("pdf", "application/pdf"));
        backend.on("GET", u"/closed"_s, FakeReply::json(401, R"({"detail":"Not authenticated"})"));
        Client client(backend.baseUrl(), fastOptions());
        // From here on every read of the token throws, for all four requests below.
        client.token->failure = u"The keychain is locked."_s;

        const ApiResult<Json> open = QCoro::waitFor(client->get(u"/open"_s));
        QVERIFY2(open.isSuccess(), qPrintable(open.hasError() ? describe(open.error()) : QString()));
        QVERIFY(QCoro::waitFor(client->sendGetBinary(u"/open-file"_s)).isSuccess());
        // The server's "Not authenticated" would mislead the user, since the token could not be
        // read; the store's own message replaces the 401.
        QCOMPARE(describe(QCoro::waitFor(client->get(u"/closed"_s)).error()), u"client: The keychain is locked."_s);
        QCOMPARE(describe(QCoro::waitFor(client->sendGetBinary(u"/closed"_s)).error()),
                 u"client: The keychain is locked."_s);
        // All four requests went out despite the failing store, the two refused ones included.
        QCOMPARE(backend.requestCount(), 4);
        for (const auto& request : backend.requests()) {
            QVERIFY(request.header("Authorization").isEmpty());
        }
        QCoreApplication::processEvents();
        // The two 401 replies belong to requests without a token, so they end no session; the
        // stored one may be intact behind the lock.
        QCOMPARE(*client.signOuts, 0);
    }

    void invalidMethodSendsNothing() {
        FakeBackend backend;
        QVERIFY(backend.start());
        Client client(backend.baseUrl(), fastOptions());
        // Written as it is, this method would end the request line and begin a header line of its
        // own. The client refuses it before anything is sent.
        QCOMPARE(describe(QCoro::waitFor(client->send(u"GET /x HTTP/1.1\r\nX:"_s, u"/a"_s)).error()),
                 u"client: Unsupported request method."_s);
        QCOMPARE(backend.requestCount(), 0);
    }

    // Qt would resolve such a segment and ask for another path (a file named ".." for its folder).
    void dotSegmentsSendNothing_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("encoded by a builder") << Endpoints::documentsDownloadStaff(u".."_s);
        QTest::newRow("single dot") << Endpoints::documentsDownloadPublic(u"."_s);
        // The escape %2e and its upper-case form both stand for a dot, so this last segment is
        // ".." as well and has to be recognised before Qt decodes it.
        QTest::newRow("lower-case escapes") << u"/admin/settings/documents/staff/view/%2e%2E"_s;
        // Here the segment lies in the middle and a query follows, so checking only the end of the
        // text would miss it.
        QTest::newRow("written at a call site") << u"/a/../b?x=1"_s;
    }

    void dotSegmentsSendNothing() {
        QFETCH(QString, path);
        FakeBackend backend;
        QVERIFY(backend.start());
        backend.setFallback(FakeReply::ok());
        Client client(backend.baseUrl(), fastOptions());

        QCOMPARE(describe(QCoro::waitFor(client->get(path)).error()), u"client: Unsupported request path."_s);
        QCOMPARE(describe(QCoro::waitFor(client->sendGetBinary(path)).error()), u"client: Unsupported request path."_s);
        // Dots inside a segment or in the query are ordinary text.
        QVERIFY(QCoro::waitFor(client->get(Endpoints::documentsDownloadStaff(u"..a.pdf"_s), {{u"q"_s, u".."_s}}))
                    .isSuccess());
        // Only the last call counts; the two refused ones never reached the server.
        QCOMPARE(backend.requestCount(), 1);
    }

    void clientGoneWhileWaiting() {
        FakeBackend backend;
        QVERIFY(backend.start());
        FakeReply never = FakeReply::ok();
        never.delayMs = FakeReply::kNever;
        backend.setFallback(never);
        // Held by pointer so that the test can destroy the client while its calls are still
        // waiting.
        auto client = std::make_unique<Client>(backend.baseUrl(), fastOptions());

        // Six on their way to the server, one more waiting for a connection.
        std::vector<QCoro::Task<ApiResult<Json>>> pending;
        // The loop includes its upper bound and so starts one call more than there are
        // connections: seven with a limit of six.
        for (int i = 0; i <= ApiClient::kMaxConnections; ++i) {
            pending.push_back((*client)->get(u"/slow"_s));
        }
        QTRY_COMPARE(backend.requestCount(), ApiClient::kMaxConnections);
        // Destroys the ApiClient under seven suspended calls. Each coroutine has to end by itself
        // without touching the client again.
        client.reset();

        for (auto& call : pending) {
            // A call that was never finished would keep waitFor from returning, so this also
            // proves that none was forgotten, the queued one included.
            QCOMPARE(describe(QCoro::waitFor(std::move(call)).error()), u"client: Request was cancelled."_s);
        }
        // The seventh request must not slip out when the end of the others frees a connection.
        QCOMPARE(backend.requestCount(), ApiClient::kMaxConnections);
    }

    // Replies past the size decoded off the UI thread read as the small ones do.
    void largeRepliesReadAlike() {
        FakeBackend backend;
        QVERIFY(backend.start());
        // The filler alone has the threshold size, so with the envelope around it each reply lies
        // above it and takes the path through the pool.
        const std::string filler(ApiClient::kDecodeOnPoolBytes, 'x');
        backend.on("GET", u"/list"_s,
                   FakeReply::json(QByteArray::fromStdString(Json{{"success", true}, {"data", filler}}.dump())));
        backend.on("GET", u"/refused"_s,
                   FakeReply::json(422, QByteArray::fromStdString(Json{{"message", "No"}, {"data", filler}}.dump())));
        Client client(backend.baseUrl(), fastOptions());

        const ApiResult<Json> list = QCoro::waitFor(client->get(u"/list"_s));
        QVERIFY(list.isSuccess());
        QCOMPARE(list.data()["data"].get<std::string>().size(), filler.size());
        // A large refusal needs its message read as well, so decoding in the background has to
        // serve errors and successes alike.
        QCOMPARE(describe(QCoro::waitFor(client->get(u"/refused"_s)).error()), u"rejection(422): No"_s);
    }

    void manyRequestsInFlight() {
        FakeBackend backend;
        QVERIFY(backend.start());
        // Answers with the path it was asked for, so that a reply handed to the wrong caller is
        // noticed.
        backend.on("GET", u"/n/*"_s, [](const test::RecordedRequest& request) {
            FakeReply reply = FakeReply::json(R"({"success":true,"path":")" + request.rawPath + R"("})");
            // The short delay makes requests overlap: 24 of them over six connections need about
            // four rounds.
            reply.delayMs = 20;
            return reply;
        });
        Client client(backend.baseUrl(), fastOptions());

        std::vector<QCoro::Task<ApiResult<Json>>> tasks;
        for (int i = 0; i < 24; ++i) {
            tasks.push_back(client->get(u"/n/%1"_s.arg(i)));
        }
        for (int i = 0; i < 24; ++i) {
            const ApiResult<Json> result = QCoro::waitFor(std::move(tasks[size_t(i)]));
            QVERIFY(result.isSuccess());
            // Each task is compared with its own index, whatever the order in which the replies
            // came in.
            QCOMPARE(result.data()["path"], Json("/n/" + std::to_string(i)));
        }
    }
};

// Runs with a QCoreApplication, which gives the network classes and waitFor their event loop
// without needing a display.
QTEST_GUILESS_MAIN(TstApiClient)
#include "tst_api_client.moc"
