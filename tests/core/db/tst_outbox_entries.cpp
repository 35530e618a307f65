// The row and value-set types of the outbox table: their text and JSON forms, equality, and reading.

#include <SQLiteCpp/SQLiteCpp.h>

#include <QSet>
#include <QStandardPaths>
#include <QtTest>

#include "core/db/database_error.h"
#include "core/db/tables/outbox_entries.h"

using namespace Qt::StringLiterals;
using namespace zorvi;

namespace {

// Pins the outbox row and its partial-write companion by exact value: one fixed row goes through
// the text form, the JSON form, equality and hashing, while companions are compared through the
// column map they yield. Reading runs against an in-memory database whose SELECT supplies literals
// in column order, so no table has to exist. The expected strings repeat the values of the row
// built here, so a change to one of them must be made in those strings as well.
OutboxRow sampleRow() {
    OutboxRow row;
    row.id = 7;
    row.clientRequestId = u"0b1e4c5a-9f7d-4c0e-8a43-2f6f1d9b7e21"_s;
    row.shellScope = u"staff"_s;
    row.method = u"POST"_s;
    row.endpoint = u"/attendance/mark"_s;
    row.payload = uR"({"a":1})"_s;
    row.label = u"attendance:JSS1:2026-03-01"_s;
    // Label and key start out equal, but they are separate fields: the equality test clears the
    // key and blanks the label in different passes. lastError and lastAttemptAt are left unset
    // here and print as null.
    row.dedupeKey = row.label;
    row.status = u"pending"_s;
    row.attempts = 2;
    // No zone is given, so this is local time, and the epoch value in the JSON form depends on the
    // zone the process runs in.
    row.createdAt = QDateTime(QDate(2026, 3, 1), QTime(10, 5, 7));
    row.idempotent = true;
    row.ownerKey = u"user:5"_s;
    return row;
}

}  // namespace

class TstOutboxEntries : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Test mode moves the QStandardPaths locations away from the user's own data; it has to be on
    // before a slot resolves a path.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void rowTextAndJsonForms() {
        const OutboxRow row = sampleRow();
        QCOMPARE(
            row.toString(),
            u"OutboxRow(id: 7, clientRequestId: 0b1e4c5a-9f7d-4c0e-8a43-2f6f1d9b7e21, shellScope: staff, "
            u"dedupeKey: attendance:JSS1:2026-03-01, method: POST, endpoint: /attendance/mark, payload: {\"a\":1}, "
            u"label: attendance:JSS1:2026-03-01, status: pending, attempts: 2, lastError: null, "
            u"createdAt: 2026-03-01 10:05:07.000, lastAttemptAt: null, idempotent: true, ownerKey: user:5)"_s);
        // The JSON form carries milliseconds, while the table column holds whole seconds.
        const qint64 created = row.createdAt.toMSecsSinceEpoch();
        // Comparing the dumped text rather than a parsed object also fixes the member order and
        // the compact spacing. The payload stays a string, so its quotes are escaped again instead
        // of becoming a nested object.
        QCOMPARE(QString::fromStdString(row.toJson().dump()),
                 u"{\"id\":7,\"clientRequestId\":\"0b1e4c5a-9f7d-4c0e-8a43-2f6f1d9b7e21\",\"shellScope\":\"staff\","
                 u"\"dedupeKey\":\"attendance:JSS1:2026-03-01\",\"method\":\"POST\",\"endpoint\":\"/attendance/mark\","
                 u"\"payload\":\"{\\\"a\\\":1}\",\"label\":\"attendance:JSS1:2026-03-01\",\"status\":\"pending\","
                 u"\"attempts\":2,\"lastError\":null,\"createdAt\":"_s +
                     QString::number(created) +
                     u",\"lastAttemptAt\":null,\"idempotent\":true,\"ownerKey\":\"user:5\"}"_s);
        // 10:05:07 in Lagos (UTC+1) is 09:05:07 UTC.
        QCOMPARE(created, QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7), Qt::UTC).toMSecsSinceEpoch());
    }

    void rowEqualityAndHashCoverEveryField() {
        const OutboxRow base = sampleRow();
        QList<OutboxRow> variants;
        // One pass changes one field. A new field needs a new case and a higher bound; a pass
        // without a case leaves the copy equal to the base and fails below.
        for (int field = 0; field < 15; ++field) {
            OutboxRow v = base;
            switch (field) {
                case 0:
                    v.id = 8;
                    break;
                case 1:
                    v.clientRequestId = u"other"_s;
                    break;
                case 2:
                    v.shellScope = u"student"_s;
                    break;
                case 3:
                    v.dedupeKey.reset();
                    break;
                case 4:
                    v.method = u"PUT"_s;
                    break;
                case 5:
                    v.endpoint = u"/x"_s;
                    break;
                case 6:
                    v.payload = u"{}"_s;
                    break;
                case 7:
                    v.label = u""_s;
                    break;
                case 8:
                    v.status = u"failed"_s;
                    break;
                case 9:
                    v.attempts = 3;
                    break;
                case 10:
                    v.lastError = u"boom"_s;
                    break;
                case 11:
                    v.createdAt = v.createdAt.addSecs(1);
                    break;
                case 12:
                    // Goes from null to a value, the opposite direction to the cleared dedupeKey
                    // in case 3.
                    v.lastAttemptAt = v.createdAt;
                    break;
                case 13:
                    v.idempotent = false;
                    break;
                case 14:
                    v.ownerKey.reset();
                    break;
            }
            // The index is the failure message, as it is the only hint at which field the
            // comparison ignores.
            QVERIFY2(!(v == base), qPrintable(QString::number(field)));
            variants.append(v);
        }
        QCOMPARE(sampleRow(), base);
        QCOMPARE(qHash(sampleRow()), qHash(base));
        QSet<size_t> hashes;
        for (const OutboxRow& v : variants) {
            hashes.insert(qHash(v));
        }
        // Unequal rows may legally share a hash, so one collision among the 15 variants is
        // tolerated.
        QVERIFY(hashes.size() >= 14);
    }

    void companionHoldsOnlyPresentColumns() {
        // The nullopt is a present null: dedupe_key gets an entry holding monostate. The id,
        // attempts, lastError and both times are not passed and get no entry.
        const auto insert = OutboxEntriesCompanion::insert(u"r1"_s, u"staff"_s, std::nullopt, u"POST"_s, u"/x"_s,
                                                           u"{}"_s, u"L"_s, u"pending"_s, false, u"user:5"_s);
        const ColumnMap expected = {
            {u"client_request_id"_s, u"r1"_s},
            {u"shell_scope"_s, u"staff"_s},
            {u"dedupe_key"_s, std::monostate{}},
            {u"method"_s, u"POST"_s},
            {u"endpoint"_s, u"/x"_s},
            {u"payload"_s, u"{}"_s},
            {u"label"_s, u"L"_s},
            {u"status"_s, u"pending"_s},
            {u"idempotent"_s, qint64{0}},
            {u"owner_key"_s, u"user:5"_s},
        };
        QCOMPARE(insert.toColumns(), expected);
        QCOMPARE(
            insert.toString(),
            u"OutboxEntriesCompanion(id: absent, clientRequestId: r1, shellScope: staff, dedupeKey: null, "
            u"method: POST, endpoint: /x, payload: {}, label: L, status: pending, attempts: absent, "
            u"lastError: absent, createdAt: absent, lastAttemptAt: absent, idempotent: false, ownerKey: user:5)"_s);

        OutboxEntriesCompanion retry;
        retry.status = u"pending"_s;
        retry.attempts = 2;
        // Two layers are at work: assigning makes the column present, and the inner optional says
        // whether its value is null.
        retry.lastAttemptAt = std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(1700000000));
        QCOMPARE(retry.toColumns(), (ColumnMap{{u"status"_s, u"pending"_s},
                                               {u"attempts"_s, qint64{2}},
                                               {u"last_attempt_at"_s, qint64{1700000000}}}));
        OutboxEntriesCompanion sameRetry = retry;
        // 1700000000400 ms is 1700000000 s and 400 ms; the rest is dropped on the way to the
        // column.
        sameRetry.lastAttemptAt = std::optional<QDateTime>(QDateTime::fromMSecsSinceEpoch(1700000000400));
        QVERIFY(sameRetry == retry);  // equal maps: the store keeps whole seconds
        sameRetry.lastError = std::optional<QString>();
        QVERIFY(!(sameRetry == retry));  // a present null is not an absent column
    }

    void readingANullFromARequiredColumnFails() {
        SQLite::Database memory(":memory:", SQLite::OPEN_READWRITE);
        SQLite::Statement ok(memory,
                             "SELECT 1, 'r', 'staff', NULL, 'POST', '/x', '{}', '', 'pending', 0, NULL, 1700000000, "
                             "NULL, 0, NULL");
        // The statement must stand on a row before its columns can be read.
        QVERIFY(ok.executeStep());
        const OutboxRow row = OutboxEntries::readRow(ok);
        // An empty text is accepted in a required column. QString() compares equal to any empty
        // string, so this does not tell null from empty.
        QCOMPARE(row.label, QString());
        QCOMPARE(row.idempotent, false);
        QCOMPARE(row.createdAt, QDateTime::fromSecsSinceEpoch(1700000000));

        // Differs from the good row in the seventh value alone, so the failure can come only from
        // the payload.
        SQLite::Statement broken(
            memory,
            "SELECT 1, 'r', 'staff', NULL, 'POST', '/x', NULL, '', 'pending', 0, NULL, 1700000000, "
            "NULL, 0, NULL");
        QVERIFY(broken.executeStep());
        try {
            OutboxEntries::readRow(broken);
            QFAIL("a null payload was read");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.message(), u"outbox_entries.payload holds null but may not."_s);
        }
    }
};

QTEST_GUILESS_MAIN(TstOutboxEntries)
#include "tst_outbox_entries.moc"
