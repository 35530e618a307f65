// The results page driven as a person would against the fake backend and the real outbox: the score fields'
// typing rules, whole-class entry (autosaved, saved at once, the badge pending then delivered), one student's
// scores and report, the class table, the class analysis and the ranking export, with pictures of each pane
// for a class of 40.

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

#include "core/sync/widgets/sync_badge.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/drop_down.h"
#include "core/ui/empty_state.h"
#include "core/ui/segmented_button.h"
#include "core/ui/share_bar.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/theme.h"
#include "shells/staff/screens/results/ranking_analysis_view.h"
#include "shells/staff/screens/results/results_batch_entry_screen.h"
#include "shells/staff/screens/results/results_class_view_screen.h"
#include "shells/staff/screens/results/results_screen.h"
#include "shells/staff/screens/results/results_single_entry_screen.h"
#include "shells/staff/screens/results/score_fields.h"
#include "shells/staff/widgets/picker_slot.h"
#include "tests/core/db/db_test_util.h"
#include "tests/shells/staff/rig_window.h"
#include "tests/support/screenshots.h"
#include "tests/support/text_fit.h"
#include "tests/support/widget_helpers.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// The position of a name fixes its student id, since the builders below use 101 + index, and tests
// pick students by name and check ids. Reordering breaks them: index 9 must stay the best Maths
// scorer (110), index 11 the student without saved scores (112) and index 7 the eighth in the
// ranking (108).
const char* const kNames[] = {"Ada",    "Bayo",   "Chi",   "Dayo",   "Efe",   "Funmi",  "Gbenga", "Halima",
                              "Ifeoma", "Jide",   "Kemi",  "Lanre",  "Musa",  "Ngozi",  "Ola",    "Peju",
                              "Qudus",  "Rotimi", "Sade",  "Tunde",  "Uche",  "Vivian", "Wale",   "Xavier",
                              "Yemi",   "Zainab", "Amaka", "Bisi",   "Chidi", "Dupe",   "Emeka",  "Fola",
                              "Gozie",  "Hauwa",  "Ike",   "Jumoke", "Kunle", "Lola",   "Mariam", "Nnamdi"};

// A class of 40: ids 101 to 140, in the server's order.
Json classOf40() {
    Json students = Json::array();
    for (int i = 0; i < 40; ++i) {
        students.push_back(rosterStudent(101 + i, std::string(kNames[i]) + " Okafor"));
    }
    return students;
}

// Wraps score rows in the envelope the scores route answers with. An empty array is a valid reply
// and means that nobody in the class has a score for the subject.
QByteArray scoresReply(const Json& scores) {
    return QByteArray::fromStdString(Json{{"success", true}, {"scores", scores}}.dump());
}

// Saved Maths scores of the first ten students; the rest have none.
Json savedMaths() {
    Json scores = Json::array();
    // Totals run from 5 + 7.5 + 6 + 8 + 9 + 10 + 20 = 65.5 for student 101 to 9 + 7.5 + 6 + 8 + 9
    // + 10 + 38 = 87.5 for student 110. They add up to 765, so the mean over the ten is 76.5. The
    // tests on the sheet, the table and the analysis all expect these figures.
    for (int i = 0; i < 10; ++i) {
        scores.push_back({{"student_id", 101 + i},
                          {"ca1", 5 + i % 5},
                          {"ca2", 7.5},
                          {"ca3", 6},
                          {"project", 8},
                          {"assignment", 9},
                          {"attendance_score", 10},
                          {"exam", 20 + i * 2}});
    }
    return scores;
}

// The averages fall by 1.5 from 80 to 21.5, so their mean is 80 - 1.5 * 19.5 = 50.75, the class
// average sent beside them. Totals are three times the averages only for the first student (240
// and 80), so a figure taken from the wrong field shows up further down the list.
Json performanceReply() {
    Json ranking = Json::array();
    for (int i = 0; i < 40; ++i) {
        Json entry{{"student_id", 101 + i},
                   {"student_name", std::string(kNames[i]) + " Okafor"},
                   {"num_subjects", 3},
                   {"total_score", 240 - i * 4},
                   {"average_score", 80 - i * 1.5}};
        // The key is left out altogether for student 104 rather than sent as null. The ranking
        // export is expected to fill the gap with the place in the list, 4.
        if (i != 3) {
            entry["rank"] = i == 1 ? 1 : i + 1;  // two firsts, and one without a rank
        }
        ranking.push_back(entry);
    }
    return Json{{"success", true}, {"data", {{"ranking", ranking}, {"class_average", 50.75}}}};
}

// The results page on the rig's world, for a class of 40.
struct ResultsWindow : RigWindow<ResultsScreen> {
    explicit ResultsWindow(QStringList permissions = {u"result.edit"_s}, QString session = u"2025/2026"_s,
                           QSize size = {1180, 820})
        : RigWindow(12, std::move(permissions)) {
        // The roster and the replies are registered before open() at the end, so requests made
        // while the page opens already find them.
        rig.serveRoster(classOf40());
        rig.backend.on("GET", u"/results/admin/settings/all"_s,
                       FakeReply::json(QByteArray::fromStdString(Json{
                           {"success", true},
                           {"settings", {{"current_session", session.toStdString()}, {"current_term", "First Term"}}}}
                                                                     .dump())));
        // Maths and English list staff 12, the number handed to RigWindow above. Biology lists
        // nobody and can still be picked by a user with result.edit, which leavingQueuesEdits
        // relies on.
        rig.backend.on(
            "GET", u"/results/admin/subjects"_s,
            FakeReply::json(R"({"success":true,"subjects":[{"id":1,"subject_name":"Maths","staff_ids":[12]},)"
                            R"({"id":2,"subject_name":"English","staff_ids":[12]},)"
                            R"({"id":3,"subject_name":"Biology","staff_ids":[]}]})"));
        // A 404 here means the class has no profile of its own: the default maxima apply, such as
        // 40 for the exam, and no warning banner is shown. Any test that needs the banner swaps in
        // another failure.
        rig.backend.on("GET", u"/results/admin/profile/by-class/JSS%201A"_s,
                       FakeReply::json(404, R"({"success":false,"message":"No profile."})"));
        // One route serves every subject because the subject travels in the query, not in the
        // path. Only Maths gets rows, so English and Biology are the subjects to use for an empty
        // sheet.
        rig.backend.on("GET", u"/results/class/JSS%201A/scores"_s, [](const RecordedRequest& request) {
            const bool maths = request.rawQuery.contains("subject=Maths");
            return FakeReply::json(scoresReply(maths ? savedMaths() : Json::array()));
        });
        rig.backend.on("POST", u"/results/batch"_s, FakeReply::ok());
        rig.backend.on("GET", u"/results/class/JSS%201A/performance"_s,
                       FakeReply::json(QByteArray::fromStdString(performanceReply().dump())));
        open(size);
    }
};

// A row with nothing but an exam score, so its total equals that score and the expected texts can
// be read straight off the argument.
ResultRow scored(double exam) {
    ResultRow row;
    row.studentId = 1;
    row.exam = exam;
    return row;
}

// Waits for a save's message. The delivery watch pauses on the test clock, which is moved on meanwhile, but
// only while no request is out: a send that is slow on a loaded machine must not use up the watch's reads.
bool waitForMessage(ResultsWindow& s, const QString& text) {
    QDeadlineTimer deadline(30000);
    QElapsedTimer sinceMove;
    sinceMove.start();
    while (s.snacks->currentText() != text && !deadline.hasExpired()) {
        QTest::qWait(10);
        // The elapsed time is restarted only when the clock moves. After a slow request ends, the
        // next pass may therefore advance at once, but by a single step of 400 ms and not by the
        // time that was missed.
        if (sinceMove.elapsed() >= 50 && s.rig.api->requestsOut() == 0) {
            s.rig.clock->advance(std::chrono::milliseconds(400));
            sinceMove.restart();
        }
    }
    // Compares once more instead of assuming success, because the loop also ends when the deadline
    // runs out.
    return s.snacks->currentText() == text;
}

// Types through key events, one character at a time, so the field's typing rules run as they do
// for a person. Selecting everything first makes the new text replace the old.
void type(ScoreField* field, const QString& text) {
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    // Sending no keys would leave the old text selected but in place, so clearing takes a real
    // Backspace on the selection.
    if (text.isEmpty()) {
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    } else {
        QTest::keyClicks(field->lineEdit(), text);
    }
}

}  // namespace

// Qt Test runs the private slots one after another, and a slot ending in _data feeds the rows to
// the slot of the same name. Each test builds its own widgets or window, so a route, a clock or an
// outbox changed in one does not reach the next.
class TstResultsScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every row starts from an exam score of 3. "shown" is the text right after typing, "stored"
    // the value in the row, and "afterRebuild" the text once that same row has been handed back to
    // the fields.
    void scoreFieldTyping_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("afterRebuild");  // once the row comes back with the stored value
        QTest::newRow("two decimals at most") << u"12.345"_s << u"12.34"_s << 12.34 << u"12.34"_s;
        // Typing 4 and then 5 makes 45, which is over the exam maximum of 40, so both the text and
        // the value become 40. The number is capped rather than the last digit refused, which
        // would have left 4.
        QTest::newRow("above the maximum") << u"45"_s << u"40"_s << 40.0 << u"40"_s;
        QTest::newRow("letters and signs dropped") << u"-7a.5"_s << u"7.5"_s << 7.5 << u"7.5"_s;
        QTest::newRow("point kept while typing") << u"7."_s << u"7."_s << 7.0 << u"7."_s;
        // A point alone is not a number, so the row keeps the 3 it started with. Handing that row
        // back then replaces the point with "3", whereas "7." already reads as the stored 7 and is
        // left alone.
        QTest::newRow("lone point reports nothing") << u"."_s << u"."_s << 3.0 << u"3"_s;
        // Clearing stores 0, and a stored 0 is shown as an empty field, so the text stays empty
        // after the row comes back.
        QTest::newRow("cleared") << QString() << QString() << 0.0 << QString();
    }
    void scoreFieldTyping() {
        applyThemeOnce();
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(double, stored);
        QFETCH(QString, afterRebuild);
        const ResultRow start = scored(3);
        ScoreFieldsPublic fields(start, defaultAssessmentProfile());
        fields.resize(500, 300);
        fields.show();
        QList<ResultRow> reported;
        connect(&fields, &ScoreFieldsPublic::rowChanged, [&](const ResultRow& row) { reported << row; });
        ScoreField* exam = fields.field(u"exam"_s);
        QCOMPARE(exam->text(), u"3"_s);
        QCOMPARE(exam->suffix(), u"/ 40"_s);
        type(exam, typed);
        QCOMPARE(exam->text(), shown);
        QCOMPARE(fields.row().exam, stored);
        // An echo of the stored value never rewrites a number being typed; another value does.
        fields.setRow(fields.row());
        QCOMPARE(exam->text(), afterRebuild);
        // A stored zero shows as blank, not as "0". This also proves that a row changed from
        // outside does reach the field after typing.
        fields.setRow(start.withSlot(u"exam"_s, 0));
        QCOMPARE(exam->text(), QString());
    }

    void scoreTotalsAndLayout() {
        applyThemeOnce();
        ScoreFieldsPublic fields(scored(0), defaultAssessmentProfile());
        // The default profile has seven slots: three tests, project, assignment, attendance and
        // exam. With every score at 0 the total still reads 0.0, but no grade is given.
        QCOMPARE(fields.fields().size(), 7);
        QCOMPARE(fields.totalText(), u"0.0 / 100"_s);
        QCOMPARE(fields.gradeText(), QString());
        fields.show();
        type(fields.field(u"exam"_s), u"45"_s);  // capped at 40
        type(fields.field(u"ca1"_s), u"9.5"_s);
        // 40 + 9.5 = 49.5: the total counts the capped exam, not the 45 that was typed.
        QCOMPARE(fields.totalText(), u"49.5 / 100"_s);
        QCOMPARE(fields.gradeText(), u"E"_s);
        // The subtitle adds up the row as it stands, so an exam of 45 stays 45 here. The cap
        // belongs to typing in a field, not to the sum.
        QCOMPARE(StudentScoreRow::subtitleFor(scored(45), defaultAssessmentProfile()), u"Total: 45.0 · E"_s);
        QCOMPARE(StudentScoreRow::subtitleFor(scored(0), defaultAssessmentProfile()), u"Total: 0.0"_s);
        // 380 pixels is the exact width at which a third field fits on a line; one pixel less
        // falls back to two.
        QCOMPARE(ScoreFieldsPublic::fieldsPerLine(379), 2);
        QCOMPARE(ScoreFieldsPublic::fieldsPerLine(380), 3);
        // Fields are known by slot: a new profile keeps the text of a field that stays.
        fields.field(u"ca1"_s)->lineEdit()->setText(u"9."_s);
        // The new profile drops five slots and changes both the label and the maximum of the two
        // that stay. The maxima still add up to 100, so the total keeps its "/ 100".
        fields.setProfile(AssessmentProfile::fromServer(Json::parse(
            R"({"components":[{"slot":"ca1","label":"First test","max":20},{"slot":"exam","label":"Exam","max":80}]})")));
        QCOMPARE(fields.fields().size(), 2);
        QCOMPARE(fields.field(u"ca1"_s)->text(), u"9."_s);
        QCOMPARE(fields.field(u"ca1"_s)->label(), u"First test"_s);
        // 40 from the exam plus 9 from "9.", which has replaced the earlier 9.5. The unfinished
        // text counts as a number and survives the change of profile.
        QCOMPARE(fields.totalText(), u"49.0 / 100"_s);
    }

    // The teacher enters a class's scores offline: the batch waits on the device (the badge shows it),
    // then is delivered once the server can be reached; nothing typed is lost while the sheet updates.
    // At the window's smallest size the pickers, the class's rows and their totals read whole or end in "…".
    void wholeClassEntryInANarrowWindow() {
        ResultsWindow s({u"result.edit"_s}, u"2025/2026"_s, QSize(360, 520));
        auto* batch = qobject_cast<ResultsBatchEntryScreen*>(s.page->page());
        QTRY_VERIFY(batch->classPicker()->isVisible());
        pick(batch->classPicker(), u"JSS 1A"_s);
        QTRY_VERIFY(batch->subjectPicker()->isVisible());
        pick(batch->subjectPicker(), u"Maths"_s);
        ResultsBatchView* view = batch->batchView();
        // Student 140 is the last of the roster, so the sheet has reached its end before anything
        // is clicked or measured.
        QTRY_VERIFY(view->row(140));
        QTest::mouseClick(view->row(101)->header(), Qt::LeftButton);
        QVERIFY(view->row(101)->fields());
        // Lets the opened row be laid out and painted; otherwise the picture and the search for
        // cut texts could still see the old layout.
        QCoreApplication::processEvents();
        QVERIFY(!saveScreenshot(&s.window, u"results_whole_class_narrow"_s).isNull());
        // Gathers the cut texts into a list so that a failure prints each of them, not just the
        // fact that one exists.
        const QStringList cut = textsCutWithoutEllipsis(&s.window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    // Follows one batch through its whole life: typed, queued by the autosave, held back by a
    // failed send, then delivered by the Save button. The row for student 111 is used because it
    // is the first one without saved scores.
    void wholeClassEntry() {
        ResultsWindow s;
        // The connection drops before any reply, so the app never hears that the batch arrived and
        // has to keep it on the device.
        s.rig.backend.on("POST", u"/results/batch"_s, [](const RecordedRequest&) {
            FakeReply cut;
            cut.drop = FakeReply::Drop::BeforeReply;
            return cut;
        });
        auto* batch = qobject_cast<ResultsBatchEntryScreen*>(s.page->page());
        QVERIFY(batch);
        QTRY_VERIFY(batch->classPicker()->isVisible());
        QVERIFY(batch->showsHint());
        pick(batch->classPicker(), u"JSS 1A"_s);
        // The class alone is not enough: the hint stays until a subject is chosen as well.
        QVERIFY(batch->showsHint());
        QTRY_VERIFY(batch->subjectPicker()->isVisible());
        pick(batch->subjectPicker(), u"Maths"_s);
        ResultsBatchView* view = batch->batchView();
        QVERIFY(view);
        QTRY_VERIFY(view->row(140));
        // The ten students with saved Maths scores count as entered from the start, before
        // anything is typed.
        QCOMPARE(view->enteredText(), u"10/40 entered"_s);
        QCOMPARE(view->row(101)->subtitle(), u"Total: 65.5 · C"_s);
        QCOMPARE(view->row(111)->subtitle(), u"Total: 0.0"_s);

        StudentScoreRow* row = view->row(111);
        QTest::mouseClick(row->header(), Qt::LeftButton);
        QVERIFY(row->fields());
        type(row->fields()->field(u"exam"_s), u"45"_s);
        QCOMPARE(row->fields()->field(u"exam"_s)->text(), u"40"_s);
        type(row->fields()->field(u"ca1"_s), u"7."_s);
        // 40 + 7 = 47. "7." counts as 7 in the total while the field goes on showing the point.
        QCOMPARE(row->subtitle(), u"Total: 47.0 · E"_s);
        QCOMPARE(view->enteredText(), u"11/40 entered"_s);
        // The sheet has just updated its subtitle and its count. The text and the focus must
        // survive that, or a teacher would lose the point in the middle of typing 7.5.
        QCOMPARE(row->fields()->field(u"ca1"_s)->text(), u"7."_s);
        QVERIFY(row->fields()->field(u"ca1"_s)->lineEdit()->hasFocus());
        saveScreenshot(&s.window, u"results_whole_class"_s);

        // Five quiet seconds queue the batch; the send fails, so it waits on the device.
        s.rig.clock->advance(std::chrono::seconds(5));
        QTRY_COMPARE(s.badge->pendingCount(), 1);
        QCOMPARE(row->fields()->field(u"ca1"_s)->text(), u"7."_s);
        saveScreenshot(&s.window, u"results_whole_class_pending"_s);

        // The server answers again from here on. The route is changed before the click, so the
        // save can be delivered at once and the badge can fall back to 0.
        s.rig.backend.on("POST", u"/results/batch"_s, FakeReply::ok());
        QTest::mouseClick(view->saveButton(), Qt::LeftButton);
        QVERIFY(waitForMessage(s, u"Saved to the server."_s));
        QVERIFY(!s.snacks->isErrorShown());
        QTRY_COMPARE(s.badge->pendingCount(), 0);
        const Json sent = Json::parse(s.rig.backend.requests("POST", u"/results/batch"_s).last().body.toStdString());
        // A batch carries every student who has a score, not just the edited one: the ten loaded
        // rows plus student 111. The 29 blank students are left out, and roster order puts the new
        // row last, at index 10.
        QCOMPARE(sent["entries"].size(), size_t(11));
        QCOMPARE(sent["entries"][10]["student_id"].get<qint64>(), 111);
        QCOMPARE(sent["entries"][10]["exam"].get<double>(), 40.0);
    }

    // Two windows, one after the other: the first has no current session, the second has one but
    // no scores. The first is still open when the second is built, so the second has to be
    // activated before keys and focus can be tested.
    void nothingToSaveAndSessionRules() {
        ResultsWindow s({u"result.edit"_s}, QString());
        auto* batch = qobject_cast<ResultsBatchEntryScreen*>(s.page->page());
        QTRY_VERIFY(batch->subjectPicker()->isVisible());
        pick(batch->classPicker(), u"JSS 1A"_s);
        pick(batch->subjectPicker(), u"English"_s);
        // An empty session hides the sheet even with a class and a subject.
        QVERIFY(batch->showsHint());
        QVERIFY(!batch->batchView());

        ResultsWindow t;
        batch = qobject_cast<ResultsBatchEntryScreen*>(t.page->page());
        QTRY_VERIFY(batch->subjectPicker()->isVisible());
        pick(batch->classPicker(), u"JSS 1A"_s);
        pick(batch->subjectPicker(), u"English"_s);
        // Both the view and the row are polled, view first, because the sheet appears only after
        // the two picks and its rows only once the class has loaded.
        QTRY_VERIFY(batch->batchView() && batch->batchView()->row(101));
        t.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&t.window));
        pressWithKeyboard(batch->batchView()->saveButton());
        QTRY_COMPARE(t.snacks->currentText(), u"Enter at least one score before saving."_s);
        QVERIFY(t.snacks->isErrorShown());
        // Nothing entered: the first student opens with the focus on the first score.
        StudentScoreRow* first = batch->batchView()->row(101);
        QTRY_VERIFY(first->isExpanded() && first->fields());
        QTRY_VERIFY(holdsFocus(first->fields()->fields().first()));
    }

    // Switching subject with an autosave due queues the old subject's batch at once.
    void leavingQueuesEdits() {
        // The test clock is never moved in this test, so the autosave cannot come due by itself.
        // The one POST seen can only come from the change of subject.
        ResultsWindow s;
        auto* batch = qobject_cast<ResultsBatchEntryScreen*>(s.page->page());
        QTRY_VERIFY(batch->subjectPicker()->isVisible());
        pick(batch->classPicker(), u"JSS 1A"_s);
        pick(batch->subjectPicker(), u"English"_s);
        QTRY_VERIFY(batch->batchView() && batch->batchView()->row(101));
        StudentScoreRow* row = batch->batchView()->row(101);
        row->setExpanded(true);
        type(row->fields()->field(u"exam"_s), u"30"_s);
        pick(batch->subjectPicker(), u"Biology"_s);
        QTRY_COMPARE(s.rig.backend.requests("POST", u"/results/batch"_s).size(), 1);
        const Json sent = Json::parse(s.rig.backend.requests("POST", u"/results/batch"_s).first().body.toStdString());
        // The batch must carry the subject it was typed under. Taking the subject from the picker
        // at sending time would file the English score under Biology.
        QCOMPARE(QString::fromStdString(sent["entries"][0]["subject"].get<std::string>()), u"English"_s);
    }

    void singleStudent() {
        ResultsWindow s;
        auto* single = s.tab<ResultsSingleEntryScreen>(ResultsScreen::Tab::single);
        QVERIFY(single);
        QTRY_VERIFY(single->classSlot()->dropDown()->isVisible());
        QVERIFY(!single->sessionBanner()->isVisible());
        // Loading needs a class, a student and a subject. Exporting needs just the class and the
        // student, as studentReportExport shows by never picking a subject.
        QVERIFY(!single->loadButton()->isEnabled());
        QVERIFY(!single->exportButton()->isEnabled());
        pick(single->classSlot()->dropDown(), u"JSS 1A"_s);
        QTRY_VERIFY(single->studentSlot()->dropDown()->items().size() == 40);
        pick(single->studentSlot()->dropDown(), u"Lanre Okafor"_s);
        QTRY_VERIFY(single->subjectSlot()->dropDown()->isVisible());
        pick(single->subjectSlot()->dropDown(), u"Maths"_s);
        QVERIFY(single->loadButton()->isEnabled());
        QTest::mouseClick(single->loadButton(), Qt::LeftButton);
        QTRY_VERIFY(single->entryCard()->isVisible());
        QCOMPARE(single->entrySubtitle(), u"Lanre Okafor · Maths"_s);
        // Student 112 lies outside the ten with saved scores, so loading succeeds with an empty
        // row: total 0.0 and a blank exam field, not an error.
        QCOMPARE(single->scoreFields()->totalText(), u"0.0 / 100"_s);
        QCOMPARE(single->scoreFields()->field(u"exam"_s)->text(), QString());
        type(single->scoreFields()->field(u"exam"_s), u"33"_s);
        saveScreenshot(&s.window, u"results_single"_s);
        QTest::mouseClick(single->saveButton(), Qt::LeftButton);
        QVERIFY(waitForMessage(s, u"Score saved."_s));
        // A successful save closes the card, so the next score has to be loaded first.
        QVERIFY(!single->entryCard()->isVisible());
        const Json sent = Json::parse(s.rig.backend.requests("POST", u"/results/batch"_s).last().body.toStdString());
        // Unlike the whole-class sheet, this tab sends a batch of exactly one entry, though it
        // uses the same route.
        QCOMPARE(sent["entries"].size(), size_t(1));
        QCOMPARE(sent["entries"][0]["student_id"].get<qint64>(), 112);
        QCOMPARE(sent["entries"][0]["exam"].get<double>(), 33.0);
    }

    // "Load current score": a reply that cannot be read ends the load with its message; a save of the
    // student still waiting in the outbox shows over the server's row.
    void singleStudentLoadShowsWhatWaits() {
        ResultsWindow s;
        // The word "ten" where a number belongs makes the row unreadable. The braces nest as a
        // list of one object, so the reply still has the normal shape and only the score itself is
        // wrong.
        s.rig.backend.on("GET", u"/results/class/JSS%201A/scores"_s,
                         FakeReply::json(scoresReply(Json::array({{{"student_id", 112}, {"exam", "ten"}}}))));
        auto* single = s.tab<ResultsSingleEntryScreen>(ResultsScreen::Tab::single);
        QTRY_VERIFY(single->classSlot()->dropDown()->isVisible());
        pick(single->classSlot()->dropDown(), u"JSS 1A"_s);
        QTRY_VERIFY(single->studentSlot()->dropDown()->items().size() == 40);
        pick(single->studentSlot()->dropDown(), u"Lanre Okafor"_s);
        QTRY_VERIFY(single->subjectSlot()->dropDown()->isVisible());
        pick(single->subjectSlot()->dropDown(), u"Maths"_s);
        QTest::mouseClick(single->loadButton(), Qt::LeftButton);
        QTRY_COMPARE(s.snacks->currentText(), u"The server sent a score row that could not be read."_s);
        QVERIFY(single->loadButton()->isEnabled());
        QVERIFY(!single->entryCard()->isVisible());

        s.rig.backend.on("GET", u"/results/class/JSS%201A/scores"_s,
                         FakeReply::json(scoresReply(Json::array({{{"student_id", 112}, {"exam", 30}}}))));
        // Term and session repeat what the settings reply gives the page, so this row describes
        // the same score that the page loads. The exam is 45 so that it cannot be mistaken for the
        // server's 30.
        const ResultRow waiting{
            .studentId = 112, .subject = u"Maths"_s, .term = u"First Term"_s, .session = u"2025/2026"_s, .exam = 45};
        // The key comes from the controller's own function, not from a text written here, so the
        // queued entry is recognised as this student's save.
        const QString key = ResultSingleController::saveKey(waiting);
        const auto outbox = s.rig.container->read(outboxRepositoryProvider);
        QVERIFY(await(outbox->enqueue(key, u"/results/batch"_s, true, key, Json{{"entries", {waiting.toJson()}}},
                                      u"staff"_s, s.rig.container->read(outboxOwnerProvider), true))
                    .ok());
        QTest::mouseClick(single->loadButton(), Qt::LeftButton);
        QTRY_VERIFY(single->entryCard()->isVisible());
        // 45 is above the exam maximum of 40 and still shows in full: a loaded value is not cut
        // down the way a typed one is.
        QCOMPARE(single->scoreFields()->field(u"exam"_s)->text(), u"45"_s);
    }

    // A profile that could not be loaded: the fields hold the default maxima and the teacher is told, with
    // "Try again"; the failure is not kept, so the class opened again asks for the profile again.
    void profileFailureIsToldAndAskedAgain() {
        ResultsWindow s;
        const QString profilePath = u"/results/admin/profile/by-class/JSS%201A"_s;
        s.rig.backend.on("GET", profilePath, FakeReply::json(503, R"({"success":false,"message":"Busy."})"));
        // Opens the sheet and returns null if a picker does not appear in time. The QTRY macros
        // leave a function with a bare return, which a lambda returning a pointer cannot have,
        // hence the waits with qWaitFor.
        const auto openBatch = [&s]() -> ResultsBatchView* {
            auto* batch = s.tab<ResultsBatchEntryScreen>(ResultsScreen::Tab::batch);
            if (!batch || !QTest::qWaitFor([batch] { return batch->classPicker()->isVisible(); })) {
                return nullptr;
            }
            pick(batch->classPicker(), u"JSS 1A"_s);
            if (!QTest::qWaitFor([batch] { return batch->subjectPicker()->isVisible(); })) {
                return nullptr;
            }
            pick(batch->subjectPicker(), u"Maths"_s);
            return batch->batchView();
        };
        ResultsBatchView* view = openBatch();
        QVERIFY(view);
        auto* banner = view->findChild<ProfileFallbackBanner*>(u"profileFallbackBanner"_s);
        QVERIFY(banner);
        QTRY_VERIFY(banner->isVisible());
        QVERIFY2(banner->text().contains(u"could not be loaded"_s), qPrintable(banner->text()));
        QVERIFY(banner->text().contains(u"default maximum marks"_s));
        // Counted after the banner is up, when the first request has failed. The later check asks
        // for more than this number, so it does not depend on how many tries one opening makes.
        const qsizetype asked = s.rig.backend.requests("GET", profilePath).size();

        // Visiting the other tab leaves the sheet, so the second openBatch opens the class afresh.
        QVERIFY(s.tab<ResultsSingleEntryScreen>(ResultsScreen::Tab::single));
        view = openBatch();
        QVERIFY(view);
        QTRY_VERIFY(s.rig.backend.requests("GET", profilePath).size() > asked);

        // Changed only after the second request has been recorded. Any earlier, that request would
        // get the 404, which counts as an ordinary "no profile" answer, and there would be no
        // banner with a button to press.
        s.rig.backend.on("GET", profilePath, FakeReply::json(404, R"({"success":false,"message":"No profile."})"));
        // Looked up again because the second opening returned its own view, and the pointer found
        // earlier belongs to the first one.
        banner = view->findChild<ProfileFallbackBanner*>(u"profileFallbackBanner"_s);
        QTRY_VERIFY(banner->isVisible());
        QTest::mouseClick(banner->findChild<QPushButton*>(), Qt::LeftButton);
        QTRY_VERIFY(!banner->isVisible());
    }

    void studentReportExport() {
        ResultsWindow s;
        s.rig.backend.on("GET", u"/results/student/108"_s,
                         FakeReply::json(R"({"success":true,"results":[{"subject":"Maths","ca1":8,"ca2":7.5,)"
                                         R"("ca3":6,"project":8,"assignment":9,"attendance_score":10,"exam":34,)"
                                         R"("final_score":82.5}]})"));
        // The file name starts with the time of the test clock, so it is fixed here: 2026-03-02
        // 14:03:09 becomes 20260302140309.
        s.rig.clock->setNow(QDateTime(QDate(2026, 3, 2), QTime(14, 3, 9)));
        auto* single = s.tab<ResultsSingleEntryScreen>(ResultsScreen::Tab::single);
        QTRY_VERIFY(single->classSlot()->dropDown()->isVisible());
        pick(single->classSlot()->dropDown(), u"JSS 1A"_s);
        QTRY_VERIFY(single->studentSlot()->dropDown()->items().size() == 40);
        pick(single->studentSlot()->dropDown(), u"Halima Okafor"_s);
        QVERIFY(single->exportButton()->isEnabled());
        QTest::mouseClick(single->exportButton(), Qt::LeftButton);
        QTRY_COMPARE(s.snacks->currentText(), u"Student report exported."_s);
        QVERIFY(!single->isExporting());
        // Spaces in the name and class become underscores and the slash of the session becomes a
        // dash, because a slash would split the file name into folders.
        const QString path =
            QDir(s.rig.folders->documentsFolder())
                .filePath(u"results_exports/20260302140309-Halima_Okafor_JSS_1A_First_Term_2025-2026.csv"_s);
        QCOMPARE(s.rig.opener->opened, QStringList{path});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // The file begins with the UTF-8 byte order mark, by which spreadsheet programs recognise
        // the encoding. Lines are split at '\n' and compared whole, so a carriage return at the
        // end of a line would fail the test too.
        QCOMPARE(lines[0], QByteArray("\xEF\xBB\xBFstudent_id,student_name,class_name,term,session,subject,ca1,ca2,ca3,"
                                      "project,assignment,attendance_score,exam,final_score,grade,remark"));
        // Component scores keep their short form, such as 7.5, while the final score always has
        // two decimals: 82.5 becomes 82.50.
        QCOMPARE(lines[1], QByteArray("108,Halima Okafor,JSS 1A,First Term,2025/2026,Maths,8,7.5,6,8,9,10,34,82.50,A,"
                                      "Distinction"));
        // The position comes from the class ranking, where student 108 has rank 8 among 40. It
        // sits in the final_score column, after seven empty component columns.
        QCOMPARE(lines[6], QByteArray("108,Halima Okafor,JSS 1A,First Term,2025/2026,Position,,,,,,,,8 of 40,,"));

        // Not opened: the path is shown instead.
        s.rig.opener->result = false;
        QTest::mouseClick(single->exportButton(), Qt::LeftButton);
        QTRY_COMPARE(s.snacks->currentText(), u"Saved to "_s + QDir::toNativeSeparators(path));
    }

    void classTable() {
        ResultsWindow s;
        auto* view = s.tab<ResultsClassViewScreen>(ResultsScreen::Tab::classView);
        QVERIFY(view);
        QTRY_VERIFY(view->classSlot()->dropDown()->isVisible());
        QCOMPARE(view->termLine(), u"First Term · 2025/2026"_s);
        QVERIFY(!view->rankingTile()->isVisible());  // no export right
        QCOMPARE(view->bodyEmptyState()->title(), u"Select a class and subject"_s);
        pick(view->classSlot()->dropDown(), u"JSS 1A"_s);
        QTRY_VERIFY(view->subjectSlot()->dropDown()->isVisible());
        pick(view->subjectSlot()->dropDown(), u"Maths"_s);
        ResultsTableView* table = view->tableView();
        QVERIFY(table);
        QTRY_VERIFY(table->showsTable());
        ClassScoresModel* model = table->model();
        QCOMPARE(model->rowCount(), 40);
        // The student, the seven components, the total and the grade make ten columns. Components
        // therefore start at 1: column 2 is the second test, 5 the assignment, 8 the total and 9
        // the grade.
        QCOMPARE(model->columnCount(), 10);
        QCOMPARE(model->headerData(5, Qt::Horizontal).toString(), u"Assg"_s);
        QCOMPARE(model->headerData(5, Qt::Horizontal, Qt::ToolTipRole).toString(), u"Assignment"_s);
        QCOMPARE(model->index(0, 2).data().toString(), u"8"_s);   // 7.5 rounds to 8
        QCOMPARE(model->index(0, 8).data().toString(), u"66"_s);  // 65.5
        QCOMPARE(model->index(0, 9).data().toString(), u"C"_s);
        // A student without any score gets a dash in place of 0, so "not entered" cannot be read
        // as a zero.
        QCOMPARE(model->index(39, 8).data().toString(), u"–"_s);
        QCOMPARE(model->index(39, 9).data().toString(), u"–"_s);
        QCOMPARE(table->statValue(0), u"40"_s);
        QCOMPARE(table->statValue(1), u"10"_s);
        // 765 / 10 = 76.5: the average is taken over the ten students with scores and from
        // unrounded totals. Dividing by all 40 would give about 19.1.
        QCOMPARE(table->statValue(2), u"76.5"_s);
        saveScreenshot(&s.window, u"results_class_table"_s);
    }

    void tableLabelsAndColours() {
        const auto abbrev = [](const char* slot, const QString& label) {
            AssessmentComponent component;
            component.slot = QString::fromLatin1(slot);
            component.label = label;
            return ClassScoresModel::abbrevLabel(component);
        };
        // The slot decides the heading. The assignment and attendance slots get fixed short forms
        // whatever their label says, the ca1 and exam slots keep their label even when it is long,
        // and an unknown slot is cut to six characters.
        QCOMPARE(abbrev("ca1", u"Continuous Assessment 1"_s), u"Continuous Assessment 1"_s);
        QCOMPARE(abbrev("assignment", u" Homework task "_s), u"Assg"_s);
        QCOMPARE(abbrev("exam", u"Exams!"_s), u"Exams!"_s);
        QCOMPARE(abbrev("attendance_score", u"Attendance"_s), u"Att"_s);
        QCOMPARE(abbrev("homework", u"Homework task"_s), u"Homewo"_s);
        QCOMPARE(ClassScoresModel::gradeColor(u"B"_s), QColor::fromRgba(0xFF2E7D32));
        // The table matches grades exactly: "A1" and a small "a" are both unknown to it and share
        // the same fallback red.
        QCOMPARE(ClassScoresModel::gradeColor(u"A1"_s), QColor::fromRgba(0xFFC62828));
        QCOMPARE(ClassScoresModel::gradeColor(u"a"_s), QColor::fromRgba(0xFFC62828));
        // The analysis is more lenient and accepts a leading space and a small letter, so " b+"
        // gets a colour of its own. Only a blank grade falls to grey here.
        QCOMPARE(RankingAnalysisView::gradePalette(u" b+"_s), QColor::fromRgba(0xFF7CB342));
        QCOMPARE(RankingAnalysisView::gradePalette(u"  "_s), QColor::fromRgba(0xFF757575));
        QCOMPARE(RankingAnalysisView::totalText(18), u"18"_s);
        // 18.25 lies exactly halfway and goes up to 18.3; rounding halves to the even digit would
        // give 18.2.
        QCOMPARE(RankingAnalysisView::totalText(18.25), u"18.3"_s);
        // Rounding each third of 100 alone gives 33 three times and leaves a pixel over. Rounding
        // the running edges 33.3, 66.7 and 100 gives 33, 67 and 100, so the widths 33, 34 and 33
        // fill the bar.
        QCOMPARE(ShareBar::shareWidths({1, 1, 1}, 3, 100), (QList<int>{33, 34, 33}));
        QCOMPARE(ShareBar::shareWidths({0.5}, 1, 101), (QList<int>{51}));
    }

    // The analysis and the ranking export, for a user who may export CSV files.
    void analysisAndRankingExport() {
        // The second permission is what brings the ranking tile into view; classTable checks that
        // it stays hidden with result.edit alone.
        ResultsWindow s({u"result.edit"_s, u"school.settings"_s});
        s.rig.clock->setNow(QDateTime(QDate(2026, 3, 2), QTime(14, 3, 9)));
        auto* view = s.tab<ResultsClassViewScreen>(ResultsScreen::Tab::classView);
        QTRY_VERIFY(view->classSlot()->dropDown()->isVisible());
        QVERIFY(view->rankingTile()->isVisible());
        QVERIFY(!view->exportButton()->isEnabled());
        // The analysis covers every subject, so this view asks for a class only, as its empty
        // state says.
        view->setView(1);
        QCOMPARE(view->bodyEmptyState()->title(), u"Select a class"_s);
        pick(view->classSlot()->dropDown(), u"JSS 1A"_s);
        RankingAnalysisView* analysis = view->analysisView();
        QVERIFY(analysis);
        QCOMPARE(analysis->identity(), u"rank|JSS 1A|First Term|2025/2026"_s);
        // The ranking and the subject figures load separately, and the checks below read both, so
        // both must have finished.
        QTRY_VERIFY(!analysis->isLoading() && !analysis->isLoadingSubjects());
        QCOMPARE(analysis->ranking().size(), 40);
        QCOMPARE(analysis->figures().classAverage, std::optional<double>(50.75));
        QCOMPARE(analysis->figures().highest, std::optional<double>(80));
        // Two students share rank 1, and the first in the list is named.
        QCOMPARE(analysis->figures().topStudent, std::optional<QString>(u"Ada Okafor"_s));
        QCOMPARE(analysis->subjectBests().size(), 1);  // only Maths has scores
        const SubjectBest& maths = analysis->subjectBests().first();
        QCOMPARE(maths.subject, u"Maths"_s);
        QCOMPARE(maths.toppers, QStringList{u"Jide Okafor"_s});
        QCOMPARE(maths.bestTotal, 87.5);
        const QStringList texts = analysis->shownTexts();
        QVERIFY(texts.contains(u"Grade distribution · 40 students"_s));
        QVERIFY(texts.contains(u"Score out of 100"_s));
        QVERIFY(texts.contains(u"Class avg 76.5 · 10 scored"_s));
        // The remark follows the average, not the total: 80 earns Distinction, while 75.5 beside a
        // total of 228 earns Upper Credit.
        QVERIFY(texts.contains(u"3 subjects · total 240.0 · Distinction"_s));
        QVERIFY(texts.contains(u"3 subjects · total 228.0 · Upper Credit"_s));
        // Every subject asked once, no more than four at a time.
        QCOMPARE(s.rig.backend.requests("GET", u"/results/class/JSS%201A/scores"_s).size(), 3);
        saveScreenshot(&s.window, u"results_class_analysis"_s);

        QVERIFY(view->exportButton()->isEnabled());
        QTest::mouseClick(view->exportButton(), Qt::LeftButton);
        QTRY_COMPARE(s.snacks->currentText(), u"Class ranking exported."_s);
        const QString path = QDir(s.rig.folders->documentsFolder())
                                 .filePath(u"results_exports/20260302140309-ranking_JSS_1A_First_Term_2025-2026.csv"_s);
        QCOMPARE(s.rig.opener->opened, QStringList{path});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines[2], QByteArray("1,102,Bayo Okafor,JSS 1A,First Term,2025/2026,3,236.00,78.50,B,Upper Credit"));
        // Student 104 came without a rank and is given 4, the place in the list.
        QCOMPARE(lines[4], QByteArray("4,104,Dayo Okafor,JSS 1A,First Term,2025/2026,3,228.00,75.50,B,Upper Credit"));
        QCOMPARE(lines[42], QByteArray("Class average,,,JSS 1A,First Term,2025/2026,,,50.75,,"));

        // An empty ranking writes nothing.
        s.rig.backend.on("GET", u"/results/class/JSS%201A/performance"_s,
                         FakeReply::json(R"({"success":true,"ranking":[]})"));
        // The export asks the server again instead of writing the ranking already on screen, which
        // still has 40 students. That is why a changed reply is enough to reach the message.
        QTest::mouseClick(view->exportButton(), Qt::LeftButton);
        QTRY_COMPARE(s.snacks->currentText(), u"No ranking data for JSS 1A this term."_s);
        QVERIFY(s.snacks->isErrorShown());
        // Still the one file opened by the first export: the refused one opens nothing.
        QCOMPARE(s.rig.opener->opened.size(), 1);
    }
};

// Supplies main() with a QApplication, which the widgets need before any of them is built. The moc
// output is included below it because the class with Q_OBJECT is declared in a source file, not in
// a header.
QTEST_MAIN(TstResultsScreens)
#include "tst_results_screens.moc"
