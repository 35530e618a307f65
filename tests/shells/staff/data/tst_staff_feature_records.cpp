// Reading and writing the records of the results, report-card, teaching, finance and administration
// operations: defaults, lenient and strict keys, the values that must fail the parse, the wire forms sent, and
// the small rules the records carry (grades, labels, time stamps).

#include <QtTest>
#include <cmath>
#include <limits>

#include "shells/staff/data/admin/activity_log.h"
#include "shells/staff/data/admin/appraisal_records.h"
#include "shells/staff/data/admin/inventory_records.h"
#include "shells/staff/data/assessment/assessment_profile.h"
#include "shells/staff/data/finance/account_records.h"
#include "shells/staff/data/finance/fee_records.h"
#include "shells/staff/data/report_card/report_card_records.h"
#include "shells/staff/data/results/result_row.h"
#include "shells/staff/data/staff_json.h"
#include "shells/staff/data/staff_models.h"
#include "shells/staff/data/teaching/bulk_download_models.h"
#include "shells/staff/data/teaching/cbt_models.h"
#include "shells/staff/data/teaching/lesson_plan_models.h"
#include "shells/staff/data/teaching/motivational_settings.h"
#include "tests/shells/staff/data/staff_record_checks.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace zorvi;

using zorvi::test::failureOf;
using zorvi::test::parse;

namespace {

// dump() without an indent gives one line with no spaces, so the byte literals compared with it
// pin the order of the keys and the form of the numbers as well as the values: a floating-point 40
// appears as 40.0, an integer 12 as 12.
QByteArray compact(const Json& json) {
    return QByteArray::fromStdString(json.dump());
}

// AssessmentProfile is read through fromServer rather than fromJson, so its rows hand failureOf a
// callable instead of naming the type as a template argument.
QString profileFailure(const QByteArray& json) {
    return failureOf([&json] { AssessmentProfile::fromServer(parse(json)); });
}

using OptionalText = std::optional<QString>;
// A row of test data must stream exactly the type its column was declared with. A bare
// std::nullopt has a type of its own, so the rows that expect no text stream this constant.
const OptionalText kNoText = std::nullopt;

}  // namespace

// Qt Test runs each private slot as a test of its own; a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row. The class has no fields, so no test
// depends on another or on the order they run in. A failed QCOMPARE or QVERIFY returns from its
// slot, which means the checks after it are not reached until the first one holds.
class TstStaffFeatureRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A number key holding anything but a number refuses the whole record; the message names the record.
    void strictKeysFailTheParse_data() {
        // Each parse is tried while the table is being built, and only its message goes into the
        // column. The test function then compares plain text and needs no knowledge of the record
        // types.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("what");
        // Shortens the rows below. The record's name is passed as a plain literal and turned into
        // a QString here, because the column is declared as QString and a const char* would not
        // match it.
        const auto row = [](const char* name, const QString& failure, const char* what) {
            QTest::newRow(name) << failure << QString::fromUtf8(what);
        };
        // Two kinds of refusal are covered: a required key that is missing, such as this id, and a
        // number key that holds text. Where a record needs an id, the rows of the second kind
        // supply one, so that the text value is the sole cause of the failure.
        row("pending card without id", failureOf<PendingReportCard>(R"({"student_id": 3})"), "a pending report card");
        row("pending card id as text", failureOf<PendingReportCard>(R"({"id": "1", "student_id": 3})"),
            "a pending report card");
        row("pending card without student", failureOf<PendingReportCard>(R"({"id": 1})"), "a pending report card");
        row("pending card average as text",
            failureOf<PendingReportCard>(R"({"id": 1, "student_id": 3, "class_average": "50"})"),
            "a pending report card");
        row("draft days as text", failureOf<ReportCardDraft>(R"({"times_present": "40"})"), "a report card");
        // The bad value sits in a nested score, and the message names the inner record, "a score
        // row". The nested missed question and attachment further down differ: their failures name
        // the record that holds them.
        row("draft score as text",
            failureOf<ReportCardDraft>(R"({"academic_results": [{"subject": "Maths", "exam": "40"}]})"), "a score row");
        row("exam duration as text", failureOf<CbtExam>(R"({"id": 1, "duration_minutes": "60"})"), "an exam");
        // No id is given here, yet the total is still what fails the parse: essayVisibility reads
        // an exam from an empty object without trouble.
        row("exam total as text", failureOf<CbtExam>(R"({"total_obtainable": "60"})"), "an exam");
        row("attempt exam id as text", failureOf<CbtAttempt>(R"({"exam_id": "2"})"), "an exam attempt");
        row("missed question number as text", failureOf<CbtAnalysis>(R"({"missed": [{"question_number": "3"}]})"),
            "an attempt analysis");
        row("question number as text", failureOf<CbtQuestion>(R"({"id": 1, "question_number": "1"})"), "a question");
        row("plan without id", failureOf<LessonPlanSummary>(R"({"title": "Fractions"})"), "a lesson plan");
        row("plan week as text", failureOf<LessonPlanSummary>(R"({"id": 1, "week": "2"})"), "a lesson plan");
        // The size must be a number even inside a list of attachments. Display text such as "2 KB"
        // belongs under size_formatted, which lessonPlanDetail sends.
        row("attachment size as text",
            failureOf<LessonPlanDetail>(R"({"id": 1, "attachments": [{"filename": "a.pdf", "size": "2 KB"}]})"),
            "a lesson plan");
        row("upload plan id as text", failureOf<LessonPlanUploadResult>(R"({"plan_id": "4"})"), "a lesson plan upload");
        row("download file size as text", failureOf<BulkDownloadEntry>(R"({"file_size": "2 MB"})"),
            "a bulk download log");
        row("approved plans as text", failureOf<BulkDownloadStatus>(R"({"total_approved_plans": "3"})"),
            "a bulk download log");
        row("fee without id", failureOf<FeeRecord>(R"({"student_id": 3})"), "a fee record");
        row("fee amount as text", failureOf<FeeRecord>(R"({"id": 1, "amount_paid": "500"})"), "a fee record");
        row("balance paid as text", failureOf<FeeBalance>(R"({"total_paid": "500"})"), "a fee balance");
        row("income without id", failureOf<IncomeRecord>(R"({"amount": 5})"), "an account entry");
        row("expense amount as text", failureOf<ExpenseRecord>(R"({"id": 1, "amount": "5"})"), "an account entry");
        row("report total as text", failureOf<ReportGenerationResult>(R"({"success": true, "total_income": "5"})"),
            "a financial report");
        row("log entry without id", failureOf<ActivityLogEntry>(R"({"action": "auth.login"})"),
            "an activity log entry");
        row("log status code as text", failureOf<ActivityLogEntry>(R"({"id": 1, "status_code": "200"})"),
            "an activity log entry");
        row("staff id as text", failureOf<ActiveStaff>(R"({"id": "12"})"), "a staff member");
        row("factor without id", failureOf<AppraisalFactor>(R"({"factor": "Punctual"})"), "an appraisal factor");
        row("upload total as text", failureOf<AppraisalUploadResult>(R"({"overall_obtained": "18"})"),
            "an appraisal reply");
        row("item quantity as text", failureOf<InventoryItem>(R"({"id": 1, "quantity": "5"})"), "an inventory item");
        row("item without id", failureOf<InventoryItem>(R"({"item_name": "Chalk"})"), "an inventory item");
        row("movement quantity as text", failureOf<InventoryMovement>(R"({"new_quantity": "5"})"), "a stock movement");
        row("profile version as text", profileFailure(R"({"version": "2"})"), "an assessment profile");
        // Strictness reaches into the nested parts of a profile as well: a component's max, a
        // band's min and the skill scale's max each refuse the whole profile instead of falling
        // back to the defaults that missing lists get.
        row("component maximum as text", profileFailure(R"({"components": [{"slot": "ca1", "max": "10"}]})"),
            "an assessment profile");
        row("band limit as text", profileFailure(R"({"grading_bands": [{"min": "0"}]})"), "an assessment profile");
        row("scale limit as text", profileFailure(R"({"skills": {"scale": {"max": "5"}}})"), "an assessment profile");
    }
    void strictKeysFailTheParse() {
        QFETCH(QString, failure);
        QFETCH(QString, what);
        QCOMPARE(failure, u"The server sent %1 that could not be read."_s.arg(what));
    }

    void resultRow() {
        // The student, subject, term and session come from the arguments; the JSON supplies just
        // the marks. A missing mark and a null one both become 0, so ca2 and project end up alike.
        const ResultRow row = ResultRow::fromScores(parse(R"({"ca1": 7.5, "exam": 40, "project": null})"), 3,
                                                    u"Maths"_s, u"First Term"_s, u"2025/2026"_s);
        QCOMPARE(row, (ResultRow{3, u"Maths"_s, u"First Term"_s, u"2025/2026"_s, 7.5, 0, 0, 0, 0, 0, 40}));
        // The marks are left out of the initialiser and still appear on the wire, as 0.0. The
        // server therefore receives the full set of slots, in this order, even for a row nobody
        // has filled in.
        QCOMPARE(compact(ResultRow{4, u"Maths"_s, u"T"_s, u"S"_s}.toJson()),
                 QByteArray(R"({"student_id":4,"subject":"Maths","term":"T","session":"S","ca1":0.0,"ca2":0.0,)"
                            R"("ca3":0.0,"project":0.0,"assignment":0.0,"attendance_score":0.0,"exam":0.0})"));
        QCOMPARE(row.valueForSlot(u"attendance_score"), 0.0);
        QCOMPARE(row.valueForSlot(u"exam"), 40.0);
        // An unknown slot name is harmless both ways: reading it gives 0, and writing to it, as on
        // the next line, gives back an equal row.
        QCOMPARE(row.valueForSlot(u"homework"), 0.0);
        QCOMPARE(row.withSlot(u"homework", 5), row);
        // withSlot returns a changed copy. The source row is const, and ca1 is still 7.5 in the
        // copy, so just the named slot moves.
        QCOMPARE(row.withSlot(u"ca2", 8).ca2, 8.0);
        QCOMPARE(row.withSlot(u"ca2", 8).ca1, 7.5);
        // Fields not named here keep their old value, while an explicit 0 replaces it: exam goes
        // from 40 to 0, and ca1 stays 7.5. A given zero must stay distinct from a field left out,
        // or a mark could not be cleared.
        const ResultRow changed = row.copyWith({.ca2 = 3, .attendanceScore = 2, .exam = 0});
        QCOMPARE(changed, (ResultRow{3, u"Maths"_s, u"First Term"_s, u"2025/2026"_s, 7.5, 3, 0, 0, 0, 2, 0}));
        // 7.5 for ca1, 3 for ca2 and 2 for attendance make 12.5; the exam now adds nothing.
        QCOMPARE(changed.scoreSum(), 12.5);
    }

    void profileDefaults() {
        // An empty object is a valid profile: version, total, components, bands, skill scale and
        // layout all take their defaults. This value is the yardstick for the comparisons at the
        // end of the test.
        const AssessmentProfile empty = AssessmentProfile::fromServer(Json::object());
        QCOMPARE(empty.version, 1);
        QCOMPARE(empty.totalMarks, 100);
        QCOMPARE(empty.components.size(), 7);
        QCOMPARE(empty.components.last(), (AssessmentComponent{u"exam"_s, u"Exam"_s, 40, u"exam"_s, 7, true}));
        QCOMPARE(empty.gradingBands.size(), 6);
        QCOMPARE(empty.gradingBands[1], (GradeBand{70, 79, u"B"_s, u"Upper Credit"_s}));
        QVERIFY(empty.skillsEnabled);
        QVERIFY(empty.skillGroups.isEmpty());
        QCOMPARE(empty.skillScale.labels,
                 (QStringList{u"Poor"_s, u"Fair"_s, u"Good"_s, u"Very Good"_s, u"Excellent"_s}));
        QCOMPARE(empty.layout, AssessmentLayout{});
        // Without a second argument to fromServer the profile is not tied to a frozen version,
        // which is different from being tied to version 0.
        QVERIFY(!empty.frozenVersion);

        // The default profile differs only in its one skill group.
        AssessmentProfile fallback = defaultAssessmentProfile();
        QCOMPARE(fallback.skillGroups.size(), 1);
        QCOMPARE(fallback.skillGroups[0].name, u"Psychomotor"_s);
        QCOMPARE(fallback.skillGroups[0].skills.size(), 10);
        QCOMPARE(fallback.skillGroups[0].skills.last(), u"Reading"_s);
        // Removing the one group makes the two profiles equal as whole values, which proves that
        // no other compared field differs. A new default added to one path and not to the other
        // would show up here.
        fallback.skillGroups.clear();
        QCOMPARE(fallback, empty);

        // Lists that yield nothing take the defaults too.
        QCOMPARE(AssessmentProfile::fromServer(parse(R"({"components": [], "grading_bands": [1, "A"]})")), empty);
    }

    void profileFromServer() {
        // One reply mixes good values with odd ones: a fractional version, flags sent as text or
        // null, a stray number among the components, and blanks, repeats and nulls among the
        // skills and labels. None of them may fail the parse.
        const AssessmentProfile p = AssessmentProfile::fromServer(parse(R"({
            "version": 3.9, "total_marks": 60,
            "components": [{"slot": "exam", "label": "Exam", "max": 40, "order": 2},
                           {"slot": "ca1", "max": 20, "order": 1, "enabled": "no"},
                           {"slot": "ca2", "label": "CA2", "max": 20, "enabled": false}, 7,
                           {"slot": "project", "label": "Project", "max": 10, "enabled": null}],
            "grading_bands": [{"min": 50, "max": 60, "grade": "A", "interpretation": "Good"}],
            "skills": {"enabled": false,
                       "groups": [{"name": " Affective ", "skills": ["Neatness", " Neatness ", "", null, "Reading"]}],
                       "scale": {"min": 0, "max": 2, "labels": ["Low", null, "", "High"]}},
            "layout": {"show_position": false, "show_highest": "no"}})"),
                                                                  5);
        // A fractional number is cut, not rounded: 3.9 becomes 3. The ids and counts in the other
        // records follow the same rule.
        QCOMPARE(p.version, 3);
        QCOMPARE(p.totalMarks, 60);
        // The frozen version comes from the second argument to fromServer; the JSON above has no
        // such key.
        QCOMPARE(p.frozenVersion, 5);
        // Five entries were sent. The bare 7 is not an object and is dropped, and the disabled ca2
        // still counts, since the list holds what was configured and activeOrdered does the
        // filtering.
        QCOMPARE(p.components.size(), 4);
        // A missing label stays empty rather than being made up from the slot, a missing type
        // becomes "ca", and the text "no" does not switch the component off.
        QCOMPARE(p.components[1], (AssessmentComponent{u"ca1"_s, QString(), 20, u"ca"_s, 1, true}));
        // The project component has no order and gets 99, which places it after the numbered ones.
        QCOMPARE(p.components[3].order, 99);
        // Enabled by order; a missing order sorts last; only false disables.
        QStringList active;
        for (const AssessmentComponent& c : p.activeOrdered()) {
            active.append(c.slot);
        }
        // By order, ca1 has 1, exam 2 and project 99, so the exam moves behind ca1 although it was
        // sent first. The null flag on project leaves it enabled, and ca2 with its real false is
        // gone.
        QCOMPARE(active, (QStringList{u"ca1"_s, u"exam"_s, u"project"_s}));
        QVERIFY(!p.skillsEnabled);
        // Skills are trimmed before they are compared, so " Neatness " counts as a repeat of
        // "Neatness" and is dropped along with the empty and null entries. The group's own name
        // keeps its blanks.
        QCOMPARE(p.skillGroups, (QList<SkillGroup>{{u" Affective "_s, {u"Neatness"_s, u"Reading"_s}}}));
        // Null and empty labels are removed, leaving two labels for a scale that runs from 0 to 2.
        QCOMPARE(p.skillScale, (SkillScale{0, 2, {u"Low"_s, u"High"_s}}));
        QVERIFY(!p.layout.showPosition);
        // The text "no" is not the boolean false, so the layout flag keeps its default of true, as
        // the component flag does.
        QVERIFY(p.layout.showHighest);

        // After the four key fields the marks run ca1, ca2, ca3, project, assignment, attendance,
        // exam. The 20 in ca2 is there to be ignored: 9 + 6 + 30 gives 45, while counting the
        // disabled slot would give 65.
        ResultRow row{1, {}, {}, {}, 9, 20, 0, 6, 0, 0, 30};
        QCOMPARE(p.totalOf(row), 45.0);  // ca1 + exam + project; ca2 is disabled

        // What the editor sends back reads as the same profile.
        QCOMPARE(AssessmentProfile::fromServer(p.toJson(), 5), p);
        // Components go back in the order they were received, exam first, not in their display
        // order. The "ca" type that was filled in while reading is now written out, even for the
        // exam slot.
        QCOMPARE(compact(p.toJson()["components"][0]),
                 QByteArray(R"({"slot":"exam","label":"Exam","max":40.0,"type":"ca","order":2,"enabled":true})"));
        // The frozen version is never part of what is sent back, which is why the round trip above
        // has to pass 5 to fromServer again.
        QVERIFY(!p.toJson().contains("frozen_version"));
    }

    void gradeFor_data() {
        QTest::addColumn<QByteArray>("bands");  // empty: the default bands
        QTest::addColumn<double>("score");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("interpretation");
        // Three outcomes are covered: a score inside a band takes that band's grade, a score that
        // no band covers falls to a fixed ladder of grades, and a band with an empty grade or
        // remark is filled in with F and Fail.
        QTest::newRow("in a band") << QByteArray() << 85.0 << u"A"_s << u"Distinction"_s;
        QTest::newRow("band ends included") << QByteArray() << 79.0 << u"B"_s << u"Upper Credit"_s;
        // The default band for B ends at 79 and the next begins at 80, so 79.5 lies in neither.
        // The ladder decides, and gives B without rounding the score up to A.
        QTest::newRow("between bands, the ladder") << QByteArray() << 79.5 << u"B"_s << u"Upper Credit"_s;
        QTest::newRow("top band's floor") << QByteArray() << 80.0 << u"A"_s << u"Distinction"_s;
        QTest::newRow("top band's ceiling") << QByteArray() << 100.0 << u"A"_s << u"Distinction"_s;
        QTest::newRow("69.5, the ladder") << QByteArray() << 69.5 << u"C"_s << u"Credit"_s;
        QTest::newRow("59.5, the ladder") << QByteArray() << 59.5 << u"D"_s << u"Pass"_s;
        QTest::newRow("pass band's floor") << QByteArray() << 50.0 << u"D"_s << u"Pass"_s;
        QTest::newRow("49.5, the ladder") << QByteArray() << 49.5 << u"E"_s << u"Marginal Pass"_s;
        QTest::newRow("39.5, below the ladder") << QByteArray() << 39.5 << u"F"_s << u"Fail"_s;
        QTest::newRow("zero") << QByteArray() << 0.0 << u"F"_s << u"Fail"_s;
        // Scores outside the range are not refused: 100.5 gets the ladder's top grade, and -1 in
        // the next row its lowest.
        QTest::newRow("above every band") << QByteArray() << 100.5 << u"A"_s << u"Distinction"_s;
        QTest::newRow("below every band") << QByteArray() << -1.0 << u"F"_s << u"Fail"_s;
        // Ordered comparisons with NaN are false, so it can satisfy neither a band's limits nor a
        // step of the ladder, and it ends at the lowest grade.
        QTest::newRow("not a number") << QByteArray() << std::numeric_limits<double>::quiet_NaN() << u"F"_s
                                      << u"Fail"_s;
        // The score is inside the band, yet the band has no usable text. The empty grade becomes F
        // and the null remark becomes Fail; the ladder is not asked, as it would give A for 90.
        QTest::newRow("empty grade and remark")
            << QByteArray(R"([{"min": 0, "max": 100, "grade": "", "interpretation": null}])") << 90.0 << u"F"_s
            << u"Fail"_s;
        // 55 lies in both 0 to 60 and 50 to 100, so the order of the list decides. The winning
        // band has no remark, which is filled in with Fail.
        QTest::newRow("overlapping, the first wins")
            << QByteArray(R"([{"min": 0, "max": 60, "grade": "P"}, {"min": 50, "max": 100, "grade": "Q"}])") << 55.0
            << u"P"_s << u"Fail"_s;
        // 45 falls between 44 and 46. Out of the total of 60 it is 75 percent, but the ladder
        // looks at the raw 45 and answers E, so the total plays no part.
        QTest::newRow("gap, the ladder whatever the total")
            << QByteArray(R"([{"min": 0, "max": 44, "grade": "X", "interpretation": "Low"},
                              {"min": 46, "max": 60, "grade": "Y", "interpretation": "High"}])")
            << 45.0 << u"E"_s << u"Marginal Pass"_s;
    }
    void gradeFor() {
        QFETCH(QByteArray, bands);
        QFETCH(double, score);
        // The total is 60 in all the rows, including those that expect the usual grades for 85 or
        // 79. That shows that scores are compared with the bands as they stand and are not scaled
        // to a percentage first.
        Json profile = parse(R"({"total_marks": 60})");
        // An empty cell leaves the key out altogether, so fromServer supplies the default bands.
        if (!bands.isEmpty()) {
            profile["grading_bands"] = parse(bands);
        }
        const Grade grade = AssessmentProfile::fromServer(profile).gradeFor(score);
        // QTEST compares the value with the column of that name in the current row, so the name
        // given here must match the one declared in the _data function.
        QTEST(grade.letter, "grade");
        QTEST(grade.interpretation, "interpretation");
    }

    void skills() {
        const SkillScale scale;
        // The default scale runs from 1 to 5. Ratings just outside it, 0 and 6, give an empty
        // label instead of reading past the ends of the list.
        QCOMPARE(scale.labelFor(0), QString());
        QCOMPARE(scale.labelFor(6), QString());
        QCOMPARE(scale.labelFor(5), u"Excellent"_s);
        // Ratings count from one and the labels from zero: rating 1 is the first label, Poor, and
        // rating 5 the fifth, Excellent.
        QCOMPARE(scale.labelFor(1), u"Poor"_s);

        AssessmentProfile p;
        // Honesty is in both groups on purpose. The flat list keeps its first position and leaves
        // out the second, while the order of the groups and of the skills within them is
        // preserved.
        p.skillGroups = {{u"A"_s, {u"Honesty"_s, u"Reading"_s}}, {u"B"_s, {u"Neatness"_s, u"Honesty"_s}}};
        QCOMPARE(p.flatSkills(), (QStringList{u"Honesty"_s, u"Reading"_s, u"Neatness"_s}));
    }

    void reportCardSubmission() {
        // The fields are filled by position, so the order matters and the compiler cannot catch
        // two numbers that change places. The 60 is the times the school opened and the 57 the
        // times the student was present, as the expected text shows.
        const ReportCardSubmitInput input{12,
                                          u"First Term"_s,
                                          u"2025/2026"_s,
                                          60,
                                          57,
                                          95.0,
                                          {{u"Punctuality"_s, 4}, {u"Honesty"_s, 5}},
                                          u"Good"_s,
                                          u"Teacher"_s,
                                          u"2"_s,
                                          30,
                                          u"2026-04-27"_s,
                                          85,
                                          0,
                                          0};
        // Counts are written as integers and averages as floating-point numbers. The two averages
        // of 0 are sent, not left out, the teacher's id travels as text while the student's is a
        // number, and the ratings keep the order they were given in.
        QCOMPARE(compact(input.toJson()),
                 QByteArray(R"({"student_id":12,"term":"First Term","session":"2025/2026","times_school_opened":60,)"
                            R"("times_present":57,"attendance_percent":95.0,"skills_ratings":{"Punctuality":4,)"
                            R"("Honesty":5},"teacher_comment":"Good","teacher_name":"Teacher","teacher_id":"2",)"
                            R"("number_in_class":30,"next_term_begins":"2026-04-27","student_average":85.0,)"
                            R"("highest_in_class":0.0,"class_average":0.0})"));
        // The order on the wire is fixed too: the teacher's name comes before the principal's
        // title. draft_id is a number and principal_id is text.
        QCOMPARE(
            compact(ReportCardApprovalInput{7, u"Well done"_s, u"Mrs Okafor"_s, u"1"_s, u"Mr Bello"_s, u"Principal"_s}
                        .toJson()),
            QByteArray(R"({"draft_id":7,"principal_comment":"Well done","principal_name":"Mrs Okafor",)"
                       R"("principal_id":"1","teacher_name":"Mr Bello","principal_title":"Principal"})"));
    }

    void pendingReportCard() {
        // Values of the wrong kind are tolerated outside the strict keys: the text teacher_id and
        // the null average do not fail the parse, and the number in class_name is read as the text
        // "5". The missing session becomes an empty string, while the optional texts stay unset.
        // The id 4.5 is cut to 4.
        QCOMPARE(PendingReportCard::fromJson(parse(R"({"id": 4.5, "student_id": 3, "term": "First Term",
            "teacher_id": "x", "student_average": null, "student_name": "Ada", "class_name": 5})")),
                 (PendingReportCard{4, u"First Term"_s, QString(), kNoText, kNoText, u"Ada"_s, u"5"_s}));
    }

    void reportCardDraft() {
        // The reply holds a null count, a number where a grade letter belongs, ratings of five
        // different kinds and a stray text among the results. The checks below show what is kept,
        // converted or dropped.
        const ReportCardDraft d = ReportCardDraft::fromJson(parse(R"({
            "id": 9, "student_id": 3, "term": "First Term", "session": "2025/2026", "times_present": null,
            "attendance_percent": 95, "overall_grade": 5, "admission_number": 77,
            "skills_ratings": {"Neatness": "5", "Honesty": 3.9, "Reading": "4.5", "Games": null, "Art": true},
            "academic_results": [{"subject": "Maths", "term": "Second Term", "ca1": 8, "exam": null}, "English"]})"));
        QCOMPARE(d.id, 9);
        QCOMPARE(d.attendancePercent, 95.0);
        QCOMPARE(d.admissionNumber, OptionalText(u"77"_s));
        // A rating may be a number, which is cut (3.9 gives 3), or a text holding a whole number
        // ("5" gives 5). The text "4.5", the null and the boolean are left out, so a skill without
        // a usable rating is absent rather than rated 0.
        QCOMPARE(d.skillsRatings, (SkillRatings{{u"Neatness"_s, 5}, {u"Honesty"_s, 3}}));
        // A score row takes its student, term and session from the draft, not from itself: the row
        // says "Second Term" and still ends up in "First Term". The bare text "English" is
        // skipped, and the null exam mark reads as 0.
        QCOMPARE(d.academicResults,
                 (QList<ResultRow>{{3, u"Maths"_s, u"First Term"_s, u"2025/2026"_s, 8, 0, 0, 0, 0, 0, 0}}));
        QVERIFY(!d.teacherName);

        // Skill ratings sent as a list, where an object is expected, count as none. With nothing
        // else present the result equals a default-constructed draft, so an empty reply and an
        // untouched draft cannot be told apart.
        const ReportCardDraft bare = ReportCardDraft::fromJson(parse(R"({"skills_ratings": [1]})"));
        QCOMPARE(bare, ReportCardDraft{});
    }

    void reportCardApproval() {
        // An empty file_data is kept as an empty text, distinct from a missing one, so the caller
        // has to check for both.
        QCOMPARE(
            ReportCardApprovalResult::fromJson(parse(R"({"success": true, "file_name": "a.pdf", "file_data": ""})")),
            (ReportCardApprovalResult{true, kNoText, u"a.pdf"_s, u""_s}));
        // Success needs the boolean true; the text "true" counts as failure. The message is still
        // read, so there is something to show.
        QCOMPARE(ReportCardApprovalResult::fromJson(parse(R"({"success": "true", "message": "m"})")),
                 (ReportCardApprovalResult{false, u"m"_s, kNoText, kNoText}));
    }

    void essayVisibility_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("visible");
        // An empty cell stands for a key that is not there, as opposed to the next row, where the
        // key is present and null. Both leave the paper visible.
        QTest::newRow("absent") << QByteArray() << true;
        QTest::newRow("null") << QByteArray("null") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        // Text is trimmed and compared without regard to case, so "FALSE " hides the paper just as
        // the boolean does.
        QTest::newRow("text FALSE with a blank") << QByteArray(R"("FALSE ")") << false;
        QTest::newRow("text 0") << QByteArray(R"("0")") << false;
        QTest::newRow("number 0") << QByteArray("0") << false;
        QTest::newRow("number 2") << QByteArray("2") << true;
        // The word "no" is not one of the recognised forms of false. A value that is not
        // understood leaves the essay paper visible, and the list in the next row is treated
        // alike.
        QTest::newRow("text no") << QByteArray(R"("no")") << true;
        QTest::newRow("a list") << QByteArray("[]") << true;
    }
    void essayVisibility() {
        QFETCH(QByteArray, value);
        // The cell holds raw JSON that is pasted into the object, so text values carry their own
        // quotes in the table.
        const QByteArray json = value.isEmpty() ? QByteArray("{}") : "{\"essay_enabled\": " + value + "}";
        QTEST(CbtExam::fromJson(parse(json)).essayEnabled, "visible");
    }

    void cbtExam() {
        // No status is sent, has_essay is a number instead of a boolean, and created_at holds a
        // number. None of this fails the parse, unlike text in a number key.
        const CbtExam exam = CbtExam::fromJson(parse(R"({"id": 12.9, "subject": "Maths", "class_name": "JS1",
            "term": "First Term", "session": "2025/2026", "total_obtainable": 60, "has_essay": 1,
            "cbt_question_count": 0, "created_at": 5})"));
        QCOMPARE(exam.id, 12);
        QCOMPARE(exam.totalObtainable, 60.0);
        // An exam without a status counts as a draft. At the end of this block "closed" shows that
        // an unfamiliar status is not taken for one.
        QVERIFY(exam.isDraft());
        QVERIFY(!exam.isPublished());
        QVERIFY(exam.hasEssayPaper());
        // A question count of 0 means that the exam has no questions yet, even though its other
        // details are complete.
        QVERIFY(!exam.hasQuestions());
        QCOMPARE(exam.dropdownLabel(), u"Maths — JS1 — First Term 2025/2026 (draft)"_s);
        QVERIFY(!CbtExam::fromJson(parse(R"({"status": "closed"})")).isDraft());

        // The duration is written as an integer and the marks as floating-point numbers, so 45
        // stays 45 while 60 becomes 60.0.
        QCOMPARE(
            compact(
                CbtExamCreateInput{u"Maths"_s, u"JS1"_s, u"First Term"_s, u"2025/2026"_s, 45, 60, 40, 20, 50}.toJson()),
            QByteArray(R"({"subject":"Maths","class_name":"JS1","term":"First Term","session":"2025/2026",)"
                       R"("duration_minutes":45,"total_obtainable":60.0,"cbt_share":40.0,"essay_share":20.0,)"
                       R"("essay_max":50.0})"));
    }

    void cbtAttemptAndGrade() {
        // The two texts that are missing here get the defaults "exam" and "in_progress". The
        // number of correct answers is a whole number, so 18.0 becomes 18, while the essay mark
        // keeps its fraction type.
        const CbtAttempt a = CbtAttempt::fromJson(parse(R"({"id": 3, "student_name": "Ada", "student_id": 4,
            "cbt_correct": 18.0, "essay_raw": 7, "submitted_at": 9})"));
        QCOMPARE(a, (CbtAttempt{3, u"Ada"_s, kNoText, u"exam"_s, u"in_progress"_s, 18, std::nullopt, 7.0}));
        // A mark that was not sent stays unset instead of becoming 0, so an attempt that is still
        // unmarked differs from one that scored nothing.
        QVERIFY(!a.finalScore);
        QCOMPARE(CbtGradeResult::fromJson(parse(R"({"cbt_derived": 30, "essay_derived": 12.5, "final": 42.5})")),
                 (CbtGradeResult{30, 12.5, 42.5}));
        // A null option and a number in place of the question text do not refuse the question; the
        // strict keys, such as question_number, do.
        QCOMPARE(CbtQuestion::fromJson(parse(R"({"id": 8, "options": {"A": null}, "question_text": 4})")).id, 8);
    }

    void standaloneScope_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<OptionalText>("scope");
        // The outer blanks of " JSS 1 " are trimmed first, and the inner ones then become
        // underscores, which gives JSS_1. Without the trim the scope would carry extra underscores
        // and no longer match the one built from a tidy class name.
        QTest::newRow("practice") << QByteArray(R"({"class_name": " JSS 1 ", "subject": "Basic Science"})")
                                  << OptionalText(u"standalone_JSS_1_Basic_Science"_s);
        // An attempt that belongs to an exam has no standalone scope, even when its class and
        // subject are known.
        QTest::newRow("an exam") << QByteArray(R"({"exam_id": 4, "class_name": "JS1", "subject": "Maths"})") << kNoText;
        QTest::newRow("nothing to name it by") << QByteArray(R"({"class_name": "  "})") << kNoText;
        // One of the two names is enough. The separator before the missing subject stays, which
        // explains the underscore at the end.
        QTest::newRow("class only") << QByteArray(R"({"class_name": "JS1"})") << OptionalText(u"standalone_JS1_"_s);
    }
    void standaloneScope() {
        QFETCH(QByteArray, json);
        QTEST(CbtAnalysis::fromJson(parse(json)).standaloneScope(), "scope");
    }

    void cbtAnalysis() {
        const CbtAnalysis a = CbtAnalysis::fromJson(parse(R"({"score": 7, "total": 10, "attempt_id": 2,
            "missed": [5, {"question_number": 3, "question_text": "<p>2+2</p>", "correct_option": "B"},
                       {"question_number": 4, "chosen_option": "C"}]})"));
        // The bare 5 is skipped. A missing question text or correct option becomes empty, while a
        // missing chosen option stays unset, so an unanswered question can be recognised. Markup
        // in the question is kept as it came.
        QCOMPARE(a.missed,
                 (QList<CbtMissedQuestion>{{3, u"<p>2+2</p>"_s, u"B"_s, kNoText}, {4, QString(), QString(), u"C"_s}}));
        // An object where the list belongs counts as no missed questions, not as a failure.
        QVERIFY(CbtAnalysis::fromJson(parse(R"({"missed": {"a": 1}})")).missed.isEmpty());
    }

    void lessonPlanDays_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<OptionalText>("day");
        // A time stamp is cut down to its day, and no time zone shift is applied to it: midnight
        // UTC stays on the 13th.
        QTest::newRow("time stamp") << QByteArray(R"("2025-01-13T00:00:00Z")") << OptionalText(u"2025-01-13"_s);
        QTest::newRow("date") << QByteArray(R"("2025-01-13")") << OptionalText(u"2025-01-13"_s);
        // The day must have its full width. "2025-1-3" is left unset instead of being padded or
        // passed on.
        QTest::newRow("short date") << QByteArray(R"("2025-1-3")") << kNoText;
        QTest::newRow("null") << QByteArray("null") << kNoText;
    }
    void lessonPlanDays() {
        QFETCH(QByteArray, value);
        // The id is there because a plan without one is refused, which would hide what is being
        // tested. The cell is raw JSON with its own quotes.
        const LessonPlanSummary s = LessonPlanSummary::fromJson(parse("{\"id\": 1, \"start_date\": " + value + "}"));
        QTEST(s.startDate, "day");
        QVERIFY(!s.endDate);
    }

    void lessonPlanSummary() {
        // A missing week becomes 0, but a null period stays unset, so code that shows a plan must
        // treat the two differently. The teacher's name is optional as well, unlike in
        // LessonPlanDetail, where a missing one is an empty string.
        QCOMPARE(LessonPlanSummary::fromJson(parse(R"({"id": 5, "title": "Fractions", "period": null,
            "status": "approved", "teacher_name": "Musa"})")),
                 (LessonPlanSummary{
                     5, u"Fractions"_s, {}, {}, 0, std::nullopt, {}, {}, u"approved"_s, kNoText, kNoText, u"Musa"_s}));
        QCOMPARE(LessonPlanSummary::fromJson(parse(R"({"id": 5, "week": 3.7, "period": 2})")).period, 2);
    }

    void lessonPlanDetail() {
        // The attachments cover four cases: the generated lesson plan, a file with a path, one
        // whose source flag is text instead of a boolean, and an entry that is not an object.
        const LessonPlanDetail d = LessonPlanDetail::fromJson(parse(R"({"id": 9, "topic": "Fractions",
            "staff_id": 2, "lesson_date": "2026-03-02T08:00:00",
            "attachments": [{"filename": "plan.pdf", "is_lesson_plan_pdf": true, "size": 2048},
                            {"filename": "worksheet.docx", "path": "/files/w.docx", "size_formatted": "2 KB"},
                            {"filename": "source.docx", "is_source_plan": "true"}, "x"],
            "deleted_attachments": [{"filename": "old.pdf", "reason": "Wrong week", "deleted_by": "Musa"}],
            "lesson_steps": [{"minutes": 10, "teacher": "Explains"}]})"));
        QCOMPARE(d.summary.id, 9);
        QCOMPARE(d.teacherName, QString());
        QCOMPARE(d.staffId, 2);
        QCOMPARE(d.lessonDate, OptionalText(u"2026-03-02"_s));
        // Three of the four entries remain; the bare "x" is dropped.
        QCOMPARE(d.attachments.size(), 3);
        QVERIFY(!d.attachments[2].isSourcePlan);  // the text "true" is not the flag
        // No attachment carries a real source flag, so the one marked as the lesson plan PDF is
        // taken instead. Were the text "true" accepted as a flag, source.docx would be returned
        // here.
        QCOMPARE(d.sourcePlan()->filename, u"plan.pdf"_s);
        // The extras are the attachments other than the one chosen as the source plan:
        // worksheet.docx first, then source.docx.
        QCOMPARE(d.extraAttachments().size(), 2);
        QCOMPARE(d.extraAttachments()[0].path, u"/files/w.docx"_s);
        QCOMPARE(d.deletedAttachments, (QList<DeletedAttachment>{{u"old.pdf"_s, u"Wrong week"_s, u"Musa"_s}}));
        // The minutes are held as text, so the number 10 becomes "10". A step's missing parts are
        // empty strings, and toJson below writes them out as such instead of leaving the keys
        // away.
        QCOMPARE(d.lessonSteps, (QList<LessonStep>{{u"10"_s, u"Explains"_s, QString(), QString()}}));
        QVERIFY(d.hasTemplateFields());
        QCOMPARE(compact(d.lessonSteps[0].toJson()),
                 QByteArray(R"({"minutes":"10","teacher":"Explains","student":"","outcome":""})"));

        // Attachments sent as an object count as none. sourcePlan then has nothing to return, so
        // its result has to be tested before it is dereferenced.
        const LessonPlanDetail bare = LessonPlanDetail::fromJson(parse(R"({"id": 1, "attachments": {}})"));
        QVERIFY(!bare.hasTemplateFields());
        QVERIFY(!bare.sourcePlan());
    }

    void lessonPlanFormFields_data() {
        QTest::addColumn<OptionalText>("title");
        QTest::addColumn<OptionalText>("topic");
        QTest::addColumn<bool>("submit");
        QTest::addColumn<QString>("fields");  // name=value joined by "&"
        // Both rows share this beginning, which also fixes the order of the fields. What varies,
        // the title and the topic, comes after it.
        const QString head =
            u"staff_id=2&class_name=JS 1&subject=Maths&term=First Term&session=2025/2026&week=3&period=2&"
            "start_date=2026-01-12&end_date=2026-01-16&"_s;
        QTest::newRow("both") << OptionalText(u" Fractions "_s) << OptionalText(u"Halves"_s) << true
                              << head + u"title=Fractions&topic=Halves&submit=true&client_request_id=r-1"_s;
        // A title that is unset and a topic made of blanks are both left out of the form, not sent
        // as empty values.
        QTest::newRow("blank topic, no title")
            << kNoText << OptionalText(u"   "_s) << false << head + u"submit=false&client_request_id=r-1"_s;
    }
    void lessonPlanFormFields() {
        QFETCH(OptionalText, title);
        QFETCH(OptionalText, topic);
        QFETCH(bool, submit);
        const LessonPlanUploadInput input{u"JS 1"_s,       u"Maths"_s,      u"First Term"_s, u"2025/2026"_s, 3,     2,
                                          u"2026-01-12"_s, u"2026-01-16"_s, title,           topic,          submit};
        QStringList pairs;
        // The staff id and the request id are not part of the input; they are passed in here and
        // end up as the first and the last field. The title loses its outer blanks on the way, as
        // the first row expects.
        for (const auto& [name, value] : input.toFormFields(2, u"r-1"_s)) {
            pairs.append(name + u'=' + value);
        }
        QTEST(pairs.join(u'&'), "fields");
        // A reply without a plan id is accepted and gives 0, whereas an id sent as text fails the
        // parse, so a caller can meet 0 without any error having been raised.
        QCOMPARE(LessonPlanUploadResult::fromJson(parse("{}")).planId, 0);
        QCOMPARE(LessonPlanUploadResult::fromJson(parse(R"({"plan_id": 14.0})")).planId, 14);
    }

    void bulkDownloadTimestamp_data() {
        QTest::addColumn<OptionalText>("downloadedAt");
        QTest::addColumn<QString>("shown");
        // The date is turned around to day, month, year, and the seconds are dropped. The time is
        // shown as stored, with no shift to the local zone.
        QTest::newRow("time stamp") << OptionalText(u"2025-12-13T09:05:07"_s) << u"13/12/2025 09:05"_s;
        // Without a time part the text is shown untouched, so the date is not turned around
        // either.
        QTest::newRow("date only") << OptionalText(u"2025-12-13"_s) << u"2025-12-13"_s;
        QTest::newRow("none") << kNoText << u"—"_s;
        // The two halves are handled separately: a date that does not split into three parts stays
        // as it is, while the time after it is still cut to hours and minutes.
        QTest::newRow("date not in three parts") << OptionalText(u"13.12.2025 09:05:07"_s) << u"13.12.2025 09:05"_s;
    }
    void bulkDownloadTimestamp() {
        QFETCH(OptionalText, downloadedAt);
        BulkDownloadEntry entry;
        entry.downloadedAt = downloadedAt;
        QTEST(entry.displayTimestamp(), "shown");
    }

    void bulkDownloadStatus() {
        const BulkDownloadStatus s = BulkDownloadStatus::fromJson(parse(R"({"total_approved_plans": 14,
            "last_download": {"id": 3, "session": "2025/2026", "term": "First Term", "file_name": "a.zip",
                              "file_size": 2048, "file_size_formatted": "2 KB", "plan_count": 14.0,
                              "downloaded_by_name": "Ada", "downloaded_at": "2025-12-13T09:05:07"}})"));
        QCOMPARE(s.totalApprovedPlans, 14);
        QCOMPARE(s.lastDownload, (BulkDownloadEntry{3, u"2025/2026"_s, u"First Term"_s, u"a.zip"_s, u"2 KB"_s, 14,
                                                    u"2025-12-13T09:05:07"_s}));
        // A null download and one that is not an object both mean that nothing has been downloaded
        // yet, and neither fails the parse. The missing total is accepted too.
        QVERIFY(!BulkDownloadStatus::fromJson(parse(R"({"last_download": null})")).lastDownload);
        QVERIFY(!BulkDownloadStatus::fromJson(parse(R"({"last_download": "yesterday"})")).lastDownload);
    }

    void motivationalSettings() {
        // The list holds one complete slot, one with a null label, a blank message and an
        // unreadable time, and one entry that is not an object. The last is skipped, which leaves
        // two.
        const MotivationalSettings s = MotivationalSettings::fromJson(parse(R"({"success": true, "data": [
            {"group": "student", "label": "Students", "message": "Read daily.", "updated_at": "2026-03-03T07:05:00Z"},
            {"group": "staff", "label": null, "message": "   ", "updated_at": "soon"}, "parent"]})"));
        // The reply has no max_length, so the built-in limit applies. A limit that is sent is used
        // instead, cut to a whole number, as the end of the test shows with 280.9.
        QCOMPARE(s.maxLength, MotivationalSettings::kDefaultMaxLength);
        QCOMPARE(s.slots.size(), 2);
        QCOMPARE(s.slots[0].label, u"Students"_s);
        QVERIFY(!s.slots[0].isEmpty());
        // A time given in UTC is shown in local time (Lagos: one hour ahead).
        QCOMPARE(s.slots[0].updatedAt->timeSpec(), Qt::LocalTime);
        // 07:05 UTC becomes 08:05, which holds only when the process runs in a zone one hour ahead
        // of UTC. Under another local zone this check fails although the conversion is right.
        QCOMPARE(s.slots[0].updatedAt->time(), QTime(8, 5));
        // With a null label the group's own name is shown instead, exactly as it was sent.
        QCOMPARE(s.slots[1].label, u"staff"_s);
        // A message of blanks counts as empty, so a slot is not taken as filled because of a few
        // stray spaces.
        QVERIFY(s.slots[1].isEmpty());
        QVERIFY(!s.slots[1].updatedAt);
        QCOMPARE(MotivationalSettings::fromJson(parse(R"({"max_length": 280.9})")).maxLength, 280);
    }

    void feeRecord() {
        // A number in payment_time is read as seconds since midnight: 52200 is 14 hours (50400)
        // and 30 minutes (1800), hence 14:30:00. The null student id becomes 0, and the null does
        // not fail the parse as text in a number key would.
        QCOMPARE(FeeRecord::fromJson(parse(R"({"id": 4, "student_id": null, "payment_time": 52200,
            "class_name": 5, "updated_at": 3})")),
                 (FeeRecord{4, 0, kNoText, u"5"_s, {}, {}, 0, 0, 0, 0, kNoText, u"14:30:00"_s, {}}));
        // The same time arrives here as an ISO 8601 duration, PT14H30M, and must end in the same
        // form as the number of seconds above, so that later code deals with one format.
        const FeeRecord r = FeeRecord::fromJson(parse(R"({"id": 4.2, "student_id": 12, "term_total": 50000,
            "amount_paid": 20000.5, "payment_time": "PT14H30M", "status": "Partially Paid", "payment_date": "2024-10-03"})"));
        QCOMPARE(r.id, 4);
        QCOMPARE(r.amountPaid, 20000.5);
        QCOMPARE(r.paymentTime, OptionalText(u"14:30:00"_s));
        QCOMPARE(r.paymentDate, OptionalText(u"2024-10-03"_s));
        // Text that is not a time leaves the field unset and does not refuse the record.
        QVERIFY(!FeeRecord::fromJson(parse(R"({"id": 1, "payment_time": "noon"})")).paymentTime);
    }

    void feeBalance() {
        // The flag must be the boolean true, so the text "true" means no record. A missing status
        // then reads "No bill", which gives the screen something to show.
        QCOMPARE(FeeBalance::fromJson(parse(R"({"success": true, "has_record": "true", "student_id": null})")),
                 (FeeBalance{false, 0, 0, u"No bill"_s}));
        // The balance is the server's own figure and is not worked out again: 50000 less 48500
        // would be 1500, but 1500.5 is what was sent and what is kept.
        QCOMPARE(FeeBalance::fromJson(parse(R"({"has_record": true, "term_total": 50000, "current_balance": 1500.5,
                                                "status": "Partially Paid", "total_paid": 48500})")),
                 (FeeBalance{true, 50000, 1500.5, u"Partially Paid"_s}));
    }

    void feeWireForms() {
        QCOMPARE(compact(FeeInput{12, u"First Term"_s, u"2024/2025"_s, 50000, 20000, u"2024-10-03"_s, u"09:05:00"_s,
                                  u"Partially Paid"_s, u"Cash"_s, u"School fees"_s}
                             .toJson()),
                 QByteArray(R"({"student_id":12,"term":"First Term","session":"2024/2025","term_total":50000.0,)"
                            R"("amount_paid":20000.0,"payment_date":"2024-10-03","payment_time":"09:05:00",)"
                            R"("status":"Partially Paid","payment_method":"Cash","payment_purpose":"School fees"})"));
        // The items keep their order. The total is a separate input, here equal to 45000 + 5000.5,
        // and is written as given, so the caller has to keep it in step with the items.
        QCOMPARE(compact(TermBillInput{
                     12, u"Second Term"_s, u"2025/2026"_s, {{u"Tuition"_s, 45000}, {u"Books"_s, 5000.5}}, 50000.5}
                             .toJson()),
                 QByteArray(R"({"student_id":12,"term":"Second Term","session":"2025/2026","items":[)"
                            R"({"item_name":"Tuition","amount":45000.0},{"item_name":"Books","amount":5000.5}],)"
                            R"("total_amount":50000.5})"));
    }

    void accountEntries() {
        QCOMPARE(IncomeRecord::fromJson(parse(R"({"id": 7, "amount": null, "created_at": "x"})")),
                 (IncomeRecord{7, {}, {}, kNoText, 0, kNoText, kNoText}));
        // Income takes its reference from receipt_number and pays no heed to the invoice number
        // beside it.
        QCOMPARE(IncomeRecord::fromJson(parse(R"({"id": 7.9, "amount": 1500, "date": "2026-03-02", "category": 4,
                                                  "receipt_number": "R-1", "invoice_number": "I-1"})")),
                 (IncomeRecord{7, u"2026-03-02"_s, u"4"_s, kNoText, 1500, kNoText, u"R-1"_s}));
        // An expense takes its reference from invoice_number, the counterpart of the receipt
        // number above. The number 55 is read as text, since references may hold letters.
        QCOMPARE(ExpenseRecord::fromJson(parse(R"({"id": 2, "amount": 30.5, "description": "Chalk",
                                                   "payment_method": "Cash", "invoice_number": 55})")),
                 (ExpenseRecord{2, {}, {}, u"Chalk"_s, 30.5, u"Cash"_s, u"55"_s}));

        // Unset texts are sent as null and their keys stay in place, unlike in the lesson plan
        // form, where blank fields are left out.
        QCOMPARE(compact(IncomeInput{u"2026-03-02"_s, u"Donations"_s, kNoText, 5000, u"Transfer"_s, kNoText}.toJson()),
                 QByteArray(R"({"date":"2026-03-02","category":"Donations","description":null,"amount":5000.0,)"
                            R"("payment_method":"Transfer","receipt_number":null})"));
        QCOMPARE(compact(ExpenseInput{u"2026-03-02"_s, u"Repairs"_s, u"Roof"_s, 120.5, u"Cash"_s, u"INV-9"_s}.toJson()),
                 QByteArray(R"({"date":"2026-03-02","category":"Repairs","description":"Roof","amount":120.5,)"
                            R"("payment_method":"Cash","invoice_number":"INV-9"})"));
    }

    void reportGeneration() {
        QCOMPARE(ReportGenerationResult::fromJson(parse(R"({"success": true, "file_name": "term.pdf"})")),
                 (ReportGenerationResult{true, u"term.pdf"_s}));
        // A reply that did not succeed is still read in full, so its error text and any figures
        // are available. The null closing balance stays unset rather than turning into 0, which
        // would look like a real balance.
        QCOMPARE(ReportGenerationResult::fromJson(parse(R"({"success": "true", "error": "No entries",
                                                            "total_income": 100, "closing_balance": null})")),
                 (ReportGenerationResult{false, kNoText, kNoText, 100.0, std::nullopt, std::nullopt, std::nullopt,
                                         u"No entries"_s}));
    }

    void activityLogEntry() {
        const ActivityLogEntry e = ActivityLogEntry::fromJson(parse(R"({"id": 31.0,
            "occurred_at": "2026-03-03T13:05:00Z", "actor_name": "  Ada  ", "actor_role": "   ",
            "action": " fee.delete", "status_code": 403.0, "ip": 5})"));
        QCOMPARE(e.id, 31);
        // 13:05 UTC is shown as 14:05, so this check too depends on a local zone one hour ahead of
        // UTC.
        QCOMPARE(e.occurredAt->time(), QTime(14, 5));
        QCOMPARE(e.actorName, OptionalText(u"Ada"_s));
        // A role made of blanks is treated as missing, after the same trimming that turned "  Ada
        // " into "Ada".
        QVERIFY(!e.actorRole);
        // The action is not trimmed: its leading blank survives, so comparing it with a known
        // action name would fail here.
        QCOMPARE(e.action, u" fee.delete"_s);
        QCOMPARE(e.status, u"success"_s);
        // The status text decides, not the HTTP code. With the status missing it defaults to
        // "success", and the entry is no failure despite its 403.
        QVERIFY(!e.isFailure());
        QCOMPARE(e.statusCode, 403);
        QCOMPARE(e.ip, OptionalText(u"5"_s));

        const ActivityLogEntry failed =
            ActivityLogEntry::fromJson(parse(R"({"id": 1, "status": "failed", "occurred_at": "2026-03-03 10:00:00"})"));
        QVERIFY(failed.isFailure());
        QCOMPARE(failed.occurredAt->time(), QTime(10, 0));  // no zone: already local
        // The comparison with "failed" is exact; a different case does not count as a failure.
        QVERIFY(!ActivityLogEntry::fromJson(parse(R"({"id": 1, "status": "FAILED"})")).isFailure());
        QVERIFY(!ActivityLogEntry::fromJson(parse(R"({"id": 1, "occurred_at": "last week"})")).occurredAt);
    }

    void activeStaffLabel_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("label");
        // The staff number and the department are each added with their own punctuation when
        // present. The role title is read from the same reply but has no place in the label.
        QTest::newRow("everything") << QByteArray(R"({"id": 12.0, "full_name": "Ada Bello", "staff_id": "ST-014",
                                                     "department": "Sciences", "role_title": "HOD"})")
                                    << u"Ada Bello (Staff ID: ST-014) - Sciences"_s;
        QTest::newRow("name only") << QByteArray(R"({"id": 1, "full_name": "Ada Bello"})") << u"Ada Bello"_s;
        // Empty texts are treated like missing ones, so the label has no empty brackets and no
        // dangling dash.
        QTest::newRow("empty parts add nothing")
            << QByteArray(R"({"id": 1, "full_name": "Ada Bello", "staff_id": "", "department": ""})") << u"Ada Bello"_s;
    }
    void activeStaffLabel() {
        QFETCH(QByteArray, json);
        QTEST(ActiveStaff::fromJson(parse(json)).displayLabel(), "label");
    }

    void appraisalReplies() {
        QCOMPARE(AppraisalFactor::fromJson(parse(R"({"id": 3, "factor": "Punctual", "category": null})")),
                 (AppraisalFactor{3, u"Punctual"_s, QString()}));
        // A reply without totals gives "0/0" and zeros. The percentage is not among the values
        // compared, and text in it does not fail the parse, whereas text in overall_obtained does.
        QCOMPARE(AppraisalUploadResult::fromJson(parse(R"({"status": "success", "percentage": "x"})")),
                 (AppraisalUploadResult{u"0/0"_s, 0, 0}));
        QCOMPARE(AppraisalUploadResult::fromJson(
                     parse(R"({"segment_total": "18/20", "overall_obtained": 18.0, "overall_possible": 20})")),
                 (AppraisalUploadResult{u"18/20"_s, 18, 20}));
        // Of the two errors just the object is kept. The empty message stays empty, and the counts
        // come from the server instead of being derived from the list.
        const AppraisalFactorImportResult imported = AppraisalFactorImportResult::fromJson(parse(R"({
            "imported": 12, "skipped": 3, "message": "", "errors": [{"row": 4, "error": "Unknown category"}, "x"]})"));
        QCOMPARE(imported, (AppraisalFactorImportResult{12, 3, QString(), {{4, u"Unknown category"_s}}}));
        QVERIFY(AppraisalFactorImportResult::fromJson(parse(R"({"errors": "none"})")).errors.isEmpty());
    }

    void appraisalReportFile_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<OptionalText>("fileName");
        // The name is what follows the last slash. An address without a slash is the name itself,
        // as the next row shows.
        QTest::newRow("address") << QByteArray(R"({"download_url": "/admin/reports/appraisal_12.pdf"})")
                                 << OptionalText(u"appraisal_12.pdf"_s);
        QTest::newRow("bare name") << QByteArray(R"({"download_url": "appraisal_12.pdf"})")
                                   << OptionalText(u"appraisal_12.pdf"_s);
        QTest::newRow("empty") << QByteArray(R"({"download_url": ""})") << kNoText;
        // Another key that holds a path is not used in place of download_url, so the result has no
        // file name.
        QTest::newRow("missing") << QByteArray(R"({"pdf_path": "/x.pdf"})") << kNoText;
    }
    void appraisalReportFile() {
        QFETCH(QByteArray, json);
        QTEST(AppraisalReportResult::fromJson(parse(json)).fileName(), "fileName");
    }

    void inventoryItem_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("low");
        // 6 is above the minimum of 5, so the stock is not low.
        QTest::newRow("with category") << QByteArray(R"({"id": 3, "item_name": "Chalk", "category": "Stationery",
                                                        "quantity": 6, "minimum_threshold": 5})")
                                       << u"Chalk (ID: 3) - Stationery"_s << false;
        // Stock that has come down to the minimum already counts as low: 5 against 5. The empty
        // category adds no dash to the label.
        QTest::newRow("empty category, at the minimum")
            << QByteArray(R"({"id": 3, "item_name": "Chalk", "category": "", "quantity": 5, "minimum_threshold": 5})")
            << u"Chalk (ID: 3)"_s << true;
        // The null quantity and the missing minimum both become 0, and 0 against 0 is at the
        // minimum, hence low. The name is empty, which leaves the label starting with a blank, and
        // the id 4.5 is cut to 4.
        QTest::newRow("nothing of nothing") << QByteArray(R"({"id": 4.5, "quantity": null})") << u" (ID: 4)"_s << true;
    }
    void inventoryItem() {
        QFETCH(QByteArray, json);
        const InventoryItem item = InventoryItem::fromJson(parse(json));
        QTEST(item.dropdownLabel(), "label");
        QTEST(item.isLowStock(), "low");
    }

    void inventoryMovementAndInput() {
        // The three quantities, 5 before, 10 changed and 15 after, are read as sent. The texts
        // around the person's name are missing and stay unset.
        const InventoryMovement in = InventoryMovement::fromJson(parse(R"({"movement_type": "STOCK_IN",
            "previous_quantity": 5, "quantity_changed": 10, "new_quantity": 15, "performed_by": "Ada"})"));
        QCOMPARE(in, (InventoryMovement{u"STOCK_IN"_s, 5, 10, 15, kNoText, u"Ada"_s, kNoText}));
        QVERIFY(in.isStockIn());
        // The movement type is compared exactly, so a lower-case "stock_in" is not seen as
        // incoming stock.
        QVERIFY(!InventoryMovement::fromJson(parse(R"({"movement_type": "stock_in"})")).isStockIn());
        // Quantities are written as integers, without the .0 that money and marks carry, and unset
        // texts as null with their keys kept.
        QCOMPARE(
            compact(InventoryInput{u"Chalk"_s, kNoText, 20, 5, kNoText}.toJson()),
            QByteArray(R"({"item_name":"Chalk","category":null,"quantity":20,"minimum_threshold":5,"unit":null})"));
    }
};

// Provides a main() with a QCoreApplication, so the tests need no display. The .moc file is
// included after it because a class with Q_OBJECT defined in a .cpp file needs its generated code
// compiled in the same unit, after the class is complete.
QTEST_GUILESS_MAIN(TstStaffFeatureRecords)
#include "tst_staff_feature_records.moc"
