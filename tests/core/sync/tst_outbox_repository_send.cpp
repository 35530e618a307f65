// Sending outbox rows: the request each row stands for and the verdict on every kind of API result.

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "core/sync/send_outcome.h"
#include "tests/core/sync/outbox_test_rig.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zorvi;
using zorvi::test::await;
using zorvi::test::FakeBackend;
using zorvi::test::FakeReply;

// These tests check how an API result becomes a verdict on an outbox row, and what request that
// row turns into. One table feeds hand-built results straight to SendOutcome::fromResult. The
// others queue a row in a temporary database and pass it to sendOne, so the request goes through
// the client to a local HTTP server. Each data function must declare the columns that its test
// fetches, with the same names and types. The metatype declaration is what lets a SendVerdict
// travel in such a column.
Q_DECLARE_METATYPE(SendVerdict)

namespace {

// An absent status stands for a rejection that carries no HTTP error code. The fixed message lets
// a test tell the server's own text from one that replaced it.
ApiResult<Json> rejection(std::optional<int> status) {
    return ServerRejection{u"Server said no"_s, status, Json::object()};
}

// An outbox in a temporary folder whose client talks to the given server.
struct SendingOutbox {
    // Members are destroyed in reverse order, so the folder goes last, after the repository and
    // the database handle.
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db;
    std::unique_ptr<OutboxRepository> repo;

    explicit SendingOutbox(const QUrl& base) {
        ApiClient::Options options;
        options.connectTimeout = 5000ms;
        options.sendTimeout = 5000ms;
        options.receiveTimeout = 5000ms;
        // The lambda keeps its own copy of the path and so does not depend on this object.
        db = std::make_shared<AppDatabase>([path = dir.path()] { return path; });
        repo = std::make_unique<OutboxRepository>(
            db, std::make_shared<ApiClient>(base, &test::ignoreSignOut, &test::outboxToken, options),
            std::make_shared<test::TestClock>());
    }

    // Queues with an empty key, then reads the row back by its client request id, because sendOne
    // takes a whole row.
    OutboxRow queue(Json payload, bool idempotent = true) {
        const auto queued =
            await(repo->enqueue({}, u"/results/batch"_s, idempotent, u"label"_s, payload, u"staff"_s, u"user:1"_s));
        return *await(repo->findByRequestId(queued.value->clientRequestId)).value.value();
    }
};

}  // namespace

class TstOutboxRepositorySend : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Test mode moves the standard paths to separate test locations, so a run does not touch the
    // user's real application data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // In these rows tryOthers is true only where a server's error status leads to a retry. A
    // transport failure gives retry with tryOthers false.
    void verdictOnEachResult_data() {
        QTest::addColumn<int>("kind");    // 0 success, 1 rejection, 2 transport not sent, 3 transport sent, 4 client
        QTest::addColumn<int>("status");  // for rejections; -1: none
        QTest::addColumn<bool>("idempotent");
        QTest::addColumn<SendVerdict>("verdict");
        QTest::addColumn<bool>("tryOthers");

        QTest::newRow("success") << 0 << 0 << false << SendVerdict::accepted << false;
        QTest::newRow("401") << 1 << 401 << true << SendVerdict::authRequired << false;
        // These three are retried even for a write that is not idempotent, unlike 500 and 507
        // below, which leave such a write uncertain.
        for (const int status : {502, 503, 504}) {
            QTest::addRow("%d, not idempotent", status) << 1 << status << false << SendVerdict::retry << true;
        }
        QTest::newRow("500, idempotent") << 1 << 500 << true << SendVerdict::retry << true;
        QTest::newRow("500, not idempotent") << 1 << 500 << false << SendVerdict::uncertain << false;
        QTest::newRow("507, not idempotent") << 1 << 507 << false << SendVerdict::uncertain << false;
        QTest::newRow("404") << 1 << 404 << true << SendVerdict::rejected << false;
        QTest::newRow("422") << 1 << 422 << true << SendVerdict::rejected << false;
        QTest::newRow("403") << 1 << 403 << true << SendVerdict::rejected << false;
        // The -1 becomes an absent status in the test, so this rejection must not be taken for a
        // server error worth repeating.
        QTest::newRow("200 without envelope") << 1 << -1 << true << SendVerdict::rejected << false;
        // The request never left, so repeating it cannot apply the write twice, even when it is
        // not idempotent.
        QTest::newRow("refused connection, not idempotent") << 2 << 0 << false << SendVerdict::retry << false;
        QTest::newRow("timed out after sending, idempotent") << 3 << 0 << true << SendVerdict::retry << false;
        // The server may have applied the write before the timeout, so without idempotency neither
        // success nor failure can be assumed.
        QTest::newRow("timed out after sending, not idempotent") << 3 << 0 << false << SendVerdict::uncertain << false;
        QTest::newRow("cancelled") << 4 << 0 << true << SendVerdict::rejected << false;
    }

    void verdictOnEachResult() {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(bool, idempotent);
        QFETCH(SendVerdict, verdict);
        QFETCH(bool, tryOthers);

        // Kinds 2 and 3 share the last branch: the flag is true for 2, not sent, and false for 3,
        // sent. Status matters only for kind 1.
        const ApiResult<Json> result = kind == 0   ? ApiResult<Json>(Json{{"success", true}})
                                       : kind == 1 ? rejection(status < 0 ? std::nullopt : std::optional<int>(status))
                                       : kind == 4 ? ApiResult<Json>(ClientError{u"Cancelled"_s})
                                                   : ApiResult<Json>(TransportError{u"Network down"_s, kind == 2});
        const SendOutcome outcome = SendOutcome::fromResult(result, idempotent);
        // Comparing the names makes a failure print readable verdicts.
        QCOMPARE(toString(outcome.verdict), toString(verdict));
        QCOMPARE(outcome.tryOthers, tryOthers);
        if (kind == 0) {
            QCOMPARE(outcome.message, std::nullopt);
        } else if (verdict == SendVerdict::authRequired) {
            // A 401 replaces the server's "Server said no" with this fixed text; the other
            // failures keep the message of their error.
            QCOMPARE(outcome.message, std::optional<QString>(u"Session expired. Sign in again to send."_s));
        } else {
            QCOMPARE(outcome.message, std::optional<QString>(result.error().message()));
        }
    }

    void sendsTheStoredRequest_data() {
        QTest::addColumn<QString>("payload");  // stored as is
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("sentMethod");
        QTest::addColumn<QString>("expectedBody");  // %1: the row's client request id; empty: no body

        // Bodies are compared as text, so key order counts: the stored keys keep their order and
        // the id comes last.
        QTest::newRow("id added to the body")
            << uR"({"scores":[1,2],"term":"First Term"})"_s << u"POST"_s << QByteArray("POST")
            << uR"({"scores":[1,2],"term":"First Term","client_request_id":"%1"})"_s;
        // Only the body keeps "mine"; the idempotency-key header is still expected to carry the
        // row's own id.
        QTest::newRow("the body's own id kept")
            << uR"({"client_request_id":"mine","text":"Hi"})"_s << u"POST"_s << QByteArray("POST")
            << uR"({"client_request_id":"mine","text":"Hi"})"_s;
        // A payload that cannot be parsed is still sent, as an object holding nothing but the id.
        QTest::newRow("unreadable payload")
            << u"{not json"_s << u"POST"_s << QByteArray("POST") << uR"({"client_request_id":"%1"})"_s;
        QTest::newRow("payload not an object")
            << u"[1,2]"_s << u"POST"_s << QByteArray("POST") << uR"({"client_request_id":"%1"})"_s;
        QTest::newRow("method in lower case")
            << uR"({"a":1})"_s << u"put"_s << QByteArray("PUT") << uR"({"a":1,"client_request_id":"%1"})"_s;
        QTest::newRow("DELETE sends no body") << uR"({"a":1})"_s << u"delete"_s << QByteArray("DELETE") << QString();
    }

    void sendsTheStoredRequest() {
        QFETCH(QString, payload);
        QFETCH(QString, method);
        QFETCH(QByteArray, sentMethod);
        QFETCH(QString, expectedBody);

        FakeBackend backend;
        QVERIFY(backend.start());
        // The fallback answers whatever method arrives, so the PUT and DELETE rows need no route
        // of their own.
        backend.setFallback(FakeReply::ok());
        SendingOutbox box(backend.baseUrl());
        // The row is queued with a valid payload and only this copy is changed afterwards; the
        // stored row keeps its values.
        OutboxRow row = box.queue(Json{{"x", 1}});
        row.payload = payload;  // sendOne sends what the row holds
        row.method = method;

        const auto outcome = await(box.repo->sendOne(row));
        QCOMPARE(toString(outcome.value->verdict), u"SendVerdict.accepted"_s);
        // Exactly one request also guards the at(0) below, since a failed comparison leaves the
        // test here.
        QCOMPARE(backend.requestCount(), 1);
        const test::RecordedRequest request = backend.requests().at(0);
        QCOMPARE(request.method, sentMethod);
        QCOMPARE(request.path, u"/results/batch"_s);
        QCOMPARE(request.header("idempotency-key"), row.clientRequestId.toUtf8());
        QCOMPARE(request.header("authorization"), QByteArray("Bearer token-1"));
        // Where the expected body has no %1, as with "mine", arg() leaves the text unchanged.
        QCOMPARE(QString::fromUtf8(request.body),
                 expectedBody.isEmpty() ? QString() : expectedBody.arg(row.clientRequestId));
    }

    void verdictOnEachReply_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("idempotent");
        QTest::addColumn<SendVerdict>("verdict");
        QTest::addColumn<bool>("tryOthers");

        const auto status = [](int code) { return FakeReply::json(code, R"({"message":"Nope"})"); };
        FakeReply dropped;
        // The connection closes without an answer once the request has arrived, so the client
        // cannot know whether the write was applied.
        dropped.drop = FakeReply::Drop::BeforeReply;
        QTest::newRow("200") << FakeReply::ok() << false << SendVerdict::accepted << false;
        QTest::newRow("200 without envelope")
            << FakeReply::json(R"({"ok":1})") << true << SendVerdict::rejected << false;
        QTest::newRow("401") << status(401) << true << SendVerdict::authRequired << false;
        QTest::newRow("503") << status(503) << false << SendVerdict::retry << true;
        QTest::newRow("500, idempotent") << status(500) << true << SendVerdict::retry << true;
        QTest::newRow("500, not idempotent") << status(500) << false << SendVerdict::uncertain << false;
        QTest::newRow("404") << status(404) << true << SendVerdict::rejected << false;
        QTest::newRow("422") << status(422) << false << SendVerdict::rejected << false;
        QTest::newRow("dropped after sending, idempotent") << dropped << true << SendVerdict::retry << false;
        QTest::newRow("dropped after sending, not idempotent") << dropped << false << SendVerdict::uncertain << false;
    }

    void verdictOnEachReply() {
        QFETCH(FakeReply, reply);
        QFETCH(bool, idempotent);
        QFETCH(SendVerdict, verdict);
        QFETCH(bool, tryOthers);

        FakeBackend backend;
        QVERIFY(backend.start());
        // The route matches the endpoint that queue() stores; a row sent elsewhere would miss this
        // reply.
        backend.on("POST", u"/results/batch"_s, reply);
        SendingOutbox box(backend.baseUrl());
        const auto outcome = await(box.repo->sendOne(box.queue(Json{{"x", 1}}, idempotent)));
        QCOMPARE(toString(outcome.value->verdict), toString(verdict));
        QCOMPARE(outcome.value->tryOthers, tryOthers);
        if (verdict == SendVerdict::authRequired) {
            QCOMPARE(outcome.value->message, std::optional<QString>(u"Session expired. Sign in again to send."_s));
        } else if (verdict != SendVerdict::accepted) {
            // The wording varies with the kind of failure, so only the presence of a text is
            // checked.
            QVERIFY(outcome.value->message && !outcome.value->message->isEmpty());
        }
    }

    void refusedConnectionIsRetriedForAnyRow() {
        quint16 port = 0;
        {
            // Starting a server yields a free port, and leaving the block destroys it, so
            // connections to that port should be refused.
            FakeBackend closed;
            QVERIFY(closed.start());
            port = closed.port();
        }
        SendingOutbox box(QUrl(u"http://127.0.0.1:"_s + QString::number(port)));
        // Both rows are queued without a key, so the second does not replace the first.
        for (const bool idempotent : {true, false}) {
            const auto outcome = await(box.repo->sendOne(box.queue(Json{{"x", 1}}, idempotent)));
            QCOMPARE(toString(outcome.value->verdict), u"SendVerdict.retry"_s);
            QCOMPARE(outcome.value->tryOthers, false);
        }
    }
};

// The guiless main supplies the event loop that the network and the awaited tasks need, without a
// display.
QTEST_GUILESS_MAIN(TstOutboxRepositorySend)
#include "tst_outbox_repository_send.moc"
