// Sign-in, password change, shell switch, permission refresh and sign-out, through the real ApiClient
// against the fake backend, with the session kept in memory storage.

#include <QCoro/QCoroTask>
#include <QtTest>

#include "core/api/api_client.h"
#include "core/auth/auth_controller.h"
#include "core/auth/auth_providers.h"
#include "core/auth/token_store.h"
#include "tests/core/auth/session_fixture.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// A full staff reply whose irregular values test the clean-up: the role has spaces around it, one
// permission has a leading space, another is listed twice, and staff_id is text. It also differs
// from user_id, so that the two cannot be confused unnoticed. The user_id stays 42 whatever token
// is passed. Tests alter single members of this reply to build their own cases.
Json sessionReply(const QString& token, const char* shell = "staff") {
    return Json{{"success", true},
                {"token", token.toStdString()},
                {"shell", shell},
                {"user_id", 42},
                {"role", " teacher "},
                {"display_name", "Musa Bello"},
                {"school_phone", "0803 555 0100"},
                {"must_change_password", false},
                {"children", Json::array()},
                {"accessible_shells", {"staff", "parent"}},
                {"permissions", {"attendance.manage", " result.edit", "attendance.manage"}},
                {"full_access", false},
                {"staff_id", "2"}};
}

FakeReply replyOf(const Json& body, int status = 200) {
    return FakeReply::json(status, QByteArray::fromStdString(body.dump()));
}

Json storedJson(const SessionFixture& f, const QString& key) {
    // Parsing is told not to throw. A missing entry or broken text gives a discarded value, which
    // equals no expected document, so the comparison fails normally instead of ending the test
    // with an exception.
    return Json::parse(f.storage->entry(key).value_or(QString()).toStdString(), nullptr, false);
}

// The status a GET was refused with; nothing when it succeeded.
QCoro::Task<std::optional<int>> refusalOfGet(std::shared_ptr<ApiClient> api, QString path) {
    // The client and the path are parameters by value, so the coroutine owns them while it is
    // suspended. That matters where a test starts several calls before it waits for one.
    const ApiResult<Json> result = co_await api->get(path);
    co_return result.hasError() ? result.error().statusCode() : std::nullopt;
}

// The default phone and password both have spaces around them. The phone is expected to be trimmed
// before it is sent and the password is not. The call blocks, running the event loop until the
// result is there.
AuthResult login(SessionFixture& f, const QString& phone = u" 08030000002 "_s, const QString& password = u" pw "_s) {
    return QCoro::waitFor(f.controller()->loginWithPassword(phone, password));
}

}  // namespace

// Each slot has its own SessionFixture, so no session, flag or recorded request carries over. A
// test acts through the controller and then looks in three places: the requests at the backend,
// the entries in the store, and the session or mode read from the container. The list from
// changes() holds what the controller did to the store; entries put there by storeSession do not
// appear in it.
class TstAuthController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loginStoresTheWholeSession() {
        SessionFixture f;
        const QString token = tokenForUser(42);
        f.backend.on("POST", u"/app-login"_s, replyOf(sessionReply(token)));
        // Raised beforehand so that the check near the end proves the sign-in clears it.
        f.container->read(signedOutForInactivityProvider.controller())->set(true);

        const AuthResult result = login(f);

        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(result.message, u"Signed in."_s);
        QCOMPARE(result.token, token);
        QCOMPARE(result.shell, u"staff"_s);
        QCOMPARE(result.role, u"teacher"_s);
        QCOMPARE(result.userId, 42);
        // The text "2" is read as a number. The reply has no parent id, which gives nothing rather
        // than zero.
        QCOMPARE(result.staffId, 2);
        QCOMPARE(result.parentId, std::nullopt);
        QCOMPARE(result.name, u"Musa Bello"_s);
        QCOMPARE(result.schoolPhone, u"0803 555 0100"_s);
        QVERIFY(!result.error);

        const auto requests = f.backend.requests("POST", u"/app-login"_s);
        QCOMPARE(requests.size(), 1);
        // The phone has lost its outer spaces and the password has kept them. Comparing the whole
        // document also shows that nothing else is sent.
        QCOMPARE(Json::parse(requests[0].body.toStdString()), (Json{{"phone", "08030000002"}, {"password", " pw "}}));
        QVERIFY(!requests[0].hasHeader("authorization"));

        QCOMPARE(f.storage->entry(TokenStore::kToken), token);
        QCOMPARE(f.storage->entry(TokenStore::kPhone), u"08030000002"_s);
        QCOMPARE(f.storage->entry(TokenStore::kRoleCode), u"teacher"_s);
        // From the three permissions in the reply, the space is trimmed and the repeated one
        // dropped, while the order is kept.
        QCOMPARE(storedJson(f, TokenStore::kPermissions), (Json{"attendance.manage", "result.edit"}));
        QCOMPARE(storedJson(f, TokenStore::kAccessibleShells), (Json{"staff", "parent"}));
        // A false flag is stored as no entry at all, so its presence alone tells that a change is
        // due.
        QVERIFY(!f.storage->contains(TokenStore::kMustChangePassword));
        // Signing in counts as activity, so the inactivity period starts from the present test
        // time.
        QCOMPARE(f.storage->entry(TokenStore::kLastActive), TokenStore::formatLastActive(f.clock->now()));

        const AuthSession session = f.settledSession();
        QVERIFY(session.isLoggedIn());
        QCOMPARE(session.identityId, 42);
        // The session answers with the user_id of the reply, 42, and not with its staff_id, 2,
        // which appears only in the result of the call.
        QCOMPARE(session.staffId(), 42);
        QCOMPARE(session.name, u"Musa Bello"_s);
        QCOMPARE(f.settledMode(), AppMode::Adult);
        QVERIFY(!f.flag(signedOutForInactivityProvider));
        QVERIFY(f.container->read(hasPermissionProvider(u"result.edit"_s)));
    }

    void refusedSignInStoresNothing_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // Each of these two helpers starts from a reply that would be accepted and spoils one
        // member, so a refusal can only be due to that member.
        const auto without = [](const char* key) {
            Json reply = sessionReply(tokenForUser(1));
            reply.erase(key);
            return QByteArray::fromStdString(reply.dump());
        };
        const auto withValue = [](const char* key, Json value) {
            Json reply = sessionReply(tokenForUser(1));
            reply[key] = std::move(value);
            return QByteArray::fromStdString(reply.dump());
        };
        QTest::newRow("no shell") << 200 << without("shell") << u"Server returned an incomplete session."_s;
        QTest::newRow("empty token") << 200 << withValue("token", "") << u"Server returned an incomplete session."_s;
        // Zero is a valid JSON number but counts as no id, the same as text that is not a number
        // in the next row.
        QTest::newRow("user id 0") << 200 << withValue("user_id", 0) << u"Server did not return a user id."_s;
        QTest::newRow("user id abc") << 200 << withValue("user_id", "abc") << u"Server did not return a user id."_s;
        QTest::newRow("wrong password") << 401
                                        << QByteArray(R"({"success":false,"message":"Invalid phone or password."})")
                                        << u"Invalid phone or password."_s;
        // The session data is all there, but without the success member the reply is not accepted,
        // even with status 200.
        QTest::newRow("not an envelope") << 200 << QByteArray(R"({"token":"a.b.c","shell":"staff","user_id":1})")
                                         << u"Request rejected (status 200)."_s;
    }
    void refusedSignInStoresNothing() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        SessionFixture f;
        f.backend.on("POST", u"/app-login"_s, FakeReply::json(status, body));

        const AuthResult result = login(f);

        QVERIFY(!result.ok);
        QCOMPARE(result.message, message);
        // Not a single write is allowed, so the reply must be checked completely before the store
        // is touched. Writing first and removing afterwards would fail here.
        QCOMPARE(f.storage->changes(), QStringList());
        QCOMPARE(f.settledMode(), AppMode::None);
        // A 401 to a request without a token is not a lost session: no sign-out runs.
        QCOMPARE(f.push->calls, 0);
    }

    void childrenAreStoredWithIdNameAndClass() {
        SessionFixture f;
        Json reply = sessionReply(tokenForUser(3), "parent");
        // Three shapes of child: one with the student_ names and its id as text, one without an
        // id, and one already in the stored form.
        reply["children"] = Json::parse(R"([{"student_id":"15","student_name":"Amaka Eze"},{"name":"No id"},
                                            {"id":12,"name":"Chidi Eze","class_name":"JSS 2B"}])");
        f.backend.on("POST", u"/app-login"_s, replyOf(reply));

        QVERIFY(login(f).ok);

        // The first child gains id 15 as a number, a copy of its name and an empty class, and
        // keeps its original members. The one without an id is dropped, because nothing could
        // refer to it. The last is stored as it came.
        QCOMPARE(storedJson(f, TokenStore::kChildren),
                 Json::parse(R"([{"student_id":"15","student_name":"Amaka Eze","id":15,"name":"Amaka Eze",)"
                             R"("class_name":""},{"id":12,"name":"Chidi Eze","class_name":"JSS 2B"}])"));
        QCOMPARE(f.settledSession().children.size(), 2);
    }

    // The values are written as JSON text, so that the number 1, the value true and the string "1"
    // reach the controller as three different types. Only the first two demand a new password; the
    // string leads to the normal mode.
    void mustChangePasswordOnlyForTrueOrTheNumberOne_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<AppMode>("mode");
        QTest::newRow("1") << QByteArray("1") << AppMode::MustChangePassword;
        QTest::newRow("true") << QByteArray("true") << AppMode::MustChangePassword;
        QTest::newRow("text 1") << QByteArray(R"("1")") << AppMode::Adult;
    }
    void mustChangePasswordOnlyForTrueOrTheNumberOne() {
        QFETCH(QByteArray, value);
        QFETCH(AppMode, mode);
        SessionFixture f;
        Json reply = sessionReply(tokenForUser(5));
        reply["must_change_password"] = Json::parse(value.toStdString());
        f.backend.on("POST", u"/app-login"_s, replyOf(reply));

        QVERIFY(login(f).ok);
        QCOMPARE(f.settledMode(), mode);
    }

    // The flag counts only as a real JSON true inside a detail object. The other rows place it
    // elsewhere or give it another type, and all of them must read as false without disturbing the
    // message.
    void proprietorPhoneFlagIsSetAndCleared_data() {
        QTest::addColumn<QByteArray>("refusal");
        QTest::addColumn<bool>("flag");
        QTest::newRow("detail says so") << QByteArray(R"({"message":"No","detail":{"is_proprietor_phone":true}})")
                                        << true;
        QTest::newRow("flag false") << QByteArray(R"({"message":"No","detail":{"is_proprietor_phone":false}})")
                                    << false;
        QTest::newRow("flag as text") << QByteArray(R"({"message":"No","detail":{"is_proprietor_phone":"true"}})")
                                      << false;
        // Here detail is a plain string, so looking up a member in it without checking the type
        // first would go wrong.
        QTest::newRow("detail is text") << QByteArray(R"({"message":"No","detail":"is_proprietor_phone"})") << false;
        QTest::newRow("flag at top level") << QByteArray(R"({"message":"No","is_proprietor_phone":true})") << false;
    }
    void proprietorPhoneFlagIsSetAndCleared() {
        QFETCH(QByteArray, refusal);
        QFETCH(bool, flag);
        SessionFixture f;
        // The second reply has no detail, so it must lower whatever the first one raised.
        f.backend.onSequence("POST", u"/app-login"_s,
                             {FakeReply::json(401, refusal), FakeReply::json(503, R"({"message":"Down"})")});

        const AuthResult first = login(f);
        QVERIFY(!first.ok);
        QCOMPARE(first.message, u"No"_s);
        QCOMPARE(first.isProprietorPhone, flag);
        // The server answered and refused, which is a different kind of error from a failure on
        // this computer.
        QVERIFY(first.error && first.error->isServerRejection());
        QCOMPARE(f.flag(lastFailedLoginWasProprietorPhoneProvider), flag);

        const AuthResult second = login(f);
        QCOMPARE(second.message, u"Down"_s);
        // The flag describes the latest attempt only. Left standing, it would offer the
        // proprietor's reset after an unrelated failure.
        QVERIFY(!f.flag(lastFailedLoginWasProprietorPhoneProvider));
    }

    void changePasswordClearsOnlyTheMustChangeFlag() {
        SessionFixture f;
        const QString token = tokenForUser(5);
        Json reply = sessionReply(token);
        reply["must_change_password"] = true;
        f.backend.on("POST", u"/app-login"_s, replyOf(reply));
        f.backend.on("POST", u"/app/change-password"_s, FakeReply::ok());
        QVERIFY(login(f).ok);
        QCOMPARE(f.settledMode(), AppMode::MustChangePassword);
        // A copy of the whole store, from which the expected state is derived below.
        const auto before = f.storage->entries();

        const AuthResult result = QCoro::waitFor(f.controller()->changePassword(u"old pw"_s, u" new pw"_s));

        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(result.message, u"Password updated."_s);
        const auto request = f.backend.requests("POST", u"/app/change-password"_s).value(0);
        QCOMPARE(Json::parse(request.body.toStdString()),
                 (Json{{"current_password", "old pw"}, {"new_password", " new pw"}}));
        // The change is made with the token from the sign-in, even though the session is still in
        // the mode that demands a new password.
        QCOMPARE(request.header("authorization"), "Bearer " + token.toLatin1());
        auto expected = before;
        // Everything except this one entry must be the same as before, including the token and the
        // time of last activity. The mode then becomes Adult without a new sign-in.
        expected.remove(TokenStore::kMustChangePassword);
        QCOMPARE(f.storage->entries(), expected);
        QCOMPARE(f.settledMode(), AppMode::Adult);
    }

    void changePasswordReportsTheServerMessage() {
        SessionFixture f;
        f.storeSession(tokenForUser(5), u"staff"_s, f.clock->now());
        // The first reply brings its own message, which is shown instead of the built-in "Password
        // updated." that the previous test expects.
        f.backend.onSequence("POST", u"/app/change-password"_s,
                             {FakeReply::json(R"({"success":true,"message":"Done, thanks."})"),
                              FakeReply::json(401, R"({"success":false,"message":"Current password is wrong."})")});

        QCOMPARE(QCoro::waitFor(f.controller()->changePassword(u"a"_s, u"b"_s)).message, u"Done, thanks."_s);
        // The successful change may have touched the store, so the log is emptied to leave only
        // what the refused one does.
        f.storage->clearOperations();

        // A 401 here is a wrong current password, not a lost session.
        const AuthResult refused = QCoro::waitFor(f.controller()->changePassword(u"a"_s, u"b"_s));
        QVERIFY(!refused.ok);
        QCOMPARE(refused.message, u"Current password is wrong."_s);
        QCOMPARE(refused.error->statusCode(), 401);
        // A sign-out would be run from the event loop, so it gets the chance to happen before its
        // absence is checked.
        QCoreApplication::processEvents();
        QCOMPARE(f.storage->changes(), QStringList());
        QCOMPARE(f.push->calls, 0);
        QVERIFY(f.settledSession().isLoggedIn());
    }

    // The role, name, phone and last activity survive when the reply leaves them empty or out. The
    // permissions do not: those of the staff shell must not remain in force in the parent shell.
    void switchShellKeepsWhatTheReplyLeavesOut() {
        SessionFixture f;
        const QDateTime signedInAt = f.clock->now();
        f.backend.on("POST", u"/app-login"_s, replyOf(sessionReply(tokenForUser(2))));
        QVERIFY(login(f).ok);
        // Moves the clock so that the time of sign-in and the time of the switch differ. Without
        // this, the check on last activity could not tell whether it was rewritten.
        f.clock->advance(std::chrono::seconds(30));

        // The added letter makes the new token different from the old one for the same user.
        const QString parentToken = tokenForUser(2) + u"p"_s;
        Json reply = sessionReply(parentToken, "parent");
        reply["role"] = "";
        reply.erase("display_name");
        reply["permissions"] = Json::array();
        reply["children"] = Json::parse(R"([{"id":14,"name":"Zainab Bello","class_name":"JSS 1A"}])");
        f.backend.on("POST", u"/switch-shell"_s, replyOf(reply));

        const AuthResult result = QCoro::waitFor(f.controller()->switchShell(u"parent"_s));

        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(result.message, u"Switched to parent."_s);
        QCOMPARE(result.shell, u"parent"_s);
        // The result reports only what the reply contained, so the role is missing here although
        // the store still has "teacher".
        QCOMPARE(result.role, std::nullopt);
        QCOMPARE(Json::parse(f.backend.requests("POST", u"/switch-shell"_s).value(0).body.toStdString()),
                 (Json{{"target_shell", "parent"}}));
        QCOMPARE(f.storage->entry(TokenStore::kToken), parentToken);
        QCOMPARE(f.storage->entry(TokenStore::kShell), u"parent"_s);
        QCOMPARE(f.storage->entry(TokenStore::kRoleCode), u"teacher"_s);
        QCOMPARE(f.storage->entry(TokenStore::kName), u"Musa Bello"_s);
        QCOMPARE(f.storage->entry(TokenStore::kPhone), u"08030000002"_s);
        QCOMPARE(f.storage->entry(TokenStore::kLastActive), TokenStore::formatLastActive(signedInAt));
        // An empty list is stored as no entry, in the same way as a false flag.
        QVERIFY(!f.storage->contains(TokenStore::kPermissions));

        const AuthSession session = f.settledSession();
        QCOMPARE(session.shell, u"parent"_s);
        QCOMPARE(session.children.size(), 1);
        // The user id is unchanged, but it is a staff id only while the staff shell is active.
        QCOMPARE(session.staffId(), std::nullopt);
        QVERIFY(!f.container->read(hasPermissionProvider(u"attendance.manage"_s)));
    }

    void refusedShellSwitchChangesNothing_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << 403 << QByteArray(R"({"success":false,"message":"Not yours."})") << u"Not yours."_s;
        // Both the shell and the user id are missing here, and the message is about the incomplete
        // session. The token and shell are therefore checked before the id, which the next row
        // reaches by adding the shell.
        QTest::newRow("incomplete") << 200 << QByteArray(R"({"success":true,"token":"x.y.z"})")
                                    << u"Server returned an incomplete session."_s;
        QTest::newRow("no user") << 200 << QByteArray(R"({"success":true,"token":"x.y.z","shell":"parent"})")
                                 << u"Server did not return a user id."_s;
    }
    void refusedShellSwitchChangesNothing() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        SessionFixture f;
        f.storeSession(tokenForUser(2), u"staff"_s, f.clock->now());
        f.backend.on("POST", u"/switch-shell"_s, FakeReply::json(status, body));

        const AuthResult result = QCoro::waitFor(f.controller()->switchShell(u"parent"_s));

        QVERIFY(!result.ok);
        QCOMPARE(result.message, message);
        // The new token in the last two rows must not replace the old one, or the user would be
        // left with the token of one shell and the data of another.
        QCOMPARE(f.storage->changes(), QStringList());
    }

    void refreshPermissionsRewritesThePermissions_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("storedPermissions");  // empty: the entry is gone
        QTest::addColumn<bool>("fullAccess");
        // The four values come down to one: the second is the same after trimming, and null and
        // the empty text are dropped.
        QTest::newRow("list") << QByteArray(R"({"success":true,"permissions":["qr.manage"," qr.manage",null,""]})")
                              << uR"(["qr.manage"])"_s << false;
        // A single text is not taken as a list of one, so no permission is stored. Full access is
        // given as the number 1, which counts as true.
        QTest::newRow("no array, full access")
            << QByteArray(R"({"success":true,"permissions":"qr.manage","full_access":1})") << QString() << true;
        // A missing list means no permissions, not "keep the old ones", so a permission withdrawn
        // on the server disappears here.
        QTest::newRow("no permissions at all") << QByteArray(R"({"success":true})") << QString() << false;
    }
    void refreshPermissionsRewritesThePermissions() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, storedPermissions);
        QFETCH(bool, fullAccess);
        SessionFixture f;
        f.storeSession(tokenForUser(2), u"staff"_s, f.clock->now());
        // This first read starts the restore from the store. Until it has settled the answer is
        // no, so nothing is shown by mistake in the meantime.
        QVERIFY(f.container->read(hasPermissionProvider(u"fee.manage"_s)) == false);  // not settled yet
        f.settledSession();
        QVERIFY(f.container->read(hasPermissionProvider(u"fee.manage"_s)));
        f.backend.on("GET", u"/me/permissions"_s, FakeReply::json(reply));

        QCoro::waitFor(f.controller()->refreshPermissions());

        // A missing entry is read as empty text, which matches the rows that expect the entry to
        // be gone.
        QCOMPARE(f.storage->entry(TokenStore::kPermissions).value_or(QString()), storedPermissions);
        QCOMPARE(f.storage->contains(TokenStore::kFullAccess), fullAccess);
        QCOMPARE(f.settledSession().fullAccess, fullAccess);
        // The old permission is in none of the replies, so afterwards only full access can still
        // grant it. That is why one column serves for both checks.
        QCOMPARE(f.container->read(hasPermissionProvider(u"fee.manage"_s)), fullAccess);
    }

    void failedPermissionRefreshChangesNothing() {
        SessionFixture f;
        f.storeSession(tokenForUser(2), u"staff"_s, f.clock->now());
        // A server error, then valid JSON that is not an object, then an acceptable reply that
        // would empty the permissions. The last one is used once the store refuses to be written.
        f.backend.onSequence("GET", u"/me/permissions"_s,
                             {FakeReply::json(500, R"({"message":"Oops"})"), FakeReply::json("[]"),
                              FakeReply::json(R"({"success":true,"permissions":[]})")});
        QCoro::waitFor(f.controller()->refreshPermissions());
        QCoro::waitFor(f.controller()->refreshPermissions());
        QCOMPARE(f.storage->changes(), QStringList());

        // A store that cannot be written is swallowed too.
        f.storage->failWith(u"Keyring locked"_s);
        // The call has to return normally, with no exception reaching the caller. The reply was
        // fine, so only the store can be what fails here.
        QCoro::waitFor(f.controller()->refreshPermissions());
        f.storage->failWith(QString());
        // The store is made readable again first. The old list is still there, so the failed write
        // did not remove it.
        QCOMPARE(f.storage->entry(TokenStore::kPermissions), uR"(["fee.manage"])"_s);
    }

    void logoutClearsTheStoreAndTheSession() {
        SessionFixture f;
        f.backend.on("POST", u"/app-login"_s, replyOf(sessionReply(tokenForUser(2))));
        QVERIFY(login(f).ok);
        QCOMPARE(f.settledSession().isLoggedIn(), true);
        // Raised by hand, because a sign-out has to clear it along with the session.
        f.container->read(lastFailedLoginWasProprietorPhoneProvider.controller())->set(true);
        // Forgets the writes of the sign-in, so that the log below holds those of the sign-out
        // alone.
        f.storage->clearOperations();

        QVERIFY(QCoro::waitFor(f.controller()->logout()).ok);

        QCOMPARE(f.push->calls, 1);
        QCOMPARE(f.storage->entries().size(), 0);
        QStringList removes;
        for (const QString& key : TokenStore::allKeys()) {
            removes << u"remove "_s + key;
        }
        // Exactly one removal for each known key, in the order of allKeys(), and no writes. A new
        // key is covered by this check as soon as it is added to that list.
        QCOMPARE(f.storage->changes(), removes);
        QVERIFY(f.backend.requests().size() == 1);  // the sign-in only: the server is not told
        QCOMPARE(f.settledMode(), AppMode::None);
        QVERIFY(!f.flag(lastFailedLoginWasProprietorPhoneProvider));
        // An ordinary sign-out must not raise the notice; only the one for inactivity does, as the
        // next test shows.
        QVERIFY(!f.flag(signedOutForInactivityProvider));
    }

    void logoutForInactivityRaisesTheNotice() {
        SessionFixture f;
        f.storeSession(tokenForUser(2), u"staff"_s, f.clock->now());
        QVERIFY(f.settledSession().isLoggedIn());

        QVERIFY(QCoro::waitFor(f.controller()->logoutForInactivity()).ok);

        QVERIFY(f.flag(signedOutForInactivityProvider));
        QVERIFY(!f.storage->contains(TokenStore::kToken));
        QCOMPARE(f.settledMode(), AppMode::None);
    }

    // Several requests are often under way when a token expires, and each of them gets its own
    // 401. They must lead to one sign-out between them, and the guard that ensures this has to be
    // released by the next sign-in.
    void unauthorizedReplyToATokenRequestSignsOutOnce() {
        SessionFixture f;
        f.backend.on("POST", u"/app-login"_s, replyOf(sessionReply(tokenForUser(2))));
        f.backend.on("GET", u"/staff/classes"_s, FakeReply::json(401, R"({"message":"Expired"})"));
        QVERIFY(login(f).ok);
        QCOMPARE(f.settledMode(), AppMode::Adult);
        auto api = f.container->read(apiClientProvider);

        // Both requests carry the token and both are refused.
        auto firstCall = refusalOfGet(api, u"/staff/classes"_s);
        // A QCoro task starts running when it is called, so both requests are on their way before
        // the first wait.
        auto secondCall = refusalOfGet(api, u"/staff/classes"_s);
        QCOMPARE(QCoro::waitFor(std::move(firstCall)), 401);
        QCOMPARE(QCoro::waitFor(std::move(secondCall)), 401);
        for (const auto& request : f.backend.requests("GET", u"/staff/classes"_s)) {
            QVERIFY(request.hasHeader("authorization"));
        }

        // The calls return their 401 before the sign-out has finished, so the mode and the push
        // call are awaited.
        QTRY_COMPARE(f.mode(), AppMode::None);
        QTRY_COMPARE(f.push->calls, 1);
        QVERIFY(!f.storage->contains(TokenStore::kToken));
        QCoreApplication::processEvents();
        // Checked again after the pending events have run, since a second sign-out might only come
        // then.
        QCOMPARE(f.push->calls, 1);

        // A new sign-in lets the next lost session sign out again.
        QVERIFY(login(f).ok);
        QCOMPARE(f.settledMode(), AppMode::Adult);
        // The same client is used after the new sign-in, so it must pick up the new token and the
        // released guard by itself.
        QCOMPARE(QCoro::waitFor(refusalOfGet(api, u"/staff/classes"_s)), 401);
        QTRY_COMPARE(f.push->calls, 2);
        QTRY_COMPARE(f.mode(), AppMode::None);
    }

    // Signed out by a 401 and signed in again: the refusal of a request from before, arriving late, leaves
    // the new session alone.
    void lateUnauthorizedFromAnEarlierSessionKeepsTheNewOne() {
        SessionFixture f;
        const QString first = tokenForUser(2);
        const QString second = tokenForUser(3);
        f.backend.onSequence("POST", u"/app-login"_s, {replyOf(sessionReply(first)), replyOf(sessionReply(second))});
        f.backend.on("GET", u"/staff/classes"_s, FakeReply::json(401, R"({"message":"Expired"})"));
        FakeReply late = FakeReply::json(401, R"({"message":"Expired"})");
        // The backend keeps this reply back until releaseHeld(), which lets the refusal arrive
        // after the second sign-in.
        late.held = true;
        f.backend.on("GET", u"/staff/report"_s, late);
        QVERIFY(login(f).ok);
        auto api = f.container->read(apiClientProvider);

        auto lateCall = refusalOfGet(api, u"/staff/report"_s);
        // The request must have reached the backend before the session is lost. Otherwise it could
        // be sent later and carry the second token.
        QTRY_COMPARE(f.backend.heldCount(), 1);
        QCOMPARE(QCoro::waitFor(refusalOfGet(api, u"/staff/classes"_s)), 401);
        QTRY_COMPARE(f.mode(), AppMode::None);
        QVERIFY(login(f).ok);
        QCOMPARE(f.settledMode(), AppMode::Adult);

        f.backend.releaseHeld();
        QCOMPARE(QCoro::waitFor(std::move(lateCall)), 401);
        // Confirms that the late refusal really belongs to the first token; the rest of the test
        // depends on it.
        QCOMPARE(f.backend.requests("GET", u"/staff/report"_s).value(0).header("authorization"),
                 "Bearer " + first.toUtf8());
        // Had a sign-out been scheduled, it would have run before this request's reply.
        f.backend.on("GET", u"/staff/classes"_s, FakeReply::ok());
        // Nothing returned means that the request succeeded, so the second session is still
        // usable.
        QVERIFY(!QCoro::waitFor(refusalOfGet(api, u"/staff/classes"_s)));
        QCoreApplication::processEvents();
        // The one call comes from the first session, which was lost on purpose.
        QCOMPARE(f.push->calls, 1);
        QCOMPARE(f.storage->entry(TokenStore::kToken), std::optional<QString>(second));
        QCOMPARE(f.settledMode(), AppMode::Adult);
    }

    // A store that refuses to delete: the caller hears of it, the session stays as the store holds it, and
    // the message waits for the root view.
    void failedLogoutIsReported() {
        SessionFixture f;
        f.storeSession(tokenForUser(2), u"staff"_s, f.clock->now());
        QCOMPARE(f.settledMode(), AppMode::Adult);
        // Only removals fail. The store can still be read, so the session can be compared with it
        // afterwards.
        f.storage->failRemovalsWith(u"Secure storage is not available: access was denied"_s);

        const AuthResult result = QCoro::waitFor(f.controller()->logoutForInactivity());

        QVERIFY(!result.ok);
        QCOMPARE(result.message, u"Could not sign out. Secure storage is not available: access was denied"_s);
        // The same text is kept in a provider because a sign-out may start without a caller who
        // would show it.
        QCOMPARE(f.container->read(signOutFailureProvider), std::optional<QString>(result.message));
        QCOMPARE(f.settledMode(), AppMode::Adult);
        // No one was signed out, so the notice about it must not appear, although this was the
        // call that normally raises it.
        QVERIFY(!f.flag(signedOutForInactivityProvider));

        // The next attempt starts afresh.
        f.storage->failRemovalsWith(QString());
        QVERIFY(QCoro::waitFor(f.controller()->logout()).ok);
        // A successful sign-out also withdraws the earlier message, so it is not shown for a
        // problem that is over.
        QVERIFY(!f.container->read(signOutFailureProvider));
        QCOMPARE(f.settledMode(), AppMode::None);
    }

    void storageFailureDuringSignInLeavesNoHalfSession() {
        SessionFixture f;
        f.backend.on("POST", u"/app-login"_s, replyOf(sessionReply(tokenForUser(2))));
        // Only the write of this one key fails, which stops the sign-in between the server's
        // acceptance and a complete session in the store.
        f.storage->failOnKey(TokenStore::kChildren, u"The credential store is locked."_s);

        const AuthResult result = login(f);

        QVERIFY(!result.ok);
        // The user gets the explanation of the consequence, not the raw text of the store.
        QCOMPARE(result.message, AuthRepository::kSessionNotStored.toString());
        QVERIFY(result.message.startsWith(
            u"This computer's secure password storage is not available, so you cannot stay signed in."_s));
        // The server had accepted the sign-in; the error arose on this side and is classed
        // accordingly.
        QVERIFY(result.error && result.error->isClientError());
        // A token left behind would be restored at the next start as a session with parts missing.
        QVERIFY(!f.storage->contains(TokenStore::kToken));
        QVERIFY(!f.settledSession().isLoggedIn());
    }
};

// No widgets are involved, so a QCoreApplication is enough. It provides the event loop that the
// network replies and the waits depend on.
QTEST_GUILESS_MAIN(TstAuthController)
#include "tst_auth_controller.moc"
