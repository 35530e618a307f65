/*
 * Builds request paths by joining fixed text with encoded arguments, keeping no state between
 * calls. Ids pass through num, texts inside the path through seg, and texts after a "?" through
 * encodeQueryValue; the separators are added as literals, outside the encoded parts. Some
 * functions extend the path another one returns, so a change to such a base path carries over to
 * those built on it. Arguments are not checked: a zero or negative id or an empty text still gives
 * a path.
 */
#include "core/api/endpoints.h"

#include <QByteArray>

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// A "/" inside the text becomes "%2F", so "JSS 1/A" stays a single segment, "JSS%201%2FA". An
// empty text gives an empty segment.
QString seg(const QString& text) {
    return Endpoints::encodePathSegment(text);
}
// QString::number ignores the locale, so 12345 is written "12345" with no group separators.
QString num(qint64 id) {
    return QString::number(id);
}

}  // namespace

QString Endpoints::encodePathSegment(const QString& text) {
    // "." and ".." alone would be read as "this folder" and "the parent folder" and change the path.
    if (text == u"."_s || text == u".."_s) {
        // Percent-encoding leaves dots as they are, so these two texts are spelled out here: ".."
        // becomes "%2E%2E". Longer texts that merely contain dots, such as "a..b", take the
        // general path below and keep them.
        return QString(text.size(), u'.').replace(u"."_s, u"%2E"_s);
    }
    // The argument lists characters to leave unencoded besides letters, digits and - . _ ~. The
    // result is plain ASCII, so fromLatin1 loses nothing: "é" is two UTF-8 bytes and comes out as
    // "%C3%A9". A "%" becomes "%25", so text must be passed in raw; encoding it beforehand would
    // encode it twice.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding("!*'()"));
}

// A "+" in the text becomes "%2B" and so stays distinct from a space: "A&B + C" gives
// "A%26B+%2B+C". Use it only after the "?", since in a path "+" is an ordinary character.
QString Endpoints::encodeQueryValue(const QString& text) {
    // A literal "%20" in the text was encoded to "%2520", so only spaces turn into "+".
    return QString::fromLatin1(text.toUtf8().toPercentEncoding().replace("%20", "+"));
}

QString Endpoints::paystackStatus(const QString& reference) {
    return u"/admin/fee/paystack/status/"_s + seg(reference);
}
QString Endpoints::feeStudentRecords(qint64 studentId) {
    return u"/admin/fee/student/"_s + num(studentId);
}
QString Endpoints::feeBalance(qint64 studentId) {
    return u"/admin/fee/balance/"_s + num(studentId);
}
QString Endpoints::feeUpdate(qint64 feeId) {
    return u"/admin/fee/update/"_s + num(feeId);
}
QString Endpoints::feeById(qint64 feeId) {
    return u"/admin/fee/"_s + num(feeId);
}
QString Endpoints::accountExpenseUpdate(qint64 expenseId) {
    return u"/admin/account/expense/"_s + num(expenseId);
}
QString Endpoints::accountIncomeUpdate(qint64 incomeId) {
    return u"/admin/account/income/"_s + num(incomeId);
}

// The two texts are encoded separately; encoding them joined would turn the "/" between them into
// "%2F".
QString Endpoints::accountReportDownload(const QString& kind, const QString& file) {
    return u"/admin/account/report/download/"_s + seg(kind) + u'/' + seg(file);
}

QString Endpoints::assessmentProfile(const QString& className) {
    return u"/results/admin/assessment/profile/"_s + seg(className);
}

QString Endpoints::assessmentProfileByClass(const QString& className) {
    return u"/results/admin/profile/by-class/"_s + seg(className);
}

// The class is a path segment and the rest are query values, so spaces differ: "JSS 1", "Maths",
// "First Term" and "2024/2025" give
// "/results/class/JSS%201/scores?subject=Maths&term=First+Term&session=2024%2F2025". An empty
// value keeps its parameter, as in "term=".
QString Endpoints::resultsClassScores(const QString& className, const QString& subject, const QString& term,
                                      const QString& session) {
    return u"/results/class/"_s + seg(className) + u"/scores?subject="_s + encodeQueryValue(subject) + u"&term="_s +
           encodeQueryValue(term) + u"&session="_s + encodeQueryValue(session);
}

QString Endpoints::resultsStudent(qint64 studentId) {
    return u"/results/student/"_s + num(studentId);
}

QString Endpoints::resultsStudentPdfDownload(qint64 studentId, const QString& file) {
    return u"/results/student/"_s + num(studentId) + u"/pdfs/"_s + seg(file);
}

QString Endpoints::reportCardDraft(qint64 draftId) {
    return u"/results/report-card/draft/"_s + num(draftId);
}

QString Endpoints::reportCardTeacherSignature(const QString& key) {
    return u"/results/signatures/teacher/"_s + seg(key);
}

QString Endpoints::reportCardPrincipalSignature(const QString& key) {
    return u"/results/signatures/principal/"_s + seg(key);
}

// Besides serving on its own, this is the base of the other exam paths: for exam 7 it gives
// "/admin/cbt/exams/7", and cbtExamPublish appends "/publish".
QString Endpoints::cbtExamDelete(qint64 examId) {
    return u"/admin/cbt/exams/"_s + num(examId);
}
QString Endpoints::cbtExamPublish(qint64 examId) {
    return cbtExamDelete(examId) + u"/publish"_s;
}
QString Endpoints::cbtExamClose(qint64 examId) {
    return cbtExamDelete(examId) + u"/close"_s;
}
QString Endpoints::cbtExamReopen(qint64 examId) {
    return cbtExamDelete(examId) + u"/reopen"_s;
}
QString Endpoints::cbtExamEssayVisibility(qint64 examId) {
    return cbtExamDelete(examId) + u"/essay-visibility"_s;
}
QString Endpoints::cbtExamEssayUpload(qint64 examId) {
    return cbtExamDelete(examId) + u"/essay/upload"_s;
}
QString Endpoints::essayPaperView(qint64 examId) {
    return cbtExamDelete(examId) + u"/essay/view"_s;
}
QString Endpoints::cbtExamQuestions(qint64 examId) {
    return cbtExamDelete(examId) + u"/questions"_s;
}
QString Endpoints::cbtExamQuestionsUpload(qint64 examId) {
    return cbtExamDelete(examId) + u"/questions/upload"_s;
}
// The result already holds a query, so a further parameter must be joined with "&", not "?".
QString Endpoints::cbtExamAttempts(qint64 examId) {
    return cbtExamDelete(examId) + u"/attempts?mode=exam"_s;
}
// The attempt paths each spell out their prefix instead of sharing a base, so a change to it must
// be repeated in every one.
QString Endpoints::cbtAttemptGrade(qint64 attemptId) {
    return u"/admin/cbt/attempts/"_s + num(attemptId) + u"/grade"_s;
}
QString Endpoints::cbtAttemptReset(qint64 attemptId) {
    return u"/admin/cbt/attempts/"_s + num(attemptId) + u"/reset"_s;
}

QString Endpoints::attemptAnalysis(qint64 attemptId) {
    return u"/admin/cbt/attempts/"_s + num(attemptId) + u"/analysis"_s;
}

QString Endpoints::attemptQuestions(qint64 attemptId) {
    return u"/admin/cbt/attempts/"_s + num(attemptId) + u"/questions"_s;
}

QString Endpoints::attemptAnswer(qint64 attemptId) {
    return u"/admin/cbt/attempts/"_s + num(attemptId) + u"/answer"_s;
}
QString Endpoints::attemptSync(qint64 attemptId) {
    return u"/admin/cbt/attempts/"_s + num(attemptId) + u"/sync"_s;
}
QString Endpoints::attemptSubmit(qint64 attemptId) {
    return u"/admin/cbt/attempts/"_s + num(attemptId) + u"/submit"_s;
}

// Here the class is a query value, so "JSS 1" becomes "JSS+1", unlike the paths that hold it as a
// segment.
QString Endpoints::attendanceStudents(const QString& className) {
    return u"/attendance/students?class_name="_s + encodeQueryValue(className);
}

QString Endpoints::attendanceUpdate(qint64 attendanceId) {
    return u"/attendance/update/"_s + num(attendanceId);
}
QString Endpoints::attendanceStudentHistory(qint64 studentId) {
    return u"/attendance/student/"_s + num(studentId);
}
QString Endpoints::attendanceStudentAnalytics(qint64 studentId) {
    return u"/attendance/analytics/"_s + num(studentId);
}
QString Endpoints::parentChildQr(qint64 studentId) {
    return u"/attendance/qr/my/"_s + num(studentId);
}
QString Endpoints::qrDownload(qint64 qrId) {
    return u"/admin/qr/download/"_s + num(qrId);
}
QString Endpoints::qrDelete(qint64 qrId) {
    return u"/admin/qr/delete/"_s + num(qrId);
}
QString Endpoints::qrStatusForStudent(qint64 studentId) {
    return u"/admin/qr/status?student_id="_s + num(studentId);
}
QString Endpoints::communicationStudent(qint64 studentId) {
    return u"/admin/communication/"_s + num(studentId);
}
QString Endpoints::lessonPlansTeacher(qint64 teacherId) {
    return u"/admin/lesson-plans/teacher/"_s + num(teacherId);
}
QString Endpoints::lessonPlanById(qint64 planId) {
    return u"/admin/lesson-plans/"_s + num(planId);
}
QString Endpoints::lessonPlanAttachments(qint64 planId) {
    return lessonPlanById(planId) + u"/attachments"_s;
}

// Built in two steps from lessonPlanById: plan 4 and "week 1.pdf" give
// "/admin/lesson-plans/4/attachments/week%201.pdf".
QString Endpoints::lessonPlanAttachmentDelete(qint64 planId, const QString& name) {
    return lessonPlanAttachments(planId) + u'/' + seg(name);
}

// Submit, approve and reject put the verb before the id, so they cannot extend lessonPlanById.
QString Endpoints::lessonPlanSubmit(qint64 planId) {
    return u"/admin/lesson-plans/submit/"_s + num(planId);
}
QString Endpoints::lessonPlanApprove(qint64 planId) {
    return u"/admin/lesson-plans/approve/"_s + num(planId);
}
QString Endpoints::lessonPlanReject(qint64 planId) {
    return u"/admin/lesson-plans/reject/"_s + num(planId);
}
QString Endpoints::inventoryItem(qint64 itemId) {
    return u"/admin/inventory/"_s + num(itemId);
}
QString Endpoints::inventoryHistory(qint64 itemId) {
    return u"/admin/inventory/history/"_s + num(itemId);
}

QString Endpoints::appraisalReportDownload(const QString& file) {
    return u"/admin/staff/appraisal/download/"_s + seg(file);
}

// The replacement works on a copy and must come before encoding, which would turn the spaces into
// "%20". Each space gives its own underscore, so two in a row give two.
QString Endpoints::appraisalCategoryTemplate(const QString& category) {
    QString underscored = category;
    underscored.replace(u' ', u'_');
    return u"/admin/staff/appraisal/template/"_s + seg(underscored);
}

QString Endpoints::documentsDownloadPublic(const QString& file) {
    return u"/admin/settings/documents/parent-students/view/"_s + seg(file);
}

QString Endpoints::documentsDownloadStaff(const QString& file) {
    return u"/admin/settings/documents/staff/view/"_s + seg(file);
}

QString Endpoints::proprietorStatementDownload(const QString& kind, const QString& file) {
    return u"/admin/proprietor/statements/download/"_s + seg(kind) + u'/' + seg(file);
}

// Spaces in this category stay spaces and are encoded as "%20", unlike in
// appraisalCategoryTemplate.
QString Endpoints::proprietorDocumentDownload(const QString& category, const QString& file) {
    return u"/admin/proprietor/documents/download/"_s + seg(category) + u'/' + seg(file);
}

}  // namespace zorvi
