// The student's pages around the exam: the sign-in with the date picker, the exam list with its starts,
// retries and sign-out, the practice list, and the essay paper with its page images (the token sent only to
// the API's own origin). Driven against the fake backend through a router with the real pages.

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include "core/api/api_client.h"
#include "core/auth/auth_providers.h"
#include "core/auth/router/router.h"
#include "core/auth/router/router_view.h"
#include "core/db/db_providers.h"
#include "core/platform/platform_providers.h"
#include "core/sync/outbox_repository.h"
#include "core/sync/sync_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/date_picker_dialog.h"
#include "core/ui/icon_button.h"
#include "core/ui/linear_progress.h"
#include "core/ui/month_calendar.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "shells/shared/utils/logout_flow.h"
#include "shells/student/data/student_providers.h"
#include "shells/student/screens/essay_paper_screen.h"
#include "shells/student/screens/exam_list_screen.h"
#include "shells/student/screens/practice_screen.h"
#include "shells/student/screens/student_login_screen.h"
#include "shells/student/widgets/loader_slot.h"
#include "shells/student/widgets/refreshable_loading.h"
#include "shells/student/widgets/refreshable_message.h"
#include "shells/student/widgets/retryable_network_image.h"
#include "shells/student/widgets/start_tile.h"
#include "tests/core/db/db_test_util.h"
#include "tests/shells/student/screens/student_window_rig.h"
#include "tests/support/fake_backend.h"
#include "tests/support/fake_platform.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_clock.h"
#include "tests/support/widget_helpers.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// Apart from two tests of plain functions, the tests build a StudentRig, script replies on its
// backend, call show() and drive the visible page with mouse and key events. Replies and page
// changes arrive through the event loop, so results are polled with the QTRY_ macros, while checks
// made right after a click cover what the click does at once. A held reply stops a request midway:
// waiting for heldCount() proves it is out, the busy state is checked, and releaseHeld() lets it
// finish. Timeouts pass by advancing the rig's clock by hand. Replies must be scripted before the
// page or click that asks for them.
const QString kLogin = u"/admin/cbt/student/login"_s;
const QString kExams = u"/admin/cbt/student/exams"_s;
const QString kStart = u"/admin/cbt/attempts/start"_s;
const QString kPractice = u"/admin/cbt/student/practice-options"_s;
// The exam id is part of the path, so a test that needs this reply has to open the paper with
// examId=4.
const QString kEssay = u"/admin/cbt/exams/4/essay/view"_s;

// The same values stand in the sign-in reply of signingIn(), which compares the stored student
// with this one as a whole. The class and admission number also make up the exam list's header
// line.
const Student kStudent{14, u"Zainab Bello"_s, u"JS1"_s, u"ZA/2024/14"_s};

// Exam 4 is ready and hides its essay. Exam 5 has no questions and no duration, so it shows as
// "Not ready" with the default 60 minutes, and its essay can be opened. Exam 6 is the second
// startable one, which the tests need to tell one exam's start from another's.
const QByteArray kTwoExams = R"({"success": true, "data": [
    {"id": 4, "subject": "Mathematics", "term": "Second Term", "session": "2025/2026", "duration_minutes": 20,
     "cbt_question_count": 5, "essay_visible": false},
    {"id": 5, "subject": "English Language", "term": "Second Term", "session": "2025/2026",
     "cbt_question_count": 0, "essay_visible": true},
    {"id": 6, "subject": "Civic Education", "term": "Second Term", "session": "2025/2026", "duration_minutes": 15,
     "cbt_question_count": 8}]})";

// The reply names exam 4 whichever tile was pressed, so tests that start another exam look at the
// route and the recorded request, not at the exam in this reply.
const QByteArray kStarted =
    R"({"success": true, "attempt_id": 77, "exam": {"id": 4, "subject": "Mathematics", "duration_minutes": 20}})";

QByteArray png(QColor color) {
    // The full qualification is needed: inside this function a plain call would find only the
    // one-argument png() being defined here, which hides the shared helper of the same name.
    return zorvi::test::png(color, QSize(120, 160));
}

// Exceptions are switched off in the parse, so a body that is not JSON comes back as a discarded
// value, on which contains() is false, instead of throwing here.
Json bodyOf(const RecordedRequest& request) {
    return Json::parse(request.body.toStdString(), nullptr, false);
}

// An object without the key gives an empty string, so two requests that both lacked an id would
// compare equal. startingExams() rules that out by also checking that the first id parses as a
// UUID.
QString requestIdOf(const RecordedRequest& request) {
    return QString::fromStdString(bodyOf(request).value("client_request_id", std::string()));
}

// The connection ends with no HTTP status at all, the case that the row with status -1 in
// failedStarts_data() stands for.
FakeReply dropped() {
    FakeReply reply;
    reply.drop = FakeReply::Drop::BeforeReply;
    return reply;
}

// Builds a 200 reply that waits for releaseHeld(). A held reply with another status has to be put
// together by hand, as signInPressedTwiceWhileBusy() does for its 401.
FakeReply heldJson(QByteArray body) {
    FakeReply reply = FakeReply::json(std::move(body));
    reply.held = true;
    return reply;
}

// A student's window: the fake school, a second host for outside images, the outbox database, a test clock,
// a stored token, a snack-bar host, and a router with the student pages ("/student/attempt" a plain label).
struct StudentRig : StudentWindowRig {
    // Null until show() has run, so snackShows() and snackOffersRetry() may only be called after
    // it.
    SnackBarHost* snacks = nullptr;

    // The clock starts on 4 March 2026 at 10:00, and the picker checks count on that day: its last
    // date is 2026-03-04 and its first 1996-01-01. Pass false for the sign-in tests and for a page
    // without a current student.
    explicit StudentRig(bool signedIn = true) : StudentWindowRig(QDateTime(QDate(2026, 3, 4), QTime(10, 0))) {
        if (signedIn) {
            signInStudent(*container, kStudent);
        }
        // A default for tests that only need a list. Scripting the same method and path again
        // replaces it, which examListPanes() relies on, both for its first reply and for the
        // reload.
        backend.on("GET", kExams, FakeReply::json(kTwoExams));
    }

    // The router and the window, on the page of start (after the test scripted its replies).
    void show(const QString& start = u"/student/exams"_s) {
        // Makes a page builder for a route whose real page is not under test. The name is captured
        // by value because the builder runs after the call that made it has returned. The label
        // shows the location it was opened with.
        const auto stub = [](const QString& name) {
            return [name](ProviderContainer&, const RouteState& state) -> QWidget* {
                auto* label = new QLabel(state.location);
                label->setObjectName(name);
                return label;
            };
        };
        mount({{u"/login"_s, stub(u"adultLogin"_s)},
               {u"/student/login"_s,
                [](ProviderContainer& c, const RouteState&) -> QWidget* { return new StudentLoginScreen(c); }},
               {u"/student/exams"_s,
                [](ProviderContainer& c, const RouteState&) -> QWidget* { return new ExamListScreen(c); }},
               {u"/student/attempt"_s, stub(u"attemptPage"_s)},
               {u"/student/practice"_s,
                [](ProviderContainer& c, const RouteState&) -> QWidget* { return new PracticeScreen(c); }},
               {u"/student/essay"_s,
                [](ProviderContainer& c, const RouteState& state) -> QWidget* {
                    // The id comes from the query, so "/student/essay?examId=4" opens the screen
                    // with examId() 4.
                    return new EssayPaperScreen(c, state.intParameter(u"examId"_s));
                }}},
              start, QSize(800, 640));
        // The host runs on the rig's clock, so a message goes away when a test advances that
        // clock, not after real seconds.
        snacks = SnackBarHost::install(&window, *clock);
    }

    // The page shown (a page that left the router may linger hidden until deleted).
    template <typename T>
    T* page() const {
        for (T* found : window.findChildren<T*>()) {
            // isVisible() is also false when a parent is hidden, so nothing is found before the
            // window is shown. The result can be null, and callers that use it directly count on
            // the page being up.
            if (found->isVisible()) {
                return found;
            }
        }
        return nullptr;
    }

    template <typename T>
    T* dialog() const {
        // Looks through the open dialogs by type, so asking for ModalOverlay also matches classes
        // derived from it. A null result means that none of that type is open, which is what the
        // tests poll for after closing one.
        for (QDialog* open : ModalOverlay::openDialogs(&window)) {
            if (auto* found = qobject_cast<T*>(open)) {
                return found;
            }
        }
        return nullptr;
    }

    bool snackShows(const QString& text) const { return snacks->isShowing() && snacks->currentText() == text; }
    // The pointer is tested first because there may be no action button at all, and a hidden one
    // counts as no offer.
    bool snackOffersRetry() const { return snacks->actionButton() && snacks->actionButton()->isVisible(); }
};

// Presses 8 pixels in from the top left corner instead of the centre that QTest takes by default.
// QVERIFY returns from this helper only: a null widget marks the test as failed, but the calling
// function runs on to its next line.
void click(QWidget* widget) {
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(8, 8));
}

// Picks the date in the open date-of-birth picker and waits for the field to show it.
void pickDate(StudentRig& rig, QDate date) {
    DatePickerDialog* picker = nullptr;
    // The assignment sits inside the polled condition, so the lookup is repeated on each try and
    // the pointer is set once the wait succeeds. The caller must have opened the picker first.
    QTRY_VERIFY((picker = rig.dialog<DatePickerDialog>()));
    // The date is set on the calendar directly, without walking through years and months. Only the
    // press on "OK" hands it to the field.
    picker->monthCalendar()->setSelectedDate(date);
    QTest::mouseClick(picker->action(u"OK"_s), Qt::LeftButton);
    QTRY_VERIFY(!rig.dialog<DatePickerDialog>());
    // The field holds the date as yyyy-MM-dd, the same form the sign-in request carries: 14 May
    // 2013 reads "2013-05-14".
    QTRY_COMPARE(rig.page<StudentLoginScreen>()->dateOfBirthField()->text(), date.toString(u"yyyy-MM-dd"_s));
}

}  // namespace

// Qt Test runs each private slot as a test, once per row of the matching _data slot where there is
// one. The rigs are local to the test functions, so each row starts with a new window, backend and
// database, and no test depends on what another left behind.
class TstStudentScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test and each data row. Test mode points the standard writable locations at
    // separate folders, so files stored through them stay apart from the user's own.
    void init() { QStandardPaths::setTestModeEnabled(true); }

    // Checked before anything is sent; the banner turns the button into "Try again", the field to mend takes the
    // focus, a picked date clears the banner.
    void signInChecksItsFields_data() {
        QTest::addColumn<QString>("admission");
        QTest::addColumn<bool>("withDate");
        QTest::addColumn<QString>("message");
        // Holds the object name of the field that must end up with the focus, looked up with
        // findChild() below.
        QTest::addColumn<QString>("toMend");
        // With both fields empty only the admission number is asked for, which fixes the order of
        // the checks.
        QTest::newRow("both empty: the admission number first")
            << QString() << false << u"Please enter your admission number."_s << u"admissionField"_s;
        // The date is filled in here, so the refusal can only come from the admission number:
        // three spaces count as empty.
        QTest::newRow("only spaces") << u"   "_s << true << u"Please enter your admission number."_s
                                     << u"admissionField"_s;
        QTest::newRow("no date") << u"ZA/2024/14"_s << false << u"Please select your date of birth."_s
                                 << u"dateOfBirthField"_s;
    }
    void signInChecksItsFields() {
        QFETCH(QString, admission);
        QFETCH(bool, withDate);
        QFETCH(QString, message);
        QFETCH(QString, toMend);
        StudentRig rig(false);
        rig.show(u"/student/login"_s);
        // Keyboard focus belongs to the active window, so the focus check further down would not
        // hold in a window that was never activated.
        rig.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));
        auto* screen = rig.page<StudentLoginScreen>();
        QCOMPARE(screen->submitButton()->text(), u"Start exam session"_s);
        screen->admissionField()->setText(admission);
        if (withDate) {
            // The screen's own pickDate() opens the dialog, and the helper of the same name then
            // chooses in it and closes it.
            screen->pickDate();
            pickDate(rig, QDate(2013, 5, 14));
        }
        click(screen->submitButton());
        // Read without waiting, so the check has to finish inside the click itself.
        QCOMPARE(screen->errorText(), message);
        QVERIFY(screen->errorBanner()->isVisible());
        QCOMPARE(screen->errorBanner()->text(), message);
        QCOMPARE(screen->submitButton()->text(), u"Try again"_s);
        // The text stays as it was typed. The row with three spaces still shows three spaces after
        // the refusal.
        QCOMPARE(screen->admissionField()->text(), admission);
        QCOMPARE(rig.backend.requests("POST", kLogin).size(), 0);
        QTRY_VERIFY(holdsFocus(screen->findChild<QWidget*>(toMend)));

        // Any message is cleared by picking a date, even one about the other field: in the first
        // row the admission number is still empty, and the banner goes all the same.
        screen->pickDate();
        pickDate(rig, QDate(2012, 1, 31));
        QTRY_VERIFY(screen->errorText().isEmpty());
        QVERIFY(!screen->errorBanner()->isVisible());
        QCOMPARE(screen->dateOfBirthField()->text(), u"2012-01-31"_s);
    }

    void datePickerRange_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QDate>("initial");
        // With today at 4 March 2026, twelve years back is 2014, and the picker starts on 1
        // January of that year.
        QTest::newRow("empty: 1 January twelve years back") << QString() << QDate(2014, 1, 1);
        QTest::newRow("a date already picked") << u"2013-05-14"_s << QDate(2013, 5, 14);
        // The field's format is yyyy-MM-dd, so "14/05/2013" does not parse and is treated like an
        // empty field.
        QTest::newRow("not a date") << u"14/05/2013"_s << QDate(2014, 1, 1);
    }
    void datePickerRange() {
        QFETCH(QString, field);
        QFETCH(QDate, initial);
        // Today is passed in as an argument, so this test needs neither a rig nor a clock.
        const auto range = StudentLoginScreen::pickerRange(field, QDate(2026, 3, 4));
        QCOMPARE(range.initial, initial);
        // The limits do not depend on the field: 1 January thirty years back (2026 - 30 = 1996) up
        // to and including today.
        QCOMPARE(range.first, QDate(1996, 1, 1));
        QCOMPARE(range.last, QDate(2026, 3, 4));
    }

    // The picker opens on its year list with its own title and offers nothing after today; the trimmed values
    // are sent once however often the button is pressed, and the student lands signed in.
    void signingIn() {
        StudentRig rig(false);
        // Held, so that the form can be examined while the request is still out.
        rig.backend.on("POST", kLogin, heldJson(R"({"success": true, "student": {"id": 14, "name": "Zainab Bello",
                                    "class_name": "JS1", "admission_number": "ZA/2024/14"}})"));
        rig.show(u"/student/login"_s);
        rig.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));
        auto* screen = rig.page<StudentLoginScreen>();
        screen->admissionField()->lineEdit()->setFocus();
        // The spaces around the number are typed on purpose; the body checked below must carry it
        // without them.
        QTest::keyClicks(screen->admissionField()->lineEdit(), u"  ZA/2024/14 "_s);
        // Return in the admission field moves on to the date of birth and does not send the form.
        QTest::keyClick(screen->admissionField()->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(screen->dateOfBirthField()->hasFocusWithin());
        screen->pickDate();
        DatePickerDialog* picker = nullptr;
        QTRY_VERIFY((picker = rig.dialog<DatePickerDialog>()));
        QCOMPARE(picker->accessibleName(), u"Select date of birth"_s);
        QVERIFY(picker->monthCalendar()->isYearListShown());
        // The upper limit follows the rig's clock, not the date of the machine that runs the test.
        QCOMPARE(picker->monthCalendar()->last(), QDate(2026, 3, 4));
        QCOMPARE(picker->monthCalendar()->first(), QDate(1996, 1, 1));
        saveScreenshot(&rig.window, u"student_login_picker"_s);
        pickDate(rig, QDate(2013, 5, 14));
        saveScreenshot(&rig.window, u"student_login"_s);

        click(screen->submitButton());
        // The second press meets a form that is already busy. The request count at the end shows
        // that it sent nothing.
        click(screen->submitButton());
        QVERIFY(screen->isBusy());
        QVERIFY(!screen->admissionField()->isEnabled());
        QVERIFY(!screen->backButton()->isEnabled());
        QTRY_COMPARE(rig.backend.heldCount(), 1);
        // Both sides are dumped from parsed JSON, so spacing does not matter, but an extra or
        // missing field fails the comparison. "  ZA/2024/14 " has become "ZA/2024/14".
        QCOMPARE(bodyOf(rig.backend.requests("POST", kLogin).first()).dump(),
                 Json::parse(R"({"admission_number": "ZA/2024/14", "date_of_birth": "2013-05-14"})").dump());
        rig.backend.releaseHeld();
        QTRY_VERIFY(rig.container->read(studentModeProvider));
        QCOMPARE(rig.container->read(currentStudentProvider), std::optional<Student>(kStudent));
        // Success does not free the form again, so no further sign-in can be sent while the page
        // is still there.
        QVERIFY(screen->isBusy());
        QCOMPARE(rig.backend.requests("POST", kLogin).size(), 1);
    }

    // "Start exam session" pressed twice while the sign-in is out (the whole form is disabled meanwhile): the second
    // press goes nowhere, and the refusal finds the focus on the button, where typing and pressing go on.
    void signInPressedTwiceWhileBusy_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("Space") << Qt::Key_Space;
        QTest::newRow("Return") << Qt::Key_Return;
    }
    void signInPressedTwiceWhileBusy() {
        QFETCH(Qt::Key, key);
        StudentRig rig(false);
        FakeReply refused = FakeReply::json(401, R"({"success": false, "message": "Wrong admission number."})");
        // Set by hand because heldJson() builds replies with status 200 only.
        refused.held = true;
        rig.backend.on("POST", kLogin, refused);
        rig.show(u"/student/login"_s);
        auto* screen = rig.page<StudentLoginScreen>();
        // Both fields are filled directly, since the picker has no part in this test.
        screen->admissionField()->setText(u"ZA/2024/14"_s);
        screen->dateOfBirthField()->setText(u"2013-05-14"_s);
        rig.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));
        screen->submitButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(rig.window.windowHandle(), key);  // as typed: to whatever has the focus
        QTRY_COMPARE(rig.backend.heldCount(), 1);
        // Sent to the window, not to the button, so it reaches whatever has the focus while the
        // form is disabled. Had the focus slipped to another control, this press would act there.
        QTest::keyClick(rig.window.windowHandle(), key);
        rig.backend.releaseHeld();
        QTRY_VERIFY(!screen->isBusy());
        QCOMPARE(screen->errorText(), u"Wrong admission number."_s);
        // Qt takes the focus away from a widget that becomes disabled, so the page has to give it
        // back to the button once the form is enabled again.
        QCOMPARE(QApplication::focusWidget(), screen->submitButton());
        // A Space that landed in the field would have changed this text.
        QCOMPARE(screen->admissionField()->text(), u"ZA/2024/14"_s);
        QCOMPARE(rig.backend.requests("POST", kLogin).size(), 1);
    }

    void signInFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused with the server's words")
            << 401 << QByteArray(R"({"success": false, "message": "Wrong admission number or date of birth."})")
            << u"Wrong admission number or date of birth."_s;
        // The status is 200 and success is true, yet id 0 does not make a student, so the sign-in
        // still fails.
        QTest::newRow("no usable student") << 200 << QByteArray(R"({"success": true, "student": {"id": 0}})")
                                           << u"Server returned an incomplete student record."_s;
        // Status 0 is only a marker for the test body: it holds the reply and moves the clock
        // instead of answering.
        QTest::newRow("no answer within 25 seconds") << 0 << QByteArray()
                                                     << u"The server is taking too long to respond. Check your "
                                                        "internet connection and try again."_s;
    }
    void signInFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        StudentRig rig(false);
        rig.backend.on("POST", kLogin, status == 0 ? heldJson("{}") : FakeReply::json(status, reply));
        rig.show(u"/student/login"_s);
        auto* screen = rig.page<StudentLoginScreen>();
        screen->admissionField()->setText(u"ZA/2024/14"_s);
        screen->dateOfBirthField()->setText(u"2013-05-14"_s);
        // Pressed with the keyboard: the refusal leaves the focus on the button, ready to try again.
        rig.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));
        screen->submitButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(screen->submitButton(), Qt::Key_Space);
        if (status == 0) {
            // The request must be out before the clock moves, so that the 25 seconds run against a
            // pending sign-in.
            QTRY_COMPARE(rig.backend.heldCount(), 1);
            rig.clock->advance(25s);
        }
        QTRY_VERIFY(!screen->isBusy());
        QCOMPARE(screen->errorText(), message);
        QCOMPARE(screen->submitButton()->text(), u"Try again"_s);
        QCOMPARE(QApplication::focusWidget(), screen->submitButton());
        // None of the failures may leave the app in student mode, not even the 200 reply without a
        // usable student.
        QVERIFY(!rig.container->read(studentModeProvider));
        if (status == 401) {
            saveScreenshot(&rig.window, u"student_login_refused"_s);
        }
        // The back button was disabled during the request, so this also shows that it works again
        // after a failure.
        click(screen->backButton());
        QTRY_COMPARE(rig.router->location(), u"/login"_s);
    }

    // The student's header and exams: a ready one to start, one not ready (grey, not startable) whose essay
    // paper still opens, and the default duration for one that names none.
    void examListShowsTheClass() {
        StudentRig rig;
        rig.show();
        auto* screen = rig.page<ExamListScreen>();
        QCOMPARE(screen->scaffold()->title(), u"My exams"_s);
        QCOMPARE(screen->findChild<QLabel*>(u"studentName"_s)->text(), u"Zainab Bello"_s);
        QCOMPARE(screen->findChild<QLabel*>(u"studentDetails"_s)->text(), u"JS1 · ZA/2024/14"_s);
        // The header is read right away from the signed-in student, while the tiles have to wait
        // for the list to arrive.
        QTRY_VERIFY(screen->tile(4));
        StartTile* ready = screen->tile(4);
        QCOMPARE(ready->title(), u"Mathematics"_s);
        QCOMPARE(ready->subtitle(), u"Second Term · 2025/2026"_s);
        QCOMPARE(ready->trailingTop(), u"5 questions"_s);
        QCOMPARE(ready->trailingBottom(), u"20 min"_s);
        QCOMPARE(ready->badgeColor(), QColor(0x2E, 0x7D, 0x32));
        QVERIFY(ready->isStartable());
        // This exam has essay_visible false, so the button is not there at all, rather than being
        // disabled.
        QVERIFY(!ready->findChild<IconButton*>(u"essayButton"_s));
        StartTile* notReady = screen->tile(5);
        QCOMPARE(notReady->trailingTop(), u"Not ready"_s);
        // The reply gives no duration for this exam, so the tile falls back to 60 minutes.
        QCOMPARE(notReady->trailingBottom(), u"60 min"_s);
        QCOMPARE(notReady->badgeColor(), QColor(0x9E, 0x9E, 0x9E));
        QVERIFY(!notReady->isStartable());
        saveScreenshot(&rig.window, u"student_exam_list"_s);

        click(notReady);
        QCOMPARE(rig.backend.requests("POST", kStart).size(), 0);
        auto* essay = notReady->findChild<IconButton*>(u"essayButton"_s);
        QCOMPARE(essay->toolTip(), u"View essay paper"_s);
        // The button sits inside the tile that ignored the previous click; it works although the
        // exam itself cannot be started.
        click(essay);
        QTRY_COMPARE(rig.router->location(), u"/student/essay?examId=5"_s);
        // The paper is pushed on top of the list, so going back returns there. essayPanes() covers
        // the paper opened with nothing underneath.
        QVERIFY(rig.router->canPop());
    }

    void examListPanes_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("action");
        QTest::newRow("no exams") << QByteArray(R"({"success": true, "data": []})") << 200
                                  << u"No published exams for your class yet."_s << u"Refresh"_s;
        // The pane shows the server's own message, and its button offers another try where the
        // empty list offers a refresh.
        QTest::newRow("refused") << QByteArray(R"({"success": false, "message": "Student not found."})") << 404
                                 << u"Student not found."_s << u"Try again"_s;
    }
    void examListPanes() {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, action);
        StudentRig rig;
        // Replaces the list scripted by the rig's constructor. It has to come before show(),
        // because the page asks for its list when it opens.
        rig.backend.on("GET", kExams, FakeReply::json(status, reply));
        rig.show();
        auto* screen = rig.page<ExamListScreen>();
        QTRY_VERIFY(screen->listSlot()->messagePane());
        RefreshableMessage* pane = screen->listSlot()->messagePane();
        QCOMPARE(pane->message(), message);
        QCOMPARE(pane->actionButton()->text(), action);
        QVERIFY(screen->practiceButton()->isEnabled());  // the rest of the page stays usable
        saveScreenshot(&rig.window, u"student_exam_list_"_s + (status == 200 ? u"empty"_s : u"failed"_s));

        // A reload keeps the pane and marks its button busy until the list arrives.
        rig.backend.on("GET", kExams, heldJson(kTwoExams));
        click(pane->actionButton());
        QTRY_COMPARE(rig.backend.heldCount(), 1);
        // The same pointer as before: a reload must not rebuild the pane, or the button just
        // pressed would vanish under the user.
        QCOMPARE(screen->listSlot()->messagePane(), pane);
        QVERIFY(pane->isBusy());
        rig.backend.releaseHeld();
        QTRY_VERIFY(screen->tile(4));
    }

    // One start at a time; its request id stays with the exam for the page's life, a second exam gets its
    // own, and a new page starts afresh.
    void startingExams() {
        StudentRig rig;
        // Held, so that the second click and the checks below meet a start that is still running.
        rig.backend.on("POST", kStart, heldJson(kStarted));
        rig.show();
        auto* screen = rig.page<ExamListScreen>();
        QTRY_VERIFY(screen->tile(4));
        click(screen->tile(4));
        click(screen->tile(4));
        // Set within the click, before any reply, and this is what turns the second click away.
        QCOMPARE(screen->startingExamId(), std::optional<qint64>(4));
        QVERIFY(screen->tile(4)->isStarting());
        QVERIFY(!screen->tile(6)->isStarting());
        // While exam 4 starts, the others cannot be started either, but only the pressed tile
        // shows progress.
        QVERIFY(!screen->tile(6)->isStartable());
        QVERIFY(screen->startProgress()->isVisible());
        QVERIFY(!screen->practiceButton()->isEnabled());
        // The practice button on the page is blocked during a start, while the action in the app
        // bar stays usable.
        QVERIFY(screen->practiceAction()->isEnabled());
        saveScreenshot(&rig.window, u"student_exam_list_starting"_s);
        QTRY_COMPARE(rig.backend.heldCount(), 1);
        rig.backend.releaseHeld();
        QTRY_COMPARE(rig.router->location(), u"/student/attempt"_s);
        QCOMPARE(rig.container->read(activeAttemptProvider)->attemptId, 77);
        const QList<RecordedRequest> first = rig.backend.requests("POST", kStart);
        QCOMPARE(first.size(), 1);
        const Json body = bodyOf(first.first());
        QCOMPARE(body["student_id"], 14);
        QCOMPARE(body["exam_id"], 4);
        QCOMPARE(body["mode"], "exam");
        // Subject and class belong to standalone practice; an exam is named by its id alone.
        QVERIFY(!body.contains("subject") && !body.contains("class_name"));

        // The earlier script holds its replies, so without this one the next starts would never be
        // answered.
        rig.backend.on("POST", kStart, FakeReply::json(kStarted));
        rig.router->go(u"/student/exams"_s);  // back from the exam: the same page
        // The list page was kept while the attempt was open. Its request ids live with this
        // object, so the comparison below depends on getting the same one back.
        QCOMPARE(rig.page<ExamListScreen>(), screen);
        QVERIFY(!screen->startingExamId());
        QVERIFY(screen->tile(6)->isStartable());
        click(screen->tile(4));
        QTRY_COMPARE(rig.router->location(), u"/student/attempt"_s);
        rig.router->go(u"/student/exams"_s);
        click(screen->tile(6));
        QTRY_COMPARE(rig.router->location(), u"/student/attempt"_s);
        QList<RecordedRequest> starts = rig.backend.requests("POST", kStart);
        QCOMPARE(starts.size(), 3);
        // Requests 0 and 1 both started exam 4 and share one id; request 2 started exam 6 and has
        // its own.
        QCOMPARE(requestIdOf(starts.at(1)), requestIdOf(starts.at(0)));
        QVERIFY(requestIdOf(starts.at(2)) != requestIdOf(starts.at(0)));
        QVERIFY(!QUuid::fromString(requestIdOf(starts.at(0))).isNull());

        // Going to the sign-in page drops the list page, so the next visit builds a new one with
        // no remembered ids.
        rig.router->go(u"/student/login"_s);
        rig.router->go(u"/student/exams"_s);
        auto* fresh = rig.page<ExamListScreen>();
        QTRY_VERIFY(fresh->tile(4));
        click(fresh->tile(4));
        QTRY_COMPARE(rig.backend.requests("POST", kStart).size(), 4);
        // The same exam as in request 0, but started from the new page, so the id differs.
        QVERIFY(requestIdOf(rig.backend.requests("POST", kStart).at(3)) != requestIdOf(starts.at(0)));
    }

    void failedStarts_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Says whether the message offers a retry. A server error and a lost connection do; a
        // refused session, a submitted exam and a reply without an attempt do not.
        QTest::addColumn<bool>("retry");
        QTest::newRow("server error") << 500 << u"Exam service unavailable."_s << true;
        QTest::newRow("session refused") << 401 << u"Please sign in again."_s << false;
        QTest::newRow("already submitted") << 409 << u"You have already submitted this exam."_s << false;
        QTest::newRow("no attempt in the reply") << 200 << u"Server did not return an attempt. Try again."_s << false;
        // The empty text tells the test not to compare the wording, and -1 selects the dropped
        // connection.
        QTest::newRow("connection lost") << -1 << QString() << true;
    }
    void failedStarts() {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(bool, retry);
        StudentRig rig;
        // For the 200 row the body says success but carries no attempt, which must count as a
        // failed start. The other rows carry success false and their message.
        const QByteArray refusal = QByteArray::fromStdString(
            status == 200 ? Json{{"success", true}}.dump()
                          : Json{{"success", false}, {"message", message.toStdString()}}.dump());
        rig.backend.on("POST", kStart, status < 0 ? dropped() : FakeReply::json(status, refusal));
        rig.show();
        auto* screen = rig.page<ExamListScreen>();
        QTRY_VERIFY(screen->tile(4));
        click(screen->tile(4));
        QTRY_VERIFY(rig.snacks->isShowing());
        if (!message.isEmpty()) {
            QCOMPARE(rig.snacks->currentText(), message);
        }
        QCOMPARE(rig.snackOffersRetry(), retry);
        QVERIFY(rig.snacks->closeButton()->isVisible());
        QVERIFY(!screen->startingExamId());
        // After a failure the tile is free again, whether or not the message offers a retry.
        QVERIFY(screen->tile(4)->isStartable());
        QCOMPARE(rig.router->location(), u"/student/exams"_s);
        if (status == 500) {
            saveScreenshot(&rig.window, u"student_exam_start_failed"_s);
        }
        rig.clock->advance(8s);
        // Checked without polling, since advancing the test clock is what ends the message. Eight
        // seconds are enough with and without a retry button.
        QVERIFY(!rig.snacks->isShowing());
        if (retry) {
            // The first message has expired and taken its button along, so the start is made to
            // fail once more to get a new one.
            click(screen->tile(4));
            QTRY_VERIFY(rig.snackOffersRetry());
            // Scripted only after the second failure is on screen, so the success goes to the
            // retry and not to the click before it.
            rig.backend.on("POST", kStart, FakeReply::json(kStarted));
            click(rig.snacks->actionButton());
            QTRY_COMPARE(rig.router->location(), u"/student/attempt"_s);
            const QList<RecordedRequest> starts = rig.backend.requests("POST", kStart);
            // Three requests went out: the first start, the second click and the retry. The last
            // carries the same id as the first, so repeating a start whose reply was lost does not
            // look like a new one.
            QCOMPARE(requestIdOf(starts.last()), requestIdOf(starts.first()));
        }
    }

    // "Log out?" names the answers still waiting; "Cancel" stays, "Log out" forgets the student.
    void loggingOut_data() {
        QTest::addColumn<int>("pending");
        QTest::newRow("nothing waiting") << 0;
        QTest::newRow("three answers waiting") << 3;
    }
    void loggingOut() {
        QFETCH(int, pending);
        StudentRig rig;
        auto outbox = rig.container->read(outboxRepositoryProvider);
        for (int i = 1; i <= pending; ++i) {
            // Each answer gets its own key, from "attempt:5:q:1" to "attempt:5:q:3" in the second
            // row. With pending 0 the loop adds nothing.
            const QString key = u"attempt:5:q:"_s + QString::number(i);
            QVERIFY(await(outbox->enqueue(key, u"/x"_s, true, key, Json::object(), u"student"_s, u"student"_s)).ok());
        }
        // The rows went straight into the repository, so the provider is told to count again.
        rig.container->invalidate(pendingCountProvider);
        rig.show();
        auto* screen = rig.page<ExamListScreen>();
        // The count loads asynchronously. Clicking before it has arrived could open the dialog
        // with the wrong number.
        QTRY_COMPARE(rig.container->read(pendingCountProvider).valueOrPrevious(), std::optional<int>(pending));
        click(screen->logOutAction());
        QTRY_VERIFY(rig.dialog<AlertDialog>());
        QCOMPARE(rig.dialog<AlertDialog>()->title(), u"Log out?"_s);
        // The expected text comes from the shared function, so this checks that the dialog was
        // given the right count, not how the sentence is worded.
        QCOMPARE(rig.dialog<AlertDialog>()->text(), studentLogoutDialogText(pending));
        QTest::mouseClick(rig.dialog<AlertDialog>()->action(u"Cancel"_s), Qt::LeftButton);
        QTRY_VERIFY(!rig.dialog<AlertDialog>());
        QVERIFY(rig.container->read(currentStudentProvider));

        click(screen->logOutAction());
        QTRY_VERIFY(rig.dialog<AlertDialog>());
        QTest::mouseClick(rig.dialog<AlertDialog>()->action(u"Log out"_s), Qt::LeftButton);
        QTRY_VERIFY(!rig.container->read(currentStudentProvider));
        QVERIFY(!rig.container->read(studentModeProvider));
        // Signing out leaves the waiting answers in the outbox: three before, three after, still
        // under the same owner they were stored with.
        QCOMPARE(*await(outbox->pendingCount(u"student"_s, u"student"_s)).value, pending);
    }

    // Without a current student only a spinner shows; the app bar still leads to practice.
    void examListWithoutAStudent() {
        StudentRig rig(false);
        rig.show();
        auto* screen = rig.page<ExamListScreen>();
        QCOMPARE(screen->listSlot()->kind(), LoaderSlot::Kind::Spinner);
        QVERIFY(!screen->practiceButton()->isVisible());
        // The rig did script a list, so no request here means that the page never asked for one
        // without a student.
        QCOMPARE(rig.backend.requests("GET", kExams).size(), 0);
        click(screen->practiceAction());
        QTRY_COMPARE(rig.router->location(), u"/student/practice"_s);
    }

    void practiceLists_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QStringList>("subtitles");
        QTest::addColumn<QStringList>("durations");
        // The standalone set names no duration, so its tile shows the default of 60 minutes.
        QTest::newRow("both kinds") << QByteArray(R"({"success": true, "exam_practice": [
                   {"exam_id": 3, "subject": "Basic Science", "term": "First Term", "session": "2025/2026",
                    "duration_minutes": 15, "question_count": 12}],
                 "standalone_practice": [{"subject": "Computer Studies", "class_name": "JS1", "question_count": 2}]})")
                                    << QStringList{u"FROM CLOSED EXAMS"_s, u"STANDALONE PRACTICE"_s}
                                    << QStringList{u"First Term · 2025/2026 · 12 questions"_s, u"JS1 · 2 questions"_s}
                                    << QStringList{u"15 min"_s, u"60 min"_s};
        // An empty kind leaves out its heading as well as its tiles.
        QTest::newRow("standalone only") << QByteArray(
                                                R"({"success": true, "exam_practice": [], "standalone_practice": [
                   {"subject": "Computer Studies", "class_name": "JS1", "duration_minutes": 10,
                    "question_count": 2}]})")
                                         << QStringList{u"STANDALONE PRACTICE"_s} << QStringList{u"JS1 · 2 questions"_s}
                                         << QStringList{u"10 min"_s};
        QTest::newRow("nothing") << QByteArray(R"({"success": true, "exam_practice": [], "standalone_practice": []})")
                                 << QStringList() << QStringList() << QStringList();
    }
    void practiceLists() {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, headings);
        QFETCH(QStringList, subtitles);
        QFETCH(QStringList, durations);
        StudentRig rig;
        rig.backend.on("GET", kPractice, FakeReply::json(reply));
        rig.show(u"/student/practice"_s);
        auto* screen = rig.page<PracticeScreen>();
        QCOMPARE(screen->scaffold()->title(), u"Practice"_s);
        // Waits for either outcome, because the row without practice ends in the empty pane and
        // never reaches content.
        QTRY_VERIFY(screen->optionsSlot()->kind() == LoaderSlot::Kind::Content ||
                    screen->optionsSlot()->kind() == LoaderSlot::Kind::Empty);
        // No expected headings marks the row for the empty message. There are no tiles to compare,
        // so the test ends here.
        if (headings.isEmpty()) {
            QCOMPARE(screen->optionsSlot()->messagePane()->message(),
                     u"No practice content is available for your class yet."_s);
            return;
        }
        QStringList shownHeadings;
        for (const QLabel* label : screen->findChildren<QLabel*>(u"sectionLabel"_s)) {
            shownHeadings << label->text();
        }
        // The lists are compared in order, so closed exams must come before the standalone sets.
        QCOMPARE(shownHeadings, headings);
        QStringList shownSubtitles;
        QStringList shownDurations;
        for (const StartTile* tile : screen->tiles()) {
            shownSubtitles << tile->subtitle();
            // On these tiles the duration is the upper trailing text. On the exam list that place
            // holds the number of questions and the duration stands below it.
            shownDurations << tile->trailingTop();
        }
        QCOMPARE(shownSubtitles, subtitles);
        QCOMPARE(shownDurations, durations);
        if (headings.size() == 2) {
            saveScreenshot(&rig.window, u"student_practice"_s);
        }
    }

    // A practice on a closed exam names the exam only, a standalone set its subject and class; every start
    // and retry has a new request id; while one starts, every tile waits and only that one spins.
    void startingPractice() {
        StudentRig rig;
        rig.backend.on("GET", kPractice, FakeReply::json(R"({"success": true, "exam_practice": [
            {"exam_id": 3, "subject": "Basic Science", "term": "First Term", "session": "2025/2026",
             "question_count": 12}],
          "standalone_practice": [{"subject": "Computer Studies", "class_name": "JS1", "question_count": 2}]})"));
        // Starts from the exam list so that the practice page is reached through its button, as a
        // student would reach it.
        rig.show();
        QTRY_VERIFY(rig.page<ExamListScreen>()->tile(4));
        click(rig.page<ExamListScreen>()->practiceButton());
        QTRY_COMPARE(rig.router->location(), u"/student/practice"_s);
        auto* screen = rig.page<PracticeScreen>();
        QTRY_COMPARE(screen->tiles().size(), 2);
        // A refusal with status 200, held so that both tiles can be checked during the start.
        rig.backend.on("POST", kStart, heldJson(R"({"success": false, "message": "Busy."})"));
        click(screen->tiles().at(1));
        QVERIFY(screen->tiles().at(1)->isStarting());
        QVERIFY(!screen->tiles().at(0)->isStarting());
        QVERIFY(!screen->tiles().at(0)->isStartable() && !screen->tiles().at(1)->isStartable());
        // Ignored while the other tile is starting; one held request and the total of four at the
        // end confirm it.
        click(screen->tiles().at(0));
        QTRY_COMPARE(rig.backend.heldCount(), 1);
        FakeReply failed = FakeReply::json(503, R"({"success": false, "message": "Busy."})");
        // Scripted while the first reply is still held. It applies to the next request only: the
        // held one still arrives as the 200 refusal, as the missing retry offer shows.
        rig.backend.on("POST", kStart, failed);
        rig.backend.releaseHeld();
        QTRY_VERIFY(rig.snackShows(u"Busy."_s));
        QVERIFY(!rig.snackOffersRetry());  // a 200 refusal: final
        QVERIFY(screen->tiles().at(0)->isStartable());
        click(screen->tiles().at(1));
        QTRY_VERIFY(rig.snackOffersRetry());
        rig.backend.on("POST", kStart, FakeReply::json(R"({"success": true, "attempt_id": 90, "exam": {"id": null,
                                           "subject": "Computer Studies", "class_name": "JS1"}})"));
        click(rig.snacks->actionButton());
        QTRY_COMPARE(rig.router->location(), u"/student/attempt"_s);
        // The reply's exam id is null for a standalone set, and the attempt must keep it as absent
        // instead of turning it into a number.
        QVERIFY(!rig.container->read(activeAttemptProvider)->examId);

        // Returns to the same practice page, whose tiles must be startable again after the
        // finished start.
        rig.router->pop();
        QTRY_COMPARE(rig.router->location(), u"/student/practice"_s);
        click(screen->tiles().at(0));
        QTRY_COMPARE(rig.router->location(), u"/student/attempt"_s);
        const QList<RecordedRequest> starts = rig.backend.requests("POST", kStart);
        // In order: the refusal with 200, the 503, the retry of that one, and the practice on the
        // closed exam.
        QCOMPARE(starts.size(), 4);
        QSet<QString> ids;
        for (const RecordedRequest& start : starts) {
            ids.insert(requestIdOf(start));
        }
        // A set drops duplicates, so four entries mean four different ids. Even the retry gets a
        // new one, unlike on the exam list, where the id stays with the exam.
        QCOMPARE(ids.size(), 4);
        const Json standalone = bodyOf(starts.at(2));
        QVERIFY(!standalone.contains("exam_id"));
        QCOMPARE(standalone["mode"], "practice");
        QCOMPARE(standalone["subject"], "Computer Studies");
        QCOMPARE(standalone["class_name"], "JS1");
        const Json onExam = bodyOf(starts.at(3));
        QCOMPARE(onExam["exam_id"], 3);
        QCOMPARE(onExam["mode"], "practice");
        QVERIFY(!onExam.contains("subject") && !onExam.contains("class_name"));
    }

    void absoluteUrls_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("url");
        // A leading slash does not replace the base's own path: "/files/p1.png" under ".../api/"
        // keeps "/api", where ordinary URL resolution would drop it.
        QTest::newRow("rooted, base with slash")
            << u"http://h:1/api/"_s << u"/files/p1.png"_s << u"http://h:1/api/files/p1.png"_s;
        QTest::newRow("relative, base with slash")
            << u"http://h:1/api/"_s << u"files/p1.png"_s << u"http://h:1/api/files/p1.png"_s;
        // A base without a closing slash gets one, so the host and "files" do not run together.
        QTest::newRow("relative, base without slash")
            << u"http://h:1"_s << u"files/p1.png"_s << u"http://h:1/files/p1.png"_s;
        QTest::newRow("absolute") << u"http://h:1/"_s << u"https://cdn.example/p.png"_s
                                  << u"https://cdn.example/p.png"_s;
    }
    void absoluteUrls() {
        QFETCH(QString, base);
        QFETCH(QString, page);
        QFETCH(QString, url);
        QCOMPARE(EssayPaperScreen::absoluteUrl(base, page), url);
    }

    // Three pages, one of them elsewhere: the token goes home only; a failed page fails alone and loads on a
    // click; the enlarged view names its page.
    void readingTheEssayPaper() {
        StudentRig rig;
        // The second fake host is a different origin from the API, so no token may travel to it.
        const QString far = rig.elsewhere.baseUrl().toString() + u"/scan/p3.png"_s;
        // The three pages use the three forms of address: rooted, relative and absolute.
        rig.backend.on(
            "GET", kEssay,
            FakeReply::json(QByteArray::fromStdString(
                Json{{"success", true}, {"data", {{"page_urls", {"/essay/p1.png", "essay/p2.png", far.toStdString()}}}}}
                    .dump())));
        // Answers with the image only when the stored token comes along, so page 1 being shown
        // proves that it was sent.
        rig.backend.on("GET", u"/essay/p1.png"_s, [](const RecordedRequest& request) {
            return request.header("authorization") == "Bearer token-1" ? FakeReply::bytes(png(Qt::white), "image/png")
                                                                       : FakeReply::json(401, "{}");
        });
        rig.backend.on("GET", u"/essay/p2.png"_s, FakeReply::json(404, "{}"));
        rig.elsewhere.on("GET", u"/scan/p3.png"_s, FakeReply::bytes(png(Qt::lightGray), "image/png"));
        // The list is opened first and the paper pushed onto it, so that going back at the end has
        // somewhere to return to.
        rig.show();
        rig.router->push(u"/student/essay?examId=4"_s);
        auto* screen = rig.page<EssayPaperScreen>();
        QCOMPARE(screen->examId(), 4);
        QCOMPARE(screen->scaffold()->title(), u"Essay paper"_s);
        QTRY_COMPARE(screen->pageLabels(), QStringList({u"Page 1 of 3"_s, u"Page 2 of 3"_s, u"Page 3 of 3"_s}));
        QTRY_VERIFY(screen->tokenRead());
        // The size is tested first, since at() must not be called on a shorter list while the
        // pages are still loading.
        QTRY_VERIFY(screen->pageImages().size() == 3 &&
                    screen->pageImages().at(0)->status() == RetryableNetworkImage::Status::Shown &&
                    screen->pageImages().at(1)->status() == RetryableNetworkImage::Status::Failed &&
                    screen->pageImages().at(2)->status() == RetryableNetworkImage::Status::Shown);
        // Page 3 was shown above, so this host did receive a request and the loop has something to
        // check.
        for (const RecordedRequest& request : rig.elsewhere.requests()) {
            QVERIFY(!request.hasHeader("authorization"));
        }
        QCOMPARE(screen->pageImages().at(0)->url(), rig.backend.baseUrl().toString() + u"/essay/p1.png"_s);
        QVERIFY(screen->pageImages().at(1)->findChild<QLabel*>(u"tapToRetry"_s)->isVisible());
        saveScreenshot(&rig.window, u"student_essay_paper"_s);

        rig.backend.on("GET", u"/essay/p2.png"_s, FakeReply::bytes(png(Qt::yellow), "image/png"));
        RetryableNetworkImage* second = screen->pageImages().at(1);
        // The identity has to change within the click itself. That marks a new load, so the failed
        // result is not simply kept.
        const QString before = second->identity();
        click(second);
        QVERIFY(second->identity() != before);
        QTRY_COMPARE(second->status(), RetryableNetworkImage::Status::Shown);

        // Zoom in place stays within its limits.
        ZoomPanImage* view = screen->pageImages().at(0)->view();
        view->setZoom(10);
        // On the page the zoom runs from 1.0 to 4.0, so 10 becomes 4.0 and 0.1 becomes 1.0.
        QCOMPARE(view->zoom(), 4.0);
        view->setZoom(0.1);
        QCOMPARE(view->zoom(), 1.0);

        click(screen->pageImages().at(2)->view());
        QTRY_VERIFY(rig.dialog<ModalOverlay>());
        ModalOverlay* enlarged = rig.dialog<ModalOverlay>();
        QCOMPARE(enlarged->findChild<QLabel*>(u"pageLabel"_s)->text(), u"Page 3 of 3"_s);
        // The overlay has an image of its own with its own load, so its status is waited for
        // again.
        auto* big = enlarged->findChild<RetryableNetworkImage*>();
        QTRY_COMPARE(big->status(), RetryableNetworkImage::Status::Shown);
        big->view()->setZoom(0.1);
        // The enlarged view has wider limits than the page, 0.8 to 6.0: 0.1 becomes 0.8 and 9
        // becomes 6.0.
        QCOMPARE(big->view()->zoom(), 0.8);
        big->view()->setZoom(9);
        QCOMPARE(big->view()->zoom(), 6.0);
        saveScreenshot(&rig.window, u"student_essay_enlarged"_s);
        click(enlarged->findChild<IconButton*>(u"closeButton"_s));
        QTRY_VERIFY(!rig.dialog<ModalOverlay>());

        // The signal is raised directly, so what is tested is the screen's answer to it and not
        // the back button itself.
        Q_EMIT screen->scaffold()->backRequested();
        QTRY_COMPARE(rig.router->location(), u"/student/exams"_s);
    }

    void essayPanes_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("goBack");
        // An empty page list means that the paper is still to be prepared, so the pane has no
        // second button. A reply with no data at all means there is no paper, and only then is
        // there a way back.
        QTest::newRow("not prepared yet")
            << QByteArray(R"({"success": true, "data": {"page_urls": [], "pages": []}})")
            << u"The essay paper for this exam has not been prepared yet. Please contact the exam supervisor."_s
            << false;
        QTest::newRow("no paper") << QByteArray(R"({"status": "success"})") << u"No essay paper for this exam."_s
                                  << true;
    }
    void essayPanes() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        QFETCH(bool, goBack);
        StudentRig rig;
        rig.backend.on("GET", kEssay, FakeReply::json(reply));
        // Opened directly as the first page, so there is nothing to pop. The way back has to name
        // the exam list itself.
        rig.show(u"/student/essay?examId=4"_s);
        auto* screen = rig.page<EssayPaperScreen>();
        QTRY_VERIFY(screen->paperSlot()->messagePane());
        RefreshableMessage* pane = screen->paperSlot()->messagePane();
        QCOMPARE(pane->message(), message);
        QCOMPARE(pane->secondaryButton() != nullptr, goBack);
        if (goBack) {
            QVERIFY(!rig.router->canPop());
            click(pane->secondaryButton());  // nothing underneath: to the exam list
            QTRY_COMPARE(rig.router->location(), u"/student/exams"_s);
        }
    }

    // The first load waits with "Go back" offered after 10 seconds.
    void essayLoadingIsPatient() {
        StudentRig rig;
        rig.backend.on("GET", kEssay, heldJson(R"({"success": true, "data": {"page_urls": ["p1.png"]}})"));
        rig.show(u"/student/essay?examId=4"_s);
        auto* screen = rig.page<EssayPaperScreen>();
        RefreshableLoading* loading = screen->paperSlot()->loadingPane();
        QVERIFY(loading);
        // The clock moves before the test has seen the request arrive, so the 10 seconds count
        // from the opening of the pane.
        rig.clock->advance(10s);
        QVERIFY(loading->isSlow());
        QCOMPARE(loading->secondaryButton()->text(), u"Go back"_s);
        QTRY_COMPARE(rig.backend.heldCount(), 1);
        rig.backend.releaseHeld();
        // Being slow does not give up the load: a late reply still replaces the pane with the
        // paper.
        QTRY_COMPARE(screen->pageLabels(), QStringList{u"Page 1 of 1"_s});
    }
};

// Provides main() with a QApplication, which widgets need. The generated moc code is included
// below because the class with Q_OBJECT is defined in a .cpp file, not in a header.
QTEST_MAIN(TstStudentScreens)
#include "tst_student_screens.moc"
