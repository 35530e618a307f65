// The local database: opening, schema and upgrades, value checks, failures and closing.

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>

#include "core/db/app_database.h"
#include "core/db/database_error.h"
#include "core/db/db_providers.h"
#include "core/db/tables/outbox_entries.h"
#include "tests/core/db/db_test_util.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using zorvi::test::await;

namespace {

// The columns of a newly created table in their physical order. The tests compare whole lists, so
// a column in the wrong place fails just like a missing one.
const QStringList kCurrentColumns = {
    u"id"_s,         u"client_request_id"_s, u"shell_scope"_s,     u"dedupe_key"_s, u"method"_s,
    u"endpoint"_s,   u"payload"_s,           u"label"_s,           u"status"_s,     u"attempts"_s,
    u"last_error"_s, u"created_at"_s,        u"last_attempt_at"_s, u"idempotent"_s, u"owner_key"_s};

// Table layouts of earlier versions, as those builds wrote them.
const char* const kVersion1Table = R"(CREATE TABLE "outbox_entries" (
 "id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
 "client_request_id" TEXT NOT NULL UNIQUE,
 "shell_scope" TEXT NOT NULL,
 "method" TEXT NOT NULL,
 "endpoint" TEXT NOT NULL,
 "payload" TEXT NOT NULL,
 "label" TEXT NOT NULL,
 "status" TEXT NOT NULL,
 "attempts" INTEGER NOT NULL DEFAULT 0,
 "last_error" TEXT NULL,
 "created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)),
 "last_attempt_at" INTEGER NULL,
 "idempotent" INTEGER NOT NULL DEFAULT 1 CHECK ("idempotent" IN (0, 1)));
CREATE INDEX idx_outbox_pending ON outbox_entries (shell_scope, status, created_at);)";

// Version 2 has dedupe_key right after shell_scope and an index for it. It lacks owner_key, which
// the upgrade has to add.
const char* const kVersion2Table = R"(CREATE TABLE "outbox_entries" (
 "id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
 "client_request_id" TEXT NOT NULL UNIQUE,
 "shell_scope" TEXT NOT NULL,
 "dedupe_key" TEXT NULL,
 "method" TEXT NOT NULL,
 "endpoint" TEXT NOT NULL,
 "payload" TEXT NOT NULL,
 "label" TEXT NOT NULL,
 "status" TEXT NOT NULL,
 "attempts" INTEGER NOT NULL DEFAULT 0,
 "last_error" TEXT NULL,
 "created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)),
 "last_attempt_at" INTEGER NULL,
 "idempotent" INTEGER NOT NULL DEFAULT 1 CHECK ("idempotent" IN (0, 1)));
CREATE INDEX idx_outbox_pending ON outbox_entries (shell_scope, status, created_at);
CREATE INDEX idx_outbox_dedupe ON outbox_entries (shell_scope, dedupe_key, status);)";

// table_info gives one row per column in physical order, with the name in result column 1, so the
// list shows where an upgrade placed its columns.
QStringList columnsOf(SQLite::Database& db) {
    SQLite::Statement q(db, "PRAGMA table_info(outbox_entries)");
    QStringList names;
    while (q.executeStep()) {
        names.append(QString::fromStdString(q.getColumn(1).getString()));
    }
    return names;
}

// The name filter leaves out the index that SQLite makes by itself for the UNIQUE column. Sorting
// makes the result independent of the order in which the indexes were created.
QStringList indexesOf(SQLite::Database& db) {
    SQLite::Statement q(
        db, "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_outbox_%' ORDER BY name");
    QStringList names;
    while (q.executeStep()) {
        names.append(QString::fromStdString(q.getColumn(0).getString()));
    }
    return names;
}

// A row that passes all value checks, so a test can change one field and know that a refusal comes
// from that field. Rows in one test need different request ids because the column is UNIQUE.
// Attempts and creation time are not given and get their defaults.
OutboxEntriesCompanion sampleInsert(const QString& requestId) {
    return OutboxEntriesCompanion::insert(requestId, u"staff"_s, u"attendance:JSS1:2026-03-02"_s, u"POST"_s,
                                          u"/attendance/mark"_s, uR"({"records":[]})"_s, u"Attendance"_s, u"pending"_s,
                                          true, u"user:1"_s);
}

// The job holds its own copy of the values, since it may run after the caller's companion is gone.
// The closing test relies on this when it posts fifty jobs without waiting.
std::function<qint64(DbConnection&)> insertJob(OutboxEntriesCompanion values) {
    return [values](DbConnection& c) { return OutboxEntries::insert(c, values); };
}

// The columns are named in the query instead of using *, because an upgraded file can hold them in
// another order than a new one. Sorting by id gives insertion order, which lets tests address rows
// by position.
std::function<QList<OutboxRow>(DbConnection&)> allRowsJob() {
    return [](DbConnection& c) {
        SQLite::Statement q =
            c.prepare(u"SELECT "_s + OutboxEntries::selectColumnsSql() + u" FROM outbox_entries ORDER BY id"_s);
        QList<OutboxRow> rows;
        while (q.executeStep()) {
            rows.append(OutboxEntries::readRow(q));
        }
        return rows;
    };
}

std::function<qint64(DbConnection&)> countJob() {
    return [](DbConnection& c) {
        SQLite::Statement q = c.prepare(u"SELECT COUNT(*) FROM outbox_entries"_s);
        // COUNT(*) gives exactly one row even for an empty table, so a single step is enough and
        // its result needs no check.
        q.executeStep();
        return static_cast<qint64>(q.getColumn(0).getInt64());
    };
}

}  // namespace

// Every test works on a file in a temporary folder of its own. Requests go through AppDatabase and
// are awaited one at a time unless a test posts several on purpose. What ended up on disk is then
// read through a separate SQLite connection, after the AppDatabase has been closed or destroyed.
class TstAppDatabase : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Neither support nor zorvi exists at first. A test that prepares a file must create them
    // itself; otherwise that is left to the database.
    QString folder() const { return m_dir->filePath(u"support/zorvi"_s); }
    QString filePath() const { return folder() + u"/zorvi_school.sqlite"_s; }
    // The folder is copied into the lookup, so the database does not depend on this object when it
    // asks for its location later.
    std::unique_ptr<AppDatabase> makeDatabase() const {
        return std::make_unique<AppDatabase>([f = folder()] { return f; });
    }

private Q_SLOTS:
    // Sends the standard locations to Qt's test folders, so a path taken from QStandardPaths
    // cannot lead to the user's real data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Qt runs this before each test function and again before each data row. Replacing the pointer
    // deletes the previous folder with its files, so no row sees what another one left behind.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void opensLazilyWithTheCurrentSchema() {
        // Atomic, so the count is right whichever thread calls the lookup.
        std::atomic<int> lookups{0};
        AppDatabase db([&lookups, f = folder()] {
            ++lookups;
            return f;
        });
        // Constructing the database neither asks for the folder nor touches the disk; the first
        // request does both.
        QCOMPARE(lookups.load(), 0);
        QVERIFY(!QFile::exists(filePath()));

        // The synchronous setting belongs to a connection and is not stored in the file, so it has
        // to be asked through the database itself and not through the raw connection below.
        const auto sync = await(db.run<qint64>([](DbConnection& c) {
            SQLite::Statement q = c.prepare(u"PRAGMA synchronous"_s);
            q.executeStep();
            return static_cast<qint64>(q.getColumn(0).getInt64());
        }));
        QVERIFY2(sync.ok(), qPrintable(sync.error));
        QCOMPARE(*sync.value, 2);  // FULL
        QCOMPARE(lookups.load(), 1);
        QVERIFY(QFile::exists(filePath()));

        QVERIFY(await(db.run<qint64>(countJob())).ok());
        QCOMPARE(lookups.load(), 1);  // one connection for the life of the database
        // Closing comes first so that the raw connection reads a finished file with no other
        // connection open.
        db.close();

        SQLite::Database raw(filePath().toStdString());
        QCOMPARE(raw.execAndGet("PRAGMA user_version").getInt(), 3);
        // Unlike synchronous, WAL mode is recorded in the file, so a second connection sees it
        // too.
        QCOMPARE(QString::fromStdString(raw.execAndGet("PRAGMA journal_mode").getString()), u"wal"_s);
        QCOMPARE(columnsOf(raw), kCurrentColumns);
        QCOMPARE(indexesOf(raw), (QStringList{u"idx_outbox_dedupe"_s, u"idx_outbox_pending"_s}));
    }

    void upgradesOlderAndNewerFiles_data() {
        QTest::addColumn<QString>("tableSql");
        QTest::addColumn<int>("storedVersion");
        QTest::addColumn<bool>("hasDedupe");
        QTest::addColumn<QStringList>("expectedColumns");

        // ALTER TABLE can only append columns. A version 1 file with its 13 columns therefore ends
        // with dedupe_key and owner_key as numbers 14 and 15, while a new file has dedupe_key in
        // fourth place. A version 2 file only gains owner_key, which is last in a new file as
        // well, so its order matches.
        QStringList fromV1 = kCurrentColumns;
        fromV1.removeAll(u"dedupe_key"_s);
        fromV1.removeAll(u"owner_key"_s);
        fromV1 << u"dedupe_key"_s << u"owner_key"_s;
        QStringList fromV2 = kCurrentColumns;

        QTest::newRow("version 1") << QString::fromUtf8(kVersion1Table) << 1 << false << fromV1;
        QTest::newRow("version 2") << QString::fromUtf8(kVersion2Table) << 2 << true << fromV2;
        // The column is there but the stored version still says 2. SQLite refuses to add a column
        // twice, so the upgrade must notice that it exists.
        QTest::newRow("version 2, owner column already added")
            << QString::fromUtf8(kVersion2Table) + u"ALTER TABLE outbox_entries ADD COLUMN owner_key TEXT NULL;"_s << 2
            << true << fromV2;
        // 0 is what SQLite reports when no version was ever set, as in an empty file. The table is
        // already there, though, so it must be upgraded like version 1 and keep its rows.
        QTest::newRow("version 1 table, no version stored")
            << QString::fromUtf8(kVersion1Table) << 0 << false << fromV1;
        // A file from a later version opens too: its unknown column stays in place with the data,
        // and the stored version goes from 7 back to 3.
        QTest::newRow("newer version") << QString::fromUtf8(kVersion2Table) +
                                              u"ALTER TABLE outbox_entries ADD COLUMN owner_key TEXT NULL;"
                                              u"ALTER TABLE outbox_entries ADD COLUMN future TEXT NULL;"_s
                                       << 7 << true << (QStringList(fromV2) << u"future"_s);
    }

    void upgradesOlderAndNewerFiles() {
        QFETCH(QString, tableSql);
        QFETCH(int, storedVersion);
        QFETCH(bool, hasDedupe);
        QFETCH(QStringList, expectedColumns);

        // SQLite creates a missing file but not a missing folder.
        QVERIFY(QDir().mkpath(folder()));
        {
            // The block ends this connection before the AppDatabase opens the same file.
            SQLite::Database raw(filePath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            raw.exec(tableSql.toStdString());
            // A version 1 table has no dedupe_key, so naming it would make the INSERT fail. Both
            // pieces carry their own comma and drop out of the statement together.
            const std::string dedupeColumn = hasDedupe ? "dedupe_key, " : "";
            const std::string dedupeValue = hasDedupe ? "'k1', " : "";
            // This row sets values that differ from the defaults, such as 4 attempts and
            // idempotent 0, so a column that was lost or reset by the upgrade shows up.
            raw.exec(
                "INSERT INTO outbox_entries (client_request_id, shell_scope, " + dedupeColumn +
                "method, endpoint, payload, label, status, attempts, last_error, created_at, last_attempt_at, "
                "idempotent) VALUES ('r1', 'staff', " +
                dedupeValue +
                "'POST', '/attendance/mark', '{\"a\":1}', 'one', 'inflight', 4, 'boom', 1700000000, 1700000100, 0)");
            // This row leaves attempts, creation time and idempotent to the defaults of the old
            // table. Its status must survive the opening, as only inflight turns back into
            // pending.
            raw.exec(
                "INSERT INTO outbox_entries (client_request_id, shell_scope, method, endpoint, payload, label, "
                "status) VALUES ('r2', 'student', 'POST', '/x', '{}', 'two', 'failed')");
            raw.exec("PRAGMA user_version = " + std::to_string(storedVersion));
        }

        auto db = makeDatabase();
        const auto rows = await(db->run<QList<OutboxRow>>(allRowsJob()));
        QVERIFY2(rows.ok(), qPrintable(rows.error));
        QCOMPARE(rows.value->size(), 2);
        const OutboxRow& first = rows.value->at(0);
        QCOMPARE(first.clientRequestId, u"r1"_s);
        QCOMPARE(first.status, u"pending"_s);  // was inflight
        QCOMPARE(first.attempts, 4);
        QCOMPARE(first.lastError, std::optional<QString>(u"boom"_s));
        QCOMPARE(first.createdAt, QDateTime::fromSecsSinceEpoch(1700000000));
        QCOMPARE(first.lastAttemptAt, std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(1700000100)));
        QCOMPARE(first.idempotent, false);
        // A version 1 file has no key to carry over, so the added column reads as null. The same
        // holds for the owner of old rows in all the cases.
        QCOMPARE(first.dedupeKey, hasDedupe ? std::optional<QString>(u"k1"_s) : std::nullopt);
        QCOMPARE(first.ownerKey, std::nullopt);
        QCOMPARE(rows.value->at(1).status, u"failed"_s);
        // Destroys the database before the raw connection looks at the file. The rows were copied
        // out and stay valid for the comparison at the end.
        db.reset();

        SQLite::Database raw(filePath().toStdString());
        QCOMPARE(raw.execAndGet("PRAGMA user_version").getInt(), 3);
        QCOMPARE(columnsOf(raw), expectedColumns);
        QCOMPARE(indexesOf(raw), (QStringList{u"idx_outbox_dedupe"_s, u"idx_outbox_pending"_s}));

        // Opening again changes nothing.
        auto again = makeDatabase();
        // The second opening finds version 3 and must return equal rows, so an upgrade step that
        // ran twice and altered data would show here.
        QCOMPARE(await(again->run<QList<OutboxRow>>(allRowsJob())).value, rows.value);
    }

    // Most limits are tried at the last accepted length and one above it, such as 120 and 121 for
    // the label. The label may be empty, while request id, endpoint and owner must have at least
    // one character.
    void refusesTextsOutsideTheirLimits_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("refusal");  // empty: accepted

        QTest::newRow("label empty") << u"label"_s << 0 << QString();
        QTest::newRow("label 120") << u"label"_s << 120 << QString();
        QTest::newRow("label 121") << u"label"_s << 121 << u"outbox_entries.label must have at most 120"_s;
        QTest::newRow("request id empty")
            << u"client_request_id"_s << 0 << u"outbox_entries.client_request_id must have at least 1"_s;
        QTest::newRow("request id 65") << u"client_request_id"_s << 65
                                       << u"outbox_entries.client_request_id must have at most 64"_s;
        QTest::newRow("scope 32") << u"shell_scope"_s << 32 << QString();
        QTest::newRow("scope 33") << u"shell_scope"_s << 33 << u"outbox_entries.shell_scope must have at most 32"_s;
        QTest::newRow("dedupe 160") << u"dedupe_key"_s << 160 << QString();
        QTest::newRow("dedupe 161") << u"dedupe_key"_s << 161 << u"outbox_entries.dedupe_key must have at most 160"_s;
        QTest::newRow("method 9") << u"method"_s << 9 << u"outbox_entries.method must have at most 8"_s;
        QTest::newRow("endpoint 255") << u"endpoint"_s << 255 << QString();
        QTest::newRow("endpoint 256") << u"endpoint"_s << 256 << u"outbox_entries.endpoint must have at most 255"_s;
        QTest::newRow("endpoint empty") << u"endpoint"_s << 0 << u"outbox_entries.endpoint must have at least 1"_s;
        QTest::newRow("status 17") << u"status"_s << 17 << u"outbox_entries.status must have at most 16"_s;
        QTest::newRow("owner 64") << u"owner_key"_s << 64 << QString();
        QTest::newRow("owner 65") << u"owner_key"_s << 65 << u"outbox_entries.owner_key must have at most 64"_s;
        QTest::newRow("owner empty") << u"owner_key"_s << 0 << u"outbox_entries.owner_key must have at least 1"_s;
        // The payload has no limit of this kind, so two million characters must go in and come
        // back whole.
        QTest::newRow("payload of 2 MB") << u"payload"_s << 2'000'000 << QString();
    }

    void refusesTextsOutsideTheirLimits() {
        QFETCH(QString, column);
        QFETCH(int, length);
        QFETCH(QString, refusal);

        // Just the column under test is replaced below. The others keep valid values, so the
        // refusal can only be about that one.
        OutboxEntriesCompanion values = sampleInsert(u"id-1"_s);
        // This letter is one character but two bytes in UTF-8. A label of 120 takes 240 bytes and
        // must still be accepted, which shows that the limits count characters and not bytes.
        const QString text(length, u'é');
        if (column == u"label")
            values.label = text;
        if (column == u"client_request_id")
            values.clientRequestId = text;
        if (column == u"shell_scope")
            values.shellScope = text;
        if (column == u"dedupe_key")
            values.dedupeKey = text;
        if (column == u"method")
            values.method = text;
        if (column == u"endpoint")
            values.endpoint = text;
        if (column == u"status")
            values.status = text;
        if (column == u"owner_key")
            values.ownerKey = text;
        if (column == u"payload")
            values.payload = text;

        auto db = makeDatabase();
        const auto inserted = await(db->run<qint64>(insertJob(values)));
        // Read after both outcomes: an accepted row must come back unchanged, and a refused one
        // must have left nothing behind.
        const auto rows = await(db->run<QList<OutboxRow>>(allRowsJob()));
        if (refusal.isEmpty()) {
            QVERIFY2(inserted.ok(), qPrintable(inserted.error));
            QCOMPARE(rows.value->size(), 1);
            // Columns without a branch here fall through to payload. Method and status are among
            // them, as they have no accepted row in the data; adding such a row needs a branch for
            // it first.
            QCOMPARE(rows.value->at(0)
                         .toJson()[column == u"label"               ? "label"
                                   : column == u"client_request_id" ? "clientRequestId"
                                   : column == u"shell_scope"       ? "shellScope"
                                   : column == u"dedupe_key"        ? "dedupeKey"
                                   : column == u"endpoint"          ? "endpoint"
                                   : column == u"owner_key"         ? "ownerKey"
                                                                    : "payload"]
                         .get<std::string>(),
                     text.toStdString());
        } else {
            QVERIFY(!inserted.ok());
            // Just the start is compared, because the message goes on after the limit.
            QVERIFY2(inserted.error.startsWith(refusal), qPrintable(inserted.error));
            QVERIFY(rows.value->isEmpty());
        }
    }

    void refusesMissingAndNullRequiredColumns() {
        auto db = makeDatabase();
        OutboxEntriesCompanion noPayload = sampleInsert(u"id-1"_s);
        // Resetting a field makes it absent, which is different from giving it an empty text. An
        // insert reports the absent column by name.
        noPayload.payload.reset();
        const auto missing = await(db->run<qint64>(insertJob(noPayload)));
        QCOMPARE(missing.error, u"outbox_entries.payload is required on insert."_s);
        // Rows without owner are only read (those from before rows had owners), never written.
        OutboxEntriesCompanion noOwner = sampleInsert(u"id-1"_s);
        noOwner.ownerKey.reset();
        QCOMPARE(await(db->run<qint64>(insertJob(noOwner))).error,
                 u"outbox_entries.owner_key is required on insert."_s);

        const auto id = await(db->run<qint64>(insertJob(sampleInsert(u"id-2"_s))));
        QVERIFY(id.ok());
        OutboxEntriesCompanion noStatus;
        noStatus.status = u""_s;
        // Updates check the lengths of the values they are given, just as inserts do. Capturing by
        // reference is fine here because await does not return before the job has finished.
        const auto emptyStatus =
            await(db->run<int>([&](DbConnection& c) { return OutboxEntries::updateById(c, *id.value, noStatus); }));
        QVERIFY(emptyStatus.error.startsWith(u"outbox_entries.status must have at least 1"_s));

        // Only the fields set here are written. The label is left absent and must still read
        // Attendance afterwards.
        OutboxEntriesCompanion retry;
        retry.status = u"failed"_s;
        retry.lastError = std::optional<QString>();
        retry.attempts = 3;
        const auto updated =
            await(db->run<int>([&](DbConnection& c) { return OutboxEntries::updateById(c, *id.value, retry); }));
        // One row has this id, so the update reports 1.
        QCOMPARE(updated.value, 1);
        const auto rows = await(db->run<QList<OutboxRow>>(allRowsJob()));
        QCOMPARE(rows.value->at(0).status, u"failed"_s);
        QCOMPARE(rows.value->at(0).attempts, 3);
        QCOMPARE(rows.value->at(0).label, u"Attendance"_s);  // absent columns keep their value
    }

    void transactionRollsBackWhenAStepFails() {
        auto db = makeDatabase();
        QVERIFY(await(db->run<qint64>(insertJob(sampleInsert(u"kept"_s)))).ok());
        OutboxEntriesCompanion tooLong = sampleInsert(u"second"_s);
        // One character over the label's limit of 120, so the third step of the transaction fails
        // after the first two have succeeded.
        tooLong.label = QString(121, u'x');
        // The DELETE and the first insert have already taken effect inside the transaction when
        // the last insert fails. Rolling back must undo both: the row kept returns and the row
        // first disappears.
        const auto failed = await(db->transaction<void>([tooLong](DbConnection& c) {
            c.exec(u"DELETE FROM outbox_entries"_s);
            OutboxEntries::insert(c, sampleInsert(u"first"_s));
            OutboxEntries::insert(c, tooLong);
        }));
        QVERIFY(!failed.ok());
        const auto rows = await(db->run<QList<OutboxRow>>(allRowsJob()));
        QCOMPARE(rows.value->size(), 1);
        QCOMPARE(rows.value->at(0).clientRequestId, u"kept"_s);

        // A second row with the same request id breaks UNIQUE; the connection stays usable.
        const auto duplicate = await(db->run<qint64>(insertJob(sampleInsert(u"kept"_s))));
        // The value check has nothing against this row; the refusal comes from SQLite, so the test
        // looks for a word of its message instead of the full text.
        QVERIFY(duplicate.error.contains(u"UNIQUE"_s));
        QCOMPARE(await(db->run<qint64>(countJob())).value, 1);
    }

    void storesCreationTimeInWholeSeconds() {
        auto db = makeDatabase();
        // Both bounds are whole seconds, like the stored time. With a bound in milliseconds, a row
        // written at 10.9 s and stored as 10 would seem older than a start at 10.5 s.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        QVERIFY(await(db->run<qint64>(insertJob(sampleInsert(u"a"_s)))).ok());
        QVERIFY(await(db->run<qint64>(insertJob(sampleInsert(u"b"_s)))).ok());
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        const auto rows = await(db->run<QList<OutboxRow>>(allRowsJob()));
        for (const OutboxRow& row : *rows.value) {
            QVERIFY(row.createdAt.toSecsSinceEpoch() >= before && row.createdAt.toSecsSinceEpoch() <= after);
            QCOMPARE(row.createdAt.time().msec(), 0);
            QCOMPARE(row.attempts, 0);
            QCOMPARE(row.idempotent, true);
            QCOMPARE(row.lastAttemptAt, std::nullopt);
        }
    }

    // The setup number picks the obstacle: 0 gives no location, 1 puts a file where the folder
    // should be, and 2 puts foreign bytes into the database file.
    void everyRequestFailsWhileTheFileCannotBeOpened_data() {
        QTest::addColumn<int>("setup");
        QTest::addColumn<QString>("error");
        QTest::newRow("no folder") << 0 << u"The application-support folder could not be found."_s;
        QTest::newRow("folder is a file") << 1 << u"could not be created"_s;
        QTest::newRow("file is not a database") << 2 << u"not a database"_s;
    }

    void everyRequestFailsWhileTheFileCannotBeOpened() {
        QFETCH(int, setup);
        QFETCH(QString, error);
        // A run of the same letter lacks the header every SQLite file starts with, so SQLite
        // rejects it as not a database.
        const QByteArray garbage(4096, 'z');
        QString target = folder();
        if (setup == 1) {
            // Only the parent is created, so that a plain file can take the folder's own name and
            // block its creation.
            QVERIFY(QDir().mkpath(m_dir->path() + u"/support"_s));
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (setup == 2) {
            QVERIFY(QDir().mkpath(folder()));
            QFile file(filePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        }
        AppDatabase db([setup, target] { return setup == 0 ? QString() : target; });
        // Asked twice, because a failed opening must not leave the database half open: the second
        // request has to report the same error as the first.
        for (int i = 0; i < 2; ++i) {
            const auto result = await(db.run<qint64>(countJob()));
            QVERIFY2(result.error.contains(error), qPrintable(result.error));
        }
        // Closing must also work when no opening ever succeeded. It comes before the file is read,
        // so that nothing can still change it.
        db.close();
        if (setup == 2) {
            QFile file(filePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), garbage);  // the user's file is left as it was
        }
    }

    // One row for each position of the failing statement, from the first one of opening onwards. A
    // row whose number is never reached must simply see no failure.
    void injectedFailureFailsOneStatementOnly_data() {
        QTest::addColumn<int>("n");
        for (int n = 1; n <= 16; ++n) {
            QTest::addRow("statement %d", n) << n;
        }
    }

    // Each statement of opening and of a transaction, failed once, leaves nothing half done.
    void injectedFailureFailsOneStatementOnly() {
        QFETCH(int, n);
        auto db = makeDatabase();
        // Set before the first request, so the statements that open the file and build the schema
        // are counted too.
        db->failStatementForTesting(n);
        QList<bool> outcomes;
        // Each transaction inserts two rows with ids of its own, so a failed one cannot cause a
        // UNIQUE conflict in a later one.
        for (int i = 0; i < 6; ++i) {
            const auto result = await(db->transaction<void>([i](DbConnection& c) {
                OutboxEntries::insert(c, sampleInsert(u"a"_s + QString::number(i)));
                OutboxEntries::insert(c, sampleInsert(u"b"_s + QString::number(i)));
            }));
            outcomes.append(result.ok());
        }
        // A failure during opening may cost only the request that triggered it; the next one has
        // to open the file successfully. So exactly one of the six transactions fails if statement
        // n was reached, otherwise none.
        QCOMPARE(outcomes.count(false), n <= db->statementCount() ? 1 : 0);
        const auto rows = await(db->run<QList<OutboxRow>>(allRowsJob()));
        QVERIFY2(rows.ok(), qPrintable(rows.error));
        // With one failure, five transactions remain and give 10 rows; without any, there are 12.
        // An odd number would mean that half a transaction was stored.
        QCOMPARE(rows.value->size(), 2 * outcomes.count(true));
        // integrity_check answers with the single row ok when it finds no damage in the file.
        const auto check = await(db->run<QString>([](DbConnection& c) {
            SQLite::Statement q = c.prepare(u"PRAGMA integrity_check"_s);
            q.executeStep();
            return QString::fromStdString(q.getColumn(0).getString());
        }));
        QCOMPARE(check.value, u"ok"_s);
    }

    // Writes whose loss is harmless skip the wait for the disk; whatever happens, the next request finds
    // the connection synchronous again, and a reused statement starts without the last one's values.
    void writesWithoutSyncLeaveTheConnectionSynchronous() {
        auto db = makeDatabase();
        QVERIFY(await(db->run<qint64>(insertJob(sampleInsert(u"a"_s)))).ok());
        QVERIFY(await(db->run<qint64>(insertJob(sampleInsert(u"b"_s)))).ok());
        // Builds a job that deletes one row by request id and returns how many rows went. The id
        // is copied into the job, while the inner lambda may use references because withoutSync
        // hands back its result before the job returns.
        const auto deleteLabelled = [](QString requestId) {
            return [requestId](DbConnection& c) {
                return c.withoutSync([&] {
                    ReusedStatement remove = c.reuse(u"DELETE FROM outbox_entries WHERE client_request_id = ?"_s);
                    // Without a bind the parameter is NULL, and comparing with NULL matches no
                    // row, so such a delete returns 0.
                    if (!requestId.isEmpty()) {
                        remove->bind(1, requestId.toStdString());
                    }
                    return qint64{remove->exec()};
                });
            };
        };
        const auto synchronous = [](DbConnection& c) {
            SQLite::Statement q = c.prepare(u"PRAGMA synchronous"_s);
            q.executeStep();
            return q.getColumn(0).getInt64();
        };

        QCOMPARE(await(db->run<qint64>(deleteLabelled(u"a"_s))).value, 1);
        // Asked in a separate request, so it shows what the next user of the connection finds. 2
        // means FULL, the setting it had after opening.
        QCOMPARE(await(db->run<qint64>(synchronous)).value, 2);
        QCOMPARE(await(db->run<qint64>(deleteLabelled(QString()))).value, 0);  // "a" is not bound again
        // Counting starts at this call, so the statements run earlier in the test do not matter.
        db->failStatementForTesting(2);                                        // the DELETE
        QVERIFY(!await(db->run<qint64>(deleteLabelled(u"b"_s))).ok());
        // The failed delete must restore the setting just as the successful one did.
        QCOMPARE(await(db->run<qint64>(synchronous)).value, 2);
        // Of the two rows, a was deleted and b survived its failed delete.
        QCOMPARE(await(db->run<qint64>(countJob())).value, 1);
    }

    void closeFinishesPostedRequestsThenRefusesNewOnes() {
        auto db = makeDatabase();
        QList<QFuture<qint64>> posted;
        // None of these requests is awaited, so many can still be waiting when close is called.
        for (int i = 0; i < 50; ++i) {
            posted.append(db->run<qint64>(insertJob(sampleInsert(u"r"_s + QString::number(i)))));
        }
        db->close();
        // No event loop runs between close and this check, so close itself must have waited for
        // all fifty.
        for (const auto& future : posted) {
            QVERIFY(future.isFinished());
        }
        // A request after closing gets a future that fails with a message, so the caller neither
        // hangs nor opens the file again.
        const auto late = await(db->run<qint64>(countJob()));
        QCOMPARE(late.error, u"The database is closed."_s);
        db.reset();

        QVERIFY(!QFile::exists(filePath() + u"-wal"_s));  // closed cleanly: the log was folded in
        SQLite::Database raw(filePath().toStdString());
        QCOMPARE(raw.execAndGet("SELECT COUNT(*) FROM outbox_entries").getInt(), 50);
    }

    // The container has to close the database itself. The test holds a second shared pointer, so
    // the object outlives the container and waiting for its destructor would not be enough.
    void providerClosesTheDatabaseWithTheContainer() {
        std::shared_ptr<AppDatabase> kept;
        {
            ProviderContainer container(
                {databaseLocationProvider.overrideWithValue(std::make_shared<AppDataDatabaseLocation>(folder()))});
            kept = container.read(appDatabaseProvider);
            // Reading the provider again gives the same object, so everyone who uses this
            // container shares one connection.
            QCOMPARE(container.read(appDatabaseProvider), kept);
            QVERIFY(!QFile::exists(filePath()));  // nothing opened before the first request
            QVERIFY(await(kept->run<qint64>(insertJob(sampleInsert(u"r1"_s)))).ok());
            // The log file exists while the connection is open and has written. That makes its
            // absence after the block a sign of a proper close.
            QVERIFY(QFile::exists(filePath() + u"-wal"_s));
        }
        QVERIFY(kept->isClosed());
        QVERIFY(!QFile::exists(filePath() + u"-wal"_s));
        QCOMPARE(await(kept->run<qint64>(countJob())).error, u"The database is closed."_s);
    }
};

// The tests need no widgets or screen, but awaiting a request spins an event loop, which needs the
// QCoreApplication that this macro creates.
QTEST_GUILESS_MAIN(TstAppDatabase)
#include "tst_app_database.moc"
