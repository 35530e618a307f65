// The inactivity guard over a signed-in session: warning overlay, countdown, sign-out, input, lifecycle.

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtTest>

#include "core/auth/auth_providers.h"
#include "core/auth/inactivity_guard_model.h"
#include "core/auth/router/router.h"
#include "core/auth/screens/inactivity_guard.h"
#include "core/auth/screens/inactivity_guard_overlay.h"
#include "core/auth/token_store.h"
#include "core/desktop/desktop_providers.h"
#include "core/desktop/native_file_dialog.h"
#include "core/platform/platform_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/drop_down.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/test_clock.h"
#include "tests/support/test_token.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zorvi;
using zorvi::test::MemorySecureStorage;
using zorvi::test::TestClock;
using zorvi::test::tokenForUser;

namespace {

// A signed-in staff session in memory storage, a test clock, and the guard around a page with a text field,
// inside a window that also holds the router (so the root navigator can close what is open).
struct Fixture {
    // Storage, clock and lifecycle are shared with the container, so a test can change them from
    // outside while the app code uses the same objects.
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::shared_ptr<AppLifecycle> lifecycle = std::make_shared<AppLifecycle>();
    // Members are destroyed in reverse order, so the window and the widgets it owns go before the
    // router and this container, which the guard works with.
    std::unique_ptr<ProviderContainer> container;
    Router router{{}, {}};
    QWidget window;
    QLineEdit* field = nullptr;
    InactivityGuard* guard = nullptr;

    // Fills the storage before the container exists, so the session is found when it is first
    // read. With signedIn false the storage stays empty and the mode settles at None.
    explicit Fixture(bool signedIn = true) {
        if (signedIn) {
            storage->setEntry(TokenStore::kToken, tokenForUser(7));
            storage->setEntry(TokenStore::kShell, u"staff"_s);
            // The stored last activity equals the clock's present time, so a test begins with no
            // idle time and its advances count from zero.
            storage->setEntry(TokenStore::kLastActive, TokenStore::formatLastActive(clock->now()));
        }
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            secureStorageProvider.overrideWithValue(std::shared_ptr<SecureStorage>(storage)),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)),
            appLifecycleProvider.overrideWithValue(lifecycle),
        });
        // The global key must point at this fixture's navigator, because that is how open dialogs
        // are found and closed before a sign-out.
        rootNavigatorKey.bind(&router.navigator());
        router.navigator().setHost(&window);
        auto* page = new QWidget;
        field = new QLineEdit(page);
        guard = new InactivityGuard(*container, page, &window);
        window.resize(800, 600);
        // Given the window's size explicitly, as no layout is set on the window here.
        guard->resize(800, 600);
        window.show();
    }
    // Runs before the members are destroyed, so the global key is released while the router still
    // exists and the next fixture can bind its own.
    ~Fixture() { rootNavigatorKey.unbind(&router.navigator()); }

    InactivityGuardModel& model() { return guard->model(); }
    AppMode mode() { return container->read(appModeProvider); }
    bool overlayShown() { return guard->overlay()->isVisible(); }
    QString message() { return guard->overlay()->findChild<QLabel*>(u"inactivityMessage"_s)->text(); }
    QPushButton* button(const QString& name) { return guard->overlay()->findChild<QPushButton*>(name); }
    // Counts the logged writes of the last-activity entry since the log was last cleared, so tests
    // call clearOperations() first.
    int lastActiveWrites() { return int(storage->changes().filter(u"write auth_last_active"_s).size()); }
    // The session is restored through the event loop. Waiting here takes real time but does not
    // move the test clock, so the idle count is unaffected.
    bool waitForAdult() {
        return QTest::qWaitFor([this] { return mode() == AppMode::Adult; });
    }
};

}  // namespace

class TstInactivityGuard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Walks the whole timeline: nothing at 569 seconds, the warning at 570, one second left at
    // 599, and the sign-out at 600.
    void warnsCountsDownAndSignsOut() {
        Fixture f;
        QVERIFY(f.waitForAdult());
        QVERIFY(f.model().isRunning());
        f.clock->advance(569s);
        QVERIFY(!f.overlayShown());
        f.clock->advance(1s);
        QVERIFY(f.overlayShown());
        QCOMPARE(f.guard->overlay()->geometry(), f.window.rect());
        QCOMPARE(f.message(),
                 u"For your security you will be signed out in 30 seconds because the app has been inactive."_s);
        // The card is as tall as its text needs at the card's own width, whatever the window's.
        auto* text = f.guard->overlay()->findChild<QLabel*>(u"inactivityMessage"_s);
        // A wrapped text needs more height as it gets narrower. The label must be at least as tall
        // as its text needs at its present width, or lines would be cut off, and this has to hold
        // for narrow and wide windows.
        for (const int width : {360, 700, 1280}) {
            f.window.resize(width, 600);
            QTRY_COMPARE(f.guard->overlay()->width(), width);
            QTRY_VERIFY(text->height() >= text->heightForWidth(text->width()));
        }
        // 570 + 29 = 599 seconds of idle time, so one second is left and the message must use the
        // singular.
        f.clock->advance(29s);
        QCOMPARE(f.message(),
                 u"For your security you will be signed out in 1 second because the app has been inactive."_s);
        QCOMPARE(f.guard->overlay()->findChild<QLabel*>(u"inactivityTitle"_s)->text(), u"Still there?"_s);

        f.clock->advance(1s);
        // The warning goes at once, while the sign-out itself finishes later in the event loop and
        // has to be awaited.
        QVERIFY(!f.overlayShown());
        QTRY_COMPARE(f.mode(), AppMode::None);
        // This flag records that inactivity ended the session, and it must survive the sign-out.
        QVERIFY(f.container->read(signedOutForInactivityProvider));
        QVERIFY(!f.storage->contains(TokenStore::kToken));
        QVERIFY(!f.model().isRunning());
    }

    // Staying signed in at 590 seconds starts a full new period: the next warning comes 570
    // seconds after the click, not at the old 600-second limit.
    void staySignedInRestartsTheCount() {
        Fixture f;
        QVERIFY(f.waitForAdult());
        f.clock->advance(590s);
        QVERIFY(f.overlayShown());
        QTest::mouseClick(f.button(u"staySignedInButton"_s), Qt::LeftButton);
        QVERIFY(!f.overlayShown());
        f.clock->advance(569s);
        QVERIFY(!f.overlayShown());
        f.clock->advance(1s);
        QVERIFY(f.overlayShown());
        QCOMPARE(f.mode(), AppMode::Adult);
    }

    // Pressing the button five seconds into the warning ends the session without waiting for the
    // countdown, and it still counts as a sign-out for inactivity.
    void signOutNowEndsTheSession() {
        Fixture f;
        QVERIFY(f.waitForAdult());
        f.clock->advance(575s);
        QTest::mouseClick(f.button(u"signOutNowButton"_s), Qt::LeftButton);
        QTRY_COMPARE(f.mode(), AppMode::None);
        QVERIFY(f.container->read(signedOutForInactivityProvider));
    }

    // Once the warning is up, keys, clicks and pointer moves must neither count as activity nor
    // close it; an explicit choice is required.
    void inputDuringTheWarningDoesNotCount() {
        Fixture f;
        QVERIFY(f.waitForAdult());
        f.clock->advance(580s);
        QVERIFY(f.overlayShown());
        // Taken after the warning appears, so any input that still counted would change this
        // value.
        const QDateTime before = f.model().lastActivity();
        f.field->setFocus();
        QTest::keyClick(f.field, Qt::Key_A);
        QTest::mouseClick(f.guard->overlay(), Qt::LeftButton, {}, QPoint(5, 5));  // on the barrier
        QTest::mouseMove(f.window.windowHandle(), QPoint(20, 20));
        QCOMPARE(f.model().lastActivity(), before);
        // One more second shows that the warning also outlasts the next step of the countdown.
        f.clock->advance(1s);
        QVERIFY(f.overlayShown());
    }

    // The warning takes the keyboard: focus on "Stay signed in", Tab between its two buttons, keys and
    // shortcuts kept from the page; afterwards the focus goes back where it was.
    void warningHoldsTheKeyboardUntilItGoes() {
        Fixture f;
        int refreshes = 0;
        // Parented to the page and active for the whole window, so it would fire during the
        // warning too unless the guard holds the key back.
        auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), f.field->parentWidget());
        QObject::connect(refresh, &QShortcut::activated, [&refreshes] { ++refreshes; });
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QVERIFY(f.waitForAdult());
        f.field->setFocus();
        // Proves that the shortcut works before the warning, so the unchanged count later on means
        // it was blocked and not broken.
        QTest::keyClick(f.field, Qt::Key_F5);
        QCOMPARE(refreshes, 1);

        f.clock->advance(575s);
        QVERIFY(f.overlayShown());
        QCOMPARE(QApplication::focusWidget(), f.button(u"staySignedInButton"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        // Sent straight to the field, past the focus. The guard must stop even this key, so
        // holding the focus alone would not be enough.
        QTest::keyClick(f.field, Qt::Key_A);
        QCOMPARE(refreshes, 1);
        QCOMPARE(f.field->text(), QString());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.button(u"signOutNowButton"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.button(u"staySignedInButton"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), f.button(u"signOutNowButton"_s));
        // Tab and Backtab wrap around between the two buttons. This one returns to "Stay signed
        // in", where Return is pressed next.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // "Stay signed in"
        QVERIFY(!f.overlayShown());
        // The choice itself counts as activity, at the moment it is made.
        QCOMPARE(f.model().lastActivity(), f.clock->now());
        QCOMPARE(QApplication::focusWidget(), f.field);
        QTest::keyClick(f.field, Qt::Key_A);
        QCOMPARE(f.field->text(), u"a"_s);
        QCOMPARE(f.mode(), AppMode::Adult);
    }

    // Over an open dialog the warning keeps the keyboard: the dialog beneath does not take the focus back, Tab
    // and Enter work on the warning, and Escape there leaves the dialog open.
    void warningOverAnOpenDialogHoldsTheKeyboard() {
        Fixture f;
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QVERIFY(f.waitForAdult());
        auto* dialog = new AlertDialog(f.field, u"Delete record?"_s);
        dialog->addAction(u"Cancel"_s, QDialog::Rejected);
        // A dialog may delete itself when it closes. The QPointer then becomes null, so the later
        // checks can test it without touching a dead object.
        QPointer<AlertDialog> open(dialog);
        dialog->open();
        QVERIFY(dialog->isVisible());

        f.clock->advance(575s);
        QVERIFY(f.overlayShown());
        // Lets queued focus changes run first, so a dialog that takes the focus back a moment
        // later is noticed.
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), f.button(u"staySignedInButton"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), f.button(u"signOutNowButton"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        // Sent to the warning's button. It must not reach the dialog, which would close on it, and
        // it must not dismiss the warning either.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY(open && open->isVisible());
        QCOMPARE(QApplication::focusWidget(), f.button(u"staySignedInButton"_s));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // "Stay signed in"
        QVERIFY(!f.overlayShown());
        QCOMPARE(f.model().lastActivity(), f.clock->now());
        QCOMPARE(f.mode(), AppMode::Adult);
        QVERIFY(open && open->isVisible());
        // The focus has to return into the dialog and not to the page beneath it, which the open
        // dialog blocks.
        QTRY_VERIFY(open->isAncestorOf(QApplication::focusWidget()));
    }

    // The warning answers the keyboard whatever held it: an open drop-down list (in a sheet) closes, a file dialog is
    // dismissed as cancelled. Return on "Stay signed in" then keeps the session and the page as it was, and the focus
    // goes back where it was.
    void warningTakesTheKeyboardFromWhatHeldIt_data() {
        QTest::addColumn<bool>("fileDialog");
        QTest::newRow("drop-down list open in a sheet") << false;
        QTest::newRow("file dialog open") << true;
    }
    void warningTakesTheKeyboardFromWhatHeldIt() {
        QFETCH(bool, fileDialog);
        Fixture f;
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QVERIFY(f.waitForAdult());
        f.field->setText(u"Ada"_s);
        f.field->setFocus();
        // Stays null in the file dialog case, so the checks at the end use it to tell the two
        // cases apart.
        QPointer<BottomSheet> sheet;
        DropDown* purpose = nullptr;
        // Keeps the pending pick alive until its result is read at the end.
        std::optional<QCoro::Task<std::optional<PickedFile>>> pick;
        if (fileDialog) {
            pick.emplace(NativeFileDialog().openFile(u"Choose logo"_s, {u"png"_s}));
            // Opening happens through the event loop. The check also requires a Qt file dialog,
            // which is visible to the application as its active modal widget.
            QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
        } else {
            sheet = new BottomSheet(f.field);
            purpose = new DropDown(u"Payment purpose"_s, {u"School fees"_s, u"Uniform"_s});
            purpose->setCurrentIndex(0);
            sheet->contentLayout()->addWidget(purpose);
            sheet->open();
            purpose->comboBox()->setFocus();
            // Space opens the list of a focused combo box, so a pop-up holds the keyboard when the
            // warning arrives.
            QTest::keyClick(purpose->comboBox(), Qt::Key_Space);
            QTRY_VERIFY(QApplication::activePopupWidget());
        }

        f.clock->advance(575s);
        QVERIFY(f.overlayShown());
        // The keyboard back in the window, as a window manager gives it once a dialog or pop-up has gone (the test's
        // platform has none).
        f.window.activateWindow();
        QTRY_VERIFY(QGuiApplication::focusWindow());
        // Keys go where the system sends them: to the window that has the keyboard, there to a pop-up list if one is
        // open.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
        QVERIFY(!f.overlayShown());
        QCOMPARE(f.model().lastActivity(), f.clock->now());
        QCOMPARE(f.mode(), AppMode::Adult);
        // Both kinds of keyboard holder must be gone. The bottom sheet is not among them and is
        // expected to stay open.
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(!QApplication::activeModalWidget());
        if (pick) {
            // An empty result is what the caller gets for a cancelled dialog, so the waiting code
            // finishes and does not hang.
            QCOMPARE(QCoro::waitFor(*pick), std::nullopt);
        }
        QCOMPARE(f.field->text(), u"Ada"_s);
        if (sheet) {
            QVERIFY(sheet->isVisible());
            // Return must reach the warning and not the list, so the selected entry is still the
            // first one.
            QCOMPARE(purpose->currentText(), u"School fees"_s);
            QTRY_COMPARE(QApplication::focusWidget(), purpose->comboBox());
        } else {
            QTRY_COMPARE(QApplication::focusWidget(), f.field);
        }
        // 575 + 30 = 605 seconds lie beyond the first limit of 600. The session survives because
        // the count began again at 575.
        f.clock->advance(30s);
        QCOMPARE(f.mode(), AppMode::Adult);
    }

    // Each advance of 100 seconds separates the clock from the last activity, so equality
    // afterwards proves that the key, move or click was counted. Without any counting, the 300
    // seconds in total would still stay below the warning.
    void keysAndPointerInputCountWhileTheWarningIsHidden() {
        Fixture f;
        QVERIFY(f.waitForAdult());
        f.clock->advance(100s);
        QTest::keyClick(f.field, Qt::Key_A);
        QCOMPARE(f.model().lastActivity(), f.clock->now());
        QCOMPARE(f.field->text(), u"a"_s);  // the key still reaches the page
        f.clock->advance(100s);
        QTest::mouseMove(f.window.windowHandle(), QPoint(30, 30));
        QCOMPARE(f.model().lastActivity(), f.clock->now());
        f.clock->advance(100s);
        QTest::mouseClick(f.field, Qt::LeftButton);
        QCOMPARE(f.model().lastActivity(), f.clock->now());
    }

    // Activity is recorded in memory at once but written to storage sparingly: 1200 moves over 600
    // seconds give 20 writes, or one per 30 seconds on average.
    void constantMovementWritesAboutTwentyTimesInTenMinutes() {
        Fixture f;
        QVERIFY(f.waitForAdult());
        // Drops what was logged while the session was being restored, so that just the writes
        // caused by the moves are counted.
        f.storage->clearOperations();
        for (int i = 0; i < 1200; ++i) {  // a move every half second
            f.clock->advance(500ms);
            // The changing x coordinate makes consecutive positions differ, so every step is a
            // real movement.
            QTest::mouseMove(f.window.windowHandle(), QPoint(10 + i % 50, 10));
        }
        QTRY_COMPARE(f.lastActiveWrites(), 20);
        // The moves covered the full 600 seconds after which an idle session ends, so each had to
        // push the limit back.
        QCOMPARE(f.mode(), AppMode::Adult);
        QVERIFY(!f.overlayShown());
    }

    void openDialogIsClosedBeforeSigningOut() {
        Fixture f;
        QVERIFY(f.waitForAdult());
        auto* dialog = new AlertDialog(&f.window, u"Delete record?"_s);
        dialog->addAction(u"Cancel"_s, QDialog::Rejected);
        // Watches the dialog, not the inactivity guard, despite its name.
        QPointer<AlertDialog> guard(dialog);
        // Set when the dialog finishes. It stays false if the token was removed first or the
        // dialog never finished, so it proves the order of the two steps.
        bool tokenStoredWhenClosed = false;
        QObject::connect(dialog, &QDialog::finished, dialog,
                         [&] { tokenStoredWhenClosed = f.storage->contains(TokenStore::kToken); });
        dialog->open();
        QVERIFY(dialog->isVisible());
        // Goes straight to the limit with the dialog open, passing through the warning on the way.
        f.clock->advance(600s);
        // A closed dialog may be hidden or already deleted, and either is accepted.
        QVERIFY(!guard || !guard->isVisible());
        QVERIFY(tokenStoredWhenClosed);
        QTRY_COMPARE(f.mode(), AppMode::None);
    }

    // Minimising must save the time of the last input, not the time of hiding: the move at 45
    // seconds is stored, although the window is hidden at 65.
    void hidingWritesTheLastActivity() {
        Fixture f;
        QVERIFY(f.waitForAdult());
        f.clock->advance(45s);
        QTest::mouseMove(f.window.windowHandle(), QPoint(40, 40));
        const QDateTime active = f.clock->now();
        f.clock->advance(20s);
        // Cleared after the move, so a write it may have caused is not mistaken for the one due to
        // minimising.
        f.storage->clearOperations();
        f.lifecycle->setWindowMinimized(true);
        QTRY_COMPARE(f.lastActiveWrites(), 1);
        QCOMPARE(TokenStore::parseLastActive(*f.storage->entry(TokenStore::kLastActive)), active);
    }

    // Coming back compares the time away with the ten-minute limit: 11 minutes end the session, 5
    // minutes do not.
    void resumingAfterElevenMinutesSignsOutAtOnce_data() {
        QTest::addColumn<int>("awayMinutes");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("11 minutes") << 11 << true;
        QTest::newRow("5 minutes") << 5 << false;
    }
    void resumingAfterElevenMinutesSignsOutAtOnce() {
        QFETCH(int, awayMinutes);
        QFETCH(bool, signedOut);
        Fixture f;
        QVERIFY(f.waitForAdult());
        f.lifecycle->setWindowMinimized(true);
        // Sets the time directly instead of advancing it, so the limit has to be checked on return
        // and not by a tick in between.
        f.clock->setNow(f.clock->now().addSecs(awayMinutes * 60));  // asleep: no tick ran
        f.lifecycle->setWindowMinimized(false);
        if (signedOut) {
            QTRY_COMPARE(f.mode(), AppMode::None);
        } else {
            // A return in time counts as activity itself, so the five minutes away are not held
            // against the user.
            QCOMPARE(f.model().lastActivity(), f.clock->now());
            f.clock->advance(5s);
            QCOMPARE(f.mode(), AppMode::Adult);
        }
    }

    // Without a signed-in adult the guard has nothing to protect: in student mode the model does
    // not run, and 700 idle seconds, past the limit of 600, change nothing.
    void idleWithoutAnAdultSession() {
        Fixture f(false);
        QTRY_COMPARE(f.mode(), AppMode::None);
        f.container->read(studentModeProvider.controller())->set(true);
        QTRY_COMPARE(f.mode(), AppMode::Student);
        QVERIFY(!f.model().isRunning());
        f.clock->advance(700s);
        QVERIFY(!f.overlayShown());
        QCOMPARE(f.mode(), AppMode::Student);
    }
};

// Creates the QApplication and runs the slots. The moc output is included below because the
// Q_OBJECT class lives in this source file.
QTEST_MAIN(TstInactivityGuard)
#include "tst_inactivity_guard.moc"
