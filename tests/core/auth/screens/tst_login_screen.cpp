/*
 * Runs LoginScreen in a real window against a fake backend and checks what the user sees, what is
 * sent and what is stored. Each test builds its own AuthScreenFixture, prepares canned replies or
 * provider flags, shows the page, acts by mouse or keyboard, then reads widgets, recorded requests
 * and storage. Replies and flags that the page reads at start-up must be set before it is shown.
 * Work that ends in the event loop is awaited with the QTRY macros, while effects expected at once
 * are checked with plain QVERIFY or QCOMPARE.
 */
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include "core/auth/auth_repository.h"
#include "core/auth/screens/auth_page_frame.h"
#include "core/auth/screens/login_screen.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/circular_progress.h"
#include "core/ui/icon_button.h"
#include "core/ui/password_field.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace zorvi::test {

namespace {

// A reply complete enough for a sign-in to succeed. The token text is what
// successfulSignInStaysBusy later looks for in the store.
const QByteArray kSignedIn =
    R"({"success":true,"token":"h.p.s","shell":"staff","user_id":7,"display_name":"Musa Bello",
        "accessible_shells":["staff"],"permissions":[]})";
// This refusal carries no detail object, so the reset offer for the proprietor has to stay hidden.
// The next constant has the same message and differs only in that detail, which ties the offer to
// the flag and not to the wording.
const QByteArray kWrongPassword = R"({"success":false,"message":"Incorrect phone number or password."})";
const QByteArray kWrongProprietorPassword =
    R"({"success":false,"message":"Incorrect phone number or password.","detail":{"is_proprietor_phone":true}})";

}  // namespace

// Qt Test runs the private slots as tests and feeds each one from the slot of the same name ending
// in _data. The two helpers are ordinary private methods, so they are not run as tests themselves.
class TestLoginScreen : public QObject {
    Q_OBJECT

private:
    // A page whose start-up lookup is over, so that later requests are the test's own.
    LoginScreen* showSettled(AuthScreenFixture& f) {
        // The spy can only be attached once the page exists, so this relies on the lookup
        // finishing later, in the event loop that wait() runs. A signal sent before wait() starts
        // would not end the wait.
        auto* screen = f.show<LoginScreen>();
        QSignalSpy checked(screen, &LoginScreen::schoolContactChecked);
        // On failure QVERIFY executes a bare return, which does not compile in a function that
        // returns a pointer. The lambda gives it a void function to leave. A timeout is therefore
        // recorded as a failure, but the page is still returned to the caller.
        [&] { QVERIFY(checked.wait(5000)); }();
        return screen;
    }

    // Signs in with a wrong password of the proprietor's phone, so the reset banner shows.
    void failAsProprietor(AuthScreenFixture& f, LoginScreen* screen) {
        // The refusal is installed here, replacing the need for each caller to prepare it. The
        // phone and password stay in the fields afterwards, and the callers build on that.
        f.backend.on("POST", u"/app-login"_s, FakeReply::json(401, kWrongProprietorPassword));
        typeInto(screen->phoneField(), u"08030000004"_s);
        typeInto(screen->passwordField(), u"wrong-one"_s);
        QTest::mouseClick(screen->signInButton(), Qt::LeftButton);
        // The reply arrives through the event loop, hence the retry. If it never shows, this
        // returns from the helper only and the calling test carries on with its next line.
        QTRY_VERIFY(child<QWidget>(screen, u"proprietorReset"_s)->isVisible());
    }

private Q_SLOTS:
    // The rows pin down two separate limits: the button needs 10 to 15 digits, and the field holds
    // at most 18 characters. Spaces and the plus sign take up room in the field but do not count
    // as digits, so "+234 803 123 4567" has 17 characters and 13 digits and is accepted.
    void phoneRule_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("spaced local number") << u"0803 123 4567"_s << u"0803 123 4567"_s << true;
        QTest::newRow("international with plus") << u"+234 803 123 4567"_s << u"+234 803 123 4567"_s << true;
        QTest::newRow("9 digits") << u"080312345"_s << u"080312345"_s << false;
        QTest::newRow("10 digits") << u"0803123456"_s << u"0803123456"_s << true;
        QTest::newRow("15 digits") << u"123456789012345"_s << u"123456789012345"_s << true;
        QTest::newRow("16 digits") << u"1234567890123456"_s << u"1234567890123456"_s << false;
        // Characters that are not allowed are dropped one by one and the rest is kept: 17 typed
        // characters become the 11 digits of a valid number.
        QTest::newRow("letters and hyphens dropped") << u"0803-abc-123-4567"_s << u"08031234567"_s << true;
        // The first 18 characters end at "45678"; the following space and the 9 no longer fit.
        // What remains has 14 digits, so the button is still enabled.
        QTest::newRow("19th character refused") << u"+234 803 123 45678 9"_s << u"+234 803 123 45678"_s << true;
        // Spaces stay visible in the field but add nothing to the digit count, so a rule based on
        // the length of the text would wrongly pass this row.
        QTest::newRow("spaces only") << u"          "_s << u"          "_s << false;
    }

    void phoneRule() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, enabled);
        AuthScreenFixture f;
        auto* screen = f.show<LoginScreen>();
        // A password of exactly the minimum length goes in first, so that the state of the button
        // depends on the phone alone.
        typeInto(screen->passwordField(), u"secret"_s);
        typeInto(screen->phoneField(), typed);
        QCOMPARE(screen->phoneField()->text(), shown);
        QCOMPARE(screen->signInButton()->isEnabled(), enabled);
    }

    // The minimum is six characters, checked on both sides of the limit.
    void passwordRule_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("five characters") << u"abcde"_s << false;
        QTest::newRow("six characters") << u"abcdef"_s << true;
        // Trimming before counting would leave zero characters here and disable the button. Spaces
        // are a legitimate part of a password.
        QTest::newRow("six spaces, not trimmed") << u"      "_s << true;
    }

    void passwordRule() {
        QFETCH(QString, password);
        QFETCH(bool, enabled);
        AuthScreenFixture f;
        auto* screen = f.show<LoginScreen>();
        // Eleven digits satisfy the phone rule, which leaves the password as the only thing that
        // can disable the button.
        typeInto(screen->phoneField(), u"08031234567"_s);
        typeInto(screen->passwordField(), password);
        QCOMPARE(screen->signInButton()->isEnabled(), enabled);
    }

    void passwordVisibilityToggles() {
        AuthScreenFixture f;
        auto* screen = f.show<LoginScreen>();
        auto* eye = child<IconButton>(screen, u"passwordVisibility"_s);
        QVERIFY(screen->passwordField()->isPasswordMode());
        // The tooltip names what the next click will do, not the present state, so it reads "Show"
        // while the password is hidden.
        QCOMPARE(eye->toolTip(), u"Show password"_s);
        QTest::mouseClick(eye, Qt::LeftButton);
        QVERIFY(!screen->passwordField()->isPasswordMode());
        QCOMPARE(eye->toolTip(), u"Hide password"_s);
        QTest::mouseClick(eye, Qt::LeftButton);
        QVERIFY(screen->passwordField()->isPasswordMode());
    }

    // Typed straight through with the keyboard: Tab leaves the phone for the password (never for the eye, which
    // would swallow what comes next), Return signs in with both as typed.
    void typingThroughTheFormKeepsEveryKey() {
        AuthScreenFixture f;
        f.backend.on("POST", u"/app-login"_s, FakeReply::json(401, kWrongPassword));
        auto* screen = showSettled(f);
        // Keyboard focus belongs to the active window. Until this one is active, focusWidget() may
        // be null and the keys below would have no target.
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QCOMPARE(QApplication::focusWidget(), screen->phoneField()->lineEdit());
        // Keys go to whatever has the focus, not to a named field. If the focus were misplaced,
        // characters would be missing from the comparisons below.
        QTest::keyClicks(QApplication::focusWidget(), u"08031234567"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), u"secret1"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(screen->phoneField()->text(), u"08031234567"_s);
        QCOMPARE(screen->passwordField()->text(), u"secret1"_s);
        // Return only starts the request; the backend sees it once the event loop has run. The
        // exact count also shows that one key press sends one request.
        QTRY_COMPARE(f.backend.requests("POST", u"/app-login"_s).size(), 1);
        const Json sent = Json::parse(f.backend.requests("POST", u"/app-login"_s).first().body.toStdString());
        QVERIFY(sent["phone"] == "08031234567");
        QVERIFY(sent["password"] == "secret1");

        // The eye answers its own key inside the field, and the focus stays in the field.
        QTRY_COMPARE(QApplication::focusWidget(), screen->passwordField()->lineEdit());
        // The preceding wait is needed because the fields are disabled during a sign-in, and the
        // focus returns to the password only after the refusal.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8, Qt::AltModifier);
        QVERIFY(!screen->passwordField()->isPasswordMode());
        QCOMPARE(QApplication::focusWidget(), screen->passwordField()->lineEdit());
    }

    // Follows a successful sign-in to the point where the session is stored and restored, and then
    // checks that the page does not become usable again. No router is bound here, so nothing takes
    // the page away.
    void successfulSignInStaysBusy() {
        AuthScreenFixture f;
        f.backend.on("POST", u"/app-login"_s, FakeReply::json(kSignedIn));
        auto* screen = showSettled(f);
        typeInto(screen->phoneField(), u" 0803 123 4567"_s);
        // The spaces at both ends must reach the server unchanged, which the request body is
        // checked for below.
        typeInto(screen->passwordField(), u" pass word "_s);
        QTest::keyClick(screen->passwordField()->lineEdit(), Qt::Key_Return);

        // The stored token is the first sign that the reply was accepted. The session built from
        // the store is awaited separately.
        QTRY_COMPARE(f.storage->entry(TokenStore::kToken), std::optional(u"h.p.s"_s));
        QTRY_VERIFY(f.settle().isLoggedIn());
        const auto sent = f.backend.requests("POST", u"/app-login"_s);
        QCOMPARE(sent.size(), 1);
        QVERIFY(Json::parse(sent.first().body.toStdString())["password"] == " pass word ");

        // The page waits for the router: spinner on, everything disabled.
        QVERIFY(screen->isBusy());
        QVERIFY(screen->signInButton()->isBusy());
        QVERIFY(screen->signInButton()->spinner()->isVisible());
        // The spinner takes the place of the label, so the text is empty while the button is busy.
        QVERIFY(screen->signInButton()->text().isEmpty());
        QVERIFY(!screen->signInButton()->isEnabled());
        QVERIFY(!screen->phoneField()->isEnabled());
        QVERIFY(!screen->passwordField()->isEnabled());
        QVERIFY(!child<Button>(screen, u"forgotPasswordButton"_s)->isEnabled());
        QVERIFY(!child<Banner>(screen, u"errorBanner"_s)->isVisible());
    }

    // After a refusal the page must be fully usable again: fields and button enabled, label
    // restored, nothing stored. The password "not-it" has six characters, just enough for the
    // button to be clickable.
    void wrongPasswordShowsServerMessage() {
        AuthScreenFixture f;
        f.backend.on("POST", u"/app-login"_s, FakeReply::json(401, kWrongPassword));
        auto* screen = showSettled(f);
        typeInto(screen->phoneField(), u"08030000001"_s);
        typeInto(screen->passwordField(), u"not-it"_s);
        QTest::mouseClick(screen->signInButton(), Qt::LeftButton);

        auto* error = child<Banner>(screen, u"errorBanner"_s);
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), u"Incorrect phone number or password."_s);
        QVERIFY(!screen->isBusy());
        QVERIFY(screen->signInButton()->isEnabled());
        QCOMPARE(screen->signInButton()->text(), u"Sign in"_s);
        QVERIFY(screen->phoneField()->isEnabled());
        QVERIFY(!child<QWidget>(screen, u"proprietorReset"_s)->isVisible());
        QVERIFY(!f.storage->contains(TokenStore::kToken));

        // Typing does not clear the message; the next attempt does.
        typeInto(screen->passwordField(), u"x"_s);
        QVERIFY(error->isVisible());
    }

    // The offer belongs to the phone number that was refused. Editing the password keeps it, while
    // editing the phone hides it and also lowers the shared provider flag, so that the offer
    // cannot come back for another number.
    void proprietorBannerFollowsThePhone() {
        AuthScreenFixture f;
        auto* screen = showSettled(f);
        failAsProprietor(f, screen);
        auto* reset = child<Button>(screen, u"resetProprietorButton"_s);
        QVERIFY(reset->isVisible());
        QCOMPARE(reset->text(), u"Reset Proprietor Password"_s);
        QCOMPARE(child<Banner>(screen, u"proprietorBanner"_s)->text(),
                 u"Are you the proprietor? Reset password via email."_s);

        typeInto(screen->passwordField(), u"1"_s);
        QVERIFY(reset->isVisible());
        typeInto(screen->phoneField(), u"5"_s);
        QVERIFY(!reset->isVisible());
        QVERIFY(!f.flag(lastFailedLoginWasProprietorPhoneProvider));
    }

    void leftoverProprietorFlagIsClearedOnStart() {
        AuthScreenFixture f;
        // The flag has to be raised before the page is created, because it is the start of the
        // page that clears it. Set afterwards, it would look like a fresh failed sign-in.
        f.setFlag(lastFailedLoginWasProprietorPhoneProvider, true);
        auto* screen = showSettled(f);
        QTRY_VERIFY(!f.flag(lastFailedLoginWasProprietorPhoneProvider));
        QVERIFY(!child<QWidget>(screen, u"proprietorReset"_s)->isVisible());
    }

    // Checks which text a reset shows, depending on whether another one succeeded less than ten
    // minutes before. With the first click at 0:00, the clock runs: success at 0:00, success at
    // 5:00, failure at 9:06, success at 15:00 and success at 15:01. The expected texts are first,
    // again, error, first, again.
    void proprietorResetSnackBar() {
        AuthScreenFixture f;
        // One reply for each click below, in order; the third is the failure.
        f.backend.onSequence("POST", u"/admin/proprietor/forgot-password"_s,
                             {FakeReply::ok(), FakeReply::ok(),
                              FakeReply::json(500, R"({"success":false,"message":"Mail server down."})"),
                              FakeReply::ok(), FakeReply::ok()});
        auto* screen = showSettled(f);
        failAsProprietor(f, screen);
        auto* reset = child<Button>(screen, u"resetProprietorButton"_s);
        auto* error = child<Banner>(screen, u"errorBanner"_s);
        // The backend keeps its requests for the whole test, so the caller passes how many resets
        // came before and exactly one more is expected. Busy is checked right after the click
        // without waiting, because a second click must be impossible from the first moment.
        const auto resetOnce = [&](int requestsBefore) {
            QTest::mouseClick(reset, Qt::LeftButton);
            QVERIFY(screen->isBusy());
            QVERIFY(!reset->isEnabled());
            QTRY_COMPARE(f.backend.requests("POST", u"/admin/proprietor/forgot-password"_s).size(), requestsBefore + 1);
            QTRY_VERIFY(!screen->isBusy());
        };

        resetOnce(0);
        QCOMPARE(f.snacks->currentText(), LoginScreen::resetSentText());
        QVERIFY(!error->isVisible());
        // The request carries no body at all, so neither the typed phone nor the password goes
        // with it.
        QVERIFY(f.backend.requests().last().body.isEmpty());

        f.clock->advance(5min);
        resetOnce(1);  // the first one was recent
        // Taken just after the second success, which is the one the ten minutes below are counted
        // from.
        const QDateTime lastSuccess = f.clock->now();
        QCOMPARE(f.snacks->currentText(), LoginScreen::resetSentAgainText());
        // The two spaces after "it." are part of the expected text.
        QVERIFY(LoginScreen::resetSentAgainText().contains(u"it.  (If you tapped twice"_s));

        // The message stays 6 seconds.
        f.clock->advance(5900ms);
        // The limit is approached from both sides: still shown at 5.9 seconds, gone at 6.0.
        QVERIFY(f.snacks->isShowing());
        f.clock->advance(100ms);
        QVERIFY(!f.snacks->isShowing());

        f.clock->advance(4min);
        resetOnce(2);  // a failure does not count as a reset
        QCOMPARE(error->text(), u"Mail server down. "_s + AuthRepository::kResetMayHaveReachedSchool);
        QVERIFY(error->isVisible());
        // A failure is reported in the banner only.
        QVERIFY(!f.snacks->isShowing());

        // Exactly 10 minutes after the last success: no longer recent.
        f.clock->advance(std::chrono::milliseconds(f.clock->now().msecsTo(lastSuccess.addSecs(600))));
        // The clock was moved 5 minutes 54 seconds, from 9:06 to 15:00. Had the failure at 9:06
        // counted as a reset, it would be less than ten minutes old and the other text would
        // appear. It also shows that an age of exactly ten minutes is already outside the limit.
        resetOnce(3);
        QCOMPARE(f.snacks->currentText(), LoginScreen::resetSentText());
        QVERIFY(!error->isVisible());

        f.clock->advance(1s);
        resetOnce(4);
        QCOMPARE(f.snacks->currentText(), LoginScreen::resetSentAgainText());
    }

    // A reset request whose reply never came, or that the server or a gateway failed (500, 502, 504), may have
    // reached the school and mailed a password: the banner says so after the client's or the server's words. A
    // refusal, or a 503 (not served), keeps its own words. None counts as a reset made.
    void resetThatMayHaveReachedTheSchoolSaysSo_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("shown");
        const QString reached = AuthRepository::kResetMayHaveReachedSchool.toString();
        // An accepted reply that is cut off before anything is sent: the server may have done the
        // work although the client sees only a closed connection.
        FakeReply cut = FakeReply::ok();
        cut.drop = FakeReply::Drop::BeforeReply;
        QTest::newRow("reply cut") << cut
                                   << u"The server closed the connection before the reply was complete. "_s + reached;
        QTest::newRow("500") << FakeReply::json(500, R"({"success":false,"message":"Mail server down."})")
                             << u"Mail server down. "_s + reached;
        // An HTML page from a gateway has no message to quote, so the client's own sentence is
        // shown in front of the warning.
        QTest::newRow("502") << FakeReply::bytes("<html>Bad Gateway</html>", "text/html", 502)
                             << u"The server is temporarily unavailable. "_s + reached;
        QTest::newRow("504") << FakeReply::bytes("<html>Gateway Timeout</html>", "text/html", 504)
                             << u"The server is temporarily unavailable. "_s + reached;
        // Although this is a 5xx status like the ones above, the server's words stand alone.
        QTest::newRow("503") << FakeReply::json(503, R"({"success":false,"message":"Try again shortly."})")
                             << u"Try again shortly."_s;
        QTest::newRow("refused") << FakeReply::json(400, R"({"success":false,"message":"No proprietor email set."})")
                                 << u"No proprietor email set."_s;
    }
    void resetThatMayHaveReachedTheSchoolSaysSo() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, shown);
        AuthScreenFixture f;
        auto* screen = showSettled(f);
        failAsProprietor(f, screen);
        f.backend.on("POST", u"/admin/proprietor/forgot-password"_s, reply);
        QTest::mouseClick(child<Button>(screen, u"resetProprietorButton"_s), Qt::LeftButton);
        auto* error = child<Banner>(screen, u"errorBanner"_s);
        // The click sets the page busy at once, so waiting for the end of busy is the same as
        // waiting for the outcome of the request.
        QTRY_VERIFY(!screen->isBusy());
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), shown);
        // A request that failed must not be repeated automatically, not even after a cut
        // connection, since each one may mail another password.
        QCOMPARE(f.backend.requests("POST", u"/admin/proprietor/forgot-password"_s).size(), 1);
        QVERIFY(!f.snacks->isShowing());
    }

    // The dialog shows a number only when the lookup succeeded and gave something other than
    // blanks. In the other cases it falls back to the sentence without a number, so the user never
    // reads an empty gap or "null".
    void forgotPasswordDialog_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("phone, trimmed") << FakeReply::json(R"({"success":true,"school_phone":"  0803 000 1111 "})")
                                        << u"Call the school office on 0803 000 1111 to have your password reset."_s;
        // The server may send the number as JSON number instead of text; it is shown digit for
        // digit.
        QTest::newRow("phone as a number") << FakeReply::json(R"({"success":true,"school_phone":8030001111})")
                                           << u"Call the school office on 8030001111 to have your password reset."_s;
        QTest::newRow("no phone") << FakeReply::json(R"({"success":true})")
                                  << u"Please contact the school office to have your password reset."_s;
        QTest::newRow("blank phone") << FakeReply::json(R"({"success":true,"school_phone":"   "})")
                                     << u"Please contact the school office to have your password reset."_s;
        QTest::newRow("null phone") << FakeReply::json(R"({"success":true,"school_phone":null})")
                                    << u"Please contact the school office to have your password reset."_s;
        // The body does contain a phone, but the reply is a failure, so its content is not used.
        QTest::newRow("lookup failed") << FakeReply::json(500, R"({"success":false,"school_phone":"0803"})")
                                       << u"Please contact the school office to have your password reset."_s;
    }

    void forgotPasswordDialog() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, text);
        AuthScreenFixture f;
        // The lookup is made when the page starts, so the reply must be in place before the page
        // is shown.
        f.backend.on("GET", u"/app/school-contact"_s, reply);
        auto* screen = showSettled(f);
        const auto lookups = f.backend.requests("GET", u"/app/school-contact"_s);
        QCOMPARE(lookups.size(), 1);
        // Nobody is signed in on this page, so the lookup has to work without a token.
        QVERIFY(!lookups.first().hasHeader("authorization"));

        QTest::mouseClick(child<Button>(screen, u"forgotPasswordButton"_s), Qt::LeftButton);
        AlertDialog* dialog = f.openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), u"Forgot your password?"_s);
        QCOMPARE(dialog->text(), text);
        QCOMPARE(dialog->actions().size(), 1);
        QTest::mouseClick(dialog->action(u"Close"_s), Qt::LeftButton);
        // Closing may finish in a later turn of the event loop, hence the retry.
        QTRY_VERIFY(!f.openDialog());
    }

    void inactivityNoticeUntilSignedIn() {
        AuthScreenFixture f;
        // Raised before the page is created, as an earlier sign-out for inactivity would have left
        // it.
        f.setFlag(signedOutForInactivityProvider, true);
        f.backend.on("POST", u"/app-login"_s, FakeReply::json(kSignedIn));
        auto* screen = showSettled(f);
        auto* notice = child<Banner>(screen, u"inactivityBanner"_s);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), u"You were signed out because the app was inactive. Please sign in again."_s);

        typeInto(screen->phoneField(), u"08030000001"_s);
        typeInto(screen->passwordField(), u"admin123"_s);
        QTest::mouseClick(screen->signInButton(), Qt::LeftButton);
        // The notice goes only as a result of the sign-in; it was still visible when the page had
        // settled.
        QTRY_VERIFY(!notice->isVisible());
    }

    void studentLinkOpensStudentSignIn() {
        AuthScreenFixture f;
        // The router is bound before the page is shown, so that the click has somewhere to
        // navigate. The new location is checked directly, without waiting.
        Router& router = f.bindRouter(u"/login"_s);
        auto* screen = f.show<LoginScreen>();
        auto* student = child<Button>(screen, u"studentButton"_s);
        QCOMPARE(student->text(), u"I'm a student taking an exam"_s);
        QTest::mouseClick(student, Qt::LeftButton);
        QCOMPARE(router.location(), u"/student/login"_s);
    }

    // The whole page with the keyboard only, in a window of the default size: focus starts in the phone field,
    // Tab visits every control once, Enter presses the focused button, a failed sign-in brings the focus back to
    // the password and its message into view.
    void keyboardOnly() {
        AuthScreenFixture f;
        f.backend.on("POST", u"/app-login"_s, FakeReply::json(401, kWrongProprietorPassword));
        f.window.resize(1280, 720);
        auto* screen = showSettled(f);
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QCOMPARE(QApplication::focusWidget(), screen->phoneField()->lineEdit());
        // Looks up the focused widget anew at each press, so a key always goes where a user's key
        // would go.
        const auto press = [](int key) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key)); };

        QTest::keyClicks(QApplication::focusWidget(), u"08030000004"_s);
        press(Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), u"wrong-one"_s);
        // The walk starts in the password field, runs to the end of the page and wraps round to
        // the phone, ending where it began. The sign-in button is part of it only because the
        // typed phone and password are valid; Tab skips a disabled button. The eye is absent on
        // purpose.
        const QList<QWidget*> chain{screen->signInButton(), child<QWidget>(screen, u"forgotPasswordButton"_s),
                                    child<QWidget>(screen, u"studentButton"_s), screen->phoneField()->lineEdit(),
                                    screen->passwordField()->lineEdit()};
        for (QWidget* next : chain) {
            press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }

        // "Forgot your password?" and the dialog's "Close" with Enter.
        child<QWidget>(screen, u"forgotPasswordButton"_s)->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        QTRY_VERIFY(f.openDialog());
        // The focus must have moved into the dialog before the next Return. Otherwise that key
        // would press the button behind it again.
        QTRY_VERIFY(f.openDialog()->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key_Return);
        QTRY_VERIFY(!f.openDialog());

        screen->signInButton()->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        auto* error = child<Banner>(screen, u"errorBanner"_s);
        QTRY_VERIFY(error->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), screen->passwordField()->lineEdit());
        // The refused password is selected as a whole, so typing the next attempt replaces it.
        QCOMPARE(screen->passwordField()->lineEdit()->selectedText(), u"wrong-one"_s);
        auto* frame = screen->findChild<AuthPageFrame*>();
        auto* reset = child<QWidget>(screen, u"proprietorReset"_s);
        // Translates the widget's rectangle into the coordinates of the scrolled viewport. It
        // counts as in view only when the whole rectangle is inside, not just a part of it.
        const auto inView = [frame](QWidget* widget) {
            const QRect at(widget->mapTo(frame->viewport(), QPoint(0, 0)), widget->size());
            return frame->viewport()->rect().contains(at);
        };
        QTRY_VERIFY(reset->isVisible());
        QTRY_VERIFY(inView(error) && inView(reset));
        QVERIFY(!saveScreenshot(&f.window, u"login_error_in_view"_s).isNull());

        // The reset button stays where it was pressed while the message is cleared.
        f.backend.on("POST", u"/admin/proprietor/forgot-password"_s, FakeReply::ok());
        auto* resetButton = child<QWidget>(screen, u"resetProprietorButton"_s);
        // Measured relative to the window, so both a scroll and a change of layout would show up
        // as a different position.
        const QPoint before = resetButton->mapTo(&f.window, QPoint(0, 0));
        resetButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(resetButton, Qt::Key_Return);
        QTRY_VERIFY(f.snacks->isShowing());
        QCOMPARE(QApplication::focusWidget(), resetButton);
        // Lets pending layout and scroll events take effect first; without this the old position
        // could be measured and the comparison would prove nothing.
        QCoreApplication::processEvents();
        QCOMPARE(resetButton->mapTo(&f.window, QPoint(0, 0)), before);
    }

    // Compares colours in screenshots before and after a failed sign-in, then checks the layout at
    // two window heights. The saved images can also be looked at by eye.
    void pictures() {
        AuthScreenFixture f;
        f.backend.on("GET", u"/app/school-contact"_s, FakeReply::json(R"({"success":true,"school_phone":"0803"})"));
        f.window.resize(1280, 900);
        auto* screen = showSettled(f);
        // The window must be on the screen before it is captured.
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        const QImage page = saveScreenshot(&f.window, u"login_page"_s);
        QVERIFY(!page.isNull());
        QVERIFY(showsColor(page, &f.window, &f.window, Theme::kPageBackground));
        // Together with the check after the failure, this shows that the error colour comes from
        // the banner and is not already part of the page.
        QVERIFY(!showsColor(page, &f.window, screen, Theme::colors().errorContainer));
        QVERIFY(!screen->signInButton()->isEnabled());  // nothing typed yet

        failAsProprietor(f, screen);
        const QImage failed = saveScreenshot(&f.window, u"login_error"_s);
        QVERIFY(!failed.isNull());
        auto* error = child<Banner>(screen, u"errorBanner"_s);
        QVERIFY(error->isVisible());
        QVERIFY(showsColor(failed, &f.window, error, Theme::colors().errorContainer));
        QVERIFY(child<QWidget>(screen, u"proprietorReset"_s)->isVisible());
        // The form column stays centred and within its width.
        const QWidget* column = child<QWidget>(screen, u"authFormColumn"_s);
        QVERIFY(column->width() <= 420);
        const int left = column->mapTo(&f.window, QPoint(0, 0)).x();
        // In a window 1280 wide the middle is at 640, so a column of 420 should start at 430. The
        // tolerance accepts a left edge from 418 to 442.
        QVERIFY(qAbs(left + column->width() / 2 - f.window.width() / 2) <= 12);

        // A short window scrolls the page; the fields keep their height.
        f.window.resize(1280, 600);
        // The window system may apply the new size later, so the height is awaited before the
        // fields are measured.
        QTRY_COMPARE(f.window.height(), 600);
        // Without scrolling, the layout would have to squeeze the fields below their preferred
        // height to fit 600 pixels.
        QTRY_VERIFY(screen->phoneField()->height() >= screen->phoneField()->sizeHint().height());
        QVERIFY(screen->passwordField()->height() >= screen->passwordField()->sizeHint().height());
        QVERIFY(!saveScreenshot(&f.window, u"login_short_window"_s).isNull());
    }
};

}  // namespace zorvi::test

// Widgets need a full QApplication, which this macro creates. The moc output is included below
// because the class with Q_OBJECT is declared in a source file.
QTEST_MAIN(zorvi::test::TestLoginScreen)
#include "tst_login_screen.moc"
