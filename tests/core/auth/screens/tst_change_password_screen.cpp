/*
 * Runs the change-password screen against a fake backend and checks its field rules, the request
 * it sends and where the user ends up. Each test builds its own fixture, stores a session before
 * showing the screen, then types or clicks and compares widgets, storage, app mode or router
 * location. The session's mustChangePassword flag picks the variant: when set, the page is forced
 * and offers sign-out; when clear, it is voluntary and offers a way back to the app. Replies are
 * registered before the submit, and results that arrive through the event loop are awaited with
 * QTRY checks.
 */
#include <QLabel>
#include <QLineEdit>
#include <QTextDocumentFragment>
#include <QtTest>

#include "core/auth/screens/auth_page_frame.h"
#include "core/auth/screens/change_password_screen.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/circular_progress.h"
#include "core/ui/icon_button.h"
#include "core/ui/password_field.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"

using namespace Qt::StringLiterals;

namespace zorvi::test {

namespace {

// Both subtitles are compared word for word, so a change to the screen's wording has to be made
// here too. They tell the voluntary page from the forced one.
const QString kVoluntaryText = u"Enter your current password, then choose a new one."_s;
const QString kForcedText = u"The school gave you a starting password. Choose a new one before you continue."_s;

// Builds the session that a test stores before showing the screen. mustChange selects the forced
// page, shell decides the home route after a voluntary change, and an empty schoolPhone hides the
// hint about calling the school.
TokenStore::Session sessionOf(const QString& shell, bool mustChange, const QString& schoolPhone = {}) {
    TokenStore::Session session;
    session.token = u"h.p.s"_s;
    session.shell = shell;
    session.phone = u"08030000005"_s;
    session.name = u"Kemi Alade"_s;
    session.accessibleShells = {shell};
    session.mustChangePassword = mustChange;
    session.schoolPhone = schoolPhone;
    return session;
}

QString subtitleOf(QWidget* screen) {
    return child<QLabel>(screen, u"subtitle"_s)->text();
}

// Fills the three fields with a change the form accepts.
void fillValid(ChangePasswordScreen* screen) {
    // The three values satisfy all the rules at once: the new password has 10 characters, differs
    // from the current one and equals the confirmation. Tests that check the request body rely on
    // these exact texts.
    typeInto(screen->currentField(), u"change123"_s);
    typeInto(screen->newField(), u"better-one"_s);
    typeInto(screen->confirmField(), u"better-one"_s);
}

}  // namespace

class TestChangePasswordScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the three typed texts, the inline errors expected under the new and
    // confirmation fields, and whether submit is enabled. An empty error column means that no
    // error is shown.
    void fieldRules_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("newError");
        QTest::addColumn<QString>("confirmError");
        QTest::addColumn<bool>("enabled");
        const QString shortText = u"At least 6 characters."_s;
        const QString sameText = u"Choose a password different from the current one."_s;
        const QString mismatch = u"Passwords do not match."_s;
        QTest::newRow("all empty") << QString() << QString() << QString() << QString() << QString() << false;
        // Five characters are one short of the minimum of six. The confirmation matches, so the
        // length error stands alone.
        QTest::newRow("five characters") << u"old-one"_s << u"abcde"_s << u"abcde"_s << shortText << QString() << false;
        // Six characters pass the length rule, which leaves the comparison with the current
        // password as the one that fails.
        QTest::newRow("same as current") << u"secret"_s << u"secret"_s << u"secret"_s << sameText << QString() << false;
        QTest::newRow("same letters, other case")
            << u"secret"_s << u"SECRET"_s << u"SECRET"_s << QString() << QString() << true;
        // A non-empty confirmation is compared even while the new password is empty, so "a"
        // against "" is already a mismatch. In the "all empty" row the confirmation is empty too
        // and stays without an error.
        QTest::newRow("confirmation typed first") << QString() << QString() << u"a"_s << QString() << mismatch << false;
        // A missing current password blocks the submit without any message, so the disabled button
        // is the sole sign of it.
        QTest::newRow("empty current, no inline error")
            << QString() << u"better-one"_s << u"better-one"_s << QString() << QString() << false;
        QTest::newRow("confirmation differs")
            << u"old-one"_s << u"better-one"_s << u"better-two"_s << QString() << mismatch << false;
        // Six spaces count as six characters: trimming the input would turn them into an empty
        // password and disable the button.
        QTest::newRow("spaces are kept") << u"old-one"_s << u"      "_s << u"      "_s << QString() << QString()
                                         << true;
        QTest::newRow("trailing space differs")
            << u"old-one"_s << u"better-one"_s << u"better-one "_s << QString() << mismatch << false;
    }

    // Runs once per row with a fresh fixture, so no text or error carries over from the row
    // before.
    void fieldRules() {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, confirmation);
        QFETCH(QString, newError);
        QFETCH(QString, confirmError);
        QFETCH(bool, enabled);
        AuthScreenFixture f;
        f.storeSession(sessionOf(u"staff"_s, true));
        auto* screen = f.show<ChangePasswordScreen>();
        // The confirmation first, so that its rule is seen against what comes later too.
        typeInto(screen->confirmField(), confirmation);
        // Typing these after the confirmation means its error has to be worked out again when the
        // new password changes. In the rows with matching texts, a mismatch left over from the
        // earlier, empty new password would fail the check below.
        typeInto(screen->currentField(), current);
        typeInto(screen->newField(), next);
        // The current field shows no inline error in any row, not even when it is empty or equal
        // to the new password.
        QCOMPARE(screen->currentField()->errorText(), QString());
        QCOMPARE(screen->newField()->errorText(), newError);
        QCOMPARE(screen->confirmField()->errorText(), confirmError);
        QCOMPARE(screen->submitButton()->isEnabled(), enabled);
    }

    // Reveals the new password and checks that the other two fields stay masked, so the visibility
    // state is kept per field and not for the form.
    void eyeButtonsAreIndependent() {
        AuthScreenFixture f;
        f.storeSession(sessionOf(u"staff"_s, true));
        auto* screen = f.show<ChangePasswordScreen>();
        auto* eye = child<IconButton>(screen, u"newPasswordFieldVisibility"_s);
        QCOMPARE(eye->toolTip(), u"Show password"_s);
        QTest::mouseClick(eye, Qt::LeftButton);
        QVERIFY(!screen->newField()->isPasswordMode());
        QCOMPARE(eye->toolTip(), u"Hide password"_s);
        QVERIFY(screen->currentField()->isPasswordMode());
        QVERIFY(screen->confirmField()->isPasswordMode());
    }

    // After a successful forced change the screen must not unlock or turn into the voluntary page,
    // although the session no longer demands a change. No router is bound here, so the screen
    // stays up and this in-between state can be inspected.
    void forcedChangeStaysBusyUntilRouted() {
        AuthScreenFixture f;
        f.backend.on("POST", u"/app/change-password"_s,
                     FakeReply::json(R"({"success":true,"message":"Password changed."})"));
        f.storeSession(sessionOf(u"staff"_s, true));
        // The stored flag alone puts the app into this mode, before any screen exists.
        QCOMPARE(f.container->read(appModeProvider), AppMode::MustChangePassword);
        auto* screen = f.show<ChangePasswordScreen>();
        QVERIFY(!screen->isVoluntary());
        QCOMPARE(subtitleOf(screen), kForcedText);
        QVERIFY(child<Button>(screen, u"signOutButton"_s));
        QVERIFY(!child<Button>(screen, u"backToAppButton"_s));

        fillValid(screen);
        // Return in the last field submits the form, so no click on the button is needed.
        QTest::keyClick(screen->confirmField()->lineEdit(), Qt::Key_Return);
        // The reply is handled in the event loop, so both the removal of the stored flag and the
        // change of mode have to be waited for.
        QTRY_VERIFY(!f.storage->contains(TokenStore::kMustChangePassword));
        QTRY_COMPARE(f.container->read(appModeProvider), AppMode::Adult);
        const auto sent = f.backend.requests("POST", u"/app/change-password"_s);
        // Exactly one request: the key press must not submit the form twice.
        QCOMPARE(sent.size(), 1);
        const Json body = Json::parse(sent.first().body.toStdString());
        QVERIFY(body["current_password"] == "change123" && body["new_password"] == "better-one");

        // Still the forced page, still busy, until the router moves on.
        QVERIFY(!screen->isVoluntary());
        QCOMPARE(subtitleOf(screen), kForcedText);
        QVERIFY(screen->isBusy());
        QVERIFY(screen->submitButton()->spinner()->isVisible());
        // While busy, the button, the fields and the sign-out are all locked, so a second submit
        // or a sign-out cannot start before the page is left.
        QVERIFY(!screen->submitButton()->isEnabled());
        QVERIFY(!screen->newField()->isEnabled());
        QVERIFY(!child<Button>(screen, u"signOutButton"_s)->isEnabled());
        // The forced path shows no snack bar, unlike the voluntary one, which reports "Password
        // updated."
        QVERIFY(!f.snacks->isShowing());
    }

    // A refusal with status 400 must show the server's message, bring it into view, move the focus
    // to the current password and leave the typed texts and the stored flag as they were.
    void refusedChangeKeepsTheTexts() {
        AuthScreenFixture f;
        f.backend.on("POST", u"/app/change-password"_s,
                     FakeReply::json(400, R"({"success":false,"message":"Current password is incorrect."})"));
        f.storeSession(sessionOf(u"staff"_s, true, u"0803 555 0100"_s));
        // The window's default size: the message is below the fold until the page scrolls to it.
        f.window.resize(1280, 720);
        auto* screen = f.show<ChangePasswordScreen>();
        f.window.activateWindow();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // focus checks need this wait.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QCOMPARE(QApplication::focusWidget(), screen->currentField()->lineEdit());
        fillValid(screen);
        // Moves the focus off the fields before the submit. The later check on the current field
        // then passes only if the screen itself sets the focus there.
        screen->submitButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(screen->submitButton(), Qt::Key_Return);
        auto* error = child<Banner>(screen, u"errorBanner"_s);
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), u"Current password is incorrect."_s);
        auto* frame = screen->findChild<AuthPageFrame*>();
        // isVisible() stays true for a widget that is scrolled out of sight, so the banner's
        // rectangle is mapped into viewport coordinates and must lie wholly inside it.
        QTRY_VERIFY(
            frame->viewport()->rect().contains(QRect(error->mapTo(frame->viewport(), QPoint(0, 0)), error->size())));
        QCOMPARE(QApplication::focusWidget(), screen->currentField()->lineEdit());
        QVERIFY(!saveScreenshot(&f.window, u"change_password_error_in_view"_s).isNull());
        QVERIFY(!screen->isBusy());
        QVERIFY(screen->submitButton()->isEnabled());
        QCOMPARE(screen->currentField()->text(), u"change123"_s);
        QCOMPARE(screen->confirmField()->text(), u"better-one"_s);
        // The server did not accept the change, so the session still requires one.
        QVERIFY(f.storage->contains(TokenStore::kMustChangePassword));
    }

    // Typed straight through with the keyboard: Tab goes from field to field (never to an eye, which would
    // swallow the next password), Return sends the three as typed.
    void typingThroughTheFormKeepsEveryKey() {
        AuthScreenFixture f;
        f.backend.on("POST", u"/app/change-password"_s,
                     FakeReply::json(400, R"({"success":false,"message":"Current password is incorrect."})"));
        f.storeSession(sessionOf(u"staff"_s, true));
        auto* screen = f.show<ChangePasswordScreen>();
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QCOMPARE(QApplication::focusWidget(), screen->currentField()->lineEdit());
        // Keys go to whatever widget has the focus, not to a named field. A wrong tab order would
        // therefore put the text in the wrong place and fail the comparisons below.
        for (const QString& typed : {u"change123"_s, u"better-one"_s}) {
            QTest::keyClicks(QApplication::focusWidget(), typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // The third password is typed without a Tab after it, so that Return is pressed inside the
        // confirmation field.
        QTest::keyClicks(QApplication::focusWidget(), u"better-one"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(screen->currentField()->text(), u"change123"_s);
        QCOMPARE(screen->newField()->text(), u"better-one"_s);
        QCOMPARE(screen->confirmField()->text(), u"better-one"_s);
        QTRY_COMPARE(f.backend.requests("POST", u"/app/change-password"_s).size(), 1);
        const Json sent = Json::parse(f.backend.requests("POST", u"/app/change-password"_s).first().body.toStdString());
        QVERIFY(sent["current_password"] == "change123");
        QVERIFY(sent["new_password"] == "better-one");
    }

    // Pairs a session's shell with the route expected after the change. Parent and proprietor have
    // homes of their own; "admin" and an empty shell both end at the staff home.
    void voluntaryChangeGoesHome_data() {
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("home");
        QTest::newRow("parent") << u"parent"_s << u"/parent/home"_s;
        QTest::newRow("proprietor") << u"proprietor"_s << u"/proprietor/home"_s;
        QTest::newRow("other shell") << u"admin"_s << u"/staff/home"_s;
        QTest::newRow("no shell") << QString() << u"/staff/home"_s;
    }

    void voluntaryChangeGoesHome() {
        QFETCH(QString, shell);
        QFETCH(QString, home);
        AuthScreenFixture f;
        f.backend.on("POST", u"/app/change-password"_s, FakeReply::ok());
        f.storeSession(sessionOf(shell, false));
        // The router starts on the page's own route, so reaching the home route proves that the
        // screen navigated.
        Router& router = f.bindRouter(u"/change-password"_s);
        auto* screen = f.show<ChangePasswordScreen>();
        QVERIFY(screen->isVoluntary());
        QCOMPARE(subtitleOf(screen), kVoluntaryText);
        QCOMPARE(child<Button>(screen, u"backToAppButton"_s)->text(), u"Back to the app"_s);

        fillValid(screen);
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
        // Navigation follows the reply, hence the wait. The snack bar is read afterwards, so its
        // message has to outlive the change of route.
        QTRY_COMPARE(router.location(), home);
        QCOMPARE(f.snacks->currentText(), u"Password updated."_s);
    }

    // Leaves the page in two ways, by the button and by Alt+Left. The location is compared without
    // waiting, so both have to navigate at once.
    void backLeavesAVoluntaryPage() {
        AuthScreenFixture f;
        f.storeSession(sessionOf(u"parent"_s, false));
        Router& router = f.bindRouter(u"/change-password"_s);
        auto* screen = f.show<ChangePasswordScreen>();
        QTest::mouseClick(child<Button>(screen, u"backToAppButton"_s), Qt::LeftButton);
        QCOMPARE(router.location(), u"/parent/home"_s);

        // Returns to the page's route so that the second way out starts from the same place. The
        // same screen object is used again.
        router.go(u"/change-password"_s);
        QApplication::setActiveWindow(&f.window);
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        screen->currentField()->lineEdit()->setFocus();
        // The shortcut is sent to a focused text field, where it must navigate and not be taken as
        // a cursor movement.
        QTest::keyClick(screen->currentField()->lineEdit(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(router.location(), u"/parent/home"_s);
    }

    // Follows a sign-out from the click, through the locked page, to the removed token. The page
    // stays locked at the end, since it is about to be replaced.
    void signOutFromAForcedPage() {
        AuthScreenFixture f;
        f.storeSession(sessionOf(u"staff"_s, true));
        auto* screen = f.show<ChangePasswordScreen>();
        auto* signOut = child<Button>(screen, u"signOutButton"_s);
        QCOMPARE(signOut->text(), u"Sign out instead"_s);
        typeInto(screen->currentField(), u"change123"_s);
        QTest::mouseClick(signOut, Qt::LeftButton);
        // Checked before the event loop runs again, so the lock has to be set within the click
        // itself and not once the storage answers.
        QVERIFY(screen->isSigningOut());
        QVERIFY(signOut->isBusy());
        QVERIFY(!signOut->isEnabled());
        QVERIFY(!screen->currentField()->isEnabled());
        QTRY_VERIFY(!f.storage->contains(TokenStore::kToken));
        QTRY_COMPARE(f.container->read(appModeProvider), AppMode::None);
        QVERIFY(screen->isSigningOut());
    }

    // The store refuses to delete: the page does not stay locked in its sign-out.
    void failedSignOutLeavesThePageUsable() {
        AuthScreenFixture f;
        f.storeSession(sessionOf(u"staff"_s, true));
        auto* screen = f.show<ChangePasswordScreen>();
        auto* signOut = child<Button>(screen, u"signOutButton"_s);
        // Set before the click, so that the removal which the sign-out attempts is the one that
        // fails.
        f.storage->failRemovalsWith(u"Secure storage is not available: access was denied"_s);

        QTest::mouseClick(signOut, Qt::LeftButton);

        QTRY_VERIFY(!screen->isSigningOut());
        QVERIFY(signOut->isEnabled());
        QVERIFY(!signOut->isBusy());
        QVERIFY(screen->currentField()->isEnabled());
        // The message joins a fixed opening with the storage's own error text, and it is published
        // through a provider, not read from the screen.
        QCOMPARE(f.container->read(signOutFailureProvider),
                 std::optional<QString>(u"Could not sign out. Secure storage is not available: access was denied"_s));
        // The failed sign-out must not drop the session's duty to change the password.
        QCOMPARE(f.settle().mustChangePassword, true);
    }

    // The shown column holds the hint as plain text; when it is empty, the hint is expected to be
    // hidden.
    void schoolPhoneHint_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << QString() << QString();
        QTest::newRow("phone")
            << u"0803 555 0000"_s
            << u"Forgot your current password? Call the school office: 0803 555 0000. Only the school can reset it."_s;
        // If the number went into the label unescaped, its tags would be read as formatting and
        // the plain text would show just 0803. Escaped, the tags survive as characters.
        QTest::newRow("markup stays text")
            << u"<i>0803</i>"_s
            << u"Forgot your current password? Call the school office: <i>0803</i>. Only the school can reset it."_s;
    }

    void schoolPhoneHint() {
        QFETCH(QString, phone);
        QFETCH(QString, shown);
        AuthScreenFixture f;
        f.storeSession(sessionOf(u"staff"_s, false, phone));
        auto* screen = f.show<ChangePasswordScreen>();
        auto* hint = child<QWidget>(screen, u"schoolPhoneHint"_s);
        QCOMPARE(hint->isVisible(), !shown.isEmpty());
        if (!shown.isEmpty()) {
            const QString html = child<QLabel>(hint, u"hintText"_s)->text();
            // The label holds rich text, so it is converted to plain text before comparing. The
            // bold tag is checked separately, because the conversion drops it.
            QCOMPARE(QTextDocumentFragment::fromHtml(html).toPlainText(), shown);
            QVERIFY(html.contains(u"<b>"_s));
        }
    }

    // Saves a picture of the forced page with one faulty field and checks the painted result, not
    // just the error strings.
    void pictures() {
        AuthScreenFixture f;
        f.storeSession(sessionOf(u"staff"_s, true, u"0803 555 0000"_s));
        f.window.resize(1280, 1000);
        auto* screen = f.show<ChangePasswordScreen>();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        typeInto(screen->currentField(), u"change123"_s);
        // Three characters break the minimum length, so this field must show the error colour
        // while the filled current field must not.
        typeInto(screen->newField(), u"abc"_s);
        const QImage picture = saveScreenshot(&f.window, u"change_password_page"_s);
        QVERIFY(!picture.isNull());
        QVERIFY(!screen->newField()->errorText().isEmpty());
        QVERIFY(showsColor(picture, &f.window, screen->newField(), Theme::colors().error));
        QVERIFY(!showsColor(picture, &f.window, screen->currentField(), Theme::colors().error));
        QVERIFY(!screen->submitButton()->isEnabled());
    }
};

}  // namespace zorvi::test

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(zorvi::test::TestChangePasswordScreen)
#include "tst_change_password_screen.moc"
