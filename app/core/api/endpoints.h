#pragma once

#include <QString>
#include <QtGlobal>

namespace zorvi {

// The backend's parameterised REST paths, relative to the client's base address. Fixed paths are written
// where they are used. Ids are written in decimal; texts are encoded as one path segment or as a
// form-encoded query value, so no argument can change the shape of the path.
class Endpoints {
public:
    Endpoints() = delete;

    // UTF-8 bytes percent-encoded (upper-case hex) except letters, digits and - _ . ! ~ * ' ( ).
    static QString encodePathSegment(const QString& text);
    // UTF-8 bytes percent-encoded except letters, digits and - _ . ~; a space becomes "+".
    static QString encodeQueryValue(const QString& text);

    static QString paystackStatus(const QString& reference);
    static QString feeStudentRecords(qint64 studentId);
    static QString feeBalance(qint64 studentId);
    static QString feeUpdate(qint64 feeId);
    static QString feeById(qint64 feeId);
    static QString accountExpenseUpdate(qint64 expenseId);
    static QString accountIncomeUpdate(qint64 incomeId);
    static QString accountReportDownload(const QString& kind, const QString& file);
    static QString assessmentProfile(const QString& className);
    static QString assessmentProfileByClass(const QString& className);
    static QString resultsClassScores(const QString& className, const QString& subject, const QString& term,
                                      const QString& session);
    static QString resultsStudent(qint64 studentId);
    static QString resultsStudentPdfDownload(qint64 studentId, const QString& file);
    static QString reportCardDraft(qint64 draftId);
    static QString reportCardTeacherSignature(const QString& key);
    static QString reportCardPrincipalSignature(const QString& key);
    static QString cbtExamDelete(qint64 examId);
    static QString cbtExamPublish(qint64 examId);
    static QString cbtExamClose(qint64 examId);
    static QString cbtExamReopen(qint64 examId);
    static QString cbtExamEssayVisibility(qint64 examId);
    static QString cbtExamEssayUpload(qint64 examId);
    static QString essayPaperView(qint64 examId);
    static QString cbtExamQuestions(qint64 examId);
    static QString cbtExamQuestionsUpload(qint64 examId);
    static QString cbtExamAttempts(qint64 examId);
    static QString cbtAttemptGrade(qint64 attemptId);
    static QString cbtAttemptReset(qint64 attemptId);
    static QString attemptAnalysis(qint64 attemptId);
    static QString attemptQuestions(qint64 attemptId);
    static QString attemptAnswer(qint64 attemptId);
    static QString attemptSync(qint64 attemptId);
    static QString attemptSubmit(qint64 attemptId);
    static QString attendanceStudents(const QString& className);
    static QString attendanceUpdate(qint64 attendanceId);
    static QString attendanceStudentHistory(qint64 studentId);
    static QString attendanceStudentAnalytics(qint64 studentId);
    static QString parentChildQr(qint64 studentId);
    static QString qrDownload(qint64 qrId);
    static QString qrDelete(qint64 qrId);
    static QString qrStatusForStudent(qint64 studentId);
    static QString communicationStudent(qint64 studentId);
    static QString lessonPlansTeacher(qint64 teacherId);
    static QString lessonPlanById(qint64 planId);
    static QString lessonPlanAttachments(qint64 planId);
    static QString lessonPlanAttachmentDelete(qint64 planId, const QString& name);
    static QString lessonPlanSubmit(qint64 planId);
    static QString lessonPlanApprove(qint64 planId);
    static QString lessonPlanReject(qint64 planId);
    static QString inventoryItem(qint64 itemId);
    static QString inventoryHistory(qint64 itemId);
    static QString appraisalReportDownload(const QString& file);
    // Spaces of the category become "_" before encoding.
    static QString appraisalCategoryTemplate(const QString& category);
    static QString documentsDownloadPublic(const QString& file);
    static QString documentsDownloadStaff(const QString& file);
    static QString proprietorStatementDownload(const QString& kind, const QString& file);
    static QString proprietorDocumentDownload(const QString& category, const QString& file);
};

}  // namespace zorvi
