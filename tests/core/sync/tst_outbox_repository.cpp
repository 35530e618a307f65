// The outbox repository's bookkeeping: queueing with replacement, owners, the claims that guard a row
// being sent, the marks, the counts, and a queue that stays whole when the database fails.

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include "core/api/api_client.h"
#include "core/db/app_database.h"
#include "core/sync/outbox_repository.h"
#include "tests/core/db/db_test_util.h"
#include "tests/core/sync/outbox_test_rig.h"
#include "tests/support/test_clock.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zorvi;
using zorvi::test::await;

namespace {

const QString kOwner = u"user:1"_s;

Json body(int n) {
    return Json{{"n", n}};
}

// A temporary database with a repository on it; nothing is sent (the client's address is never used).
struct Outbox {
    QTemporaryDir dir;
    std::shared_ptr<test::TestClock> clock = std::make_shared<test::TestClock>();
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>([path = dir.path()] { return path; });
    std::unique_ptr<OutboxRepository> repo =
        std::make_unique<OutboxRepository>(db, test::unusedClient(), std::shared_ptr<Clock>(clock));

    QString enqueue(QString key, QString scope = u"staff"_s, bool replaceFailed = false, Json payload = body(1),
                    QString owner = kOwner) {
        const auto result = await(
            repo->enqueue(key, u"/attendance/mark"_s, true, key, std::move(payload), scope, owner, replaceFailed));
        if (!result.ok()) {
            qWarning() << result.error;
            return {};
        }
        return result.value->clientRequestId;
    }

    QList<OutboxRow> rows() const { return test::tableRows(dir.path()); }

    OutboxRow row(const QString& requestId) { return *await(repo->findByRequestId(requestId)).value.value(); }

    void exec(const QString& sql) { test::execSql(*db, sql); }
};

}  // namespace

class TstOutboxRepository : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void enqueueStoresOnePendingPost() {
        Outbox box;
        const auto result = await(box.repo->enqueue(u"comm:1"_s, u"/admin/communication/"_s, false, u"Note"_s,
                                                    Json{{"text", "Hello ₦"}, {"n", 60.0}}, u"staff"_s, u"user:12"_s));
        QVERIFY2(result.ok(), qPrintable(result.error));
        const QString id = result.value->clientRequestId;
        QCOMPARE(id.size(), 36);
        QCOMPARE(QUuid::fromString(id).version(), QUuid::Random);

        const OutboxRow row = box.row(id);
        QCOMPARE(row.shellScope, u"staff"_s);
        QCOMPARE(row.dedupeKey, std::optional<QString>(u"comm:1"_s));
        QCOMPARE(row.method, u"POST"_s);
        QCOMPARE(row.endpoint, u"/admin/communication/"_s);
        QCOMPARE(row.payload, u"{\"text\":\"Hello ₦\",\"n\":60.0}"_s);
        QCOMPARE(row.label, u"Note"_s);
        QCOMPARE(row.status, u"pending"_s);
        QCOMPARE(row.attempts, 0);
        QCOMPARE(row.idempotent, false);
        QCOMPARE(row.ownerKey, std::optional<QString>(u"user:12"_s));
        QCOMPARE(row.lastError, std::nullopt);

        QCOMPARE(*await(box.repo->findByRequestId(u"no-such-id"_s)).value, std::nullopt);
    }

    void enqueueReplacesWaitingRowsWithTheSameKey_data() {
        QTest::addColumn<QString>("firstStatus");  // what became of the first row before the second enqueue
        QTest::addColumn<QString>("secondKey");
        QTest::addColumn<QString>("secondScope");
        QTest::addColumn<QString>("secondOwner");
        QTest::addColumn<bool>("replaceFailed");
        QTest::addColumn<bool>("firstKept");

        const QString key = u"attendance:JSS1:2026-03-02"_s;
        QTest::newRow("pending, same key") << u"pending"_s << key << u"staff"_s << kOwner << false << false;
        QTest::newRow("pending, other scope") << u"pending"_s << key << u"student"_s << kOwner << false << true;
        QTest::newRow("pending, other key")
            << u"pending"_s << u"attendance:JSS2:2026-03-02"_s << u"staff"_s << kOwner << false << true;
        QTest::newRow("pending, other owner") << u"pending"_s << key << u"staff"_s << u"user:2"_s << false << true;
        QTest::newRow("no key") << u"pending"_s << QString() << u"staff"_s << kOwner << false << true;
        QTest::newRow("failed") << u"failed"_s << key << u"staff"_s << kOwner << false << true;
        QTest::newRow("failed, replaceFailed") << u"failed"_s << key << u"staff"_s << kOwner << true << false;
        QTest::newRow("pending, replaceFailed") << u"pending"_s << key << u"staff"_s << kOwner << true << false;
        QTest::newRow("being sent") << u"inflight"_s << key << u"staff"_s << kOwner << true << true;
    }

    void enqueueReplacesWaitingRowsWithTheSameKey() {
        QFETCH(QString, firstStatus);
        QFETCH(QString, secondKey);
        QFETCH(QString, secondScope);
        QFETCH(QString, secondOwner);
        QFETCH(bool, replaceFailed);
        QFETCH(bool, firstKept);

        Outbox box;
        const QString firstKey = secondKey.isEmpty() ? QString() : u"attendance:JSS1:2026-03-02"_s;
        const QString first = box.enqueue(firstKey);
        const qint64 firstId = box.row(first).id;
        if (firstStatus == u"failed") {
            QVERIFY(await(box.repo->markFailed(firstId, 1, u"Refused"_s)).ok());
        } else if (firstStatus == u"inflight") {
            QCOMPARE(await(box.repo->markInflight(firstId)).value, true);
        }
        const QString second = box.enqueue(secondKey, secondScope, replaceFailed, body(2), secondOwner);
        QVERIFY(!second.isEmpty());
        QVERIFY(second != first);

        QList<QString> ids;
        for (const OutboxRow& row : box.rows()) {
            ids.append(row.clientRequestId);
        }
        QCOMPARE(ids, firstKept ? (QList<QString>{first, second}) : (QList<QString>{second}));
        QCOMPARE(box.row(second).status, u"pending"_s);
        QCOMPARE(box.row(second).payload, u"{\"n\":2}"_s);
        QCOMPARE(box.row(second).ownerKey, std::optional<QString>(secondOwner));
    }

    void clipsKeyAndLabelAndRefusesWhatCannotBeStored() {
        Outbox box;
        const QString longKey = QString(159, u'k') + u"😀tail"_s;  // the pair straddles the 160th unit
        const auto first =
            await(box.repo->enqueue(longKey, u"/x"_s, true, QString(200, u'l'), body(1), u"staff"_s, kOwner));
        QVERIFY2(first.ok(), qPrintable(first.error));
        const OutboxRow row = box.row(first.value->clientRequestId);
        QCOMPARE(row.label, QString(120, u'l'));
        QCOMPARE(row.dedupeKey, std::optional<QString>(QString(159, u'k')));

        // The same long key replaces the row; a refused write leaves it in place.
        const auto second = await(box.repo->enqueue(longKey, u"/x"_s, true, u"b"_s, body(2), u"staff"_s, kOwner));
        QVERIFY(second.ok());
        const auto tooLongPath =
            await(box.repo->enqueue(longKey, QString(256, u'p'), true, u"c"_s, body(3), u"staff"_s, kOwner));
        QVERIFY(tooLongPath.error.contains(u"outbox_entries.endpoint"_s));
        const auto notAnObject =
            await(box.repo->enqueue(longKey, u"/x"_s, true, u"c"_s, Json::array(), u"staff"_s, kOwner));
        QCOMPARE(notAnObject.error, u"outbox_entries.payload must be a JSON object."_s);
        const auto tooLongOwner =
            await(box.repo->enqueue(longKey, u"/x"_s, true, u"c"_s, body(3), u"staff"_s, QString(65, u'o')));
        QVERIFY(tooLongOwner.error.contains(u"outbox_entries.owner_key"_s));

        const QList<OutboxRow> rows = box.rows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).clientRequestId, second.value->clientRequestId);
    }

    // Nobody signed in (or a session that names nobody): a row would belong to whoever signs in next.
    void nothingIsQueuedWithoutAnOwner() {
        Outbox box;
        const QString kept = box.enqueue(u"attempt:5:q:1"_s, u"student"_s);
        const auto refused =
            await(box.repo->enqueue(u"attempt:5:q:1"_s, u"/x"_s, true, u"a"_s, body(2), u"student"_s, QString()));
        QCOMPARE(refused.error,
                 u"outbox_entries.owner_key is required: writes are queued only for a signed-in person."_s);
        const QList<OutboxRow> rows = box.rows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).clientRequestId, kept);
    }

    // The first waiting row in the order rows were queued, whatever their time stamps say (a clock set back).
    void nextPendingTakesTheFirstQueuedOfTheScope() {
        Outbox box;
        const QString a = box.enqueue(u"a"_s);
        const QString b = box.enqueue(u"b"_s);
        const QString c = box.enqueue(u"c"_s);
        box.enqueue(u"other"_s, u"student"_s);
        // c carries a time a second earlier than the others; a and b share their second.
        box.exec(u"UPDATE outbox_entries SET created_at = 1700000001 WHERE label IN ('a', 'b')"_s);
        box.exec(u"UPDATE outbox_entries SET created_at = 1700000000 WHERE label = 'c'"_s);
        const qint64 idA = box.row(a).id, idB = box.row(b).id, idC = box.row(c).id;

        auto next = [&](QSet<qint64> skip) {
            const auto row = await(box.repo->nextPending(u"staff"_s, kOwner, skip));
            return row.value->has_value() ? (*row.value)->clientRequestId : QString();
        };
        QCOMPARE(next({}), a);
        QCOMPARE(next({}), a);  // looking claims nothing
        QCOMPARE(next({idA}), b);
        QCOMPARE(next({idA, idB}), c);
        QCOMPARE(next({idA, idB, idC}), QString());
        QCOMPARE(await(box.repo->markInflight(idA)).value, true);
        QVERIFY(await(box.repo->markFailed(idB, 1, u"no"_s)).ok());
        QCOMPARE(next({}), c);
        QCOMPARE(*await(box.repo->nextPending(u"parent"_s, kOwner)).value, std::nullopt);
    }

    // What a screen shows again of its writes: the rows still to be delivered under its keys, claimed ones
    // included, in the order queued; not failed ones, not other scopes' or owners'.
    void waitingForKeysGivesTheRowsStillToBeDelivered() {
        Outbox box;
        const QString a1 = box.enqueue(u"k:a"_s);
        const QString b = box.enqueue(u"k:b"_s);
        box.enqueue(u"k:a"_s, u"student"_s);
        box.enqueue(u"k:c"_s);
        QCOMPARE(await(box.repo->markInflight(box.row(a1).id)).value, true);
        const QString a2 = box.enqueue(u"k:a"_s);  // waits behind the claimed one
        QVERIFY(await(box.repo->markFailed(box.row(b).id, 1, u"no"_s)).ok());

        const auto waiting = await(box.repo->waitingForKeys(u"staff"_s, kOwner, {u"k:a"_s, u"k:b"_s}));
        QVERIFY2(waiting.ok(), qPrintable(waiting.error));
        QStringList ids;
        for (const OutboxRow& row : *waiting.value) {
            ids << row.clientRequestId + u'/' + row.status;
        }
        QCOMPARE(ids, (QStringList{a1 + u"/inflight"_s, a2 + u"/pending"_s}));
        QCOMPARE(await(box.repo->waitingForKeys(u"staff"_s, u"user:2"_s, {u"k:a"_s})).value->size(), 0);
        QCOMPARE(await(box.repo->waitingForKeys(u"staff"_s, kOwner, {})).value->size(), 0);
    }

    // A row is sent only after a claim took it from "pending": never twice, never once it was replaced,
    // and a claimed row is not replaced but waited behind.
    void claimsGuardTheRowBeingSent() {
        Outbox box;
        const QString a = box.enqueue(u"k"_s);
        const QString b = box.enqueue(u"other"_s);

        const auto claimed = await(box.repo->claimNext(u"staff"_s, kOwner, {}, true));
        QCOMPARE((*claimed.value)->clientRequestId, a);
        QCOMPARE((*claimed.value)->status, u"inflight"_s);
        QCOMPARE(box.row(a).status, u"inflight"_s);
        QCOMPARE(*await(box.repo->pendingCount(u"staff"_s, kOwner)).value, 1);
        QCOMPARE(await(box.repo->markInflight(box.row(a).id)).value, false);  // already claimed
        QCOMPARE((*await(box.repo->claimNext(u"staff"_s, kOwner)).value)->clientRequestId, b);
        QCOMPARE(*await(box.repo->claimNext(u"staff"_s, kOwner)).value, std::nullopt);

        // Queued again while it is being sent: the new write waits behind the claimed one.
        const QString a2 = box.enqueue(u"k"_s, u"staff"_s, false, body(2));
        QCOMPARE(box.rows().size(), 3);
        QCOMPARE(box.row(a2).status, u"pending"_s);

        // Replaced while waiting: the replaced row can no longer be claimed.
        const qint64 a2Id = box.row(a2).id;
        box.enqueue(u"k"_s, u"staff"_s, false, body(3));
        QCOMPARE(await(box.repo->markInflight(a2Id)).value, false);

        // A new pass drops what an earlier pass left claimed: those rows wait again.
        QVERIFY(await(box.repo->markSynced(box.row(a).id)).ok());
        const auto fresh = await(box.repo->claimNext(u"staff"_s, kOwner, {}, true));
        QCOMPARE((*fresh.value)->clientRequestId, b);
        QCOMPARE(box.row(b).status, u"inflight"_s);
        QVERIFY(await(box.repo->markPendingUntouched(box.row(b).id)).ok());
        QCOMPARE(box.row(b).status, u"pending"_s);
        QCOMPARE(*await(box.repo->pendingCount(u"staff"_s, kOwner)).value, 2);
    }

    // A claimed row that comes back to waiting while a newer row of its key waits is deleted: retried or
    // untouched alike. Given up ("failed") it stays, and rows of other keys or without a key stay too.
    void rowBackToWaitingBesideANewerOneOfItsKeyGoes_data() {
        QTest::addColumn<int>("outcome");  // 0: retry, 1: untouched (a 401), 2: failed
        QTest::addColumn<bool>("kept");
        QTest::newRow("retry") << 0 << false;
        QTest::newRow("untouched") << 1 << false;
        QTest::newRow("failed") << 2 << true;
    }
    void rowBackToWaitingBesideANewerOneOfItsKeyGoes() {
        QFETCH(int, outcome);
        QFETCH(bool, kept);
        Outbox box;
        const QString old = box.enqueue(u"k"_s);
        const QString keyless = box.enqueue(QString());
        const qint64 oldId = box.row(old).id, keylessId = box.row(keyless).id;
        QCOMPARE(await(box.repo->markInflight(oldId)).value, true);
        QCOMPARE(await(box.repo->markInflight(keylessId)).value, true);
        const QString newer = box.enqueue(u"k"_s, u"staff"_s, false, body(2));
        box.enqueue(QString(), u"staff"_s, false, body(3));

        for (const qint64 id : {oldId, keylessId}) {
            const bool ok = outcome == 0   ? await(box.repo->markRetry(id, 1, u"Lost"_s)).ok()
                            : outcome == 1 ? await(box.repo->markPendingUntouched(id)).ok()
                                           : await(box.repo->markFailed(id, 1, u"No"_s)).ok();
            QVERIFY(ok);
        }
        QCOMPARE(box.rows().size(), kept ? 4 : 3);
        QVERIFY(box.rows().contains(box.row(keyless)));
        QCOMPARE(box.row(newer).status, u"pending"_s);
        const auto first = await(box.repo->claimNext(u"staff"_s, kOwner, {}, true));
        QCOMPARE((*first.value)->clientRequestId, outcome == 2 ? newer : keyless);
    }

    void marksRecordEachOutcome() {
        Outbox box;
        const QString id = box.enqueue(u"k"_s);
        const qint64 rowId = box.row(id).id;

        QCOMPARE(await(box.repo->markInflight(rowId)).value, true);
        QCOMPARE(box.row(id).status, u"inflight"_s);
        QCOMPARE(*await(box.repo->pendingCount(u"staff"_s, kOwner)).value, 0);

        box.clock->advance(90s);
        QVERIFY(await(box.repo->markRetry(rowId, 1, u"Server busy"_s)).ok());
        OutboxRow row = box.row(id);
        QCOMPARE(row.status, u"pending"_s);
        QCOMPARE(row.attempts, 1);
        QCOMPARE(row.lastError, std::optional<QString>(u"Server busy"_s));
        QCOMPARE(row.lastAttemptAt, std::optional<QDateTime>(box.clock->now()));

        box.clock->advance(30s);
        QVERIFY(await(box.repo->markRetry(rowId, 2, std::nullopt)).ok());
        row = box.row(id);
        QCOMPARE(row.attempts, 2);
        QCOMPARE(row.lastError, std::optional<QString>(u"Server busy"_s));  // kept without a new message
        QCOMPARE(row.lastAttemptAt, std::optional<QDateTime>(box.clock->now()));

        QCOMPARE(await(box.repo->markInflight(rowId)).value, true);
        QVERIFY(await(box.repo->markPendingUntouched(rowId)).ok());
        QCOMPARE(box.row(id).attempts, 2);
        QCOMPARE(box.row(id).status, u"pending"_s);

        QVERIFY(await(box.repo->markFailed(rowId, 3, u"Rejected"_s)).ok());
        QCOMPARE(box.row(id).status, u"failed"_s);
        QCOMPARE(box.row(id).lastError, std::optional<QString>(u"Rejected"_s));
        QCOMPARE(*await(box.repo->failedCount(u"staff"_s, kOwner)).value, 1);
        QCOMPARE(*await(box.repo->failedCount(u"student"_s, kOwner)).value, 0);

        QVERIFY(await(box.repo->markSynced(rowId)).ok());
        QCOMPARE(*await(box.repo->findByRequestId(id)).value, std::nullopt);
        QCOMPARE(*await(box.repo->failedCount(u"staff"_s, kOwner)).value, 0);
    }

    void deleteForLabelPrefixDropsStudentRowsOnly() {
        Outbox box;
        box.enqueue(u"attempt:7:q:1"_s, u"student"_s);
        box.enqueue(u"ATTEMPT:7:q:2"_s, u"student"_s);
        box.enqueue(u"attempt:70:q:1"_s, u"student"_s);
        box.enqueue(u"attempt:8:q:1"_s, u"student"_s);
        box.enqueue(u"attempt:7:q:3"_s, u"staff"_s);
        QCOMPARE(await(box.repo->deleteForLabelPrefix(u"attempt:7:"_s, kOwner)).value, 2);
        QStringList left;
        for (const OutboxRow& row : box.rows()) {
            left.append(row.label);
        }
        QCOMPARE(left, (QStringList{u"attempt:70:q:1"_s, u"attempt:8:q:1"_s, u"attempt:7:q:3"_s}));
    }

    // One person's queued writes are never drained, counted, replaced or deleted under another
    // person's sign-in; rows from before owners existed are everybody's.
    void rowsBelongToTheSessionThatQueuedThem() {
        Outbox box;
        box.enqueue(u"legacy"_s);
        box.exec(u"UPDATE outbox_entries SET owner_key = NULL"_s);
        const QString mine = box.enqueue(u"attendance:JSS1:2026-03-02"_s);
        box.enqueue(u"attempt:5:q:1"_s, u"student"_s);
        const QString myFailed = box.enqueue(u"results:JSS1"_s);
        QVERIFY(await(box.repo->markFailed(box.row(myFailed).id, 1, u"no"_s)).ok());

        const QString other = u"phone:08030000000"_s;
        QCOMPARE(*await(box.repo->pendingCount(u"staff"_s, other)).value, 1);  // the legacy row only
        QCOMPARE(*await(box.repo->failedCount(u"staff"_s, other)).value, 0);
        QCOMPARE((*await(box.repo->nextPending(u"staff"_s, other)).value)->label, u"legacy"_s);
        QCOMPARE(await(box.repo->deleteForLabelPrefix(u"attempt:5:"_s, other)).value, 0);
        const QString theirs = box.enqueue(u"attendance:JSS1:2026-03-02"_s, u"staff"_s, false, body(1), other);
        box.enqueue(u"results:JSS1"_s, u"staff"_s, true, body(1), other);
        QCOMPARE(box.row(mine).status, u"pending"_s);  // not replaced by the other person's write
        QCOMPARE(box.row(myFailed).status, u"failed"_s);
        QCOMPARE(box.row(theirs).ownerKey, std::optional<QString>(other));

        // Signed out: only rows without an owner.
        QCOMPARE(*await(box.repo->pendingCount(u"staff"_s, QString())).value, 1);
        QCOMPARE((*await(box.repo->claimNext(u"staff"_s, QString())).value)->label, u"legacy"_s);
        QCOMPARE(*await(box.repo->claimNext(u"staff"_s, QString())).value, std::nullopt);

        QCOMPARE(*await(box.repo->pendingCount(u"staff"_s, kOwner)).value, 1);  // mine; legacy is claimed
        QCOMPARE(*await(box.repo->failedCount(u"staff"_s, kOwner)).value, 1);
        QCOMPARE(await(box.repo->deleteForLabelPrefix(u"attempt:5:"_s, kOwner)).value, 1);
        QCOMPARE(box.rows().size(), 5);
    }

    // The N-th statement fails, for every N until a run goes through untouched. A refused enqueue leaves
    // the table as it was (the replacement and the insert are one transaction); the caller tries it
    // again, as the screens let the person do, and the table ends as if nothing had failed.
    void enqueueSurvivesAFailureAtEveryStatement() {
        struct Write {
            QString key;
            int payload;
            bool replaceFailed;
        };
        const QList<Write> writes = {
            {u"attendance:JSS1:2026-03-02"_s, 1, false}, {u"comm:a"_s, 2, false},
            {u"attendance:JSS1:2026-03-02"_s, 3, false}, {QString(), 4, false},
            {u"results:JSS1:Maths"_s, 5, true},          {QString(), 6, false},
            {u"results:JSS1:Maths"_s, 7, true},
        };
        const QList<int> expectedPayloads = {2, 3, 4, 6, 7};

        for (int n = 1;; ++n) {
            Outbox box;
            box.db->failStatementForTesting(n);
            int failures = 0;
            for (const Write& w : writes) {
                for (int tries = 0;; ++tries) {
                    QVERIFY(tries < 3);
                    const QList<OutboxRow> before = box.rows();
                    const auto result = await(box.repo->enqueue(w.key, u"/results/batch"_s, true, w.key,
                                                                body(w.payload), u"staff"_s, kOwner, w.replaceFailed));
                    if (result.ok()) {
                        break;
                    }
                    ++failures;
                    QVERIFY2(result.error.startsWith(u"Injected failure"_s), qPrintable(result.error));
                    QVERIFY2(box.rows() == before, qPrintable(u"failing statement %1 changed the table"_s.arg(n)));
                }
            }
            box.db->failStatementForTesting(0);
            QList<int> payloads;
            for (const OutboxRow& row : box.rows()) {
                QCOMPARE(row.status, u"pending"_s);
                payloads.append(QString(row.payload).remove(u"{\"n\":"_s).remove(u'}').toInt());
            }
            QVERIFY2(payloads == expectedPayloads, qPrintable(u"failing statement %1"_s.arg(n)));
            if (failures == 0) {
                QVERIFY(n > 20);  // every statement of opening and of each write had its turn
                break;
            }
            QCOMPARE(failures, 1);
        }
    }
};

QTEST_GUILESS_MAIN(TstOutboxRepository)
#include "tst_outbox_repository.moc"
