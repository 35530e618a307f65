// The session model: derived values, the mode of a settled session, the permission gate and the
// identity id read from the token.

#include <QtTest>

#include "core/auth/auth_session.h"
#include "core/auth/session_token.h"

using namespace Qt::StringLiterals;
using namespace zorvi;

Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(zorvi::AppMode)

namespace {

QString base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString tokenWithPayload(const QByteArray& payload) {
    return base64Url(R"({"alg":"HS256","typ":"JWT"})") + u'.' + base64Url(payload) + u".c2lnbmF0dXJl"_s;
}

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

    void permissionGate_data() {
        QTest::addColumn<QString>("shell");
        QTest::addColumn<bool>("fullAccess");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("granted");
        QTest::newRow("staff listed") << u"staff"_s << false << u"fee.manage"_s << true;
        QTest::newRow("staff unlisted") << u"staff"_s << false << u"qr.manage"_s << false;
        QTest::newRow("padded capitalised shell") << u" Staff "_s << false << u"fee.manage"_s << true;
        QTest::newRow("proprietor full access") << u"proprietor"_s << true << u"qr.manage"_s << true;
        QTest::newRow("empty code with full access") << u"staff"_s << true << QString() << false;
        QTest::newRow("parent listed") << u"parent"_s << false << u"fee.manage"_s << false;
        QTest::newRow("parent full access") << u"parent"_s << true << u"fee.manage"_s << false;
        QTest::newRow("student full access") << u"student"_s << true << u"fee.manage"_s << false;
    }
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
        QTest::newRow("number") << tokenWithPayload(R"({"user_id":42})") << std::optional<qint64>(42);
        QTest::newRow("text") << tokenWithPayload(R"({"user_id":"42"})") << std::optional<qint64>(42);
        QTest::newRow("real") << tokenWithPayload(R"({"user_id":7.9})") << std::optional<qint64>(7);
        QTest::newRow("text not a number") << tokenWithPayload(R"({"user_id":"abc"})") << std::optional<qint64>();
        QTest::newRow("text real") << tokenWithPayload(R"({"user_id":"7.9"})") << std::optional<qint64>();
        QTest::newRow("bool") << tokenWithPayload(R"({"user_id":true})") << std::optional<qint64>();
        QTest::newRow("missing") << tokenWithPayload(R"({"sub":"42"})") << std::optional<qint64>();
        QTest::newRow("huge real") << tokenWithPayload(R"({"user_id":1e300})") << std::optional<qint64>();
        QTest::newRow("payload is an array") << tokenWithPayload(R"([42])") << std::optional<qint64>();
        QTest::newRow("payload not JSON") << tokenWithPayload("user 42") << std::optional<qint64>();
        QTest::newRow("payload not UTF-8")
            << tokenWithPayload("{\"user_id\":42,\"n\":\"\xff\"}") << std::optional<qint64>();
        // Lengths that need one and two padding characters restored.
        QTest::newRow("padding 1") << tokenWithPayload(R"({"user_id":12})") << std::optional<qint64>(12);
        QTest::newRow("padding 2") << tokenWithPayload(R"({"user_id":123})") << std::optional<qint64>(123);
        QTest::newRow("url alphabet") << tokenWithPayload(R"({"user_id":5,"n":"??>>"})") << std::optional<qint64>(5);
        QTest::newRow("two parts") << base64Url("{}") + u'.' + base64Url(R"({"user_id":42})")
                                   << std::optional<qint64>();
        QTest::newRow("four parts") << tokenWithPayload(R"({"user_id":42})") + u".x"_s << std::optional<qint64>();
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
