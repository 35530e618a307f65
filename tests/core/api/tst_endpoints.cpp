// Every path builder, with the two encodings (path segment and form-encoded query) and the special rules.

#include <QtTest>

#include "core/api/endpoints.h"

using namespace Qt::StringLiterals;
using zorvi::Endpoints;

// Compares the strings that the Endpoints builders return with literal expected paths. Qt Test
// pairs the two slots by name: builders_data() runs first, calls the builders and stores each
// result beside its expected text, then builders() runs once per row and compares the two columns.
// The rows share no state and send no request, so one can be added or removed without touching the
// others. The first rows use ordinary values; the later ones pin edge cases of path segments,
// query values, ids and dots.
class TstEndpoints : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The builders run here while the table is being filled, so a crash in one of them stops the
    // test before the first row is compared.
    void builders_data() {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // The order of the values streamed in must match the order of the columns above. The name
        // labels the row in a failure report.
        const auto row = [](const char* name, const QString& actual, const QString& expected) {
            QTest::newRow(name) << actual << expected;
        };

        // Texts in a path are one segment: RFC 2396 unreserved kept, everything else %XX (upper case).
        row("paystackStatus", Endpoints::paystackStatus(u"ref/1 x"_s), u"/admin/fee/paystack/status/ref%2F1%20x"_s);
        // Numeric ids go into the path as plain decimal digits.
        row("feeStudentRecords", Endpoints::feeStudentRecords(12), u"/admin/fee/student/12"_s);
        row("feeBalance", Endpoints::feeBalance(12), u"/admin/fee/balance/12"_s);
        row("feeUpdate", Endpoints::feeUpdate(5), u"/admin/fee/update/5"_s);
        row("feeById", Endpoints::feeById(5), u"/admin/fee/5"_s);
        row("accountExpenseUpdate", Endpoints::accountExpenseUpdate(9), u"/admin/account/expense/9"_s);
        row("accountIncomeUpdate", Endpoints::accountIncomeUpdate(9), u"/admin/account/income/9"_s);
        // Each text is encoded by itself, so the slash between the two stays a separator.
        // Parentheses and the dot are kept, while spaces become %20.
        row("accountReportDownload", Endpoints::accountReportDownload(u"income statement"_s, u"Q1 (draft).pdf"_s),
            u"/admin/account/report/download/income%20statement/Q1%20(draft).pdf"_s);
        row("assessmentProfile", Endpoints::assessmentProfile(u"JSS 1"_s),
            u"/results/admin/assessment/profile/JSS%201"_s);
        // The slash inside the class name becomes %2F; left as it is, it would split the name into
        // two segments.
        row("assessmentProfileByClass", Endpoints::assessmentProfileByClass(u"JSS 1/A"_s),
            u"/results/admin/profile/by-class/JSS%201%2FA"_s);
        // Both encodings meet here. The class is a path segment, so its space is %20; the other
        // three are query values, where a space is + and & is %26. A bare & would end the subject
        // and start another parameter.
        row("resultsClassScores",
            Endpoints::resultsClassScores(u"SS 2"_s, u"Further Maths & Stats"_s, u"First Term"_s, u"2025/2026"_s),
            u"/results/class/SS%202/scores?subject=Further+Maths+%26+Stats&term=First+Term&session=2025%2F2026"_s);
        row("resultsStudent", Endpoints::resultsStudent(44), u"/results/student/44"_s);
        row("resultsStudentPdfDownload", Endpoints::resultsStudentPdfDownload(44, u"term 1.pdf"_s),
            u"/results/student/44/pdfs/term%201.pdf"_s);
        row("reportCardDraft", Endpoints::reportCardDraft(3), u"/results/report-card/draft/3"_s);
        row("reportCardTeacherSignature", Endpoints::reportCardTeacherSignature(u"t:7"_s),
            u"/results/signatures/teacher/t%3A7"_s);
        // The tilde is unreserved and stays, unlike the colon in the row before.
        row("reportCardPrincipalSignature", Endpoints::reportCardPrincipalSignature(u"p~1"_s),
            u"/results/signatures/principal/p~1"_s);
        row("cbtExamDelete", Endpoints::cbtExamDelete(8), u"/admin/cbt/exams/8"_s);
        row("cbtExamPublish", Endpoints::cbtExamPublish(8), u"/admin/cbt/exams/8/publish"_s);
        row("cbtExamClose", Endpoints::cbtExamClose(8), u"/admin/cbt/exams/8/close"_s);
        row("cbtExamReopen", Endpoints::cbtExamReopen(8), u"/admin/cbt/exams/8/reopen"_s);
        row("cbtExamEssayVisibility", Endpoints::cbtExamEssayVisibility(8), u"/admin/cbt/exams/8/essay-visibility"_s);
        row("cbtExamEssayUpload", Endpoints::cbtExamEssayUpload(8), u"/admin/cbt/exams/8/essay/upload"_s);
        row("essayPaperView", Endpoints::essayPaperView(8), u"/admin/cbt/exams/8/essay/view"_s);
        row("cbtExamQuestions", Endpoints::cbtExamQuestions(8), u"/admin/cbt/exams/8/questions"_s);
        row("cbtExamQuestionsUpload", Endpoints::cbtExamQuestionsUpload(8), u"/admin/cbt/exams/8/questions/upload"_s);
        // The builder adds the fixed query mode=exam itself; the caller passes just the id.
        row("cbtExamAttempts", Endpoints::cbtExamAttempts(8), u"/admin/cbt/exams/8/attempts?mode=exam"_s);
        row("cbtAttemptGrade", Endpoints::cbtAttemptGrade(21), u"/admin/cbt/attempts/21/grade"_s);
        row("cbtAttemptReset", Endpoints::cbtAttemptReset(21), u"/admin/cbt/attempts/21/reset"_s);
        row("attemptAnalysis", Endpoints::attemptAnalysis(21), u"/admin/cbt/attempts/21/analysis"_s);
        row("attemptQuestions", Endpoints::attemptQuestions(21), u"/admin/cbt/attempts/21/questions"_s);
        row("attemptAnswer", Endpoints::attemptAnswer(21), u"/admin/cbt/attempts/21/answer"_s);
        row("attemptSync", Endpoints::attemptSync(21), u"/admin/cbt/attempts/21/sync"_s);
        row("attemptSubmit", Endpoints::attemptSubmit(21), u"/admin/cbt/attempts/21/submit"_s);
        // The same "JSS 1" that gives JSS%201 as a path segment gives JSS+1 as a query value.
        row("attendanceStudents", Endpoints::attendanceStudents(u"JSS 1"_s),
            u"/attendance/students?class_name=JSS+1"_s);
        row("attendanceUpdate", Endpoints::attendanceUpdate(70), u"/attendance/update/70"_s);
        row("attendanceStudentHistory", Endpoints::attendanceStudentHistory(70), u"/attendance/student/70"_s);
        row("attendanceStudentAnalytics", Endpoints::attendanceStudentAnalytics(70), u"/attendance/analytics/70"_s);
        row("parentChildQr", Endpoints::parentChildQr(70), u"/attendance/qr/my/70"_s);
        row("qrDownload", Endpoints::qrDownload(6), u"/admin/qr/download/6"_s);
        row("qrDelete", Endpoints::qrDelete(6), u"/admin/qr/delete/6"_s);
        // Here the id is a query value, not a path segment.
        row("qrStatusForStudent", Endpoints::qrStatusForStudent(70), u"/admin/qr/status?student_id=70"_s);
        row("communicationStudent", Endpoints::communicationStudent(70), u"/admin/communication/70"_s);
        row("lessonPlansTeacher", Endpoints::lessonPlansTeacher(4), u"/admin/lesson-plans/teacher/4"_s);
        row("lessonPlanById", Endpoints::lessonPlanById(4), u"/admin/lesson-plans/4"_s);
        row("lessonPlanAttachments", Endpoints::lessonPlanAttachments(4), u"/admin/lesson-plans/4/attachments"_s);
        row("lessonPlanAttachmentDelete", Endpoints::lessonPlanAttachmentDelete(4, u"notes/week 1.docx"_s),
            u"/admin/lesson-plans/4/attachments/notes%2Fweek%201.docx"_s);
        // For submit, approve and reject the action comes before the id, the reverse of the exam
        // paths such as /exams/8/publish.
        row("lessonPlanSubmit", Endpoints::lessonPlanSubmit(4), u"/admin/lesson-plans/submit/4"_s);
        row("lessonPlanApprove", Endpoints::lessonPlanApprove(4), u"/admin/lesson-plans/approve/4"_s);
        row("lessonPlanReject", Endpoints::lessonPlanReject(4), u"/admin/lesson-plans/reject/4"_s);
        row("inventoryItem", Endpoints::inventoryItem(15), u"/admin/inventory/15"_s);
        row("inventoryHistory", Endpoints::inventoryHistory(15), u"/admin/inventory/history/15"_s);
        // A path segment keeps * and !, which a query value escapes.
        row("appraisalReportDownload", Endpoints::appraisalReportDownload(u"report*1!.pdf"_s),
            u"/admin/staff/appraisal/download/report*1!.pdf"_s);
        // This builder turns spaces into underscores before encoding, so no %20 appears.
        row("appraisalCategoryTemplate", Endpoints::appraisalCategoryTemplate(u"Teaching Staff"_s),
            u"/admin/staff/appraisal/template/Teaching_Staff"_s);
        row("documentsDownloadPublic", Endpoints::documentsDownloadPublic(u"Fees 2025.pdf"_s),
            u"/admin/settings/documents/parent-students/view/Fees%202025.pdf"_s);
        // Left bare, # would start the fragment and ? the query, cutting the file name short.
        row("documentsDownloadStaff", Endpoints::documentsDownloadStaff(u"Staff#Guide?.pdf"_s),
            u"/admin/settings/documents/staff/view/Staff%23Guide%3F.pdf"_s);
        row("proprietorStatementDownload", Endpoints::proprietorStatementDownload(u"bank"_s, u"May 2025.pdf"_s),
            u"/admin/proprietor/statements/download/bank/May%202025.pdf"_s);
        row("proprietorDocumentDownload", Endpoints::proprietorDocumentDownload(u"legal docs"_s, u"C of O.pdf"_s),
            u"/admin/proprietor/documents/download/legal%20docs/C%20of%20O.pdf"_s);

        // Special rules and edges.
        row("appraisal category: every space, then encoded",
            Endpoints::appraisalCategoryTemplate(u" Non  Teaching/Staff"_s),
            u"/admin/staff/appraisal/template/_Non__Teaching%2FStaff"_s);
        // Two results are joined in one row: -3 and 0 are written out, neither refused nor
        // replaced.
        row("ids are written as they are", Endpoints::feeById(-3) + Endpoints::qrStatusForStudent(0),
            u"/admin/fee/-3/admin/qr/status?student_id=0"_s);
        // This is 2^53 + 1, the first whole number a double cannot hold; an id passed through a
        // double would end in 2 instead of 3.
        row("large ids", Endpoints::resultsStudent(9007199254740993), u"/results/student/9007199254740993"_s);
        // Each UTF-8 byte gets its own escape: é is C3 A9 and ₦ is E2 82 A6.
        row("UTF-8 bytes in a segment", Endpoints::documentsDownloadPublic(u"Résumé ₦.pdf"_s),
            u"/admin/settings/documents/parent-students/view/R%C3%A9sum%C3%A9%20%E2%82%A6.pdf"_s);
        // A literal + must become %2B, since form decoding reads + as a space. The typed %20
        // becomes %2520, so text is never taken as already encoded.
        row("UTF-8 bytes and reserved characters in a query", Endpoints::attendanceStudents(u"Año+1 =&?'%20"_s),
            u"/attendance/students?class_name=A%C3%B1o%2B1+%3D%26%3F%27%2520"_s);
        row("the query keeps only - _ . ~", Endpoints::attendanceStudents(u"a-b_c.d~e!f*g(h)"_s),
            u"/attendance/students?class_name=a-b_c.d~e%21f%2Ag%28h%29"_s);
        // When a path is normalised, a plain .. segment disappears together with the segment
        // before it, here "view". Ordinary encoding keeps dots, so this needs its own rule.
        row("dot segments cannot climb", Endpoints::documentsDownloadStaff(u".."_s),
            u"/admin/settings/documents/staff/view/%2E%2E"_s);
        row("a single dot", Endpoints::documentsDownloadStaff(u"."_s), u"/admin/settings/documents/staff/view/%2E"_s);
        // The dot rule looks at the whole text, not at leading dots.
        row("dots inside a name stay", Endpoints::documentsDownloadStaff(u"..a.pdf"_s),
            u"/admin/settings/documents/staff/view/..a.pdf"_s);
        // A null text still yields the parameter name and its equals sign; the parameter is not
        // dropped.
        row("empty text", Endpoints::attendanceStudents(QString()), u"/attendance/students?class_name="_s);
    }

    void builders() {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        // The comparison is exact and case-sensitive, so %2f in place of %2F would fail.
        QCOMPARE(actual, expected);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class lives in a .cpp file.
QTEST_GUILESS_MAIN(TstEndpoints)
#include "tst_endpoints.moc"
