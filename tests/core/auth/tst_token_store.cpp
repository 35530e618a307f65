// The session in secure storage: what each operation writes and deletes, in which order, one write at a
// time, and how stored texts read back, malformed ones included.

#include <QCoroTask>
#include <QtTest>

#include "core/auth/token_store.h"
#include "core/platform/clock.h"
#include "tests/support/memory_secure_storage.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using zorvi::test::MemorySecureStorage;

namespace {

// Drives a TokenStore over an in-memory storage that records what is done to it, then compares the
// record with the expected one or reads the values back through the store. The recorded order and
// the highest number of simultaneous operations together show that each operation ends before the
// next begins. The store's operations are coroutines, and QCoro::waitFor runs each to its end so
// that the slots can stay synchronous. Every slot creates the storage before the store that uses
// it, so the storage is destroyed last.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime now) : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }
    // These tests need only the time from the clock; code that asked this one for a timer would
    // get a null pointer.
    ClockTimer* createTimer(QObject*) override { return nullptr; }

private:
    QDateTime m_now;
};

// 10:15:30.250 in Lagos (UTC+1).
const QDateTime kNow(QDate(2026, 3, 1), QTime(10, 15, 30, 250));

// The values are untidy on purpose: padded name, role and phone, and permissions with a repeat and
// an empty entry. What the tests find in the storage therefore shows the cleaning done by save().
TokenStore::Session fullSession() {
    TokenStore::Session s;
    s.token = u"tok-1"_s;
    s.shell = u"parent"_s;
    s.phone = u"08030000001"_s;
    s.name = u"  Ada Obi "_s;
    s.roleCode = u" PAR "_s;
    s.accessibleShells = {u"parent"_s, u"staff"_s};
    // The member "extra" must survive storage, which shows that a child is kept as a whole object
    // and not cut down to known members.
    s.children = {Json{{"id", 7}, {"name", "Chidi"}, {"class_name", "JSS 1"}, {"extra", true}}};
    s.permissions = {u" fee.manage"_s, u"fee.manage"_s, u""_s, u"qr.manage"_s};
    s.fullAccess = true;
    s.mustChangePassword = true;
    s.schoolPhone = u" 0700 "_s;
    return s;
}

// Awaits the task and gives the storage failure's message, or nothing when it succeeded.
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<> task) {
    // Only storage failures become a result. Another kind of exception passes through waitFor and
    // makes the test fail visibly.
    try {
        co_await task;
    } catch (const SecureStorageError& e) {
        // The message is copied because the pointer from what() is valid only as long as the
        // exception.
        co_return QString::fromUtf8(e.what());
    }
    co_return std::nullopt;
}

// The optionals keep a missing entry apart from one stored as empty text. Flags and lists have no
// such state: a missing entry reads as false or as an empty list.
struct Snapshot {
    std::optional<QString> token, shell, phone, name, roleCode, schoolPhone;
    bool mustChange = false;
    bool fullAccess = false;
    QStringList shells;
    QList<Json> children;
    QStringList permissions;
    std::optional<QDateTime> lastActive;
};

// Awaits the reads one after another. The coroutine keeps only the pointer, so the store must live
// until the task has finished; callers ensure this by waiting for it in the same statement.
QCoro::Task<Snapshot> readAll(TokenStore* store) {
    Snapshot s;
    s.token = co_await store->readToken();
    s.shell = co_await store->readShell();
    s.phone = co_await store->readPhone();
    s.name = co_await store->readName();
    s.roleCode = co_await store->readRoleCode();
    s.schoolPhone = co_await store->readSchoolPhone();
    s.mustChange = co_await store->readMustChangePassword();
    s.fullAccess = co_await store->readFullAccess();
    s.shells = co_await store->readAccessibleShells();
    s.children = co_await store->readChildren();
    s.permissions = co_await store->readPermissions();
    s.lastActive = co_await store->readLastActive();
    co_return s;
}

}  // namespace

class TstTokenStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saveWritesEveryEntryInOrderOneAtATime() {
        MemorySecureStorage storage;
        FixedClock clock(kNow);
        TokenStore store(storage, &clock);

        QCoro::waitFor(store.save(fullSession()));

        // The order is part of the expectation, and the texts are already cleaned: "  Ada Obi " is
        // stored as "Ada Obi", and four permissions shrink to two. The last line is 10:15:30.250
        // local time in UTC, so it matches only where local time is UTC+1.
        const QStringList expected{
            u"write auth_token=tok-1"_s,
            u"write auth_shell=parent"_s,
            u"write auth_phone=08030000001"_s,
            u"write auth_name=Ada Obi"_s,
            u"write auth_role_code=PAR"_s,
            uR"(write auth_accessible_shells=["parent","staff"])"_s,
            uR"(write auth_children=[{"id":7,"name":"Chidi","class_name":"JSS 1","extra":true}])"_s,
            uR"(write auth_permissions=["fee.manage","qr.manage"])"_s,
            u"write auth_full_access=1"_s,
            u"write auth_must_change_password=1"_s,
            u"write auth_school_phone=0700"_s,
            u"write auth_last_active=2026-03-01T09:15:30.250Z"_s,
        };
        QCOMPARE(storage.operations(), expected);
        // The list above would look the same if writes overlapped but started in order; this check
        // rules that out.
        QCOMPARE(storage.maxConcurrent(), 1);

        const Snapshot s = QCoro::waitFor(readAll(&store));
        QCOMPARE(s.name, std::optional<QString>(u"Ada Obi"_s));
        QCOMPARE(s.shells, (QStringList{u"parent"_s, u"staff"_s}));
        QCOMPARE(s.children.size(), 1);
        QCOMPARE(s.children.first()["id"], Json(7));
        QCOMPARE(s.permissions, (QStringList{u"fee.manage"_s, u"qr.manage"_s}));
        QVERIFY(s.fullAccess);
        QVERIFY(s.mustChange);
        // Compares the moment and not its notation, so the UTC text read back equals the local
        // time that went in.
        QCOMPARE(s.lastActive, std::optional<QDateTime>(kNow));
    }

    void saveDeletesBlankAndFalseEntries() {
        MemorySecureStorage storage;
        // Every key starts with a value, so a key missing afterwards was really deleted and not
        // merely left unwritten.
        for (const QString& key : TokenStore::allKeys()) {
            storage.setEntry(key, u"old"_s);
        }
        TokenStore store(storage);
        TokenStore::Session s = fullSession();
        s.name = u"   "_s;
        s.roleCode.clear();
        s.schoolPhone = u" "_s;
        // Not an empty list, but nothing is left once blank entries are dropped. The entry is then
        // deleted, not written as "[]".
        s.permissions = {u" "_s, QString()};
        s.fullAccess = false;
        s.mustChangePassword = false;

        QCoro::waitFor(store.save(s));

        for (const QString& key :
             {TokenStore::kName, TokenStore::kRoleCode, TokenStore::kSchoolPhone, TokenStore::kPermissions,
              TokenStore::kFullAccess, TokenStore::kMustChangePassword}) {
            QVERIFY2(!storage.contains(key), qPrintable(key));
        }
        // Deleted entries must read as "no permissions" and "no full access", so absence never
        // grants anything.
        QVERIFY(QCoro::waitFor(store.readPermissions()).isEmpty());
        QVERIFY(!QCoro::waitFor(store.readFullAccess()));
        QCOMPARE(storage.maxConcurrent(), 1);
    }

    void updateShell_data() {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<QStringList>>("permissions");
        QTest::addColumn<std::optional<bool>>("fullAccess");
        QTest::addColumn<QStringList>("changes");

        // Token and shell are written in every row. An optional without a value means that its
        // entry is left alone, so it adds nothing to the list.
        const QStringList head{u"write auth_token=tok-2"_s, u"write auth_shell=staff"_s};
        // The password flag is a plain bool that these rows leave unset. It is therefore removed
        // each time, although the session saved before had it on.
        const QString mustChange = u"remove auth_must_change_password"_s;
        QTest::newRow("nothing optional: the rest stays") << std::optional<QString>() << std::optional<QStringList>()
                                                          << std::optional<bool>() << (head + QStringList{mustChange});
        // An optional holding empty text counts as not given and keeps the old name, unlike the
        // blank text in the next row, which deletes it.
        QTest::newRow("empty name is not given") << std::optional<QString>(QString()) << std::optional<QStringList>()
                                                 << std::optional<bool>() << (head + QStringList{mustChange});
        QTest::newRow("blank name deletes it")
            << std::optional<QString>(u"   "_s) << std::optional<QStringList>() << std::optional<bool>()
            << (head + QStringList{u"remove auth_name"_s, mustChange});
        QTest::newRow("new name trimmed")
            << std::optional<QString>(u" Bola "_s) << std::optional<QStringList>() << std::optional<bool>()
            << (head + QStringList{u"write auth_name=Bola"_s, mustChange});
        // The saved session had full access. New permissions that come without the flag must
        // remove it, or the old full access would carry over into the new shell.
        QTest::newRow("permissions without flag clear full access")
            << std::optional<QString>() << std::optional<QStringList>(QStringList{u"a.b"_s}) << std::optional<bool>()
            << (head + QStringList{uR"(write auth_permissions=["a.b"])"_s, u"remove auth_full_access"_s, mustChange});
        // The flag counts only together with permissions: even true writes nothing on its own.
        QTest::newRow("flag alone is ignored") << std::optional<QString>() << std::optional<QStringList>()
                                               << std::optional<bool>(true) << (head + QStringList{mustChange});
    }

    void updateShell() {
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<QStringList>, permissions);
        QFETCH(std::optional<bool>, fullAccess);
        QFETCH(QStringList, changes);

        MemorySecureStorage storage;
        TokenStore store(storage);
        // Starts from a filled storage, so the rows can show both entries that are left alone and
        // entries that are removed. The record is cleared afterwards, which leaves only the
        // update's own changes in it.
        QCoro::waitFor(store.save(fullSession()));
        const auto before = storage.entries();
        storage.clearOperations();

        TokenStore::ShellUpdate update;
        update.token = u"tok-2"_s;
        update.shell = u"staff"_s;
        update.name = name;
        update.permissions = permissions;
        update.fullAccess = fullAccess;
        QCoro::waitFor(store.updateShell(update));

        QCOMPARE(storage.changes(), changes);
        QCOMPARE(storage.maxConcurrent(), 1);
        // Never touched by a shell switch.
        QCOMPARE(storage.entry(TokenStore::kPhone), before.value(TokenStore::kPhone));
        QCOMPARE(storage.entry(TokenStore::kLastActive), before.value(TokenStore::kLastActive));
    }

    void updateShellWritesEveryGivenEntry() {
        MemorySecureStorage storage;
        TokenStore store(storage);
        TokenStore::ShellUpdate update;
        update.token = u"t"_s;
        update.shell = u"proprietor"_s;
        update.mustChangePassword = true;
        update.name = u"N"_s;
        // Blank role text asks for deletion, and the removal is issued even though this storage
        // never held the entry.
        update.roleCode = u" "_s;
        update.accessibleShells = QStringList{u"proprietor"_s};
        // A given but empty list is written as "[]" and not skipped, so children from an earlier
        // shell cannot remain.
        update.children = QList<Json>{};
        update.permissions = QStringList{u"x"_s};
        update.fullAccess = true;
        update.schoolPhone = u"0800"_s;
        QCoro::waitFor(store.updateShell(update));

        // Follows the order used by save(), leaving out the phone and the last activity.
        QCOMPARE(storage.changes(), (QStringList{
                                        u"write auth_token=t"_s,
                                        u"write auth_shell=proprietor"_s,
                                        u"write auth_name=N"_s,
                                        u"remove auth_role_code"_s,
                                        uR"(write auth_accessible_shells=["proprietor"])"_s,
                                        u"write auth_children=[]"_s,
                                        uR"(write auth_permissions=["x"])"_s,
                                        u"write auth_full_access=1"_s,
                                        u"write auth_must_change_password=1"_s,
                                        u"write auth_school_phone=0800"_s,
                                    }));
    }

    void clearDeletesAllTwelveInOrder() {
        MemorySecureStorage storage;
        TokenStore store(storage);
        // Every field of this session is filled, so there is a stored entry behind each removal.
        QCoro::waitFor(store.save(fullSession()));
        storage.clearOperations();

        QCoro::waitFor(store.clear());

        QStringList expected;
        for (const QString& key : TokenStore::allKeys()) {
            expected.append(u"remove "_s + key);
        }
        // The expectation is built from allKeys(), so a key missing from that list would go
        // unnoticed without this fixed count. A new entry means raising the number.
        QCOMPARE(expected.size(), 12);
        QCOMPARE(storage.operations(), expected);
        QVERIFY(storage.entries().isEmpty());
        QCOMPARE(storage.maxConcurrent(), 1);

        // Reading after the removal must give the signed-out values without an error.
        const Snapshot s = QCoro::waitFor(readAll(&store));
        QVERIFY(!s.token && !s.shell && !s.phone && !s.name && !s.roleCode && !s.schoolPhone && !s.lastActive);
        QVERIFY(!s.mustChange && !s.fullAccess);
        QVERIFY(s.shells.isEmpty() && s.children.isEmpty() && s.permissions.isEmpty());
    }

    void storedTextsReadBack_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("expected");  // for children: each object as compact JSON

        // The key in each row also selects the read method in the test below.
        const QString shells = TokenStore::kAccessibleShells;
        const QString children = TokenStore::kChildren;
        const QString perms = TokenStore::kPermissions;
        // Text of the wrong shape or no JSON at all gives an empty list, not an exception, so a
        // damaged entry does not stop the session from being read.
        QTest::newRow("shells: object instead of array") << shells << uR"({"a":"staff"})"_s << QStringList();
        QTest::newRow("shells: not JSON") << shells << u"staff,parent"_s << QStringList();
        QTest::newRow("shells: empty") << shells << QString() << QStringList();
        // Elements that are not text are kept in their JSON spelling, so 1.0 stays "1.0" and is
        // not shortened to "1".
        QTest::newRow("shells: elements as text")
            << shells << uR"(["staff",3,1.0,true])"_s << QStringList{u"staff"_s, u"3"_s, u"1.0"_s, u"true"_s};
        // Unsuitable elements are skipped one by one, and the objects around them are kept.
        QTest::newRow("children: only objects") << children << uR"([{"id":1},2,"x",null,{"id":2,"name":"B"}])"_s
                                                << QStringList{uR"({"id":1})"_s, uR"({"id":2,"name":"B"})"_s};
        // Damaged text loses the whole list: the complete first object is not rescued.
        QTest::newRow("children: truncated JSON") << children << uR"([{"id":1})"_s << QStringList();
        // " a.b " is trimmed to "a.b", null and "" go, the second "a.b" is a repeat, and 7 becomes
        // "7", which leaves three entries in their first order.
        QTest::newRow("permissions: trimmed, no null, empty or repeat")
            << perms << uR"([" a.b ",null,"","a.b",7,"c"])"_s << QStringList{u"a.b"_s, u"7"_s, u"c"_s};
        QTest::newRow("permissions: a string") << perms << uR"("a.b")"_s << QStringList();
        // The brackets balance, so the text is well-formed JSON. It must still read as an empty
        // list, and 100,000 levels must not exhaust the stack on the way.
        QTest::newRow("permissions: nested too deeply")
            << perms << QString(100000, u'[') + QString(100000, u']') << QStringList();
    }

    void storedTextsReadBack() {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QStringList, expected);

        MemorySecureStorage storage;
        storage.setEntry(key, stored);
        TokenStore store(storage);
        QStringList actual;
        if (key == TokenStore::kAccessibleShells) {
            actual = QCoro::waitFor(store.readAccessibleShells());
        } else if (key == TokenStore::kPermissions) {
            actual = QCoro::waitFor(store.readPermissions());
        } else {
            // Any key other than the two above ends up here, so rows for a further key need a
            // branch of their own. Each object is turned back into compact text to fit the column
            // of strings.
            for (const Json& child : QCoro::waitFor(store.readChildren())) {
                actual.append(QString::fromStdString(child.dump()));
            }
        }
        QCOMPARE(actual, expected);
    }

    void flagsAreTrueOnlyForOne_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << u"1"_s << true;
        QTest::newRow("true") << u"true"_s << false;
        // Flags are compared exactly, without the trimming that names and permissions get on their
        // way into the storage.
        QTest::newRow("1 with space") << u" 1"_s << false;
        QTest::newRow("0") << u"0"_s << false;
    }

    void flagsAreTrueOnlyForOne() {
        QFETCH(QString, stored);
        QFETCH(bool, expected);
        MemorySecureStorage storage;
        // One text goes into both entries, so the two flags are held to the same rule.
        storage.setEntry(TokenStore::kFullAccess, stored);
        storage.setEntry(TokenStore::kMustChangePassword, stored);
        TokenStore store(storage);
        QCOMPARE(QCoro::waitFor(store.readFullAccess()), expected);
        QCOMPARE(QCoro::waitFor(store.readMustChangePassword()), expected);
    }

    void lastActive_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDateTime>("expected");  // invalid: nothing

        // Given in UTC explicitly, so these rows do not depend on the local time zone, unlike the
        // round trip below.
        const QDateTime utc(QDate(2026, 3, 1), QTime(9, 15, 30, 250), Qt::UTC);
        QTest::newRow("as written") << u"2026-03-01T09:15:30.250Z"_s << utc;
        QTest::newRow("microseconds") << u"2026-03-01T09:15:30.250000Z"_s << utc;
        // The offset is taken into account: 10:15:30.250 at +01:00 is 09:15:30.250 in UTC.
        QTest::newRow("offset") << u"2026-03-01T10:15:30.250+01:00"_s << utc;
        QTest::newRow("empty") << QString() << QDateTime();
        QTest::newRow("garbage") << u"yesterday"_s << QDateTime();
        // The form is right but February has no 30th day. The result is nothing, not a date moved
        // on into March.
        QTest::newRow("impossible date") << u"2026-02-30T09:15:30.000Z"_s << QDateTime();
    }

    void lastActive() {
        QFETCH(QString, stored);
        QFETCH(QDateTime, expected);
        MemorySecureStorage storage;
        storage.setEntry(TokenStore::kLastActive, stored);
        TokenStore store(storage);
        const std::optional<QDateTime> read = QCoro::waitFor(store.readLastActive());
        // An invalid expected date stands for "no value", so this decides whether there is a date
        // to compare at all.
        QCOMPARE(read.has_value(), expected.isValid());
        if (read) {
            QCOMPARE(*read, expected);
        }
    }

    void lastActiveRoundTrip() {
        MemorySecureStorage storage;
        TokenStore store(storage);
        // 7 ms checks that the fraction is padded to three digits: 23:59:59.007 at UTC+1 is stored
        // as 22:59:59.007Z. Without the padding it would read as 700 ms.
        const QDateTime local(QDate(2026, 12, 31), QTime(23, 59, 59, 7));
        QCoro::waitFor(store.writeLastActive(local));
        QCOMPARE(storage.entry(TokenStore::kLastActive), std::optional<QString>(u"2026-12-31T22:59:59.007Z"_s));
        QCOMPARE(QCoro::waitFor(store.readLastActive()), std::optional<QDateTime>(local));
    }

    void storageFailuresReachTheCaller() {
        MemorySecureStorage storage;
        TokenStore store(storage);
        // The role code comes fifth in the order of save(), so entries lie on both sides of the
        // failure.
        storage.failOnKey(TokenStore::kRoleCode, u"Keychain locked."_s);

        QCOMPARE(QCoro::waitFor(failureOf(store.save(fullSession()))), std::optional<QString>(u"Keychain locked."_s));
        // Writing stopped at the failing entry.
        QCOMPARE(storage.changes().last(), u"write auth_role_code=PAR"_s);
        // The accessible shells come directly after the role code, so their absence shows that the
        // next write was not attempted.
        QVERIFY(!storage.contains(TokenStore::kAccessibleShells));

        // From here the storage as a whole fails, not just one key, and clear() must report this
        // to its caller just as save() does.
        storage.failWith(u"No credential service."_s);
        QCOMPARE(QCoro::waitFor(failureOf(store.clear())), std::optional<QString>(u"No credential service."_s));
    }
};

// waitFor runs an event loop until its task is done, which needs the QCoreApplication created
// here.
QTEST_GUILESS_MAIN(TstTokenStore)
#include "tst_token_store.moc"
