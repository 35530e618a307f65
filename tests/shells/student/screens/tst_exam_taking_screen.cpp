// The exam page driven as a student would against the fake backend and the real outbox: loading, choosing
// with the mouse and the keys, the navigator, the confirmation, submission, the result and the corrections
// with their 10-second notice on the test clock, leaving, the time-up lock, the image prefetch that sends the
// token only to the API's own origin, and the exam list loaded again after a submission. Pictures of the main
// states.

#include <QBuffer>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>

#include "core/auth/auth_providers.h"
#include "core/auth/router/router.h"
#include "core/auth/router/router_view.h"
#include "core/db/db_providers.h"
#include "core/platform/platform_providers.h"
#include "core/sync/sync_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/banner.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/button.h"
#include "core/ui/icon_button.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/theme.h"
#include "shells/shared/widgets/network_image_cache.h"
#include "shells/shared/widgets/question_image.h"
#include "shells/student/data/student_providers.h"
#include "shells/student/screens/exam_list_screen.h"
#include "shells/student/screens/exam_result_page.h"
#include "shells/student/screens/exam_taking_screen.h"
#include "shells/student/widgets/loader_slot.h"
#include "shells/student/widgets/option_tile.h"
#include "shells/student/widgets/question_html.h"
#include "shells/student/widgets/refreshable_loading.h"
#include "shells/student/widgets/start_tile.h"
#include "shells/student/widgets/timer_chip.h"
#include "tests/core/sync/outbox_test_rig.h"
#include "tests/shells/student/screens/student_window_rig.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/screenshots.h"
#include "tests/support/text_fit.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

const QString kQuestions = u"/admin/cbt/attempts/12/questions"_s;

QByteArray questionsReply(const QString& farImage) {
    Json q1{{"id", 101},
            {"question_text", ("What is H<sub>2</sub>O called?<br><img src=\"/img/beaker.png\"><img src=\"" +
                               farImage.toStdString() + "\">")},
            {"options", {{"a", "Water"}, {"b", "x<sup>2</sup>"}, {"c", "Salt"}, {"d", "Sand"}}}};
    Json q2{
        {"id", 102}, {"question_text", "Pick <b>two</b>"}, {"options", {{"d", "Four"}, {"b", "Two"}, {"f", "Six"}}}};
    Json q3{{"id", 103}, {"question_text", "Last one"}, {"options", {{"a", "Yes"}, {"b", "No"}}}};
    return QByteArray::fromStdString(Json{{"success", true}, {"questions", {q1, q2, q3}}}.dump());
}

const QString kExamList = u"/admin/cbt/student/exams"_s;

// The class's one exam, as the school reports it before and after the student's submission.
QByteArray examListReply(bool submitted) {
    const Json exam{{"id", 4},
                    {"subject", "Basic Science"},
                    {"term", "Second Term"},
                    {"session", submitted ? "2024/2025 · Submitted" : "2024/2025"},
                    {"duration_minutes", 30},
                    {"cbt_question_count", 3}};
    return QByteArray::fromStdString(Json{{"success", true}, {"data", Json::array({exam})}}.dump());
}

// The school's side of a sitting: whether the exam was submitted, and how the next list read is answered.
struct SittingSchool {
    std::atomic<bool> submitted = false;
    std::atomic<bool> holdNextRead = false;  // until the backend's releaseHeld()
    std::atomic<bool> gateNextRead = false;  // until open(), whatever releaseHeld() does
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::once_flag once;

    void open() {
        std::call_once(once, [this] { gate.set_value(); });
    }

    // The list, a start of attempt 12 and its submission.
    static void script(FakeBackend& backend, std::shared_ptr<SittingSchool> school) {
        backend.on("GET", kExamList, [school](const RecordedRequest&) {
            FakeReply reply = FakeReply::json(examListReply(school->submitted));  // as of the request
            if (school->gateNextRead.exchange(false)) {
                school->opened.wait();
            }
            reply.held = school->holdNextRead.exchange(false);
            return reply;
        });
        backend.on("POST", u"/admin/cbt/attempts/start"_s, FakeReply::json(R"({"success": true, "attempt_id": 12,
                                       "exam": {"id": 4, "subject": "Basic Science", "duration_minutes": 30}})"));
        backend.on("POST", u"/admin/cbt/attempts/12/submit"_s, [school](const RecordedRequest&) {
            school->submitted = true;
            return FakeReply::json(R"({"success": true, "cbt_correct": 1, "cbt_total": 3})");
        });
    }
};

QByteArray examPng(QColor color) {
    return zorvi::test::png(color, QSize(120, 80));
}

// A student's world: the fake school, a second host for outside images, the real outbox, a test clock, a
// stored token, and a router with the exam list and the exam page in a window. The list is a stand-in, or, with
// a school, the real one with a student signed in.
struct ExamRig : StudentWindowRig {
    explicit ExamRig(std::shared_ptr<SittingSchool> school = nullptr)
        : StudentWindowRig(QDateTime(QDate(2025, 3, 4), QTime(10, 0))) {
        backend.setFallback(FakeReply::ok());
        backend.on("GET", kQuestions,
                   FakeReply::json(questionsReply(elsewhere.baseUrl().toString() + u"/img/far.png"_s)));
        // The school's images need the token.
        backend.on("GET", u"/img/beaker.png"_s, [](const RecordedRequest& request) {
            return request.header("authorization") == "Bearer token-1"
                       ? FakeReply::bytes(examPng(Qt::cyan), "image/png")
                       : FakeReply::json(401, "{}");
        });
        elsewhere.on("GET", u"/img/far.png"_s, FakeReply::bytes(examPng(Qt::magenta), "image/png"));
        const bool realList = school != nullptr;
        if (realList) {
            SittingSchool::script(backend, std::move(school));
            signInStudent(*container, Student{14, u"Zainab Bello"_s, u"JS1"_s, u"ZA/2024/14"_s});
        }
        mount({{u"/student/exams"_s,
                [realList](ProviderContainer& c, const RouteState&) -> QWidget* {
                    return realList ? static_cast<QWidget*>(new ExamListScreen(c)) : new QLabel(u"My exams"_s);
                }},
               {u"/student/attempt"_s,
                [](ProviderContainer& c, const RouteState&) -> QWidget* { return new ExamTakingScreen(c); }}},
              u"/student/exams"_s, QSize(900, 720));
    }

    void open(int minutes = 30) {
        const Json reply{{"attempt_id", 12},
                         {"exam", {{"id", 4}, {"subject", "Basic Science"}, {"duration_minutes", minutes}}}};
        container->read(activeAttemptProvider.controller())->set(AttemptStart::fromJson(reply, clock));
        router->push(u"/student/attempt"_s);
    }

    ExamTakingScreen* screen() const { return window.findChild<ExamTakingScreen*>(); }
    AttemptState state() const { return container->read(attemptControllerProvider); }

    template <typename T>
    T* dialog(const QString& name) const {
        const auto found = window.findChildren<T*>(name);
        for (T* d : found) {
            if (d->isVisible()) {
                return d;
            }
        }
        return nullptr;
    }

    QList<OutboxRow> rows() const { return tableRows(dir.path()); }

    // Answers sent to the school are cut off unanswered, so that their rows stay in the outbox (sent at once,
    // they would leave it before a test looks).
    void keepAnswersQueued() {
        backend.on("POST", u"/admin/cbt/attempts/12/answer"_s, [](const RecordedRequest&) {
            FakeReply cut;
            cut.drop = FakeReply::Drop::BeforeReply;
            return cut;
        });
    }
};

QStringList tileLetters(const ExamTakingScreen* screen) {
    QStringList letters;
    for (const OptionTile* tile : screen->optionTiles()) {
        letters << tile->letter();
    }
    return letters;
}

void clickTile(ExamTakingScreen* screen, const QString& letter) {
    for (OptionTile* tile : screen->optionTiles()) {
        if (tile->letter() == letter) {
            QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(4, 4));
            return;
        }
    }
    QFAIL(qPrintable(u"no tile "_s + letter));
}

}  // namespace

class TstExamTakingScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withoutAnOpenAttempt() {
        ExamRig rig;
        rig.router->push(u"/student/attempt"_s);
        ExamTakingScreen* screen = rig.screen();
        QVERIFY(screen);
        QCOMPARE(screen->mode(), ExamTakingScreen::Mode::NoAttempt);
        QCOMPARE(screen->findChild<QLabel*>(u"noExamText"_s)->text(), u"No exam is open."_s);
        QTest::mouseClick(screen->findChild<Button*>(u"backToExamsButton"_s), Qt::LeftButton);
        QTRY_COMPARE(rig.router->location(), u"/student/exams"_s);
        QCOMPARE(rig.backend.requests("GET", kQuestions).size(), 0);
    }

    // The whole sitting: questions with a formula and images (the token sent only home), choices by mouse
    // and keys, the navigator, the confirmation, the submission, the score and the corrections after the
    // slow notice.
    // At the window's smallest size the app bar keeps its title, clock and actions, and the question, its options
    // and the bottom bar read whole.
    void aQuestionInANarrowWindow() {
        ExamRig rig;
        rig.window.resize(360, 520);
        rig.open();
        ExamTakingScreen* screen = rig.screen();
        QTRY_COMPARE(screen->mode(), ExamTakingScreen::Mode::Taking);
        QCoreApplication::processEvents();
        QVERIFY(!saveScreenshot(&rig.window, u"student_exam_question_narrow"_s).isNull());
        const QStringList cut = textsCutWithoutEllipsis(&rig.window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
        QVERIFY(screen->timerChip()->isVisible());
        QVERIFY(
            QRect(QPoint(0, 0), rig.window.size())
                .contains(QRect(screen->timerChip()->mapTo(&rig.window, QPoint(0, 0)), screen->timerChip()->size())));
    }

    void sittingAnExam() {
        ExamRig rig;
        rig.backend.on("POST", u"/admin/cbt/attempts/12/submit"_s,
                       FakeReply::json(R"({"success": true, "cbt_correct": 7, "cbt_total": 10})"));
        FakeReply analysis = FakeReply::json(
            R"({"success": true, "analysis": {"score": 1, "total": 3, "missed": [
                {"question_number": 2, "question_text": "Pick <b>two</b>", "correct_option": "B",
                 "chosen_option": null}]}})");
        analysis.held = true;
        rig.backend.on("GET", u"/admin/cbt/attempts/12/analysis"_s, analysis);
        rig.open();
        ExamTakingScreen* screen = rig.screen();
        QTRY_COMPARE(screen->mode(), ExamTakingScreen::Mode::Taking);
        QCOMPARE(screen->scaffold()->title(), u"Q1 of 3"_s);
        QCOMPARE(screen->timerChip()->text(), u"30:00"_s);
        QCOMPARE(tileLetters(screen), QStringList({u"A"_s, u"B"_s, u"C"_s, u"D"_s}));
        QCOMPARE(screen->question()->textBlocks().size(), 1);
        QVERIFY(screen->question()->plainText().startsWith(u"What is H₂O called?"_s));
        QVERIFY(!screen->previousButton()->isEnabled());
        QCOMPARE(screen->nextButton()->text(), u"Next"_s);

        // Prefetched: with the token at home, without it elsewhere; the page shows them from the cache.
        const QList<QuestionImage*> images = screen->question()->images();
        QCOMPARE(images.size(), 2);
        QTRY_VERIFY(images.at(0)->status() == QuestionImage::Status::Shown &&
                    images.at(1)->status() == QuestionImage::Status::Shown);
        QVERIFY(!rig.elsewhere.requests("GET", u"/img/far.png"_s).isEmpty());
        for (const RecordedRequest& request : rig.elsewhere.requests()) {
            QVERIFY(!request.hasHeader("authorization"));
        }

        clickTile(screen, u"B"_s);
        QVERIFY(screen->optionTiles().at(1)->isSelected());
        QCOMPARE(screen->answeredLabel()->text(), u"1 of 3 answered"_s);
        screen->optionTiles().at(0)->setFocus();
        QTest::keyClick(screen->optionTiles().at(0), Qt::Key_C);
        QCOMPARE(chosenFor(rig.state().chosenByQuestionId, 101), std::optional<QString>(u"C"_s));
        QTest::keyClick(screen->optionTiles().at(0), Qt::Key_Down);
        QCOMPARE(chosenFor(rig.state().chosenByQuestionId, 101), std::optional<QString>(u"D"_s));
        saveScreenshot(&rig.window, u"student_exam_question"_s);

        QCOMPARE(QApplication::focusWidget(), screen->optionTiles().at(3));
        QTest::keyClick(screen->optionTiles().at(3), Qt::Key_Right);
        QCOMPARE(screen->scaffold()->title(), u"Q2 of 3"_s);
        // The focus was on a choice of the replaced question: it stays on the page, not on a button Return would press.
        QCOMPARE(QApplication::focusWidget(), screen);
        QCOMPARE(tileLetters(screen), QStringList({u"B"_s, u"D"_s}));  // F is no option letter
        QVERIFY(screen->previousButton()->isEnabled());

        screen->navigatorButton()->click();
        auto* sheet = rig.dialog<BottomSheet>(u"questionNavigator"_s);
        QVERIFY(sheet);
        QCOMPARE(sheet->findChild<QLabel*>(u"navigatorHeading"_s)->text(), u"1 of 3 answered"_s);
        QVERIFY(sheet->findChild<QPushButton*>(u"navCell_1"_s)->property("answered").toBool());
        saveScreenshot(&rig.window, u"student_exam_navigator"_s);
        QTest::keyClick(sheet->findChild<QPushButton*>(u"navCell_3"_s), Qt::Key_Return);
        QTRY_VERIFY(!rig.dialog<BottomSheet>(u"questionNavigator"_s));
        QCOMPARE(screen->scaffold()->title(), u"Q3 of 3"_s);
        QCOMPARE(screen->nextButton()->text(), u"Submit"_s);

        screen->nextButton()->click();
        auto* confirm = rig.dialog<AlertDialog>(u"submitExamDialog"_s);
        QVERIFY(confirm);
        QCOMPARE(confirm->title(), u"Submit exam?"_s);
        QCOMPARE(confirm->text(), u"2 question(s) are not answered and will be marked wrong. Submit anyway?"_s);
        saveScreenshot(&rig.window, u"student_exam_confirm_submit"_s);
        confirm->action(u"Keep working"_s)->click();
        QTRY_VERIFY(!rig.dialog<AlertDialog>(u"submitExamDialog"_s));
        QCOMPARE(rig.state().phase, AttemptPhase::Taking);

        screen->nextButton()->click();
        rig.dialog<AlertDialog>(u"submitExamDialog"_s)->action(u"Submit"_s)->click();
        // A sync and a submit: two round trips, slow on a loaded machine.
        QTRY_COMPARE_WITH_TIMEOUT(screen->mode(), ExamTakingScreen::Mode::Submitted, 20000);
        const Json synced =
            Json::parse(rig.backend.requests("POST", u"/admin/cbt/attempts/12/sync"_s).first().body.toStdString());
        QCOMPARE(synced.dump(), Json::parse(R"({"answers": [{"question_id": 101, "chosen_option": "D"}]})").dump());

        ExamResultPage* result = screen->resultPage();
        QCOMPARE(result->scoreText(), u"7 / 10"_s);
        QCOMPARE(result->percentageText(), u"70.0%"_s);
        QCOMPARE(result->findChild<QLabel*>(u"resultSubject"_s)->text(), u"Basic Science"_s);
        QTRY_COMPARE(rig.backend.heldCount(), 1);
        QVERIFY(result->findChild<QWidget*>(u"correctionsSpinner"_s));
        rig.clock->advance(9s);
        QVERIFY(!result->isSlow());
        rig.clock->advance(1s);
        QVERIFY(result->isSlow());
        QVERIFY(result->loadCorrectionsButton());
        saveScreenshot(&rig.window, u"student_exam_result_slow"_s);
        result->loadCorrectionsButton()->click();
        QVERIFY(!result->isSlow());  // the wait starts again
        // A second request joins the first; both are answered together.
        QTRY_COMPARE(rig.backend.heldCount(), 2);
        rig.clock->advance(9s);
        QVERIFY(!result->isSlow());
        rig.backend.releaseHeld();
        QTRY_VERIFY(result->findChild<QLabel*>(u"correctionsHeading"_s));
        QCOMPARE(result->findChild<QLabel*>(u"correctionsHeading"_s)->text(), u"Corrections (1 missed)"_s);
        QVERIFY(result->findChild<QLabel*>(u"notAnsweredTag"_s));
        QCOMPARE(result->findChild<QLabel*>(u"yourAnswer"_s)->text(), u"—"_s);
        QCOMPARE(result->findChild<QLabel*>(u"correctAnswer"_s)->text(), u"B"_s);
        QCOMPARE(result->percentageText(), u"33.3%"_s);  // from the analysis once it is there
        saveScreenshot(&rig.window, u"student_exam_result"_s);

        result->findChild<Button*>(u"backToExamsButton"_s)->click();
        QTRY_COMPARE(rig.router->location(), u"/student/exams"_s);
        QVERIFY(!rig.container->read(activeAttemptProvider).has_value());
    }

    // Back from a submitted exam the list shows what the school now says of it, without a refresh: it loads
    // again after the submission and keeps its rows meanwhile, and the reply of a refresh begun before, arriving
    // last, changes nothing.
    void theListShowsASubmittedExam() {
        const auto school = std::make_shared<SittingSchool>();
        ExamRig rig(school);
        // Opened before the rig goes, so the backend's thread is not left waiting.
        const auto opening = qScopeGuard([school] { school->open(); });
        auto* list = rig.window.findChild<ExamListScreen*>();
        QVERIFY(list);
        QTRY_VERIFY(list->tile(4));
        QCOMPARE(list->tile(4)->subtitle(), u"Second Term · 2024/2025"_s);

        school->gateNextRead = true;
        QTest::mouseClick(list->scaffold()->refreshButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.backend.requests("GET", kExamList).size(), 2);
        QTest::mouseClick(list->tile(4), Qt::LeftButton, {}, QPoint(8, 8));
        QTRY_COMPARE(rig.router->location(), u"/student/attempt"_s);
        ExamTakingScreen* screen = rig.screen();
        QTRY_COMPARE(screen->mode(), ExamTakingScreen::Mode::Taking);
        clickTile(screen, u"A"_s);
        screen->nextButton()->click();
        screen->nextButton()->click();
        const QPointer<StartTile> shown = list->tile(4);
        school->holdNextRead = true;
        screen->nextButton()->click();
        rig.dialog<AlertDialog>(u"submitExamDialog"_s)->action(u"Submit"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(screen->mode(), ExamTakingScreen::Mode::Submitted, 20000);
        QTRY_COMPARE(rig.backend.heldCount(), 1);
        QCOMPARE(rig.backend.requests("GET", kExamList).size(), 3);

        screen->resultPage()->findChild<Button*>(u"backToExamsButton"_s)->click();
        QTRY_COMPARE(rig.router->location(), u"/student/exams"_s);
        QTRY_VERIFY(list->isVisible());
        QVERIFY(shown);  // the rows stay while the list loads
        QCOMPARE(list->listSlot()->kind(), LoaderSlot::Kind::Content);
        rig.backend.releaseHeld();
        QTRY_COMPARE(list->tile(4)->subtitle(), u"Second Term · 2024/2025 · Submitted"_s);

        school->open();
        QTRY_COMPARE(rig.api->requestsOut(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(list->tile(4)->subtitle(), u"Second Term · 2024/2025 · Submitted"_s);
    }

    void percentages_data() {
        QTest::addColumn<qint64>("score");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("shown");
        QTest::newRow("7 of 10") << 7ll << 10ll << u"70.0%"_s;
        QTest::newRow("2 of 3") << 2ll << 3ll << u"66.7%"_s;
        QTest::newRow("nothing to score") << 0ll << 0ll << u"0.0%"_s;
    }
    void percentages() {
        QFETCH(qint64, score);
        QFETCH(qint64, total);
        QFETCH(QString, shown);
        QCOMPARE(ExamResultPage::percentageOf(score, total, std::nullopt), shown);
        QCOMPARE(ExamResultPage::percentageOf(0, 0, AttemptAnalysis{score, total, {}}), shown);
    }

    // Back asks in a running exam; "Stay" keeps it; "Leave" closes it, and the chosen answer stays queued.
    void leavingAsksFirst() {
        ExamRig rig;
        rig.keepAnswersQueued();
        rig.open();
        ExamTakingScreen* screen = rig.screen();
        QTRY_COMPARE(screen->mode(), ExamTakingScreen::Mode::Taking);
        clickTile(screen, u"A"_s);
        screen->requestBack();
        auto* leave = rig.dialog<AlertDialog>(u"leaveExamDialog"_s);
        QVERIFY(leave);
        QCOMPARE(leave->title(), u"Leave the exam?"_s);
        leave->action(u"Stay"_s)->click();
        QTRY_VERIFY(!rig.dialog<AlertDialog>(u"leaveExamDialog"_s));
        QCOMPARE(rig.router->location(), u"/student/attempt"_s);
        QVERIFY(screen->optionTiles().at(0)->isSelected());

        Q_EMIT screen->scaffold()->backRequested();  // the app bar's back arrow
        rig.dialog<AlertDialog>(u"leaveExamDialog"_s)->action(u"Leave"_s)->click();
        QTRY_COMPARE(rig.router->location(), u"/student/exams"_s);
        QVERIFY(!rig.container->read(activeAttemptProvider).has_value());
        QTRY_COMPARE(rig.rows().size(), 1);
        QCOMPARE(rig.rows().first().label, u"attempt:12:q:101"_s);
    }

    // The page shows a choice at once even while the database is busy with something else.
    void choiceShowsWhileTheDatabaseIsBusy() {
        ExamRig rig;
        rig.keepAnswersQueued();
        rig.open();
        ExamTakingScreen* screen = rig.screen();
        QTRY_COMPARE(screen->mode(), ExamTakingScreen::Mode::Taking);
        auto gate = std::make_shared<Gate>();
        static_cast<void>(rig.db->run<int>([gate](DbConnection&) {
            gate->wait();
            return 0;
        }));
        QTRY_VERIFY(gate->isReached());
        clickTile(screen, u"C"_s);
        QVERIFY(screen->optionTiles().at(2)->isSelected());
        QCOMPARE(screen->answeredLabel()->text(), u"1 of 3 answered"_s);
        gate->release();
        QTRY_COMPARE(rig.rows().size(), 1);
    }

    // At time-up the options lock and the submission starts by itself; offline it offers "Retry submit",
    // which submits without asking.
    void timeUpLocksAndRetries() {
        ExamRig rig;
        FakeReply cut;
        cut.drop = FakeReply::Drop::BeforeReply;
        rig.backend.on("POST", u"/admin/cbt/attempts/12/sync"_s, cut);
        rig.backend.on("POST", u"/admin/cbt/attempts/12/submit"_s, cut);
        rig.backend.on("POST", u"/admin/cbt/attempts/12/answer"_s, cut);
        rig.open(2);
        ExamTakingScreen* screen = rig.screen();
        QTRY_COMPARE(screen->mode(), ExamTakingScreen::Mode::Taking);
        clickTile(screen, u"A"_s);
        rig.clock->advance(1s);
        QVERIFY(screen->timerChip()->isLow());
        rig.clock->advance(119s);
        QVERIFY(rig.state().isTimeUp());
        QVERIFY(!screen->optionTiles().at(1)->isEnabled());
        QCOMPARE(screen->banner()->text(), u"Time is up. Submitting your exam…"_s);
        QCOMPARE(screen->banner()->foreground(), QColor(0xC6, 0x28, 0x28));
        QVERIFY(screen->nextButton()->isBusy());
        QTRY_COMPARE(rig.state().phase, AttemptPhase::Taking);
        QCOMPARE(screen->banner()->text(),
                 u"Time is up. No connection right now. Your answers are saved on this phone and will be submitted as "
                 "soon as you are online."_s);
        QCOMPARE(screen->nextButton()->text(), u"Retry submit"_s);
        saveScreenshot(&rig.window, u"student_exam_time_up"_s);
        screen->requestBack();  // in a running exam it asks
        QVERIFY(rig.dialog<AlertDialog>(u"leaveExamDialog"_s));
        rig.dialog<AlertDialog>(u"leaveExamDialog"_s)->action(u"Stay"_s)->click();
        QTRY_VERIFY(!rig.dialog<AlertDialog>(u"leaveExamDialog"_s));

        rig.backend.on("POST", u"/admin/cbt/attempts/12/sync"_s, FakeReply::ok());
        rig.backend.on("POST", u"/admin/cbt/attempts/12/submit"_s,
                       FakeReply::json(R"({"success": true, "analysis": {"score": 1, "total": 3, "missed": []}})"));
        screen->nextButton()->click();
        QVERIFY(!rig.dialog<AlertDialog>(u"submitExamDialog"_s));
        // The retry replays the queued answer, then syncs and submits: three round trips, slow on a loaded machine.
        QTRY_COMPARE_WITH_TIMEOUT(screen->mode(), ExamTakingScreen::Mode::Submitted, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(screen->resultPage()->findChild<QLabel*>(u"perfectScoreText"_s), 20000);
    }

    void loadingThenFailure() {
        ExamRig rig;
        FakeReply held = FakeReply::json(500, R"({"success": false, "message": "Attempt not found."})");
        held.held = true;
        rig.backend.on("GET", kQuestions, held);
        rig.open();
        ExamTakingScreen* screen = rig.screen();
        QCOMPARE(screen->mode(), ExamTakingScreen::Mode::Loading);
        QVERIFY(screen->loadingPane());
        rig.clock->advance(10s);
        QVERIFY(screen->loadingPane()->isSlow());
        QCOMPARE(screen->loadingPane()->secondaryButton()->text(), u"Go back"_s);
        QTRY_COMPARE(rig.backend.heldCount(), 1);
        rig.backend.releaseHeld();
        QTRY_COMPARE(screen->mode(), ExamTakingScreen::Mode::Failed);
        QCOMPARE(screen->findChild<QLabel*>(u"failureText"_s)->text(), u"Attempt not found."_s);
        saveScreenshot(&rig.window, u"student_exam_failed"_s);

        rig.backend.on("GET", kQuestions,
                       FakeReply::json(questionsReply(rig.elsewhere.baseUrl().toString() + u"/img/far.png"_s)));
        screen->findChild<Button*>(u"tryAgainButton"_s)->click();
        QTRY_COMPARE(screen->mode(), ExamTakingScreen::Mode::Taking);
        screen->requestBack();
        rig.dialog<AlertDialog>(u"leaveExamDialog"_s)->action(u"Stay"_s)->click();

        // Failed again: back leaves at once.
        rig.backend.on("GET", kQuestions, FakeReply::json(500, R"({"success": false, "message": "Gone."})"));
        QCoro::waitFor(rig.container->read(attemptControllerProvider.controller())->load());
        QTRY_COMPARE(screen->mode(), ExamTakingScreen::Mode::Failed);
        screen->findChild<Button*>(u"goBackButton"_s)->click();
        QTRY_COMPARE(rig.router->location(), u"/student/exams"_s);
    }
};

QTEST_MAIN(TstExamTakingScreen)
#include "tst_exam_taking_screen.moc"
