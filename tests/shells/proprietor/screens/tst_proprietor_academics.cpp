// The proprietor's academics screen over the fake backend: the week's attendance and the report cards as they
// read, the class picker filled from the enrolment as it stands, one class-performance request per chosen
// class for the dashboard's term and session, each block failing and retrying on its own, and a refresh that
// waits for the four summaries and leaves the chosen class's results alone.

#include <QComboBox>
#include <QScrollBar>
#include <QtTest>

#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/drop_down.h"
#include "core/ui/elided_label.h"
#include "core/ui/status_pill.h"
#include "core/ui/wide_table.h"
#include "shells/proprietor/data/proprietor_providers.h"
#include "shells/proprietor/screens/academics/academics_block.h"
#include "shells/proprietor/screens/academics/class_performance_section.h"
#include "shells/proprietor/screens/academics/proprietor_academics_screen.h"
#include "shells/proprietor/widgets/proprietor_kit.h"
#include "tests/shells/proprietor/screens/proprietor_screen_rig.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using zorvi::proprietor::AcademicsBlock;

namespace zorvi::test {

namespace {

const QString kAcademicsDashboard = u"/admin/proprietor/dashboard"_s;
const QString kAcademicsAttendance = u"/admin/proprietor/attendance-summary"_s;
const QString kAcademicsResults = u"/admin/proprietor/results-summary"_s;
const QString kAcademicsEnrolment = u"/admin/proprietor/enrolment"_s;
// The wildcard stands for whichever class is chosen, so one script answers for all of them. Tests
// that care which class was asked for look at the recorded requests instead.
const QString kAcademicsPerformance = u"/results/class/*"_s;

// The session is fixed and only the term varies. Both are part of a class-performance key, so a
// new term alone is enough to make the screen ask again.
Json academicsDashboard(const char* term) {
    return Json{{"term", term}, {"session", "2025/2026"}};
}

// Names go in unfiltered and in order, so a test can send empty or repeated ones and see what the
// picker makes of them. The count is the same for each class, as no test here depends on it.
Json academicsEnrolment(Json names) {
    Json byClass = Json::array();
    for (const Json& name : names) {
        byClass.push_back({{"class_name", name}, {"count", 20}});
    }
    return Json{{"by_class", byClass}};
}

// The values are picked for their edges. 72.456 and 61.25 need rounding to one decimal, 0 must
// read as a number and not as missing, and there is no "lowest_student". The second name is too
// long for its column, and the third pupil has an empty name, an empty grade and a null remark.
Json academicsRanking() {
    return Json{{"data",
                 {{"total_students", 3},
                  {"highest_average", 72.456},
                  {"highest_student", "Ada Obi"},
                  {"lowest_average", 0},
                  {"class_average", 61.25},
                  {"ranking", Json::array({{{"rank", 1},
                                            {"student_name", "Ada Obi"},
                                            {"average_score", 72.456},
                                            {"num_subjects", 9},
                                            {"grade", "A"},
                                            {"remark", "Excellent"}},
                                           {{"rank", 2},
                                            {"student_name", "Oluwaseun Adebayo-Williams Chukwuemeka"},
                                            {"average_score", 61.25},
                                            {"num_subjects", 8},
                                            {"grade", "B"},
                                            {"remark", "Very good"}},
                                           {{"rank", 3},
                                            {"student_name", ""},
                                            {"average_score", 0},
                                            {"num_subjects", 0},
                                            {"grade", ""},
                                            {"remark", nullptr}}})}}}};
}

// A school whose every summary loads; a test scripts over it what it needs.
void academicsSchool(ProprietorScreenRig& rig) {
    rig.f.backend.on("GET", kAcademicsDashboard, proprietorJson(academicsDashboard("First Term")));
    // The percentages sit on both sides of the colour limits: 84.6 and 85.0 both read 85%, 70.0
    // and 69.99 both read 70%, yet the two in each pair must differ in colour. The last two
    // classes come without present and absent counts.
    rig.f.backend.on(
        "GET", kAcademicsAttendance,
        proprietorJson(Json{
            {"by_class", Json::array({{{"class_name", "JS 1/A"}, {"present", 30}, {"absent", 2}, {"percent", 84.6}},
                                      {{"class_name", "SS1"}, {"present", 40}, {"absent", 7}, {"percent", 85.0}},
                                      {{"class_name", "JS2"}, {"percent", 70.0}},
                                      {{"class_name", "Primary 5"}, {"percent", 69.99}}})}}));
    rig.f.backend.on("GET", kAcademicsResults,
                     proprietorJson(Json{
                         {"report_status", Json::array({{{"class_name", "JS 1/A"}, {"draft", 3}, {"approved", 0}},
                                                        {{"class_name", "SS1"}, {"draft", 0}, {"approved", 21}}})}}));
    // Four entries, of which one is unnamed and one repeats the first, so the picker should hold
    // three. Position 0 and position 2 are then the same class.
    rig.f.backend.on("GET", kAcademicsEnrolment, proprietorJson(academicsEnrolment({"JS 1/A", "", "SS1", "JS 1/A"})));
    rig.f.backend.on("GET", kAcademicsPerformance, proprietorJson(academicsRanking()));
}

// Matches by the start of the path, so requests for any class are found, in the order they were
// recorded.
QList<RecordedRequest> performanceRequests(const ProprietorScreenRig& rig) {
    QList<RecordedRequest> found;
    for (const RecordedRequest& request : rig.f.backend.requests()) {
        if (request.path.startsWith(u"/results/class/"_s)) {
            found.append(request);
        }
    }
    return found;
}

// Says whether loading is over, with two different standards. The three outer blocks must show
// content, so a failed one keeps this false, while the chosen class's own block may also have
// failed. A chosen class without a section counts as not settled. The enrolment is not covered,
// which is why callers that need the picker also wait for it to be visible.
bool academicsSettled(const ProprietorAcademicsScreen* screen) {
    for (const AcademicsBlock* block : {screen->attendanceBlock(), screen->performanceBlock(), screen->reportBlock()}) {
        if (block->page() != AcademicsBlock::Page::Content) {
            return false;
        }
    }
    const ClassPerformanceSection* section = screen->performanceSection();
    return !screen->selectedClass() || (section && section->block()->page() != AcademicsBlock::Page::Loading);
}

// What the person does in the picker: chooses the entry at index.
void chooseClass(ProprietorAcademicsScreen* screen, int index) {
    QComboBox* combo = screen->classPicker()->comboBox();
    combo->setCurrentIndex(index);
    // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex, so
    // the signal is sent by hand after the index has changed.
    Q_EMIT combo->activated(index);
}

// Gives the banner only while the failure page is the one showing, and null otherwise, so it can
// be used directly as the condition of a retrying check.
Banner* blockError(const AcademicsBlock* block) {
    return block->page() == AcademicsBlock::Page::Failure ? block->failure() : nullptr;
}

// The cast is unchecked, so this works only for a table in which each cell is an ElidedLabel.
QStringList rankingRow(const WideTable* table, int row) {
    QStringList texts;
    for (int column = 0; column < table->columns().size(); ++column) {
        texts.append(static_cast<const ElidedLabel*>(table->cell(row, column))->text());
    }
    return texts;
}

}  // namespace

// Each test first scripts a complete school, then replaces the replies it cares about, and only
// then shows the screen. That order matters, because the screen's first requests are answered by
// whatever is scripted at that time.
class TstProprietorAcademics : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Attendance rounded to a whole percent and coloured by the unrounded one; report cards as pills; the picker
    // lists the enrolment's classes as sent (no empty name, repeats kept) and nothing is asked for a class yet.
    void summaries() {
        ProprietorScreenRig rig;
        academicsSchool(rig);
        auto* screen = rig.show<ProprietorAcademicsScreen>();
        // Settled blocks alone are not enough here: the picker also needs the enrolment, which can
        // arrive later than the three summaries.
        QTRY_VERIFY(academicsSettled(screen) && screen->classPicker()->isVisibleTo(&rig.f.window));
        QCOMPARE(proprietorRowTexts(screen, u"AttendanceRow"_s, u"className"_s),
                 QStringList({u"JS 1/A"_s, u"SS1"_s, u"JS2"_s, u"Primary 5"_s}));
        // 84.6 and 85.0 both round to 85%, and 70.0 and 69.99 both to 70%, so the text alone
        // cannot tell the rows of a pair apart.
        QCOMPARE(proprietorRowTexts(screen, u"AttendanceRow"_s, u"attendancePercent"_s),
                 QStringList({u"85%"_s, u"85%"_s, u"70%"_s, u"70%"_s}));
        QList<QColor> colors;
        for (const QLabel* label : screen->findChildren<QLabel*>(u"attendancePercent"_s)) {
            colors.append(label->palette().color(QPalette::WindowText));
        }
        const QColor good = proprietor::ProprietorColors::kGood;
        const QColor warning = proprietor::ProprietorColors::kWarning;
        const QColor bad = proprietor::ProprietorColors::kBad;
        // The limits are inclusive and apply before rounding: 85.0 is good while 84.6 is a warning
        // although it reads 85%, and 70.0 is a warning while 69.99 is bad although it reads 70%.
        QCOMPARE(colors, QList<QColor>({warning, good, warning, bad}));
        QCOMPARE(proprietorRowTexts(screen, u"AttendanceRow"_s, u"attendanceCounts"_s).first(),
                 u"30 present · 2 absent"_s);

        QCOMPARE(proprietorRowTexts(screen, u"ReportStatusRow"_s, u"className"_s),
                 QStringList({u"JS 1/A"_s, u"SS1"_s}));
        QStringList pills;
        for (const StatusPill* pill : screen->reportBlock()->findChildren<StatusPill*>()) {
            pills.append(pill->text());
            // The background is a faint tint, with an alpha of 30 out of 255, while the foreground
            // checked below carries the full colour.
            QCOMPARE(pill->background().alpha(), 30);
        }
        // Each row gives its draft pill and then its approved pill, so two rows make four. A count
        // of zero still gets a pill.
        QCOMPARE(pills, QStringList({u"3 draft"_s, u"0 approved"_s, u"0 draft"_s, u"21 approved"_s}));
        // findChild returns the first match, here the row of JS 1/A. Its 3 drafts are coloured as
        // a warning, while its 0 approved falls back to the neutral colour.
        QCOMPARE(screen->reportBlock()->findChild<StatusPill*>(u"draftPill"_s)->foreground(), warning);
        QCOMPARE(screen->reportBlock()->findChild<StatusPill*>(u"approvedPill"_s)->foreground(),
                 QColor(proprietor::ProprietorColors::kNeutral));

        QCOMPARE(proprietorLabel(screen, u"termLine"_s), u"First Term · 2025/2026"_s);
        // The unnamed class is gone and the repeated one is still there, so four entries sent
        // become three shown. The index of -1 means that none of them is chosen in advance.
        QCOMPARE(screen->classPicker()->items(), QStringList({u"JS 1/A"_s, u"SS1"_s, u"JS 1/A"_s}));
        QCOMPARE(screen->classPicker()->currentIndex(), -1);
        QCOMPARE(
            proprietorSectionTexts(screen),
            QStringList({u"ATTENDANCE THIS WEEK"_s, u"CLASS PERFORMANCE ANALYTICS"_s,
                         u"Select a class to see its performance metrics and student ranking."_s, u"REPORT CARDS"_s}));
        // Until a class is chosen the section does not exist at all, rather than being hidden, and
        // therefore nothing watches a class-performance member.
        QVERIFY(!screen->performanceSection());
        QCOMPARE(performanceRequests(rig).size(), 0);
    }

    // Choosing a class asks once for it, with the dashboard's term and session; the other entry of the same name
    // is the same class; another class is asked for and the first one's member is released.
    void choosingAClass() {
        ProprietorScreenRig rig;
        academicsSchool(rig);
        auto* screen = rig.show<ProprietorAcademicsScreen>();
        QTRY_VERIFY(academicsSettled(screen) && screen->classPicker()->isVisibleTo(&rig.f.window));
        // Uses the real keyboard path instead of the helper: with nothing selected, Down moves to
        // the first entry and counts as a choice by the user. The focus is set first so that the
        // picker is the widget in use.
        screen->classPicker()->comboBox()->setFocus();
        QTest::keyClick(screen->classPicker()->comboBox(), Qt::Key_Down);
        QCOMPARE(screen->selectedClass(), std::optional<QString>(u"JS 1/A"_s));
        QTRY_VERIFY(academicsSettled(screen));
        const QList<RecordedRequest> requests = performanceRequests(rig);
        QCOMPARE(requests.size(), 1);
        // The slash inside the class name is escaped, so the name stays one path segment. The term
        // and session in the query come from the dashboard's reply, not from the enrolment.
        QCOMPARE(requests[0].rawPath, "/results/class/JS%201%2FA/performance"_ba);
        QCOMPARE(requests[0].rawQuery, "term=First+Term&session=2025%2F2026"_ba);

        ClassPerformanceSection* section = screen->performanceSection();
        QCOMPARE(proprietorLabel(section->findChild<QWidget*>(u"highestMetric"_s), u"metricValue"_s), u"72.5%"_s);
        QCOMPARE(
            section->findChild<QWidget*>(u"highestMetric"_s)->findChild<ElidedLabel*>(u"metricSecondLine"_s)->text(),
            u"Ada Obi"_s);
        QCOMPARE(proprietorLabel(section->findChild<QWidget*>(u"lowestMetric"_s), u"metricValue"_s), u"0.0%"_s);
        // The reply names no lowest student, so the second line is not created at all, while the
        // average of 0 above still reads as 0.0%.
        QVERIFY(!section->findChild<QWidget*>(u"lowestMetric"_s)->findChild<QWidget*>(u"metricSecondLine"_s));
        // 61.25 lies exactly halfway between two tenths and has to go up to 61.3; rounding halves
        // to the even digit would give 61.2.
        QCOMPARE(proprietorLabel(section->findChild<QWidget*>(u"averageMetric"_s), u"metricValue"_s), u"61.3%"_s);
        QCOMPARE(proprietorLabel(section, u"studentCount"_s), u"3 student(s) with results"_s);
        WideTable* table = section->rankingTable();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(rankingRow(table, 0), QStringList({u"1"_s, u"Ada Obi"_s, u"72.5%"_s, u"9"_s, u"A"_s, u"Excellent"_s}));
        // Missing text and zero are kept apart: the empty name, the empty grade and the null
        // remark each become a dash, while the average and the number of subjects are shown as 0.
        QCOMPARE(rankingRow(table, 2), QStringList({u"3"_s, u"—"_s, u"0.0%"_s, u"0"_s, u"—"_s, u"—"_s}));
        // Column 1 keeps its set width even for the longest name, which is then cut short instead
        // of pushing the other columns aside. The check retries because the layout may not have
        // run yet.
        QTRY_COMPARE(table->cell(1, 1)->width(), ClassPerformanceSection::kNameColumnWidth);
        QVERIFY(static_cast<ElidedLabel*>(table->cell(1, 1))->isElided());
        saveScreenshot(&rig.f.window, u"proprietor_academics"_s);

        // Narrower than its columns, the ranking scrolls sideways.
        rig.f.window.resize(520, 1000);
        // The scroll range is worked out again only once the resize has gone through the layout,
        // hence the retrying check.
        QTRY_VERIFY(table->horizontalScrollBar()->maximum() > 0);

        // Entry 2 is the second "JS 1/A", so the class does not change and the section stays the
        // same object. The picker must still rest on entry 2 and not jump back to the first entry
        // of that name.
        chooseClass(screen, 2);
        QCOMPARE(screen->performanceSection(), section);
        QCOMPARE(screen->classPicker()->currentIndex(), 2);

        // Copied before the switch, because the section is about to be replaced. From here on the
        // old pointer is compared but no longer followed.
        const ClassPerformanceKey first = section->key();
        chooseClass(screen, 1);
        // The comparison with the old section is needed as well, since the screen could otherwise
        // count as settled on the results of the class just left.
        QTRY_VERIFY(academicsSettled(screen) && screen->performanceSection() != section);
        QCOMPARE(screen->performanceSection()->key(), (ClassPerformanceKey{u"SS1"_s, u"2025/2026"_s, u"First Term"_s}));
        // One request for each of the two classes; picking the repeated entry in between added
        // none.
        QCOMPARE(performanceRequests(rig).size(), 2);
        QTRY_VERIFY(!rig.container().exists(proprietorClassPerformanceProvider(first)));
    }

    // A failing block shows its own message and Retry; the others show their content; Retry loads it again.
    void blocksFailOnTheirOwn_data() {
        QTest::addColumn<QString>("path");
        // The number is the block's position in the list built by the test: attendance 0,
        // performance 1, report cards 2.
        QTest::addColumn<int>("block");
        QTest::newRow("attendance") << kAcademicsAttendance << 0;
        QTest::newRow("dashboard") << kAcademicsDashboard << 1;
        QTest::newRow("report cards") << kAcademicsResults << 2;
    }
    void blocksFailOnTheirOwn() {
        QFETCH(QString, path);
        QFETCH(int, block);
        ProprietorScreenRig rig;
        academicsSchool(rig);
        FakeReply failure = proprietorFailure("This report is not ready.");
        // The reply to the retry differs by row. An empty object is enough for attendance and
        // report cards, but the dashboard has to bring a term again, or the picker checked at the
        // end would not come back.
        rig.f.backend.onSequence(
            "GET", path,
            {failure, path == kAcademicsDashboard ? proprietorJson(academicsDashboard("First Term"))
                                                  : proprietorJson(Json::object())});
        auto* screen = rig.show<ProprietorAcademicsScreen>();
        const QList<AcademicsBlock*> blocks = {screen->attendanceBlock(), screen->performanceBlock(),
                                               screen->reportBlock()};
        QTRY_VERIFY(blockError(blocks[block]));
        QCOMPARE(blockError(blocks[block])->text(), u"This report is not ready."_s);
        for (int other = 0; other < blocks.size(); ++other) {
            if (other != block) {
                // Retries for each of the others, because the summaries can arrive in any order
                // and may still be loading when the failing one is done.
                QTRY_COMPARE(blocks[other]->page(), AcademicsBlock::Page::Content);
            }
        }
        if (block == 1) {
            // Without the term and session there is no picker, and no second error for the enrolment.
            QTRY_VERIFY(rig.container().read(proprietorEnrolmentProvider).hasValue());
            QVERIFY(!screen->classPicker()->isVisibleTo(&rig.f.window));
            int errors = 0;
            // A banner can be in the widget tree without being shown, so only the visible ones are
            // counted.
            for (const Banner* banner : screen->findChildren<Banner*>(u"InlineError"_s)) {
                errors += banner->isVisibleTo(&rig.f.window) ? 1 : 0;
            }
            QCOMPARE(errors, 1);
            saveScreenshot(&rig.f.window, u"proprietor_academics_error"_s);
        }
        QTest::mouseClick(blockError(blocks[block])->findChild<Button*>(), Qt::LeftButton);
        QTRY_VERIFY(academicsSettled(screen));
        // The failed request and the one sent by Retry. More than two would mean that something
        // else had loaded the block again.
        QCOMPARE(rig.count(path), 2);
        if (block == 1) {
            QTRY_VERIFY(screen->classPicker()->isVisibleTo(&rig.f.window));
        }
    }

    // Without the enrolment's classes (failed, still loading, none or only unnamed ones) the block says so and
    // shows no picker and no error of its own.
    void noClasses_data() {
        QTest::addColumn<FakeReply>("enrolment");
        // A held reply is kept back until releaseHeld, which keeps the enrolment loading for as
        // long as the test needs.
        FakeReply held = proprietorJson(academicsEnrolment({"JS1"}));
        held.held = true;
        QTest::newRow("failed") << proprietorFailure("Enrolment is down.");
        QTest::newRow("still loading") << held;
        QTest::newRow("no classes") << proprietorJson(Json{{"by_class", Json::array()}});
        // The empty name is filtered out, so a list with one entry ends up the same as an empty
        // list.
        QTest::newRow("only an unnamed class") << proprietorJson(academicsEnrolment({""}));
    }
    void noClasses() {
        QFETCH(FakeReply, enrolment);
        ProprietorScreenRig rig;
        academicsSchool(rig);
        rig.f.backend.on("GET", kAcademicsEnrolment, enrolment);
        auto* screen = rig.show<ProprietorAcademicsScreen>();
        // Each row waits until its own situation is reached. A held enrolment never settles, so
        // the wait is for the held request instead. Without this step the other rows could pass
        // while still loading, as that state shows the same text.
        if (enrolment.held) {
            QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        } else {
            QTRY_VERIFY(rig.container().read(proprietorEnrolmentProvider).isSettled());
        }
        QTRY_VERIFY(academicsSettled(screen));
        // The four situations share one text, so the block does not tell a failed enrolment from
        // an empty one. The missing error is checked separately below.
        QCOMPARE(proprietorSectionTexts(screen->performanceBlock()), QStringList({u"No classes have students yet."_s}));
        QVERIFY(!screen->classPicker()->isVisibleTo(&rig.f.window));
        QVERIFY(!blockError(screen->performanceBlock()));
        // Lets the waiting reply of the "still loading" row go before the rig is torn down.
        rig.f.backend.releaseHeld();
    }

    // An empty ranking shows only its text, whatever the averages; a failed one its message, and its Retry asks
    // again for that class alone.
    void performanceEmptyOrFailed() {
        ProprietorScreenRig rig;
        academicsSchool(rig);
        // The second reply has averages of 80 and 70 but nobody in its ranking. This shows that
        // the ranking alone decides whether there is anything to show.
        rig.f.backend.onSequence(
            "GET", kAcademicsPerformance,
            {proprietorFailure("Results are being computed."),
             proprietorJson(
                 Json{{"data", {{"highest_average", 80}, {"class_average", 70}, {"ranking", Json::array()}}}})});
        auto* screen = rig.show<ProprietorAcademicsScreen>();
        QTRY_VERIFY(academicsSettled(screen) && screen->classPicker()->isVisibleTo(&rig.f.window));
        chooseClass(screen, 1);
        // Returns here although the request failed, because a failed class block counts as settled
        // while the block around it still shows its content.
        QTRY_VERIFY(academicsSettled(screen));
        // The error is looked for in the section's own block, not in the performance block around
        // it, which keeps the picker in place.
        Banner* error = blockError(screen->performanceSection()->block());
        QVERIFY(error);
        QCOMPARE(error->text(), u"Results are being computed."_s);

        rig.f.backend.clearRequests();
        QTest::mouseClick(error->findChild<Button*>(), Qt::LeftButton);
        // Waits for the content page itself, since the failure page already counts as settled and
        // a wait for that could end before the retry has done anything.
        QTRY_COMPARE(screen->performanceSection()->block()->page(), AcademicsBlock::Page::Content);
        QCOMPARE(proprietorSectionTexts(screen->performanceSection()),
                 QStringList({u"No results have been entered for this class yet."_s}));
        QVERIFY(!screen->performanceSection()->findChild<QWidget*>(u"highestMetric"_s));
        // The total is compared along with the class's own count: both being 1 means that Retry
        // sent nothing for the four summaries.
        QCOMPARE(rig.f.backend.requests().size(), 1);
        QCOMPARE(performanceRequests(rig).size(), 1);
    }

    // A refresh waits for the four summaries and asks nothing for the chosen class while its key stands; a
    // class the enrolment no longer lists stays chosen and shown; a new term asks for the class again.
    void refreshLeavesThePerformance() {
        ProprietorScreenRig rig;
        academicsSchool(rig);
        FakeReply heldEnrolment = proprietorJson(academicsEnrolment({"JS 1/A"}));
        heldEnrolment.held = true;
        // One reply for the first load and one for each refresh. From the second on, SS1 is no
        // longer listed, although it is the chosen class, and that second reply is held to keep
        // the first refresh from finishing.
        rig.f.backend.onSequence("GET", kAcademicsEnrolment,
                                 {proprietorJson(academicsEnrolment({"JS 1/A", "SS1"})), heldEnrolment,
                                  proprietorJson(academicsEnrolment({"JS 1/A"}))});
        // The first refresh brings the same term again and so leaves the key as it was; the second
        // brings "Second Term" and changes it.
        rig.f.backend.onSequence(
            "GET", kAcademicsDashboard,
            {proprietorJson(academicsDashboard("First Term")), proprietorJson(academicsDashboard("First Term")),
             proprietorJson(academicsDashboard("Second Term"))});
        auto* screen = rig.show<ProprietorAcademicsScreen>();
        QTRY_VERIFY(academicsSettled(screen) && screen->classPicker()->isVisibleTo(&rig.f.window));
        chooseClass(screen, 1);
        QTRY_VERIFY(academicsSettled(screen));
        ClassPerformanceSection* section = screen->performanceSection();

        rig.f.backend.clearRequests();
        // The task is kept and not waited for yet, so that the next lines can look at it while the
        // enrolment is held back.
        QCoro::Task<> refresh = screen->refresh();
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        // With the enrolment's reply still held, the refresh must not be finished, which shows
        // that it waits for this loader too and not just for the dashboard.
        QVERIFY(!refresh.isReady());
        rig.f.backend.releaseHeld();
        QCoro::waitFor(refresh);
        for (const QString& path :
             {kAcademicsAttendance, kAcademicsResults, kAcademicsDashboard, kAcademicsEnrolment}) {
            QCOMPARE(rig.count(path), 1);
        }
        QTRY_VERIFY(academicsSettled(screen));
        // Class, session and term are unchanged, so the member keeps its data and the section
        // stays the same object, without being built again.
        QCOMPARE(performanceRequests(rig).size(), 0);
        QCOMPARE(screen->performanceSection(), section);
        // The refreshed enrolment lists only JS 1/A, yet SS1 is still in the picker, because the
        // chosen class is kept as an entry. Otherwise the picker could not name the class whose
        // results are on screen.
        QCOMPARE(screen->classPicker()->items(), QStringList({u"JS 1/A"_s, u"SS1"_s}));
        QCOMPARE(screen->classPicker()->currentText(), u"SS1"_s);

        rig.f.backend.clearRequests();
        QCoro::waitFor(screen->refresh());
        // Waits for a different section, since the old one could count as settled before the new
        // term has reached the screen.
        QTRY_VERIFY(academicsSettled(screen) && screen->performanceSection() != section);
        QCOMPARE(screen->performanceSection()->key(),
                 (ClassPerformanceKey{u"SS1"_s, u"2025/2026"_s, u"Second Term"_s}));
        QCOMPARE(performanceRequests(rig).size(), 1);
    }

    // The chosen class's member goes with its block when the dashboard fails, and is asked for again when the
    // block comes back.
    void performanceReleasedWithItsBlock() {
        ProprietorScreenRig rig;
        academicsSchool(rig);
        // One dashboard each for the first load, the refresh and the Retry. The last has the same
        // term and session as the first, so the key after recovery can be compared with the one
        // before.
        rig.f.backend.onSequence(
            "GET", kAcademicsDashboard,
            {proprietorJson(academicsDashboard("First Term")), proprietorFailure("Dashboard is down."),
             proprietorJson(academicsDashboard("First Term"))});
        auto* screen = rig.show<ProprietorAcademicsScreen>();
        QTRY_VERIFY(academicsSettled(screen) && screen->classPicker()->isVisibleTo(&rig.f.window));
        chooseClass(screen, 0);
        QTRY_VERIFY(academicsSettled(screen));
        // A copy, because the section it is read from disappears once the dashboard fails.
        const ClassPerformanceKey key = screen->performanceSection()->key();

        QCoro::waitFor(screen->refresh());
        QTRY_VERIFY(blockError(screen->performanceBlock()));
        // Without the dashboard there is no term or session to build a key from, so the section
        // goes and nothing watches the member any longer.
        QVERIFY(!screen->performanceSection());
        QTRY_VERIFY(!rig.container().exists(proprietorClassPerformanceProvider(key)));

        rig.f.backend.clearRequests();
        QTest::mouseClick(blockError(screen->performanceBlock())->findChild<Button*>(), Qt::LeftButton);
        QTRY_VERIFY(academicsSettled(screen) && screen->performanceSection());
        QCOMPARE(screen->performanceSection()->key(), key);
        // The choice belongs to the screen and not to the section, so it outlives the failure and
        // the person does not have to pick the class again.
        QCOMPARE(screen->selectedClass(), std::optional<QString>(u"JS 1/A"_s));
        // The member was dropped along with its section, so coming back costs one new request even
        // though the key is the same.
        QCOMPARE(performanceRequests(rig).size(), 1);
    }
};

}  // namespace zorvi::test

// The macro stands at global scope, so the class needs its full name. The moc include has to
// follow here because the class is declared in this source file.
QTEST_MAIN(zorvi::test::TstProprietorAcademics)
#include "tst_proprietor_academics.moc"
