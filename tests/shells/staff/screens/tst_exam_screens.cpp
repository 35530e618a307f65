// The exams home and the exam authoring page over the fake backend through the real client: what each state
// shows, what the controls allow, the exam chosen after a create, and the snack-bar flashes on the test clock.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "core/auth/token_store.h"
#include "core/desktop/desktop_providers.h"
#include "core/ui/async_pager.h"
#include "core/ui/banner.h"
#include "core/ui/card.h"
#include "core/ui/drop_down.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/text_field.h"
#include "shells/shared/widgets/question_image.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/screens/exams/exams_home_screen.h"
#include "shells/staff/screens/exams/exams_results_screen.h"
#include "shells/staff/screens/exams/question_upload_screen.h"
#include "shells/staff/widgets/staff_button.h"
#include "shells/staff/widgets/staff_question_html.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/fake_platform.h"
#include "tests/support/png_bytes.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/text_fit.h"
#include "tests/support/widget_helpers.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// Drives the staff exam pages the way a user does, with clicks, keys and picks, while a fake
// backend answers by method and path and records what it was sent. ExamRig builds the signed-in
// surroundings and the default replies; a reply set again for the same method and path takes the
// place of the earlier one, so a test sets it before the action that asks for it. Widgets are
// found by object name, and some checks measure the drawn text itself. Replies arrive through the
// event loop, so results that depend on them are waited for, not read at once.
const QString kExamToken = u"h.eyJ1c2VyX2lkIjo3fQ.s"_s;
const QString kExamsPath = u"/admin/cbt/exams"_s;
// The create form takes its term and session from here: both values come back in the request body
// that createSelectsTheNewExam compares.
const QByteArray kExamSettings =
    R"({"success":true,"settings":{"current_term":"Second Term","current_session":"2025/2026"}})";
// The two exams differ on purpose. Exam 4 is a draft with an essay, no question count and no
// essay_enabled, which the page shows as no questions and a visible essay. Exam 6 is published
// with 12 questions, no has_essay, and essay_enabled as the text "0", which must read as no.
const QByteArray kTwoExams = R"({"success":true,"data":[
    {"id":4,"subject":"Mathematics","class_name":"JS1","term":"Second Term","session":"2025/2026",
     "total_obtainable":60,"cbt_share":40,"essay_share":20,"essay_max":40,"status":"draft","has_essay":1},
    {"id":6,"subject":"English Language","class_name":"JS2","term":"Second Term","session":"2025/2026",
     "total_obtainable":50,"cbt_share":37.5,"essay_share":12.5,"essay_max":20,"status":"published",
     "essay_enabled":"0","cbt_question_count":12}]})";

// The second exam's class is written "js1": picking JS1 must list the Mathematics exam alone, so
// the class is matched by exact case. A test that needs both exams listed rewrites this class
// first.
const QByteArray kResultsExams = R"({"success":true,"data":[
    {"id":4,"subject":"Mathematics","class_name":"JS1","term":"Second Term","session":"2025/2026",
     "total_obtainable":60,"cbt_share":40,"essay_share":20,"essay_max":40,"status":"published","has_essay":1,
     "cbt_question_count":10},
    {"id":5,"subject":"English Language","class_name":"js1","term":"Second Term","session":"2025/2026",
     "status":"published"}]})";
// The figures of attempt 6 agree with exam 4's shares: 6/10 of 40 is 24, 25/40 of 20 is 12.5,
// together 36.5. Attempt 7 has no essay score yet, and attempt 8 is a practice attempt, which has
// nothing to reset.
const QByteArray kResultsAttempts = R"({"success":true,"data":[
    {"id":6,"student_name":"Zainab Bello","admission_number":"ZA/2024/14","mode":"exam","status":"graded",
     "cbt_correct":6,"cbt_total":10,"essay_raw":25,"essay_max":40,"cbt_derived":24,"essay_derived":12.5,
     "final_score":36.5},
    {"id":7,"student_name":"Tobi Ade","mode":"exam","status":"submitted","cbt_correct":8,"cbt_total":10},
    {"id":8,"student_name":"Kemi Alade","admission_number":"ZA/2024/31","mode":"practice","status":"submitted"}]})";
// The first question needs a superscript and a subscript. The second has two images, of which the
// tests answer only tri.png, and a null chosen_option, which the page shows as a dash.
const QByteArray kResultsAnalysis = R"({"success":true,"analysis":{"attempt_id":6,"exam_id":4,"score":6,"total":10,
    "missed":[
      {"question_number":1,"question_text":"<p>Solve x<sup>2</sup> &#8722; 5x + 6 = 0 and write H<sub>2</sub>O.</p>",
       "correct_option":"B","chosen_option":"A"},
      {"question_number":2,"question_text":"<p>The triangle:</p><img src='tri.png'><img src='gone.png'>",
       "correct_option":"C","chosen_option":null}]}})";

// The authoring page's services: the fake backend, a staff session, and the test's dialog, opener and folders.
struct ExamRig {
    // The order of these members matters: hold, dialog, opener and folders stand before f because
    // f's overrides take them while it is constructed. Members are destroyed in reverse, so they
    // also outlive f.
    SessionHold hold;
    std::shared_ptr<FakeFileDialog> dialog = std::make_shared<FakeFileDialog>();
    std::shared_ptr<FakeFileOpener> opener = std::make_shared<FakeFileOpener>();
    std::shared_ptr<TestFolders> folders = std::make_shared<TestFolders>();
    AuthScreenFixture f;

    // The exam list and the settings are parameters because the page loads them when it opens. A
    // test that needs another status or an empty school passes its own JSON here.
    explicit ExamRig(QByteArray exams = kTwoExams, QByteArray settings = kExamSettings)
        : f({sessionFromTest(&hold), fileDialogProvider.overrideWithValue(std::shared_ptr<FileDialog>(dialog)),
             fileOpenerProvider.overrideWithValue(std::shared_ptr<FileOpener>(opener)),
             foldersProvider.overrideWithValue(std::shared_ptr<Folders>(folders))}) {
        // Storage and the test session below carry the same token, so both tell of the same
        // sign-in.
        f.storage->setEntry(TokenStore::kToken, kExamToken);
        f.storage->setEntry(TokenStore::kShell, u"staff"_s);
        // The last activity is written from the test clock, not the system clock, so that it
        // agrees with the time the code under test sees.
        f.storage->setEntry(TokenStore::kLastActive, TokenStore::formatLastActive(f.clock->now()));
        setTestSession(*f.container, makeSession(u"staff"_s, {u"cbt.manage"_s}, false, 7, kExamToken));
        // Waits until the session provider has resolved, so a page built afterwards starts with a
        // finished session.
        QCoro::waitFor(f.container->readFuture(authSessionProvider));
        f.window.resize(900, 1000);
        // These replies answer the requests for classes, subjects, settings and exams. They are
        // set before a screen exists, since a screen asks for them as it loads.
        backend().on("GET", u"/attendance/classes"_s, FakeReply::json(R"({"success":true,"classes":["JS1","JS2"]})"));
        backend().on("GET", u"/results/admin/subjects"_s, FakeReply::json(R"({"success":true,"subjects":[
            {"id":1,"subject_name":"Mathematics"},{"id":2,"subject_name":"English Language"}]})"));
        backend().on("GET", u"/results/admin/settings/all"_s, FakeReply::json(std::move(settings)));
        backend().on("GET", kExamsPath, FakeReply::json(std::move(exams)));
    }
    // Runs before the members are destroyed, so whatever the hold and the backend still keep
    // waiting is let go while the container and backend exist.
    ~ExamRig() {
        hold.open();
        backend().releaseHeld();
    }

    // The page, once its exam part shows the list.
    QuestionUploadScreen* open() {
        auto* screen = new QuestionUploadScreen(*f.container);
        f.showPage(screen);
        // The pager is used straight away, so it must exist as soon as the screen is built and not
        // only after loading.
        auto* examsPager = examPart(screen);
        // The exam list can arrive before the page's reference data: the page shows once both have.
        if (!QTest::qWaitFor(
                [examsPager] { return examsPager->page() == AsyncPager::Page::Content && examsPager->isVisible(); })) {
            // Only warns and still returns the screen: the test goes on and fails at its own
            // check, with this line in the log to tell why.
            qWarning("the exam list did not load");
        }
        return screen;
    }
    static AsyncPager* examPart(QuestionUploadScreen* screen) {
        return screen->findChild<AsyncPager*>(u"examsPager"_s);
    }
    FakeBackend& backend() { return f.backend; }
    // Reads the provider afresh and returns a copy, so the result is a snapshot: call it again
    // after an action to see the change.
    ExamAuthoringState state() { return f.container->read(examAuthoringControllerProvider); }
};

// A template reply that the backend keeps back until releaseHeld, which lets a test close the page
// while the request is still open.
FakeReply examHeldTemplate() {
    FakeReply reply = FakeReply::bytes("PK", "application/octet-stream");
    reply.held = true;
    return reply;
}

// Finds a descendant by type and object name. Callers use the result without a check, so for a
// missing widget the warning names it just before the null pointer is used.
template <typename T>
T* named(QWidget* page, const QString& name) {
    T* widget = page->findChild<T*>(name);
    if (!widget) {
        qWarning("no widget named %s", qPrintable(name));
    }
    return widget;
}

// Reads the value beside a summary label through the object name "figure:" plus that label. A
// missing figure gives an empty text, so a comparison fails with a message instead of using a null
// pointer.
QString figure(QWidget* page, const QString& label) {
    auto* text = page->findChild<QLabel*>(u"figure:"_s + label);
    return text ? text->text() : QString();
}

// The chip widget and the label inside it have separate names, because several chips hold a label
// called chipText.
QString chipText(QWidget* page, const QString& chip) {
    return named<QWidget>(page, chip)->findChild<QLabel*>(u"chipText"_s)->text();
}

// The rows of rect in the picture that hold text (a dark pixel), in bands of touching rows: one band per line.
QList<std::pair<int, int>> inkBands(const QImage& picture, const QRect& rect) {
    // Works in picture pixels: rect must lie inside the picture, as QImage::pixel takes no
    // position outside it. Inked rows 5, 6, 7, 12 and 13 give the bands (5, 7) and (12, 13).
    QList<std::pair<int, int>> bands;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        bool ink = false;
        // One dark pixel is enough, so the scan of a row ends at the first one found.
        for (int x = rect.left(); x <= rect.right() && !ink; ++x) {
            ink = qGray(picture.pixel(x, y)) < 150;
        }
        // Only a row directly below the last band extends it; a single row without ink closes the
        // band, and the next inked row starts a new one.
        if (ink && !bands.isEmpty() && bands.last().second == y - 1) {
            bands.last().second = y;
        } else if (ink) {
            bands.append({y, y});
        }
    }
    return bands;
}

// Where the picture holds text between the columns left and right (excluded).
QRect inkBox(const QImage& picture, int left, int right) {
    // Starts as a null rectangle, and stays null when nothing dark is found, which callers test
    // with isEmpty.
    QRect box;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = left; x < right && x < picture.width(); ++x) {
            if (qGray(picture.pixel(x, y)) < 150) {
                // Uniting with a null rectangle gives the other one, so the first dark pixel sets
                // the box and later ones widen it. The box's bottom is therefore the last inked
                // row.
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// The results page at one size, with attempt 6 of the JS1 exam opened and its analysis listing these questions.
ExamsResultsScreen* openCorrections(ExamRig& rig, const QStringList& questions, QSize size = {900, 1000}) {
    Json missed = Json::array();
    for (qsizetype i = 0; i < questions.size(); ++i) {
        // The questions are numbered from 1, and all get the same answers: only their text matters
        // to the callers.
        missed.push_back(Json{{"question_number", i + 1},
                              {"question_text", questions.at(i).toStdString()},
                              {"correct_option", "B"},
                              {"chosen_option", "A"}});
    }
    const Json analysis{
        {"success", true},
        {"analysis", {{"attempt_id", 6}, {"exam_id", 4}, {"score", 6}, {"total", 10}, {"missed", missed}}}};
    // Both replies are set before the page is shown, so neither the pick nor the click below can
    // ask too early.
    rig.backend().on("GET", u"/admin/cbt/exams/4/attempts"_s, FakeReply::json(kResultsAttempts));
    rig.backend().on("GET", u"/admin/cbt/attempts/6/analysis"_s,
                     FakeReply::json(QByteArray::fromStdString(analysis.dump())));
    // Resized before the page is made, so the texts are laid out for this width from the start.
    rig.f.window.resize(size);
    auto* screen = new ExamsResultsScreen(*rig.f.container);
    rig.f.showPage(screen);
    // The class comes first: it decides which exams the next drop-down lists.
    pick(named<DropDown>(screen, u"classDrop"_s), u"JS1"_s);
    // The entry is picked by its full text, so a caller that changes the exams must leave exam 4's
    // subject, term, session and status as they are.
    pick(named<DropDown>(screen, u"examDrop"_s), u"Mathematics — Second Term 2025/2026 (published)"_s);
    Card* card = nullptr;
    // The card is stored by the wait itself, since it appears only when the attempts have arrived.
    if (!QTest::qWaitFor([&] { return (card = screen->findChild<Card*>(u"attempt:6"_s)) != nullptr; })) {
        qWarning("the attempts did not load");
        return screen;
    }
    // The card must not be used after this click: choosing an attempt makes the cards anew.
    QTest::mouseClick(card, Qt::LeftButton);
    // Shown, and laid out: each text block as high as its text at its width.
    const auto settled = [](const QLabel* block) {
        return block->isVisible() && block->height() == block->heightForWidth(block->width());
    };
    // The number of questions is compared first: all_of is true for an empty list and would end
    // the wait before the corrections arrive.
    if (!QTest::qWaitFor([&] {
            const QList<StaffQuestionHtml*> shown = screen->findChildren<StaffQuestionHtml*>();
            return shown.size() == questions.size() && std::ranges::all_of(shown, [&](const StaffQuestionHtml* html) {
                       return std::ranges::all_of(html->textBlocks(), settled);
                   });
        })) {
        qWarning("the corrections did not show");
    }
    return screen;
}

// Whether the widget lies wholly in the part of the page's scroll area on show.
bool inView(QWidget* page, QWidget* widget) {
    auto* scroll = page->findChild<QScrollArea*>();
    // The widget's rectangle is moved into viewport coordinates, so scrolling changes it. A hidden
    // widget has a geometry too, so this alone does not tell that the widget is shown.
    const QRect at(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
    return scroll->viewport()->rect().contains(at);
}

}  // namespace

// Qt Test runs the private slots one after another, and a slot with a matching _data slot once for
// each row of it. Each test builds its own ExamRig, so replies, clock and session do not carry
// over.
class TstExamScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each card pushes a fresh page every time.
    void homeOpensTheTwoPages() {
        ExamRig rig;
        // The router is bound before the home page is made, so the clicks below have somewhere to
        // push their pages. Its first entry is the home itself.
        Router& router = rig.f.bindRouter(u"/staff/home"_s);
        auto* home = new ExamsHomeScreen(*rig.f.container);
        rig.f.showPage(home);
        QTest::mouseClick(home->uploadCard(), Qt::LeftButton);
        QTest::mouseClick(home->uploadCard(), Qt::LeftButton);
        QTest::mouseClick(home->resultsCard(), Qt::LeftButton);
        // The home and three pushed pages: clicking the upload card twice must add two entries,
        // not bring back the first.
        QCOMPARE(router.entries().size(), 4);
        auto* first = qobject_cast<QuestionUploadScreen*>(router.entries().at(1).page.data());
        auto* second = qobject_cast<QuestionUploadScreen*>(router.entries().at(2).page.data());
        QVERIFY(first && second && first != second);
        QCOMPARE(first->scaffold()->title(), u"Question Upload"_s);
        QCOMPARE(router.entries().at(3).page->objectName(), u"ExamsResultsScreen"_s);
        // Deletes the pushed pages from the top down while the rig still exists. Entry 0, the
        // home, is left to the fixture that shows it.
        for (int i = 3; i >= 1; --i) {
            delete router.entries().at(i).page.data();
        }
    }

    // In a narrow window a card's description wraps and shows whole: the card grows with it.
    void homeDescriptionsWrapInANarrowWindow() {
        ExamRig rig;
        rig.f.window.resize(400, 600);
        auto* home = new ExamsHomeScreen(*rig.f.container);
        rig.f.showPage(home);
        QVERIFY(QTest::qWaitForWindowExposed(&rig.f.window));
        runPendingLayouts();
        QLabel* description = nullptr;
        for (QLabel* label : home->uploadCard()->findChildren<QLabel*>()) {
            if (label->text().startsWith(u"Create exams, upload CBT questions"_s)) {
                description = label;
            }
        }
        QVERIFY(description);
        // The height the text needs at its present width, in whole lines: 40 px at a spacing of 17
        // px would give 2. At least 2 proves that the text really wraps here; otherwise the checks
        // below would hold without testing anything.
        const int lines = description->heightForWidth(description->width()) / description->fontMetrics().lineSpacing();
        QVERIFY2(lines >= 2, qPrintable(QString::number(lines)));
        // Waited for, because the label gets its final height only after the layouts have run.
        QTRY_VERIFY2(description->height() >= description->heightForWidth(description->width()),
                     qPrintable(u"%1 px high, needs %2"_s.arg(description->height())
                                    .arg(description->heightForWidth(description->width()))));
        // The label may be high enough and still stick out of its card, so its rectangle is also
        // checked against the card's.
        QVERIFY(QRect(QPoint(0, 0), home->uploadCard()->size())
                    .contains(QRect(description->mapTo(home->uploadCard(), QPoint(0, 0)), description->size())));
        QStringList cut;
        // The list is filled inside the condition, so on failure the message names the texts cut
        // at the last try.
        QTRY_VERIFY2((cut = textsCutWithoutEllipsis(&rig.f.window)).isEmpty(), qPrintable(cut.join(u'\n')));
        QVERIFY(!saveScreenshot(&rig.f.window, u"exams_home_narrow"_s).isNull());
    }

    // The failing reply replaces the rig's before the screen exists. The screen is built by hand
    // because open() waits for the exam list, which does not show without the reference data. The
    // text on the page is the message from the reply's body.
    void referenceFailureShowsItsMessage() {
        ExamRig rig;
        rig.backend().on("GET", u"/results/admin/subjects"_s,
                         FakeReply::json(500, R"({"success":false,"message":"Subjects are down."})"));
        auto* screen = new QuestionUploadScreen(*rig.f.container);
        rig.f.showPage(screen);
        auto* label = named<QLabel>(screen, u"referenceError"_s);
        QTRY_COMPARE(label->text(), u"Subjects are down."_s);
        QVERIFY(label->isVisible());
    }

    // With no exams only the create and practice sections show; without a session nothing is created.
    void noExamsAndNoSession() {
        // Empty settings are a success, not a failure: the term falls back to First Term, while
        // the session stays unset and later stops the create.
        ExamRig rig(R"({"success":true,"data":[]})", R"({"success":true,"settings":{}})");
        QuestionUploadScreen* screen = rig.open();
        QVERIFY(named<QWidget>(screen, u"noExams"_s)->isVisible());
        QVERIFY(!named<QWidget>(screen, u"examSections"_s)->isVisible());
        QVERIFY(named<QWidget>(screen, u"practiceSection"_s)->isVisible());
        QCOMPARE(named<QLabel>(screen, u"termLine"_s)->text(), u"Term/session are auto-filled: First Term (not set)"_s);
        // Subject and class are chosen so that only the session is missing. Without them the page
        // would stop earlier and move the focus instead.
        pick(named<DropDown>(screen, u"createSubject"_s), u"Mathematics"_s);
        pick(named<DropDown>(screen, u"createClass"_s), u"JS1"_s);
        QTest::mouseClick(named<StaffButton>(screen, u"createExam"_s), Qt::LeftButton);
        auto* error = named<Banner>(screen, u"createError"_s);
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), u"The current session is not set in school settings."_s);
        // The page refuses by itself: the error shows and no create request has left.
        QVERIFY(rig.backend().requests("POST", u"/admin/cbt/exams/create"_s).isEmpty());
        QVERIFY(!saveScreenshot(&rig.f.window, u"exam_authoring_no_exams"_s).isNull());
    }

    // The first exam until another is chosen; its status decides the uploads.
    void selectedExamShowsItsSummary() {
        ExamRig rig;
        QuestionUploadScreen* screen = rig.open();
        QVERIFY(named<QWidget>(screen, u"examSections"_s)->isVisible());
        QVERIFY(!named<QWidget>(screen, u"noExams"_s)->isVisible());
        auto* exams = named<DropDown>(screen, u"examDrop"_s);
        // The entries keep the order of the reply, which is why tests can take exam 4 as the first
        // and chosen one.
        QCOMPARE(exams->items(), (QStringList{u"Mathematics — JS1 — Second Term 2025/2026 (draft)"_s,
                                              u"English Language — JS2 — Second Term 2025/2026 (published)"_s}));
        QCOMPARE(exams->currentIndex(), 0);
        QCOMPARE(chipText(screen, u"questionsChip"_s), u"No questions loaded"_s);
        QCOMPARE(chipText(screen, u"essayChip"_s), u"Essay loaded"_s);
        QCOMPARE(figure(screen, u"Essay on file"_s), u"Yes"_s);
        // Figures are shown with one decimal, so the whole number 60 of the reply reads 60.0.
        QCOMPARE(figure(screen, u"Total obtainable"_s), u"60.0"_s);
        QVERIFY(!named<QWidget>(screen, u"draftNote"_s)->isVisible());
        QVERIFY(named<StaffButton>(screen, u"uploadQuestions"_s)->isEnabled());
        QVERIFY(named<StaffButton>(screen, u"uploadEssay"_s)->isEnabled());

        pick(exams, u"English Language — JS2 — Second Term 2025/2026 (published)"_s);
        // The choice is kept by exam id, not by its place in the list.
        QCOMPARE(rig.state().selectedExamId, std::optional<qint64>(6));
        QCOMPARE(chipText(screen, u"questionsChip"_s), u"12 questions loaded"_s);
        QCOMPARE(chipText(screen, u"essayChip"_s), u"No essay loaded"_s);
        QCOMPARE(figure(screen, u"Status"_s), u"published"_s);
        QCOMPARE(figure(screen, u"Essay visible to students"_s), u"No"_s);
        QCOMPARE(figure(screen, u"CBT share"_s), u"37.5"_s);
        QVERIFY(named<QWidget>(screen, u"draftNote"_s)->isVisible());
        QVERIFY(!named<StaffButton>(screen, u"uploadQuestions"_s)->isEnabled());
        QVERIFY(!named<StaffButton>(screen, u"uploadEssay"_s)->isEnabled());
        // Practice questions do not belong to the chosen exam, so its published status must not
        // lock their upload.
        QVERIFY(named<StaffButton>(screen, u"uploadPractice"_s)->isEnabled());
        QVERIFY(!saveScreenshot(&rig.f.window, u"exam_authoring_selected"_s).isNull());
    }

    // The new exam is chosen as soon as the reloaded list holds it.
    void createSelectsTheNewExam() {
        ExamRig rig;
        QuestionUploadScreen* screen = rig.open();
        // Set after open(), so the page has already loaded the old list and only the reload after
        // the create gets the new one.
        rig.backend().on("POST", u"/admin/cbt/exams/create"_s, FakeReply::json(R"({"success":true,"exam_id":9})"));
        Json withNew = Json::parse(kTwoExams.toStdString());
        // Appended last, so the new exam has index 2. The page must move to it from index 0 by
        // itself.
        withNew["data"].push_back(Json{{"id", 9}, {"subject", "Mathematics"}, {"class_name", "JS2"}});
        rig.backend().on("GET", kExamsPath, FakeReply::json(QByteArray::fromStdString(withNew.dump())));
        pick(named<DropDown>(screen, u"createSubject"_s), u"Mathematics"_s);
        pick(named<DropDown>(screen, u"createClass"_s), u"JS2"_s);
        QTest::mouseClick(named<StaffButton>(screen, u"createExam"_s), Qt::LeftButton);
        auto* exams = named<DropDown>(screen, u"examDrop"_s);
        QTRY_COMPARE(exams->currentIndex(), 2);
        QCOMPARE(named<Banner>(screen, u"createSuccess"_s)->text(), u"Exam created (ID: 9)."_s);
        QVERIFY(named<StaffButton>(screen, u"createExam"_s)->isEnabled());
        // The body is compared byte for byte, so the order of the keys counts, and so does the
        // number form: the duration is sent as 60 but the marks as 60.0.
        QCOMPARE(rig.backend().requests("POST", u"/admin/cbt/exams/create"_s).first().body,
                 QByteArray(R"({"subject":"Mathematics","class_name":"JS2","term":"Second Term",)"
                            R"("session":"2025/2026","duration_minutes":60,"total_obtainable":60.0,)"
                            R"("cbt_share":40.0,"essay_share":20.0,"essay_max":40.0})"));
    }

    // "Create Exam" or the practice upload without a subject and a class, pressed by keyboard: the focus goes to the
    // choice to make; nothing is sent and no file is asked for.
    void missingChoiceTakesTheFocus_data() {
        QTest::addColumn<QString>("prefix");  // "create" or "practice"
        // Object names, not texts: button is the control to press, and toMend is the drop-down
        // that must hold the focus afterwards.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("toMend");
        // An empty subject means that none is picked. With both choices missing the focus goes to
        // the subject, the first of the two.
        QTest::newRow("create, nothing chosen") << u"create"_s << u"createExam"_s << QString() << u"createSubject"_s;
        QTest::newRow("create, no class") << u"create"_s << u"createExam"_s << u"Mathematics"_s << u"createClass"_s;
        QTest::newRow("practice, nothing chosen")
            << u"practice"_s << u"uploadPractice"_s << QString() << u"practiceSubject"_s;
        QTest::newRow("practice, no class")
            << u"practice"_s << u"uploadPractice"_s << u"Mathematics"_s << u"practiceClass"_s;
    }
    void missingChoiceTakesTheFocus() {
        QFETCH(QString, prefix);
        QFETCH(QString, button);
        QFETCH(QString, subject);
        QFETCH(QString, toMend);
        ExamRig rig;
        QuestionUploadScreen* screen = rig.open();
        // Qt gives keyboard focus only within the active window, so the focus check would fail
        // without this wait.
        rig.f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        if (!subject.isEmpty()) {
            pick(named<DropDown>(screen, prefix + u"Subject"_s), subject);
        }
        // Counted after the page has loaded and the subject is picked, so any further request must
        // come from the press.
        const int before = rig.backend().requestCount();
        auto* pressed = named<StaffButton>(screen, button);
        screen->findChild<QScrollArea*>()->ensureWidgetVisible(pressed);
        pressWithKeyboard(pressed);
        QTRY_VERIFY(holdsFocus(named<DropDown>(screen, toMend)));
        QCOMPARE(rig.backend().requestCount(), before);
        // The practice upload would normally begin with the file dialog, so an untouched dialog
        // shows that it stopped before that.
        QVERIFY(rig.dialog->requests.isEmpty());
    }

    // Each new result flashes once; a repeated failure flashes again because its action cleared the texts.
    // Errors stay 10 seconds, messages 7.
    void resultsFlashInTheSnackBar() {
        ExamRig rig;
        QuestionUploadScreen* screen = rig.open();
        // Counts the flashes themselves, because the text alone cannot tell a second flash of the
        // same message from the first still standing.
        QSignalSpy shown(rig.f.snacks, &SnackBarHost::messageShown);
        rig.backend().on("POST", u"/admin/cbt/exams/4/essay/upload"_s,
                         FakeReply::json(422, R"({"success":false,"message":"Not a PDF."})"));
        QTemporaryDir files;
        QFile paper(files.filePath(u"paper.pdf"_s));
        // A real file on disk, since the upload has to read it. It is closed before use, so that
        // its bytes are written out.
        QVERIFY(paper.open(QIODevice::WriteOnly) && paper.write("%PDF") == 4);
        paper.close();
        auto* essay = named<StaffButton>(screen, u"uploadEssay"_s);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            // Set anew for each round, as each press opens the dialog again.
            rig.dialog->answerWith({FakeFileDialog::fileAt(paper.fileName())});
            QTest::mouseClick(essay, Qt::LeftButton);
            // The count must equal the round: 1 after the first refusal, 2 after the second,
            // though both carry the same text.
            QTRY_COMPARE(shown.size(), attempt);
            QCOMPARE(rig.f.snacks->currentText(), u"Not a PDF."_s);
            QVERIFY(rig.f.snacks->isErrorShown());
            QCOMPARE(named<Banner>(screen, u"pageError"_s)->text(), u"Not a PDF."_s);
            // The button is off while its upload runs, and a click on a disabled button does
            // nothing. Without this wait the second round could be lost.
            QTRY_VERIFY(essay->isEnabled());
        }
        // Time moves only when the test advances it: 9900 ms is still inside the 10 seconds, and
        // 100 ms more reaches their end exactly.
        rig.f.clock->advance(std::chrono::milliseconds(9900));
        QVERIFY(rig.f.snacks->isShowing());
        rig.f.clock->advance(std::chrono::milliseconds(100));
        QVERIFY(!rig.f.snacks->isShowing());

        rig.backend().on("GET", u"/admin/cbt/questions/template"_s, FakeReply::bytes("PK-template", "x"));
        QTest::mouseClick(named<StaffButton>(screen, u"downloadTemplate"_s), Qt::LeftButton);
        QTRY_COMPARE(shown.size(), 3);
        QVERIFY(!rig.f.snacks->isErrorShown());
        QVERIFY(named<Banner>(screen, u"pageMessage"_s)->isVisible());
        // The success also clears the earlier failure from the page: message and error do not
        // stand side by side.
        QVERIFY(!named<Banner>(screen, u"pageError"_s)->isVisible());
        // The same check at the edge for a message: 6900 ms is inside its 7 seconds, and 100 ms
        // more ends it.
        rig.f.clock->advance(std::chrono::milliseconds(6900));
        QVERIFY(rig.f.snacks->isShowing());
        rig.f.clock->advance(std::chrono::milliseconds(100));
        QVERIFY(!rig.f.snacks->isShowing());
        // Neither the page's updates nor the passing of time has flashed an old result again.
        QCOMPARE(shown.size(), 3);
    }

    // The exam's status decides which lifecycle and upload controls may be used.
    void lifecycleSectionsFollowTheStatus_data() {
        QTest::addColumn<QString>("status");
        // The order of these values must match the order of the button names in the test's loop,
        // as the lists are compared place by place.
        QTest::addColumn<QList<bool>>("enabled");  // publish, close, reopen, questions, essay upload
        QTest::newRow("draft") << u"draft"_s << QList<bool>{true, false, false, true, true};
        QTest::newRow("published") << u"published"_s << QList<bool>{false, true, true, false, false};
        QTest::newRow("closed") << u"closed"_s << QList<bool>{false, false, true, false, false};
    }
    void lifecycleSectionsFollowTheStatus() {
        QFETCH(QString, status);
        QFETCH(QList<bool>, enabled);
        Json exams = Json::parse(kTwoExams.toStdString());
        // Exam 4 is changed because it is first in the list, and so chosen without a pick.
        exams["data"][0]["status"] = status.toStdString();
        ExamRig rig(QByteArray::fromStdString(exams.dump()));
        QuestionUploadScreen* screen = rig.open();
        QList<bool> shown;
        for (const QString& name :
             {u"publishExam"_s, u"closeExam"_s, u"reopenExam"_s, u"uploadQuestions"_s, u"uploadEssay"_s}) {
            shown.append(named<StaffButton>(screen, name)->isEnabled());
        }
        QCOMPARE(shown, enabled);
        // The essay switch and its texts are the same in all three rows: exam 4 has an essay and
        // no essay_enabled value, whatever its status.
        QVERIFY(named<QCheckBox>(screen, u"essaySwitch"_s)->isChecked());
        QCOMPARE(named<QLabel>(screen, u"essaySwitchTitle"_s)->text(), u"Essay paper is visible to students"_s);
        QCOMPARE(named<QLabel>(screen, u"essaySwitchSubtitle"_s)->text(), u"Essay uploaded."_s);
        auto* scroll = screen->findChild<QScrollArea*>();
        scroll->ensureWidgetVisible(named<QWidget>(screen, u"statusSection"_s));
        QVERIFY(!saveScreenshot(&rig.f.window, u"exam_sections_"_s + status).isNull());
    }

    // A status change reloads the list, and the new status decides the controls.
    void publishingReloadsTheList() {
        ExamRig rig;
        QuestionUploadScreen* screen = rig.open();
        rig.backend().on("POST", u"/admin/cbt/exams/4/publish"_s, FakeReply::ok());
        Json published = Json::parse(kTwoExams.toStdString());
        published["data"][0]["status"] = "published";
        // The new list is in place before the click, because the page reloads as soon as the
        // publish succeeds.
        rig.backend().on("GET", kExamsPath, FakeReply::json(QByteArray::fromStdString(published.dump())));
        QTest::mouseClick(named<StaffButton>(screen, u"publishExam"_s), Qt::LeftButton);
        // Closing is not allowed for a draft, so this button can only turn on once the page shows
        // the reloaded status.
        QTRY_VERIFY(named<StaffButton>(screen, u"closeExam"_s)->isEnabled());
        QVERIFY(!named<StaffButton>(screen, u"publishExam"_s)->isEnabled());
        QVERIFY(!named<StaffButton>(screen, u"uploadQuestions"_s)->isEnabled());
        QCOMPARE(named<Banner>(screen, u"pageMessage"_s)->text(), u"Done."_s);
    }

    // Runs through the question twice: first cancelled, which must send nothing, then confirmed,
    // which must send the delete and reload the list once. Exam 6 is picked, so the summary has a
    // question count and a missing essay to tell.
    void deleteAsksFirst() {
        ExamRig rig;
        QuestionUploadScreen* screen = rig.open();
        pick(named<DropDown>(screen, u"examDrop"_s), u"English Language — JS2 — Second Term 2025/2026 (published)"_s);
        auto* box = named<QWidget>(screen, u"deleteBox"_s);
        QVERIFY(!box->isVisible());
        // Asked from the keyboard: the question scrolls into view and its safe answer takes the focus.
        auto* deleteButton = named<StaffButton>(screen, u"deleteExam"_s);
        // Space presses the button that has the focus, so the opened question can then be seen to
        // take the focus over.
        deleteButton->setFocus();
        QTest::keyClick(deleteButton, Qt::Key_Space);
        QVERIFY(box->isVisible());
        QCOMPARE(named<QLabel>(screen, u"deleteSummary"_s)->text(),
                 u"English Language — JS2 — Second Term 2025/2026 (published)\nQuestions: 12\nEssay on file: no"_s);
        QTRY_VERIFY(named<StaffButton>(screen, u"cancelDelete"_s)->hasFocus());
        QScrollArea* page = screen->findChild<QScrollArea*>();
        QTRY_VERIFY(page->viewport()->rect().contains(QRect(box->mapTo(page->viewport(), QPoint(0, 0)), box->size())));
        QVERIFY(!saveScreenshot(&rig.f.window, u"exam_delete_confirmation"_s).isNull());
        QTest::mouseClick(named<StaffButton>(screen, u"cancelDelete"_s), Qt::LeftButton);
        QVERIFY(!box->isVisible());
        QCOMPARE(rig.backend().requests("DELETE", u"/admin/cbt/exams/6"_s).size(), 0);

        rig.backend().on("DELETE", u"/admin/cbt/exams/6"_s, FakeReply::ok());
        // Taken just before the delete, so that loads + 1 means exactly one reload, however many
        // came earlier.
        const int loads = int(rig.backend().requests("GET", kExamsPath).size());
        // After a cancel the question must be asked again: the confirm button is reached through a
        // new press of the delete button.
        QTest::mouseClick(named<StaffButton>(screen, u"deleteExam"_s), Qt::LeftButton);
        QTest::mouseClick(named<StaffButton>(screen, u"confirmDelete"_s), Qt::LeftButton);
        QTRY_COMPARE(named<Banner>(screen, u"pageMessage"_s)->text(), u"Exam deleted."_s);
        QTRY_COMPARE(int(rig.backend().requests("GET", kExamsPath).size()), loads + 1);
        QVERIFY(!box->isVisible());
    }

    // An attempt opened with its corrections (a formula, an image, a missing image) and its score breakdown;
    // question images are requested without the session's token and a failed one offers no retry.
    void resultsShowAnAttemptWithCorrections() {
        ExamRig rig(kResultsExams);
        rig.backend().on("GET", u"/admin/cbt/exams/4/attempts"_s, FakeReply::json(kResultsAttempts));
        rig.backend().on("GET", u"/admin/cbt/attempts/6/analysis"_s, FakeReply::json(kResultsAnalysis));
        // Only tri.png gets a reply. Nothing is set for gone.png, and that makes the second image
        // fail.
        rig.backend().on("GET", u"/admin/cbt/exams/4/images/tri.png"_s,
                         FakeReply::bytes(png(QColor(0x1A, 0x73, 0xE8), QSize(120, 80)), "image/png"));
        auto* screen = new ExamsResultsScreen(*rig.f.container);
        rig.f.showPage(screen);
        auto* classes = named<DropDown>(screen, u"classDrop"_s);
        pick(classes, u"JS1"_s);
        auto* exams = named<DropDown>(screen, u"examDrop"_s);
        QCOMPARE(exams->items(), QStringList{u"Mathematics — Second Term 2025/2026 (published)"_s});
        pick(exams, exams->items().first());
        // The assignment stands in its own parentheses inside the macro: the card is looked up
        // anew at each try and kept once it is there.
        Card* graded = nullptr;
        QTRY_VERIFY((graded = screen->findChild<Card*>(u"attempt:6"_s)));
        QCOMPARE(graded->findChild<QLabel*>(u"attemptFigures"_s)->text(), u"CBT 6/10 · Final 36.5"_s);
        QTest::mouseClick(graded, Qt::LeftButton);
        auto* essay = named<TextField>(screen, u"essayScore"_s);
        // Built from the attempt's essay_raw and essay_max, so the teacher sees the earlier entry
        // in the form in which a new one is typed.
        QTRY_COMPARE(essay->text(), u"25/40"_s);
        QCOMPARE(named<QLabel>(screen, u"essayHelp"_s)->text(),
                 u"Enter as E_raw/E_max. Configured essay max: 40. CBT share: 40.0 · Essay share: 20.0"_s);
        // The breakdown gives the final score two decimals, 36.50, while the card above shows the
        // same score as 36.5.
        QCOMPARE(named<QLabel>(screen, u"score:Final exam"_s)->text(), u"36.50"_s);
        QCOMPARE(named<QLabel>(screen, u"score:Total obtainable"_s)->text(), u"60.0"_s);
        QVERIFY(named<StaffButton>(screen, u"resetButton"_s)->isEnabled());

        StaffQuestionHtml* second = nullptr;
        // Both questions must be there before they are taken by index below.
        QTRY_COMPARE(screen->findChildren<StaffQuestionHtml*>().size(), 2);
        second = screen->findChildren<StaffQuestionHtml*>().at(1);
        const QString formula = screen->findChildren<StaffQuestionHtml*>().first()->textBlocks().first()->text();
        QVERIFY2(formula.contains(u"x²"_s) && formula.contains(u"H₂O"_s), qPrintable(formula));
        QCOMPARE(second->images().size(), 2);
        QTRY_COMPARE(second->images().at(0)->status(), QuestionImage::Status::Shown);
        QTRY_COMPARE(second->images().at(1)->status(), QuestionImage::Status::Failed);
        QCOMPARE(second->images().at(1)->placeholderText(), u"Image unavailable"_s);
        QVERIFY(!second->images().at(1)->offersRetry());
        const QList<RecordedRequest> image = rig.backend().requests("GET", u"/admin/cbt/exams/4/images/tri.png"_s);
        // One request shows that the picture was not fetched again while the page updated itself.
        QCOMPARE(image.size(), 1);
        QVERIFY(!image.first().hasHeader("authorization"));
        // The comparison case: an ordinary request of the same page does carry the header, so its
        // absence above is particular to images.
        QVERIFY(rig.backend().requests("GET", u"/admin/cbt/exams/4/attempts"_s).first().hasHeader("authorization"));
        const QStringList answers = [screen] {
            QStringList texts;
            for (const QLabel* label : screen->findChildren<QLabel*>(u"yourAnswer"_s)) {
                texts.append(label->text());
            }
            return texts;
        }();
        QCOMPARE(answers, (QStringList{u"Your answer: A"_s, u"Your answer: —"_s}));
        QVERIFY(!saveScreenshot(&rig.f.window, u"exam_results_corrections"_s).isNull());

        // Moving from a graded attempt to a practice one must leave nothing behind: the entry is
        // emptied, the breakdown hidden and the reset turned off.
        QTest::mouseClick(screen->findChild<Card*>(u"attempt:8"_s), Qt::LeftButton);
        QTRY_VERIFY(!named<StaffButton>(screen, u"resetButton"_s)->isEnabled());
        QVERIFY(essay->text().isEmpty());
        QVERIFY(!named<QWidget>(screen, u"breakdown"_s)->isVisible());
    }

    // The entry goes to the backend as typed, spaces included, and the message is made from the
    // reply's computation. With exam 4's shares, 8/10 of 40 is 32 and 30/40 of 20 is 15, which
    // gives 47.
    void resultsGradeSendsTheEntry() {
        ExamRig rig(kResultsExams);
        rig.backend().on("GET", u"/admin/cbt/exams/4/attempts"_s, FakeReply::json(kResultsAttempts));
        rig.backend().on("GET", u"/admin/cbt/attempts/7/analysis"_s,
                         FakeReply::json(R"({"success":true,"analysis":{"score":10,"total":10,"missed":[]}})"));
        rig.backend().on("POST", u"/admin/cbt/attempts/7/grade"_s, FakeReply::json(R"({"success":true,
            "computation":{"cbt_derived":32,"essay_derived":15,"final":47}})"));
        auto* screen = new ExamsResultsScreen(*rig.f.container);
        rig.f.showPage(screen);
        pick(named<DropDown>(screen, u"classDrop"_s), u"JS1"_s);
        pick(named<DropDown>(screen, u"examDrop"_s), u"Mathematics — Second Term 2025/2026 (published)"_s);
        Card* card = nullptr;
        QTRY_VERIFY((card = screen->findChild<Card*>(u"attempt:7"_s)));
        QTest::mouseClick(card, Qt::LeftButton);
        // The analysis reply decides this, with 10 of 10 and nothing missed, not the 8/10 that the
        // attempts list gives for attempt 7.
        QTRY_VERIFY(screen->findChild<QLabel*>(u"allCorrect"_s));
        auto* essay = named<TextField>(screen, u"essayScore"_s);
        QVERIFY(essay->text().isEmpty());
        typeInto(essay, u"30 / 40"_s);
        QTest::mouseClick(named<StaffButton>(screen, u"gradeButton"_s), Qt::LeftButton);
        auto* message = named<Banner>(screen, u"pageMessage"_s);
        QTRY_COMPARE(message->text(), u"Graded. CBT 32.0 + essay 15.0 = final 47.0."_s);
        QCOMPARE(rig.backend().requests("POST", u"/admin/cbt/attempts/7/grade"_s).first().body,
                 QByteArray(R"({"essay_score_input":"30 / 40"})"));
        // The first request came with the choice of the exam. The second shows that grading loads
        // the attempts again, so the cards can show the new score.
        QTRY_COMPARE(rig.backend().requests("GET", u"/admin/cbt/exams/4/attempts"_s).size(), 2);
    }

    // An exam's entry in the list keeps its subject, term, session and status whole on up to two lines; the
    // closed drop-down shows it on one, cut with an ellipsis and said whole in its tooltip.
    void resultsExamEntriesTakeTwoLines_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1280, 800);
        QTest::newRow("narrow") << QSize(400, 600);
    }
    void resultsExamEntriesTakeTwoLines() {
        QFETCH(QSize, size);
        Json exams = Json::parse(kResultsExams.toStdString());
        // Both exams must belong to JS1 to be listed together: a short entry and one long enough
        // to wrap in the narrow window.
        exams["data"][1]["class_name"] = "JS1";
        exams["data"][1]["subject"] = "Christian Religious Studies and Moral Instruction";
        ExamRig rig(QByteArray::fromStdString(exams.dump()));
        rig.f.window.resize(size);
        auto* screen = new ExamsResultsScreen(*rig.f.container);
        rig.f.showPage(screen);
        pick(named<DropDown>(screen, u"classDrop"_s), u"JS1"_s);
        auto* drop = named<DropDown>(screen, u"examDrop"_s);
        const QString longEntry =
            u"Christian Religious Studies and Moral Instruction — Second Term 2025/2026 (published)"_s;
        QCOMPARE(drop->items(), (QStringList{u"Mathematics — Second Term 2025/2026 (published)"_s, longEntry}));
        // The lists filled while the test waited; the page lays itself out again (a scroll bar may come or go).
        runPendingLayouts();

        QComboBox* combo = drop->comboBox();
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Space);
        QAbstractItemView* list = combo->view();
        QTRY_VERIFY(list->isVisible());
        const QImage picture =
            saveScreenshot(list->window(), u"exam_results_entries_"_s + QString::fromLatin1(QTest::currentDataTag()));
        const QFontMetrics metrics(combo->font());  // the list's rows are drawn in the field's type
        for (int row = 0; row < 2; ++row) {
            const QRect rect = list->visualRect(list->model()->index(row, 0));
            // The row is mapped to the popup's own window, because that window is what the picture
            // shows.
            const QRect at(list->viewport()->mapTo(list->window(), rect.topLeft()), rect.size());
            // As many lines as the text needs at the row's width, two at most, each drawn whole inside the row.
            const bool wraps = metrics.horizontalAdvance(drop->items().at(row)) > rect.width() - 24;
            // The edges of the row are left out, 8 px at the sides and 1 px above and below, so
            // that a frame or a neighbouring row is not counted as text.
            const QList<std::pair<int, int>> lines = inkBands(picture, at.adjusted(8, 1, -8, -1));
            QCOMPARE(lines.size(), wraps ? 2 : 1);
            // Ink that reaches the row's first or last pixels would mean that a line is cut off
            // there.
            QVERIFY(lines.first().first > at.top() + 1 && lines.last().second < at.bottom() - 1);
        }
        // The list stays as wide as the drop-down: in a narrow window the long entry wraps.
        QCOMPARE(list->window()->width(), drop->width());
        if (size.width() < 600) {
            // Checks the test's own premise: if the long entry fitted in the narrow window, the
            // wrapping would not have been tried at all.
            QVERIFY(metrics.horizontalAdvance(longEntry) > list->width() - 24);
        }
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(drop->currentText(), longEntry);
        // The tooltip is there only when the closed field cuts the text, so the wide window must
        // have none.
        QCOMPARE(combo->toolTip().isEmpty(), size.width() >= 600);
        QStringList cut;
        QTRY_VERIFY2((cut = textsCutWithoutEllipsis(&rig.f.window)).isEmpty(), qPrintable(cut.join(u'\n')));
    }

    // An attempt chosen by keyboard: the cards are made anew for the choice (and while its analysis loads), and the
    // chosen one's new card has the focus.
    void attemptChosenByKeyboardKeepsTheFocus() {
        ExamRig rig(kResultsExams);
        // Attempt 6 is opened first, so the keyboard then changes an existing choice and cards
        // already on show are replaced.
        ExamsResultsScreen* screen = openCorrections(rig, {u"<p>Two plus two?</p>"_s});
        rig.f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        rig.backend().on("GET", u"/admin/cbt/attempts/7/analysis"_s,
                         FakeReply::json(R"({"success":true,"analysis":{"attempt_id":7,"exam_id":4,"score":8,
                             "total":10,"missed":[]}})"));
        // A QPointer turns null when its object is deleted, which is how the test sees that the
        // old card is gone.
        QPointer<Card> card = screen->findChild<Card*>(u"attempt:7"_s);
        QVERIFY(card);
        QTRY_VERIFY(card->isVisible());
        card->setFocus(Qt::TabFocusReason);
        QTest::keyClick(card, Qt::Key_Space);
        QTRY_VERIFY(!card);
        // Looked up again by name, since the new card is another object than the one that was
        // pressed.
        QTRY_COMPARE(QApplication::focusWidget(), screen->findChild<Card*>(u"attempt:7"_s));
    }

    // A grade the page refuses is told where the teacher is looking: the page scrolls to its message at the foot.
    void resultsRefusedGradeScrollsToItsMessage_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1280, 800);
        QTest::newRow("narrow") << QSize(400, 600);
    }
    void resultsRefusedGradeScrollsToItsMessage() {
        QFETCH(QSize, size);
        Json exams = Json::parse(kResultsExams.toStdString());
        // The exam's maximum is now 25, while attempt 6 was marked out of 40. The field must still
        // read 25/40, from the attempt's own figures.
        exams["data"][0]["essay_max"] = 25;
        ExamRig rig(QByteArray::fromStdString(exams.dump()));
        ExamsResultsScreen* screen = openCorrections(rig, {u"<p>Factorise x<sup>2</sup> &#8722; 9.</p>"_s}, size);
        auto* essay = named<TextField>(screen, u"essayScore"_s);
        QTRY_COMPARE(essay->text(), u"25/40"_s);
        // Cleared first, so that the entry is 30 alone. With no slash and maximum it cannot be
        // read as a score, and the page refuses it.
        essay->lineEdit()->clear();
        typeInto(essay, u"30"_s);
        auto* grade = named<StaffButton>(screen, u"gradeButton"_s);
        screen->findChild<QScrollArea*>()->ensureWidgetVisible(grade);
        auto* error = named<Banner>(screen, u"pageError"_s);
        for (int click = 1; click <= 2; ++click) {  // again after the teacher scrolled back up
            // The message must be out of sight before the click, otherwise finding it in view
            // afterwards would prove nothing.
            QVERIFY(!error->isVisible() || !inView(screen, error));
            QTest::mouseClick(grade, Qt::LeftButton);
            // Compared without waiting: the refusal comes from the page itself and needs no reply.
            QCOMPARE(error->text(), u"Enter the essay score as E_raw/E_max (e.g. 30/40)."_s);
            QTRY_VERIFY(inView(screen, error));
            // Back to the top for the second round, where the message is already visible but
            // scrolled away, so the page has to scroll again though its text does not change.
            screen->findChild<QScrollArea*>()->verticalScrollBar()->setValue(0);
        }
        QVERIFY(rig.backend().requests("POST", u"/admin/cbt/attempts/6/grade"_s).isEmpty());
        // The last round ended at the top, so the message is brought back for the picture.
        screen->findChild<QScrollArea*>()->ensureWidgetVisible(error);
        QVERIFY(
            !saveScreenshot(&rig.f.window, u"exam_results_refused_"_s + QString::fromLatin1(QTest::currentDataTag()))
                 .isNull());
        QStringList cut;
        QTRY_VERIFY2((cut = textsCutWithoutEllipsis(&rig.f.window)).isEmpty(), qPrintable(cut.join(u'\n')));
    }

    // A sub- or superscript with no Unicode form: small text (0.7 of the question's size), its middle on the
    // middle of the line, then lowered 4 px or raised 6 px.
    void questionScriptWithoutUnicodeForm() {
        ExamRig rig(kResultsExams);
        // The same letter stands on the line and in the script, so heights and baselines can be
        // compared directly. A b has no part below the baseline, so its lowest inked row marks it.
        ExamsResultsScreen* screen = openCorrections(rig, {u"b<sup>b</sup>"_s, u"b<sub>b</sub>"_s});
        const QList<StaffQuestionHtml*> questions = screen->findChildren<StaffQuestionHtml*>();
        QVERIFY(!saveScreenshot(&rig.f.window, u"exam_results_scripts"_s).isNull());
        QList<QRect> base;
        QList<QRect> small;
        for (StaffQuestionHtml* question : questions) {
            QCOMPARE(question->textBlocks().size(), 1);
            QLabel* block = question->textBlocks().first();
            const QImage picture = block->grab().toImage();
            // The width of the b on the line divides the picture: columns before it hold the
            // normal letter, the rest the small one.
            const int split = QFontMetrics(block->font()).horizontalAdvance(u'b');
            base.append(inkBox(picture, 0, split));
            small.append(inkBox(picture, split, picture.width()));
            QVERIFY(!base.last().isEmpty() && !small.last().isEmpty());
        }
        QLabel* block = questions.first()->textBlocks().first();
        QFont font = block->font();
        const QFontMetricsF line(font);
        QFont smallFont = font;
        // The question's size of 13 is in pixels while the font takes points, hence 72 over the
        // screen's dpi. At 96 dpi, 0.7 * 13 = 9.1 px becomes 6.825 pt.
        smallFont.setPointSizeF(0.7 * 13 * 72 / block->logicalDpiY());
        const QFontMetricsF text(smallFont);
        // The small b is drawn whole, as high as a b of 0.7 of the size.
        QVERIFY2(small.at(0).top() > 0, "cut at the top");
        for (int i = 0; i < 2; ++i) {
            // One pixel of difference is allowed here and below, because drawn edges fall on whole
            // pixels while the metrics are fractions.
            QVERIFY(std::abs(base.at(i).height() - line.tightBoundingRect(u"b"_s).height()) <= 1);
            QVERIFY2(std::abs(small.at(i).height() - text.tightBoundingRect(u"b"_s).height()) <= 1,
                     qPrintable(u"%1 %2"_s.arg(small.at(i).height()).arg(text.tightBoundingRect(u"b"_s).height())));
        }
        // The baselines (the foot of a b) against the line's: 6 px up and 4 px down from where the small text
        // is centred on the line.
        const int up = small.at(0).bottom() - base.at(0).bottom();
        const int down = small.at(1).bottom() - base.at(1).bottom();
        // Both scripts start from the same centred place, so their distance is 6 + 4 = 10 px
        // whatever the font. For example, up = -8 and down = 2.
        QVERIFY2(std::abs(down - up - 10) <= 1, qPrintable(u"%1 %2"_s.arg(up).arg(down)));
        // Two texts with the same middle have baselines apart by half the difference of their
        // descent minus ascent, here scaled by the line height of 1.35. With 12 and 3 for the line
        // and 8.4 and 2.1 for the small text, (-9 + 6.3) / 2 * 1.35 is about -1.8, so slightly
        // above the line's baseline.
        const double centred = 1.35 * ((line.descent() - line.ascent()) - (text.descent() - text.ascent())) / 2;
        // Takes the shifts back out of both measurements and averages them: up = -8 and down = 2
        // both give -2. The average evens out the rounding of the two.
        const double unmoved = (up + 6 + down - 4) / 2.0;
        QVERIFY2(std::abs(unmoved - centred) <= 1, qPrintable(u"%1 %2"_s.arg(unmoved).arg(centred)));
    }

    // Each paragraph's line feed starts the next line; after the last line of a block (at the end, or before an
    // image) it would only draw an empty line, and is left out with the white space that follows it.
    void questionParagraphLines_data() {
        QTest::addColumn<QString>("html");
        // One number for each text block: an image ends a block, and the text after it starts
        // another.
        QTest::addColumn<QList<int>>("lines");  // per text block
        QTest::newRow("two paragraphs") << u"<p>First line.</p><p>Second line.</p>"_s << QList<int>{2};
        // The line feed between the paragraphs in the source counts as well, so an empty line
        // stands between them: three lines. The one after the last paragraph is dropped with the
        // spaces behind it.
        QTest::newRow("laid out on lines") << u"<p>First line.</p>\n<p>Second line.</p>\n  "_s << QList<int>{3};
        // The image divides the text into two blocks of one line each. The line feeds before the
        // image and at the end add none.
        QTest::newRow("break before an image")
            << u"<p>Look:</p>\n<img src='a.png'><p>Then answer.</p>\n"_s << QList<int>{1, 1};
        // The lines are a, b, an empty one and c: the double break in the middle is kept, while
        // the last break goes with the white space after it.
        QTest::newRow("line breaks kept") << u"a<br>b<br/><br>c &nbsp;<br>\r\n"_s << QList<int>{4};
    }
    void questionParagraphLines() {
        QFETCH(QString, html);
        QFETCH(QList<int>, lines);
        ExamRig rig(kResultsExams);
        ExamsResultsScreen* screen = openCorrections(rig, {html});
        StaffQuestionHtml* question = screen->findChildren<StaffQuestionHtml*>().first();
        // A single letter with the page's size and line height of 13 and 1.35, to measure one
        // line. If the page's values change, these must follow, or the division below gives wrong
        // counts.
        const StaffQuestionHtml oneLine(*rig.f.container, u"A"_s, 13, 1.35, 200, 4, std::nullopt);
        const int lineHeight = oneLine.textBlocks().first()->heightForWidth(300);
        QList<int> shown;
        for (QLabel* block : question->textBlocks()) {
            // The block's height in lines, rounded because line heights are cut to whole pixels:
            // 35 px over 18 px is 1.94 and counts as 2.
            shown.append(qRound(double(block->height()) / lineHeight));
        }
        QCOMPARE(shown, lines);
    }

    // A reply that comes after the page was closed changes nothing (and touches nothing freed).
    void closedPageIgnoresTheReply() {
        ExamRig rig;
        QuestionUploadScreen* screen = rig.open();
        rig.backend().on("GET", u"/admin/cbt/questions/template"_s, examHeldTemplate());
        QTest::mouseClick(named<StaffButton>(screen, u"downloadTemplate"_s), Qt::LeftButton);
        // The request must have reached the backend before the page goes, otherwise no reply would
        // be left to come late.
        QTRY_COMPARE(rig.backend().heldCount(), 1);
        // The test's own share keeps the controller alive after the page is deleted, so that its
        // state can still be read.
        const std::shared_ptr<ExamAuthoringController> controller = screen->controller();
        delete screen;
        // The fixture's pointer is cleared because the page it pointed to has just been deleted
        // here.
        rig.f.page = nullptr;
        // The reply is released only after the disposal, since that order is the case under test.
        QTRY_VERIFY(controller->isDisposed());
        rig.backend().releaseHeld();
        // The action holds the controller until its reply has been handled.
        QTRY_COMPARE(controller.use_count(), 1L);
        // Still marked as downloading: the late reply did not write to the state of a disposed
        // controller, not even to end the download.
        QVERIFY(controller->state().downloadingTemplate);
        QVERIFY(rig.opener->opened.isEmpty());
    }
};

// Creates the QApplication that widgets need, then runs the class's slots. The moc file is
// included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TstExamScreens)
#include "tst_exam_screens.moc"
