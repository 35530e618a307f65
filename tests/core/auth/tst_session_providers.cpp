// Restoring the stored session (with the idle limit), the app mode derived from it, and the
// permission check.

#include <QCoro/QCoroTask>
#include <QtTest>

#include "core/auth/auth_providers.h"
#include "core/auth/token_store.h"
#include "tests/core/auth/permission_gate_rows.h"
#include "tests/core/auth/session_fixture.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

// Puts entries into the fixture's storage, lets authSessionProvider settle, and compares the
// session, the app mode and the changes made to the storage. The mode and the permission check are
// read through their own providers, which follow the session. Each slot builds its own fixture, so
// no state passes from one to the next. Entries are set before the session is first read, and a
// slot that alters them later invalidates the provider before it reads again.
class TstSessionProviders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void restoreAppliesTheIdleLimit_data() {
        // How far the last activity lies before the fixture's clock; a negative value puts it in
        // the future.
        QTest::addColumn<qint64>("idleMs");
        QTest::addColumn<bool>("restored");
        QTest::newRow("just now") << qint64(0) << true;
        QTest::newRow("599 s") << qint64(599'000) << true;
        QTest::newRow("599.999 s") << qint64(599'999) << true;
        // The limit itself already counts as idle: 599,999 ms keeps the session and 600,000 ms
        // ends it.
        QTest::newRow("600 s") << qint64(600'000) << false;
        QTest::newRow("an hour") << qint64(3'600'000) << false;
        // Subtracting the negative value puts the last activity an hour ahead, as after a clock
        // was set back. That must not sign the user out.
        QTest::newRow("in the future") << qint64(-3'600'000) << true;
    }
    void restoreAppliesTheIdleLimit() {
        QFETCH(qint64, idleMs);
        QFETCH(bool, restored);
        SessionFixture f;
        f.storeSession(tokenForUser(2), u"staff"_s, f.clock->now().addMSecs(-idleMs));
        // Taken before the first read, because restoring may itself change the storage.
        const auto stored = f.storage->entries();

        const AuthSession session = f.settledSession();

        QCOMPARE(session.isLoggedIn(), restored);
        if (restored) {
            QCOMPARE(f.storage->entries(), stored);
            // Equal entries alone would not reveal a rewrite with the same values; the empty list
            // of changes does.
            QCOMPARE(f.storage->changes(), QStringList());
            QCOMPARE(f.mode(), AppMode::Adult);
            // Pending events run first, so that a flag raised a little late is still caught by the
            // negative check.
            QCoreApplication::processEvents();
            QVERIFY(!f.flag(signedOutForInactivityProvider));
        } else {
            QCOMPARE(session, AuthSession());
            QCOMPARE(f.storage->entries().size(), 0);
            QCOMPARE(f.push->calls, 1);
            QCOMPARE(f.mode(), AppMode::None);
            // Waits for the flag, since it may be raised after the session has settled.
            QTRY_VERIFY(f.flag(signedOutForInactivityProvider));
        }
    }

    void restoreWithoutLastActiveStampsNow() {
        SessionFixture f;
        // The invalid date stands for a session stored without a last activity. The clock then
        // moves on 90 minutes, far beyond the limit, yet the user stays signed in because there is
        // nothing to measure from.
        f.storeSession(tokenForUser(2), u"staff"_s, QDateTime());
        f.clock->advance(std::chrono::minutes(90));

        QVERIFY(f.settledSession().isLoggedIn());
        // The clock has moved since the session was stored, so the written text shows that the
        // time of restoring is used. It must also be the only change.
        QCOMPARE(f.storage->changes(),
                 QStringList{u"write auth_last_active="_s + TokenStore::formatLastActive(f.clock->now())});
    }

    void restoreReadsEveryEntry() {
        SessionFixture f;
        // The id is not a stored entry: identityId 42 comes from the token, where it is held as
        // text.
        const QString token = tokenFor(R"({"user_id":"42"})");
        f.storage->setEntry(TokenStore::kToken, token);
        f.storage->setEntry(TokenStore::kShell, u"staff"_s);
        f.storage->setEntry(TokenStore::kPhone, u"08030000002"_s);
        f.storage->setEntry(TokenStore::kName, u"Musa Bello"_s);
        f.storage->setEntry(TokenStore::kRoleCode, u"teacher"_s);
        f.storage->setEntry(TokenStore::kAccessibleShells, uR"(["staff","parent"])"_s);
        f.storage->setEntry(TokenStore::kChildren, uR"([{"id":14,"name":"Zainab","class_name":"JSS 1A"}])"_s);
        f.storage->setEntry(TokenStore::kPermissions, uR"(["result.edit"])"_s);
        f.storage->setEntry(TokenStore::kFullAccess, u"1"_s);
        f.storage->setEntry(TokenStore::kMustChangePassword, u"1"_s);
        f.storage->setEntry(TokenStore::kSchoolPhone, u"0803 555 0100"_s);
        f.storage->setEntry(TokenStore::kLastActive, TokenStore::formatLastActive(f.clock->now()));

        AuthSession expected;
        expected.token = token;
        expected.shell = u"staff"_s;
        expected.phone = u"08030000002"_s;
        expected.name = u"Musa Bello"_s;
        expected.accessibleShells = {u"staff"_s, u"parent"_s};
        expected.identityId = 42;
        expected.children = {Json::parse(R"({"id":14,"name":"Zainab","class_name":"JSS 1A"})")};
        expected.roleCode = u"teacher"_s;
        expected.permissions = {u"result.edit"_s};
        expected.fullAccess = true;
        expected.mustChangePassword = true;
        expected.schoolPhone = u"0803 555 0100"_s;
        QCOMPARE(f.settledSession(), expected);
        // The pending password change decides the mode, even though the shell is "staff", which
        // gives Adult elsewhere.
        QCOMPARE(f.mode(), AppMode::MustChangePassword);
    }

    void noTokenMeansSignedOut_data() {
        QTest::addColumn<bool>("emptyToken");
        QTest::newRow("missing") << false;
        QTest::newRow("empty") << true;
    }
    void noTokenMeansSignedOut() {
        QFETCH(bool, emptyToken);
        SessionFixture f;
        // An old last activity too: without a token there is nothing to sign out.
        f.storage->setEntry(TokenStore::kShell, u"staff"_s);
        f.storage->setEntry(TokenStore::kLastActive, TokenStore::formatLastActive(f.clock->now().addSecs(-3600)));
        if (emptyToken) {
            f.storage->setEntry(TokenStore::kToken, QString());
        }

        QCOMPARE(f.settledSession(), AuthSession());
        // The leftover entries stay as they are: an hour of idling is over the limit, but the
        // clean-up and the push call belong only to a session that had a token.
        QCOMPARE(f.storage->changes(), QStringList());
        QCOMPARE(f.push->calls, 0);
        QCOMPARE(f.mode(), AppMode::None);
    }

    void unreadableStoreCountsAsSignedOut() {
        SessionFixture f;
        f.storeSession(tokenForUser(2), u"staff"_s, f.clock->now());
        f.storage->failWith(u"No credential service."_s);

        // A failed read gives no session at all, while the error stays readable on the provider.
        // The mode must end as None and not hang in Loading, and permissions are refused.
        QCOMPARE(f.settledOrFailed(), std::nullopt);
        QCOMPARE(f.container->read(authSessionProvider).error(), u"No credential service."_s);
        QCOMPARE(f.mode(), AppMode::None);
        QVERIFY(!f.container->read(hasPermissionProvider(u"fee.manage"_s)));
    }

    void appModeLoadsOnceThenFollowsTheLastSettledSession() {
        SessionFixture f;
        f.storeSession(tokenForUser(2), u"staff"_s, f.clock->now());
        // Declared before the subscription so that it is destroyed after it; the callback holds a
        // reference to this list.
        QList<AppMode> modes;
        const Subscription sub = f.container->listen(
            appModeProvider, [&modes](AppMode mode) { modes << mode; }, true);

        QTRY_COMPARE(modes, (QList<AppMode>{AppMode::Loading, AppMode::Adult}));

        // A recompute keeps the mode; only its outcome changes it.
        f.container->invalidate(authSessionProvider);
        QCOMPARE(f.mode(), AppMode::Adult);
        QVERIFY(f.container->read(authSessionProvider).isRefreshing());
        // This first recompute ends in the same mode, so it must add nothing to the list: the
        // final comparison has a single Adult and no second Loading.
        f.settledSession();
        f.storage->setEntry(TokenStore::kMustChangePassword, u"1"_s);
        f.container->invalidate(authSessionProvider);
        f.settledSession();
        QTRY_COMPARE(modes, (QList<AppMode>{AppMode::Loading, AppMode::Adult, AppMode::MustChangePassword}));
    }

    void studentModeWinsOverTheStoredSession() {
        SessionFixture f;
        f.storeSession(tokenForUser(2), u"staff"_s, f.clock->now());
        QCOMPARE(f.settledMode(), AppMode::Adult);
        f.container->read(studentModeProvider.controller())->set(true);
        QCOMPARE(f.mode(), AppMode::Student);
        // Switching student mode off brings back Adult without a reload, so the stored session was
        // only covered, not lost.
        f.container->read(studentModeProvider.controller())->set(false);
        QCOMPARE(f.mode(), AppMode::Adult);

        // A stored student shell leads to the same mode without the switch, and it also outranks
        // the pending password change set on the next line.
        f.storage->setEntry(TokenStore::kShell, u"student"_s);
        f.storage->setEntry(TokenStore::kMustChangePassword, u"1"_s);
        f.container->invalidate(authSessionProvider);
        QCOMPARE(f.settledMode(), AppMode::Student);
    }

    void permissionCheckFollowsTheSession_data() { addPermissionGateRows(); }
    void permissionCheckFollowsTheSession() {
        QFETCH(QString, shell);
        QFETCH(bool, fullAccess);
        QFETCH(QString, code);
        QFETCH(bool, granted);
        SessionFixture f;
        f.storeSession(tokenForUser(2), shell, f.clock->now());
        if (fullAccess) {
            f.storage->setEntry(TokenStore::kFullAccess, u"1"_s);
        }
        // Even rows that end up granted must be refused here, because no session has settled to
        // grant anything.
        QVERIFY(!f.container->read(hasPermissionProvider(code)));  // nothing settled yet
        f.settledSession();
        QCOMPARE(f.container->read(hasPermissionProvider(code)), granted);
    }
};

// Provides a QCoreApplication without a GUI, which the QTRY macros and processEvents need to
// deliver events.
QTEST_GUILESS_MAIN(TstSessionProviders)
#include "tst_session_providers.moc"
