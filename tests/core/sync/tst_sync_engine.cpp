// The sync engine against a real HTTP server through the real client: drain order, what each reply does
// to a row, the limits of a pass, single-flight flushes, the triggers, owners, rows left in flight, writes
// replaced while on their way and failures of the database.

#include <QStandardPaths>
#include <QtTest>

#include "tests/core/sync/outbox_test_rig.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zorvi;
using zorvi::test::ApplyOnce;
using zorvi::test::await;
using zorvi::test::FakeReply;
using zorvi::test::Gate;
using zorvi::test::RecordedRequest;

namespace {

FakeReply serverError(int status, QByteArray message = "Busy") {
    return FakeReply::json(status, R"({"success":false,"message":")" + message + R"("})");
}

QString path(int n) {
    return u"/w/"_s + QString::number(n);
}

struct Rig : test::EngineRig {
    // One write to "/w/<n>"; returns its client request id.
    QString enqueue(int n, QString scope = u"staff"_s, bool idempotent = true, QString key = {}) {
        const auto result = await(repo->enqueue(key, path(n), idempotent, u"w"_s + QString::number(n), Json{{"n", n}},
                                                std::move(scope), owner));
        if (!result.ok()) {
            qFatal("enqueue failed: %s", qPrintable(result.error));
        }
        return result.value->clientRequestId;
    }

    void exec(const QString& sql) { test::execSql(*db, sql); }

    // The server answers "/w/<n>" with success once the test opens the gate.
    std::shared_ptr<Gate> holdReplyTo(int n) {
        auto gate = std::make_shared<Gate>();
        backend.on("POST", path(n), [gate](const RecordedRequest&) {
            gate->wait();
            return FakeReply::ok();
        });
        return gate;
    }

    // Sets the scope (which requests a flush) and waits for that flush.
    bool drainScope(const QString& scope) {
        const int before = drained;
        engine->setShellScope(scope);
        return QTest::qWaitFor([&] { return drained > before; });
    }

    // A whole flush of its own: one that is running is let finish first. The error of a failed flush.
    QString flush() {
        QCoro::waitFor(test::untilIdle(engine.get()));
        return await(engine->flushCurrentShell()).error;
    }
};

}  // namespace

class TstSyncEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void sendsTheScopesRowsOldestFirstWithTheirOwnKey() {
        Rig rig;
        const QString first = rig.enqueue(1);
        rig.enqueue(9, u"parent"_s);
        const QString second = rig.enqueue(2);
        const QString third = rig.enqueue(3);

        QVERIFY(rig.drainScope(u"staff"_s));

        QCOMPARE(rig.sentPaths(), QStringList({path(1), path(2), path(3)}));
        const QList<RecordedRequest> requests = rig.backend.requests();
        const QStringList ids{first, second, third};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(requests[i].method, QByteArray("POST"));
            QCOMPARE(QString::fromLatin1(requests[i].header("idempotency-key")), ids[i]);
            const Json body = Json::parse(requests[i].body.toStdString());
            QCOMPARE(QString::fromStdString(body.at("client_request_id").get<std::string>()), ids[i]);
            QCOMPARE(body.at("n").get<int>(), i + 1);
        }
        QVERIFY(!rig.row(first) && !rig.row(second) && !rig.row(third));
        QCOMPARE(rig.drained, 1);
    }

    // The first row gets the scripted reply, the second one always succeeds.
    void recordsTheOutcomeOfEachReply_data() {
        QTest::addColumn<int>("status");  // 0: the connection drops after the request was sent
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("idempotent");
        QTest::addColumn<int>("attemptsBefore");
        QTest::addColumn<QString>("rowStatus");  // empty: the row is gone
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QString>("lastError");
        QTest::addColumn<bool>("secondSent");

        const QByteArray busy = R"({"success":false,"message":"Busy"})";
        QTest::newRow("accepted") << 200 << QByteArray(R"({"success":true})") << true << 2 << QString() << 0
                                  << QString() << true;
        QTest::newRow("refused") << 422 << QByteArray(R"({"success":false,"message":"Bad class"})") << true << 0
                                 << u"failed"_s << 1 << u"Bad class"_s << true;
        QTest::newRow("no envelope") << 200 << QByteArray(R"({"ok":1})") << true << 4 << u"failed"_s << 5
                                     << u"Request rejected (status 200)."_s << true;
        QTest::newRow("session ended") << 401 << QByteArray(R"({"message":"Expired"})") << true << 3 << u"pending"_s
                                       << 3 << QString() << false;
        QTest::newRow("unavailable") << 503 << busy << false << 0 << u"pending"_s << 1 << u"Busy"_s << true;
        QTest::newRow("server error, idempotent") << 500 << busy << true << 1 << u"pending"_s << 2 << u"Busy"_s << true;
        QTest::newRow("server error, not idempotent")
            << 500 << busy << false << 0 << u"failed"_s << 1 << u"Busy"_s << true;
        QTest::newRow("dropped, idempotent")
            << 0 << QByteArray() << true << 0 << u"pending"_s << 1 << QString() << false;
        QTest::newRow("dropped, not idempotent")
            << 0 << QByteArray() << false << 0 << u"failed"_s << 1 << QString() << true;
    }

    void recordsTheOutcomeOfEachReply() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, idempotent);
        QFETCH(int, attemptsBefore);
        QFETCH(QString, rowStatus);
        QFETCH(int, attempts);
        QFETCH(QString, lastError);
        QFETCH(bool, secondSent);

        Rig rig;
        FakeReply reply = FakeReply::json(status, body);
        if (status == 0) {
            reply.drop = FakeReply::Drop::BeforeReply;
        }
        rig.backend.on("POST", path(1), reply);
        const QString first = rig.enqueue(1, u"staff"_s, idempotent);
        const QString second = rig.enqueue(2);
        rig.exec(u"UPDATE outbox_entries SET attempts = "_s + QString::number(attemptsBefore) + u" WHERE id = 1"_s);

        QVERIFY(rig.drainScope(u"staff"_s));

        const std::optional<OutboxRow> row = rig.row(first);
        if (rowStatus.isEmpty()) {
            QVERIFY(!row);
        } else {
            QVERIFY(row);
            QCOMPARE(row->status, rowStatus);
            QCOMPARE(row->attempts, attempts);
            if (!lastError.isEmpty()) {
                QCOMPARE(row->lastError, std::optional<QString>(lastError));
            } else if (attempts == attemptsBefore) {
                QCOMPARE(row->lastError, std::nullopt);  // a 401 is not an attempt
            } else {
                QVERIFY(row->lastError && !row->lastError->isEmpty());  // the transport's message
            }
        }
        QCOMPARE(rig.row(second).has_value(), !secondSent);
        QCOMPARE(rig.backend.requests("POST", path(2)).size(), secondSent ? 1 : 0);
    }

    // "E": the row is answered 503 every time; "O": it is accepted.
    void setsAsideAtMostThreeRowsSinceTheLastDelivery_data() {
        QTest::addColumn<QString>("replies");
        QTest::addColumn<int>("sent");
        QTest::newRow("first row busy") << u"EOO"_s << 3;
        QTest::newRow("all busy") << u"EEEEE"_s << 3;
        QTest::newRow("a delivery resets the count") << u"EEOEEO"_s << 6;
        QTest::newRow("third busy row ends the pass") << u"EEEO"_s << 3;
    }

    void setsAsideAtMostThreeRowsSinceTheLastDelivery() {
        QFETCH(QString, replies);
        QFETCH(int, sent);

        Rig rig;
        QStringList ids;
        for (int i = 0; i < replies.size(); ++i) {
            if (replies[i] == u'E') {
                rig.backend.on("POST", path(i + 1), serverError(503));
            }
            ids << rig.enqueue(i + 1);
        }

        QVERIFY(rig.drainScope(u"staff"_s));

        QCOMPARE(rig.backend.requestCount(), sent);
        for (int i = 0; i < replies.size(); ++i) {
            const std::optional<OutboxRow> row = rig.row(ids[i]);
            const bool attempted = i < sent;
            if (attempted && replies[i] == u'O') {
                QVERIFY(!row);
            } else {
                QVERIFY(row);
                QCOMPARE(row->status, u"pending"_s);
                QCOMPARE(row->attempts, attempted ? 1 : 0);
            }
        }
    }

    void givesUpOnTheTwentyFifthRetry_data() {
        QTest::addColumn<int>("attemptsBefore");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QString>("rowStatus");
        QTest::addColumn<QString>("lastError");  // empty: only checked to start with the given-up text
        QTest::newRow("24th retry") << 23 << false << u"pending"_s << u"Busy"_s;
        QTest::newRow("25th retry, server") << 24 << false << u"failed"_s << u"Gave up after 25 attempts. Busy"_s;
        QTest::newRow("25th retry, transport") << 24 << true << u"failed"_s << QString();
    }

    void givesUpOnTheTwentyFifthRetry() {
        QFETCH(int, attemptsBefore);
        QFETCH(bool, dropped);
        QFETCH(QString, rowStatus);
        QFETCH(QString, lastError);

        Rig rig;
        FakeReply reply = serverError(503);
        if (dropped) {
            reply.drop = FakeReply::Drop::BeforeReply;
        }
        rig.backend.on("POST", path(1), reply);
        const QString id = rig.enqueue(1);
        rig.exec(u"UPDATE outbox_entries SET attempts = "_s + QString::number(attemptsBefore));

        QVERIFY(rig.drainScope(u"staff"_s));

        const OutboxRow row = *rig.row(id);
        QCOMPARE(row.status, rowStatus);
        QCOMPARE(row.attempts, attemptsBefore + 1);
        QVERIFY(row.lastError);
        if (!lastError.isEmpty()) {
            QCOMPARE(*row.lastError, lastError);
        } else {
            QVERIFY2(row.lastError->startsWith(u"Gave up after 25 attempts. "_s) && row.lastError->size() > 27 &&
                         !row.lastError->endsWith(u' '),
                     qPrintable(*row.lastError));
        }
    }

    void flushDuringAPassMakesExactlyOneMorePass() {
        Rig rig;
        rig.backend.on("POST", path(1), serverError(503));
        const QString id = rig.enqueue(1);
        rig.engine->setShellScope(u"staff"_s);
        QVERIFY(rig.engine->isDraining());

        for (int i = 0; i < 3; ++i) {
            QCoro::Task<> extra = rig.engine->flushCurrentShell();
            QVERIFY(extra.isReady());  // it does not wait for the running flush
        }
        QTRY_COMPARE(rig.drained, 1);
        QVERIFY(!rig.engine->isDraining());

        // Each pass starts with an empty set of rows set aside, so the second pass sends it again.
        QCOMPARE(rig.backend.requestCount(), 2);
        QCOMPARE(rig.row(id)->attempts, 2);

        // A flush on its own is waited for and runs one pass.
        QVERIFY(await(rig.engine->flushCurrentShell()).ok());
        QCOMPARE(rig.drained, 2);
        QCOMPARE(rig.backend.requestCount(), 3);
    }

    void scopeChangeEndsThePassAndTheNextPassDrainsTheNewScope() {
        Rig rig;
        const auto gate = rig.holdReplyTo(1);
        const QString a = rig.enqueue(1);
        const QString b = rig.enqueue(2);
        const QString c = rig.enqueue(3, u"parent"_s);

        rig.engine->setShellScope(u"staff"_s);
        QTRY_COMPARE(rig.backend.requestCount(), 1);
        rig.engine->setShellScope(u"parent"_s);
        gate->release();
        QTRY_COMPARE(rig.drained, 1);

        QCOMPARE(rig.sentPaths(), QStringList({path(1), path(3)}));
        QVERIFY(!rig.row(a));  // the row being sent is still recorded
        QCOMPARE(rig.row(b)->status, u"pending"_s);
        QVERIFY(!rig.row(c));
    }

    void drainsOnlyTheOwnersRowsAndRowsWithoutOwner() {
        Rig rig;
        const QString legacy = rig.enqueue(1);
        rig.exec(u"UPDATE outbox_entries SET owner_key = NULL"_s);
        rig.owner = u"user:7"_s;
        const QString mine = rig.enqueue(2);
        rig.owner = u"phone:0803"_s;
        const QString theirs = rig.enqueue(3);
        rig.engine->setOwner(u"user:7"_s);

        QVERIFY(rig.drainScope(u"staff"_s));

        QCOMPARE(rig.sentPaths(), QStringList({path(1), path(2)}));
        QVERIFY(!rig.row(legacy) && !rig.row(mine));
        QCOMPARE(rig.row(theirs)->status, u"pending"_s);

        // Signed out: only rows without owner would go.
        rig.engine->setOwner(QString());
        QVERIFY(await(rig.engine->flushCurrentShell()).ok());
        QCOMPARE(rig.backend.requestCount(), 2);

        // The other person signs in: their row goes at once.
        rig.engine->setOwner(u"phone:0803"_s);
        QTRY_COMPARE(rig.backend.requestCount(), 3);
        QTRY_VERIFY(!rig.row(theirs));
    }

    void ownerChangeEndsThePassBeforeTheNextRow() {
        Rig rig;
        const auto gate = rig.holdReplyTo(1);
        const QString first = rig.enqueue(1);
        const QString second = rig.enqueue(2);

        rig.engine->setShellScope(u"staff"_s);
        QTRY_COMPARE(rig.backend.requestCount(), 1);
        rig.engine->setOwner(u"user:2"_s);
        gate->release();
        QTRY_COMPARE(rig.drained, 1);
        QTRY_VERIFY(!rig.engine->isDraining());

        QCOMPARE(rig.sentPaths(), QStringList({path(1)}));
        QVERIFY(!rig.row(first));
        QCOMPARE(rig.row(second)->status, u"pending"_s);
    }

    // A pass that failed may leave a row claimed; the next pass sends it again under the same key.
    void sendsRowsLeftClaimedAgainWithTheSameKey() {
        Rig rig;
        const QString id = rig.enqueue(1);
        QCOMPARE(await(rig.repo->markInflight(rig.row(id)->id)).value, true);
        QCOMPARE(rig.row(id)->status, u"inflight"_s);

        QVERIFY(rig.drainScope(u"staff"_s));

        QCOMPARE(rig.sentPaths(), QStringList({path(1)}));
        QCOMPARE(QString::fromLatin1(rig.backend.requests().at(0).header("idempotency-key")), id);
        QVERIFY(!rig.row(id));
    }

    // A write queued again under the same key while the drain runs: the engine's first request is queued
    // behind a held database worker, and the new write right before or right after it. A row that the
    // new write replaced is never sent; a row already taken for sending stays (it is on its way) and
    // the new write goes after it.
    void replacedWriteIsNeverSent_data() {
        QTest::addColumn<bool>("queuedBeforeTheClaim");
        QTest::newRow("queued before the drain takes the row") << true;
        QTest::newRow("queued after the drain took the row") << false;
    }

    void replacedWriteIsNeverSent() {
        QFETCH(bool, queuedBeforeTheClaim);

        Rig rig;
        const QString key = u"attendance:JSS1:2026-03-02"_s;
        const auto reply = rig.holdReplyTo(1);
        const QString old = rig.enqueue(1, u"staff"_s, true, key);
        const auto worker = rig.holdWorker();
        std::optional<QCoro::Task<EnqueueResult>> queued;
        const auto queueNew = [&] {
            queued = rig.repo->enqueue(key, path(2), true, key, Json{{"n", 2}}, u"staff"_s, rig.owner);
        };
        if (queuedBeforeTheClaim) {
            queueNew();
        }
        rig.engine->setShellScope(u"staff"_s);  // the flush posts its first request at once
        if (!queuedBeforeTheClaim) {
            queueNew();
        }
        worker->release();
        const auto result = QCoro::waitFor(test::captureOutcome<EnqueueResult>(std::move(*queued)));
        QVERIFY2(result.ok(), qPrintable(result.error));
        if (!queuedBeforeTheClaim) {
            // Taken before the new write came: it is being sent, and the new write waits behind it.
            QTRY_COMPARE(rig.backend.requestCount(), 1);
            const std::optional<OutboxRow> sending = rig.row(old);
            QVERIFY2(sending, "the row being sent was replaced");
            QCOMPARE(sending->status, u"inflight"_s);
            QCOMPARE(rig.row(result.value->clientRequestId)->status, u"pending"_s);
        }
        reply->release();
        QTRY_COMPARE(rig.drained, 1);

        QStringList keys;
        for (const RecordedRequest& request : rig.backend.requests()) {
            keys << QString::fromLatin1(request.header("idempotency-key"));
        }
        if (queuedBeforeTheClaim) {
            QCOMPARE(rig.sentPaths(), QStringList({path(2)}));
            QCOMPARE(keys, QStringList({result.value->clientRequestId}));
        } else {
            QCOMPARE(rig.sentPaths(), QStringList({path(1), path(2)}));
            QCOMPARE(keys, QStringList({old, result.value->clientRequestId}));
        }
        QVERIFY(rig.rows().isEmpty());
    }

    // A row on its way when a newer write of its key was queued, and whose send then fails: it comes back
    // beside the newer row and is dropped, so only the newer write is ever sent again. Rows without a key
    // and rows of other keys stay.
    void rowBackFromAFailedSendBesideANewerOneIsDropped_data() {
        QTest::addColumn<FakeReply>("reply");
        FakeReply dropped = FakeReply::ok();
        dropped.drop = FakeReply::Drop::BeforeReply;
        QTest::newRow("connection lost") << dropped;
        QTest::newRow("server busy") << serverError(503);
        QTest::newRow("session ended") << FakeReply::json(401, R"({"message":"Expired"})");
    }
    void rowBackFromAFailedSendBesideANewerOneIsDropped() {
        QFETCH(FakeReply, reply);
        Rig rig;
        const QString key = u"attempt:12:q:1"_s;
        auto gate = std::make_shared<Gate>();
        rig.backend.on("POST", path(1), [gate, reply](const RecordedRequest&) {
            gate->wait();
            return reply;
        });
        const QString old = rig.enqueue(1, u"staff"_s, true, key);
        rig.engine->setShellScope(u"staff"_s);
        QTRY_COMPARE(rig.backend.requestCount(), 1);
        const QString newer = rig.enqueue(2, u"staff"_s, true, key);
        const QString other = rig.enqueue(3, u"staff"_s, true, u"attempt:12:q:2"_s);
        QVERIFY(rig.row(old) && rig.row(newer));

        gate->release();
        QTRY_VERIFY(!rig.engine->isDraining());
        QVERIFY2(!rig.row(old), "the replaced write came back to be sent again");
        // Qt may repeat a request once by itself when a kept-alive connection drops: counted from here.
        const qsizetype sentOld = rig.backend.requests("POST", path(1)).size();
        QCOMPARE(rig.flush(), QString());
        QCOMPARE(rig.backend.requests("POST", path(1)).size(), sentOld);
        QCOMPARE(rig.backend.requests("POST", path(2)).size(), 1);
        QVERIFY(!rig.row(newer) && !rig.row(other));
    }

    // Rows go in the order they were queued, never by their time stamps: a clock set back between two rows
    // cannot make the older one land last. Rows two writes of one key left waiting side by side (a restart
    // forgot that the older was on its way) send only the newer one.
    void sendsInTheOrderQueuedWhateverTheClock() {
        Rig rig;
        const QString key = u"results:JSS1"_s;
        rig.enqueue(1);
        rig.enqueue(2, u"staff"_s, true, key);
        rig.enqueue(3);
        rig.exec(u"UPDATE outbox_entries SET created_at = 1700000100 WHERE id = 1"_s);
        rig.exec(u"UPDATE outbox_entries SET created_at = 1700000050 WHERE id IN (2, 3)"_s);
        // The second write of the key went in while the first was on its way, then the application stopped.
        rig.exec(
            u"INSERT INTO outbox_entries (client_request_id, shell_scope, dedupe_key, method, endpoint, payload, "
            "label, status, owner_key, created_at) VALUES ('r4', 'staff', 'results:JSS1', 'POST', '/w/4', "
            "'{\"n\":4}', 'w4', 'pending', 'user:1', 1600000000)"_s);

        QVERIFY(rig.drainScope(u"staff"_s));

        QCOMPARE(rig.sentPaths(), QStringList({path(1), path(3), path(4)}));
        QVERIFY(rig.rows().isEmpty());
    }

    // What waits for the last write of a key to land: at once when no row of the key is on its way, else
    // once that row's outcome is recorded.
    void untilSentWaitsForTheRowOfTheKeyOnItsWay() {
        Rig rig;
        const auto reply = rig.holdReplyTo(1);
        rig.enqueue(1, u"staff"_s, true, u"attempt:12:q:1"_s);
        rig.engine->setShellScope(u"staff"_s);
        QTRY_COMPARE(rig.backend.requestCount(), 1);
        QVERIFY(rig.engine->isSending(u"attempt:12:"_s));
        QVERIFY(!rig.engine->isSending(u"attempt:13:"_s));

        bool otherDone = false, keyDone = false;
        const auto mark = [](QCoro::Task<> task, bool* done) -> QCoro::Task<> {
            co_await std::move(task);
            *done = true;
        };
        QCoro::Task<> other = mark(rig.engine->untilSent(u"attempt:13:"_s), &otherDone);
        QCoro::Task<> ofKey = mark(rig.engine->untilSent(u"attempt:12:"_s), &keyDone);
        QVERIFY(otherDone);
        QVERIFY(!keyDone);
        reply->release();
        QTRY_VERIFY(keyDone);
        QVERIFY(!rig.engine->isSending(u"attempt:12:"_s));
        QCOMPARE(rig.backend.requestCount(), 1);
        QCoro::waitFor(std::move(other));
        QCoro::waitFor(std::move(ofKey));
    }

    // The database fails at the n-th statement of a flush, for every n: the waiting caller gets the error,
    // the counts are re-read all the same, and the next flush delivers the row; the server sees one key.
    void databaseFailureReachesTheCallerAndNothingIsLost() {
        for (int n = 1;; ++n) {
            Rig rig;
            rig.enqueue(1);  // opens the database, so that the count starts with the flush's statements
            rig.engine->setShellScope(u"staff"_s);
            QTRY_COMPARE(rig.drained, 1);
            rig.backend.clearRequests();
            const QString again = rig.enqueue(2);

            rig.db->failStatementForTesting(n);
            const auto failed = await(rig.engine->flushCurrentShell());
            QCOMPARE(rig.drained, 2);
            QVERIFY(!rig.engine->isDraining());
            rig.db->failStatementForTesting(0);
            QVERIFY(await(rig.engine->flushCurrentShell()).ok());

            QVERIFY2(!rig.row(again), qPrintable(u"statement "_s + QString::number(n)));
            QVERIFY(!rig.backend.requests().isEmpty());
            for (const RecordedRequest& request : rig.backend.requests()) {
                QCOMPARE(QString::fromLatin1(request.header("idempotency-key")), again);
            }
            if (failed.ok()) {
                QVERIFY(n > 3);  // the claim, the look for a next row and the delete all failed once
                break;           // n is past the flush's last statement
            }
            QVERIFY(n < 20);
        }
    }

    // The N-th statement fails, for every N until a run goes through untouched, whether it belongs to
    // queueing or to a flush. A refused enqueue leaves the table as it was and is tried again; a failed
    // flush loses nothing and the next one goes on. In the end the server has applied every write that
    // was not replaced exactly once, and the table is empty.
    void everyWriteAppliedOnceDespiteAFailureAtEveryStatement() {
        struct Write {
            QString key;
            int n;
            bool idempotent;
            QString path;
        };
        const QString batch = u"/results/batch"_s;
        const QString busy = u"/busy"_s;  // answered 503 the first time
        const QList<QList<Write>> rounds = {
            {
                {u"attendance:JSS1:2026-03-02"_s, 1, true, batch},
                {u"comm:a"_s, 2, false, batch},
                {u"attendance:JSS1:2026-03-02"_s, 3, true, batch},  // replaces 1, still waiting
                {QString(), 4, true, batch},
                {u"results:JSS1"_s, 5, true, busy},
                {QString(), 6, false, batch},
            },
            {
                {u"attendance:JSS1:2026-03-02"_s, 7, true, batch},  // 3 was delivered: a write of its own
                {QString(), 8, false, batch},
            },
        };
        const QList<int> expected = {2, 3, 4, 5, 6, 7, 8};

        for (int n = 1;; ++n) {
            ApplyOnce server;  // outlives the rig's server
            Rig rig;
            rig.backend.on("POST", batch, server.handler());
            auto busyOnce = std::make_shared<std::atomic<bool>>(false);
            rig.backend.on("POST", busy, [busyOnce, handler = server.handler()](const RecordedRequest& request) {
                return busyOnce->exchange(true) ? handler(request) : serverError(503);
            });
            rig.db->failStatementForTesting(n);
            int failures = 0;
            const QString what = u"failing statement "_s + QString::number(n);

            for (const QList<Write>& round : rounds) {
                for (const Write& w : round) {
                    for (int tries = 0;; ++tries) {
                        QVERIFY2(tries < 3, qPrintable(what));
                        const QList<OutboxRow> before =
                            rig.db->failurePendingForTesting() ? rig.rows() : QList<OutboxRow>();
                        const auto queued = await(rig.repo->enqueue(w.key, w.path, w.idempotent, u"w"_s,
                                                                    Json{{"n", w.n}}, u"staff"_s, rig.owner));
                        if (queued.ok()) {
                            break;
                        }
                        ++failures;
                        QVERIFY2(queued.error.startsWith(u"Injected failure"_s), qPrintable(queued.error));
                        QVERIFY2(rig.rows() == before, qPrintable(what + u": a refused enqueue changed the table"_s));
                    }
                }
                rig.engine->setShellScope(u"staff"_s);
                for (int flushes = 0; !rig.rows().isEmpty(); ++flushes) {
                    QVERIFY2(flushes < 6, qPrintable(what + u": the outbox does not empty"_s));
                    const QString error = rig.flush();
                    if (!error.isEmpty()) {
                        ++failures;
                        QVERIFY2(error.startsWith(u"Injected failure"_s), qPrintable(error));
                    }
                }
            }

            const bool pending = rig.db->failurePendingForTesting();
            rig.db->failStatementForTesting(0);
            QList<int> applied;
            for (const QByteArray& body : std::as_const(server.applied)) {
                applied.append(Json::parse(body.toStdString()).at("n").get<int>());
            }
            std::sort(applied.begin(), applied.end());
            QVERIFY2(applied == expected, qPrintable(what));
            // A flush that the scope asked for drops its failure; the others reach the caller.
            QVERIFY2(failures <= 1, qPrintable(what));
            if (pending) {
                QCOMPARE(failures, 0);
                QVERIFY(n > 40);  // opening, every write and every step of the drain had its turn
                break;
            }
        }
    }

    void timerFlushesEveryThirtySecondsWhileItRuns() {
        Rig rig;
        QVERIFY(!rig.engine->isTimerRunning());
        QVERIFY(rig.drainScope(u"staff"_s));
        QVERIFY(rig.engine->isTimerRunning());

        rig.enqueue(1);
        rig.clock->advance(29s);
        QCOMPARE(rig.drained, 1);
        rig.clock->advance(1s);
        QTRY_COMPARE(rig.drained, 2);
        QCOMPARE(rig.backend.requestCount(), 1);

        // Inactive: no ticks; the scope stays.
        rig.engine->pauseTimer();
        QVERIFY(!rig.engine->isTimerRunning());
        rig.enqueue(2);
        rig.clock->advance(120s);
        QCoreApplication::processEvents();
        QCOMPARE(rig.drained, 2);

        // Resumed: a flush at once and the timer again.
        rig.engine->onResume();
        QVERIFY(rig.engine->isTimerRunning());
        QTRY_COMPARE(rig.drained, 3);
        QCOMPARE(rig.backend.requestCount(), 2);
        rig.clock->advance(30s);
        QTRY_COMPARE(rig.drained, 4);

        // Signed out: the timer stops; resuming flushes but starts no timer.
        rig.engine->setShellScope(std::nullopt);
        QVERIFY(!rig.engine->isTimerRunning());
        rig.engine->onResume();
        QVERIFY(!rig.engine->isTimerRunning());
        QTRY_COMPARE(rig.drained, 5);
        QCOMPARE(rig.clock->activeTimerCount(), 0);
    }

    void networkComingBackFlushes() {
        Rig rig;
        rig.engine->setShellScope(std::nullopt);  // listens from the first scope on, even none
        rig.reachability->setConnectionKinds({ConnectionKind::None});
        QCoreApplication::processEvents();
        QCOMPARE(rig.drained, 0);

        rig.reachability->setConnectionKinds({ConnectionKind::Ethernet});
        QTRY_COMPARE(rig.drained, 1);

        QVERIFY(rig.drainScope(u"staff"_s));
        rig.enqueue(1);
        rig.reachability->setConnectionKinds({ConnectionKind::None, ConnectionKind::Wifi});
        QTRY_COMPARE(rig.drained, 3);
        QCOMPARE(rig.sentPaths(), QStringList({path(1)}));
    }

    void disposedEngineDoesNothing() {
        Rig rig;
        rig.enqueue(1);
        rig.engine->dispose();
        rig.engine->setShellScope(u"staff"_s);
        rig.engine->requestFlush();
        rig.engine->onResume();
        QCoro::Task<> flush = rig.engine->flushCurrentShell();
        QVERIFY(flush.isReady());
        rig.reachability->setConnectionKinds({ConnectionKind::Wifi});
        rig.clock->advance(60s);
        QCoreApplication::processEvents();
        QCOMPARE(rig.drained, 0);
        QCOMPARE(rig.backend.requestCount(), 0);
        QVERIFY(!rig.engine->isTimerRunning());
        QCOMPARE(rig.engine->shellScope(), std::nullopt);
    }

    void engineDestroyedDuringASendLeavesTheRowToBeSentAgain() {
        Rig rig;
        const auto gate = rig.holdReplyTo(1);
        const QString first = rig.enqueue(1);
        const QString second = rig.enqueue(2);
        rig.engine->setShellScope(u"staff"_s);
        QTRY_COMPARE(rig.backend.requestCount(), 1);
        rig.engine.reset();
        gate->release();
        // The send still completes and is recorded; the pass ends before the next row.
        QTRY_VERIFY(!rig.row(first));
        QCOMPARE(rig.row(second)->status, u"pending"_s);
        QCOMPARE(rig.backend.requestCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TstSyncEngine)
#include "tst_sync_engine.moc"
