// The session model: derived values, the mode of a settled session, the permission gate and the
// identity id read from the token.

#include <QtTest>

#include "core/auth/auth_session.h"
#include "core/auth/session_token.h"
#include "tests/core/auth/permission_gate_rows.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/test_token.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using zorvi::test::base64Url;
using zorvi::test::tokenFor;

namespace {

AuthSession signedIn(const QString& shell) {
    AuthSession s;
    s.token = u"tok"_s;
    s.shell = shell;
    return s;
}

}  // namespace

class TstAuthSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signedOutSessionHasNothing() {
        const AuthSession s;
        QVERIFY(!s.isLoggedIn());
        QVERIFY(!s.isStudent());
        QCOMPARE(s.staffId(), std::nullopt);
        QCOMPARE(s.appMode(), AppMode::None);
        QVERIFY(!s.hasPermission(u"fee.manage"_s));

        AuthSession emptyToken = signedIn(u"staff"_s);
        emptyToken.token = QString();
        QVERIFY(!emptyToken.isLoggedIn());
        QCOMPARE(emptyToken.appMode(), AppMode::None);
    }

    void staffIdOnlyInTheStaffShellExactly_data() {
        QTest::addColumn<QString>("shell");
        QTest::addColumn<std::optional<qint64>>("staffId");
        QTest::newRow("staff") << u"staff"_s << std::optional<qint64>(9);
        QTest::newRow("padded") << u" Staff "_s << std::optional<qint64>();
        QTest::newRow("upper") << u"STAFF"_s << std::optional<qint64>();
        QTest::newRow("parent") << u"parent"_s << std::optional<qint64>();
    }
    void staffIdOnlyInTheStaffShellExactly() {
        QFETCH(QString, shell);
        QFETCH(std::optional<qint64>, staffId);
        AuthSession s = signedIn(shell);
        s.identityId = 9;
        QCOMPARE(s.staffId(), staffId);
    }

    void appModeOfASettledSession_data() {
        QTest::addColumn<QString>("shell");
        QTest::addColumn<bool>("mustChange");
        QTest::addColumn<AppMode>("mode");
        QTest::newRow("staff") << u"staff"_s << false << AppMode::Adult;
        QTest::newRow("parent") << u"parent"_s << false << AppMode::Adult;
        QTest::newRow("proprietor must change") << u"proprietor"_s << true << AppMode::MustChangePassword;
        QTest::newRow("student") << u"student"_s << false << AppMode::Student;
        QTest::newRow("student wins over must change") << u"student"_s << true << AppMode::Student;
    }
    void appModeOfASettledSession() {
        QFETCH(QString, shell);
        QFETCH(bool, mustChange);
        QFETCH(AppMode, mode);
        AuthSession s = signedIn(shell);
        s.mustChangePassword = mustChange;
        QCOMPARE(s.appMode(), mode);
    }

    void hasPermissionWithFullAccessOrListedCode() {
        AuthSession s = signedIn(u"staff"_s);
        s.permissions = {u"fee.manage"_s};
        QVERIFY(s.hasPermission(u"fee.manage"_s));
        QVERIFY(!s.hasPermission(u"qr.manage"_s));
        QVERIFY(!s.hasPermission(QString()));
        s.fullAccess = true;
        QVERIFY(s.hasPermission(u"qr.manage"_s));
        QVERIFY(s.hasPermission(QString()));
    }

    void permissionGate_data() { test::addPermissionGateRows(); }
    void permissionGate() {
        QFETCH(QString, shell);
        QFETCH(bool, fullAccess);
        QFETCH(QString, code);
        QFETCH(bool, granted);
        AuthSession s = signedIn(shell);
        s.permissions = {u"fee.manage"_s};
        s.fullAccess = fullAccess;
        QCOMPARE(s.grantsPermission(code), granted);

        s.token.reset();
        QVERIFY(!s.grantsPermission(code));
    }

    void identityIdFromToken_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::newRow("number") << tokenFor(R"({"user_id":42})") << std::optional<qint64>(42);
        QTest::newRow("text") << tokenFor(R"({"user_id":"42"})") << std::optional<qint64>(42);
        QTest::newRow("real") << tokenFor(R"({"user_id":7.9})") << std::optional<qint64>(7);
        QTest::newRow("text not a number") << tokenFor(R"({"user_id":"abc"})") << std::optional<qint64>();
        QTest::newRow("text real") << tokenFor(R"({"user_id":"7.9"})") << std::optional<qint64>();
        QTest::newRow("bool") << tokenFor(R"({"user_id":true})") << std::optional<qint64>();
        QTest::newRow("missing") << tokenFor(R"({"sub":"42"})") << std::optional<qint64>();
        QTest::newRow("huge real") << tokenFor(R"({"user_id":1e300})") << std::optional<qint64>();
        QTest::newRow("payload is an array") << tokenFor(R"([42])") << std::optional<qint64>();
        QTest::newRow("payload not JSON") << tokenFor("user 42") << std::optional<qint64>();
        QTest::newRow("payload not UTF-8") << tokenFor("{\"user_id\":42,\"n\":\"\xff\"}") << std::optional<qint64>();
        // Lengths that need one and two padding characters restored.
        QTest::newRow("padding 1") << tokenFor(R"({"user_id":12})") << std::optional<qint64>(12);
        QTest::newRow("padding 2") << tokenFor(R"({"user_id":123})") << std::optional<qint64>(123);
        QTest::newRow("url alphabet") << tokenFor(R"({"user_id":5,"n":"??>>"})") << std::optional<qint64>(5);
        QTest::newRow("two parts") << base64Url("{}") + u'.' + base64Url(R"({"user_id":42})")
                                   << std::optional<qint64>();
        QTest::newRow("four parts") << tokenFor(R"({"user_id":42})") + u".x"_s << std::optional<qint64>();
        QTest::newRow("not base64") << u"a.b*c.d"_s << std::optional<qint64>();
        QTest::newRow("impossible length") << u"a.abcde.d"_s << std::optional<qint64>();
        QTest::newRow("empty") << QString() << std::optional<qint64>();
    }
    void identityIdFromToken() {
        QFETCH(QString, token);
        QFETCH(std::optional<qint64>, id);
        QCOMPARE(zorvi::identityIdFromToken(token), id);
    }
};

QTEST_GUILESS_MAIN(TstAuthSession)
#include "tst_auth_session.moc"
