#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <variant>

#include "core/api/api_result.h"
#include "shells/staff/data/finance/account_records.h"
#include "shells/staff/data/admin/activity_log.h"
#include "shells/staff/data/admin/appraisal_records.h"
#include "shells/staff/data/assessment/assessment_freeze.h"
#include "shells/staff/data/assessment/assessment_profile.h"
#include "shells/staff/data/assessment/assessment_sections.h"
#include "shells/staff/data/attendance/attendance_record.h"
#include "shells/staff/data/messaging/broadcast_records.h"
#include "shells/staff/data/teaching/bulk_download_models.h"
#include "shells/staff/data/teaching/cbt_models.h"
#include "shells/staff/data/messaging/communication_entry.h"
#include "shells/staff/data/finance/fee_records.h"
#include "shells/staff/data/admin/inventory_records.h"
#include "shells/staff/data/teaching/lesson_plan_models.h"
#include "shells/staff/data/messaging/library_document.h"
#include "shells/staff/data/teaching/motivational_settings.h"
#include "shells/staff/data/qr/qr_records.h"
#include "shells/staff/data/report_card/report_card_records.h"
#include "shells/staff/data/results/result_row.h"
#include "shells/staff/data/staff_models.h"
#include "shells/staff/data/staff_request.h"

namespace zorvi {

class ApiClient;

// The named filters of StaffRepository::listAttendance; empty ones are not sent.
struct AttendanceFilter {
    QString term{};
    QString session{};
    QString date{};
};

// The named arguments of StaffRepository::qrGenerate.
struct QrGenerateRequest {
    std::optional<QList<qint64>> studentIds{};  // sent only when not empty
    bool resendFailed = false;
};

// The arguments of StaffRepository::uploadStandalonePractice.
struct PracticeUpload {
    QString subject;
    QString className;
    std::optional<QString> term{};  // sent only when given
    std::optional<QString> session{};
    qint64 durationMinutes = 0;
    LocalFile file;
};

// The filters of StaffRepository::listLessonPlanLibrary; empty ones are not sent.
struct LessonPlanLibraryFilter {
    QString className{};
    QString subject{};
    QString term{};
    bool operator==(const LessonPlanLibraryFilter&) const = default;
};

// The filters of StaffRepository::listFees; empty ones, and the status "All", are not sent.
struct FeeRecordsQuery {
    std::optional<qint64> studentId{};
    QString term{};
    QString session{};
    QString status{};
    bool operator==(const FeeRecordsQuery&) const = default;
};

// The named filters of StaffRepository::listIncomes and listExpenses; empty ones are not sent.
struct AccountListFilter {
    QString startDate{};  // yyyy-MM-dd
    QString endDate{};
    QString category{};
    bool operator==(const AccountListFilter&) const = default;
};

// The two account books, each with its own bulk import.
enum class AccountBook { Income, Expense };

// The filters of StaffRepository::fetchActivityLog; none given asks for the newest page of the whole log.
struct ActivityLogQuery {
    std::optional<qint64> beforeId{};  // the previous page's next cursor
    std::optional<QDateTime> from{};
    std::optional<QDateTime> to{};
    QString phone{};   // sent when not empty
    QString status{};  // "success" or "failed"; sent when not empty
};

// Who appraises whom in which term; the staff id is the member the report or comment is about.
struct AppraisalPair {
    qint64 appraiserId = 0;
    qint64 appraiseeId = 0;
    QString term{};
    QString session{};
};

// A stock movement of one item.
struct StockChange {
    qint64 itemId = 0;
    qint64 quantity = 0;
    std::optional<QString> performedBy{};  // sent as null when none
    std::optional<QString> reason{};
};

// The one gateway of the staff workspace to the backend. It holds only the shared client; every operation
// sends one request (listDocuments two) described as a StaffCall, judges the reply by its envelope rule
// and completes with an ApiResult. Refusals, transport failures and unreadable files come back in the
// result; a record without a required field throws StaffParseError instead.
//
// The operations live in one source file per feature (staff_repository_<feature>.cpp).
class StaffRepository {
public:
    explicit StaffRepository(std::shared_ptr<ApiClient> api);

    // Reference data (staff_repository.cpp).

    // The "settings" object; an empty object when it is not one.
    QCoro::Task<ApiResult<Json>> fetchSettings() const;
    // Every element of "classes" as text, a null as "null".
    QCoro::Task<ApiResult<QStringList>> listClasses() const;
    QCoro::Task<ApiResult<QList<Subject>>> listSubjects() const;
    // Every student carries the class asked for, whatever the server wrote.
    QCoro::Task<ApiResult<QList<ClassStudent>>> listClassStudents(QString className) const;
    QCoro::Task<ApiResult<QList<MyClassTeacher>>> listMyClassTeachers() const;

    // Attendance and the communication book (staff_repository_attendance.cpp).

    // A class that is given is sent even when empty.
    QCoro::Task<ApiResult<QList<AttendanceRecord>>> listAttendance(std::optional<QString> className,
                                                                   AttendanceFilter filter = {}) const;
    // Sends only the values given.
    QCoro::Task<ApiResult<std::monostate>> updateAttendance(qint64 recordId, std::optional<QString> status = {},
                                                            std::optional<QString> checkInTime = {},
                                                            std::optional<QString> checkOutTime = {}) const;
    // The whole reply (the caller reads "notification_note").
    QCoro::Task<ApiResult<Json>> manualCheckout(qint64 studentId, qint64 userId, QString checkOutTime,
                                                bool sendNotification) const;
    QCoro::Task<ApiResult<QList<CommunicationEntry>>> listStudentCommunications(qint64 studentId) const;

    // Broadcasts and the document library (staff_repository_broadcast.cpp).

    static constexpr int kMaxBroadcastFiles = 10;
    // Sends the first kMaxBroadcastFiles files as "media1", "media2", …; nothing is sent when one of them
    // cannot be read.
    QCoro::Task<ApiResult<BroadcastResult>> sendBroadcast(QString title, QString message, QString targetType,
                                                          std::optional<QString> department,
                                                          std::optional<QString> leadershipCadre,
                                                          QList<PickedBroadcastFile> files) const;
    // The public documents, then the staff documents; a shelf that fails adds nothing. Never fails.
    QCoro::Task<ApiResult<QList<LibraryDocument>>> listDocuments() const;

    // Gate QR codes (staff_repository_qr.cpp).

    QCoro::Task<ApiResult<QrStatusResponse>> qrStatus() const;
    QCoro::Task<ApiResult<QList<QrFailedDelivery>>> qrFailedDeliveries() const;
    QCoro::Task<ApiResult<QrGenerateResult>> qrGenerate(QrGenerateRequest request = {}) const;
    QCoro::Task<ApiResult<QrResendResult>> qrResend(QList<qint64> studentIds) const;
    QCoro::Task<ApiResult<QrRetryResult>> qrRetryFailed() const;
    QCoro::Task<ApiResult<QrClearResult>> qrClearFailed() const;
    QCoro::Task<ApiResult<QrDeleteResult>> qrDelete(qint64 studentId) const;
    QCoro::Task<ApiResult<QrStudentStatus>> qrStatusForStudent(qint64 studentId) const;
    // The PNG bytes, as the client's byte request gives them.
    QCoro::Task<ApiResult<QByteArray>> qrDownloadBytes(qint64 studentId) const;

    // Results and report cards (staff_repository_results.cpp).

    // Every row carries the class's subject, term and session as asked.
    QCoro::Task<ApiResult<QList<ResultRow>>> fetchClassScores(QString className, QString subject, QString term,
                                                              QString session) const;
    // Every row carries the student asked for; an item's own term and session are kept.
    QCoro::Task<ApiResult<QList<ResultRow>>> listStudentResultRows(qint64 studentId, QString term,
                                                                   QString session) const;
    QCoro::Task<ApiResult<AssessmentProfile>> fetchAssessmentProfile(QString className, QString term,
                                                                     QString session) const;
    QCoro::Task<ApiResult<Json>> submitReportCard(ReportCardSubmitInput input) const;
    QCoro::Task<ApiResult<QList<PendingReportCard>>> listPendingReportCards() const;
    QCoro::Task<ApiResult<ReportCardDraft>> getReportCardDraft(qint64 draftId) const;
    // Accepted only when the reply's own "success" is true; it carries the approved card's PDF.
    QCoro::Task<ApiResult<ReportCardApprovalResult>> approveReportCard(ReportCardApprovalInput input) const;
    // The signature key is the staff member's id in decimal.
    QCoro::Task<ApiResult<SignatureStatus>> teacherSignatureExists(QString signatureKey) const;
    QCoro::Task<ApiResult<SignatureStatus>> principalSignatureExists(QString signatureKey) const;
    QCoro::Task<ApiResult<Json>> uploadTeacherSignature(QString signatureKey, LocalFile file) const;
    QCoro::Task<ApiResult<Json>> uploadPrincipalSignature(QString signatureKey, LocalFile file) const;

    // Assessment sections, section profiles and term freezes (staff_repository_assessment.cpp). Each is accepted
    // only when the reply's "success" is true; a refusal names the reply's "message", else the fallback.

    QCoro::Task<ApiResult<AssessmentSections>> loadAssessmentSections() const;
    // Replaces the whole document.
    QCoro::Task<ApiResult<std::monostate>> saveAssessmentSections(Json document) const;
    // A profile that cannot be read is refused with the reason.
    QCoro::Task<ApiResult<AssessmentProfile>> loadSectionProfile(QString sectionKey) const;
    QCoro::Task<ApiResult<std::monostate>> saveSectionProfile(QString sectionKey, Json profile) const;
    QCoro::Task<ApiResult<QList<AssessmentFreeze>>> listAssessmentFreezes() const;
    QCoro::Task<ApiResult<std::monostate>> freezeAssessmentTerm(QString section, QString term, QString session) const;
    QCoro::Task<ApiResult<std::monostate>> removeAssessmentFreeze(QString section, QString term,
                                                                  QString session) const;

    // Computer-based exams (staff_repository_exams.cpp).

    QCoro::Task<ApiResult<QList<CbtExam>>> listCbtExams() const;
    // The new exam's id.
    QCoro::Task<ApiResult<qint64>> createCbtExam(CbtExamCreateInput input) const;
    QCoro::Task<ApiResult<Json>> publishCbtExam(qint64 examId) const;
    QCoro::Task<ApiResult<Json>> closeCbtExam(qint64 examId) const;
    QCoro::Task<ApiResult<Json>> reopenCbtExam(qint64 examId) const;
    QCoro::Task<ApiResult<Json>> deleteCbtExam(qint64 examId) const;
    // Whether the server now shows the essay paper.
    QCoro::Task<ApiResult<bool>> setCbtEssayVisibility(qint64 examId, bool enabled) const;
    QCoro::Task<ApiResult<Json>> uploadCbtQuestions(qint64 examId, LocalFile file) const;
    QCoro::Task<ApiResult<Json>> uploadCbtEssayPdf(qint64 examId, LocalFile file) const;
    QCoro::Task<ApiResult<Json>> uploadStandalonePractice(PracticeUpload upload) const;
    // The question template document's bytes.
    QCoro::Task<ApiResult<QByteArray>> cbtQuestionsTemplateBytes() const;
    QCoro::Task<ApiResult<QList<CbtQuestion>>> listCbtQuestions(qint64 examId) const;
    QCoro::Task<ApiResult<QList<CbtAttempt>>> listCbtAttempts(qint64 examId) const;
    QCoro::Task<ApiResult<CbtGradeResult>> gradeCbtAttempt(qint64 attemptId, QString essayScoreInput) const;
    // A blank reason is not sent.
    QCoro::Task<ApiResult<Json>> resetCbtAttempt(qint64 attemptId, QString reason) const;
    QCoro::Task<ApiResult<CbtAnalysis>> fetchCbtAttemptAnalysis(qint64 attemptId) const;

    // Lesson plans and the daily messages (staff_repository_lesson_plans.cpp).

    QCoro::Task<ApiResult<QList<LessonPlanSummary>>> listMyLessonPlans(qint64 staffId) const;
    // Every plan reads "pending", whatever the server wrote.
    QCoro::Task<ApiResult<QList<LessonPlanSummary>>> listPendingLessonPlans() const;
    QCoro::Task<ApiResult<QList<LessonPlanSummary>>> listLessonPlanLibrary(LessonPlanLibraryFilter filter) const;
    QCoro::Task<ApiResult<LessonPlanDetail>> getLessonPlan(qint64 planId) const;
    // The client request id is passed through unchanged, so a retried upload is applied once.
    QCoro::Task<ApiResult<LessonPlanUploadResult>> uploadLessonPlan(LessonPlanUploadInput input, qint64 staffId,
                                                                    QString clientRequestId, LocalFile file) const;
    QCoro::Task<ApiResult<Json>> uploadLessonPlanAttachment(qint64 planId, LocalFile file) const;
    // A blank reason is not sent.
    QCoro::Task<ApiResult<Json>> deleteLessonPlanAttachment(qint64 planId, QString attachmentName,
                                                            QString reason = {}) const;
    QCoro::Task<ApiResult<Json>> submitLessonPlan(qint64 planId) const;
    QCoro::Task<ApiResult<Json>> approveLessonPlan(qint64 planId) const;
    // The feedback is trimmed and always sent.
    QCoro::Task<ApiResult<Json>> rejectLessonPlan(qint64 planId, QString feedback) const;
    QCoro::Task<ApiResult<Json>> deleteLessonPlan(qint64 planId) const;
    QCoro::Task<ApiResult<BulkDownloadStatus>> bulkDownloadStatus() const;
    QCoro::Task<ApiResult<QList<BulkDownloadEntry>>> bulkDownloadHistory() const;
    // The ZIP archive of every approved plan of the term, as the client's byte request gives it.
    QCoro::Task<ApiResult<QByteArray>> bulkDownloadZip(QString session, QString term) const;
    QCoro::Task<ApiResult<MotivationalSettings>> motivationalSlots() const;
    // The message is sent as typed; the group is sent as one path segment.
    QCoro::Task<ApiResult<Json>> saveMotivational(QString group, QString message) const;

    // Fees and accounts (staff_repository_finance.cpp).

    QCoro::Task<ApiResult<QList<FeeRecord>>> listFees(FeeRecordsQuery query) const;
    // Only the current term's records.
    QCoro::Task<ApiResult<QList<FeeRecord>>> listStudentFees(qint64 studentId, QString term, QString session) const;
    QCoro::Task<ApiResult<FeeBalance>> getFeeBalance(qint64 studentId, QString term, QString session) const;
    QCoro::Task<ApiResult<Json>> createFee(FeeInput input) const;
    // Sends exactly the given object.
    QCoro::Task<ApiResult<Json>> updateFee(qint64 recordId, Json changes) const;
    QCoro::Task<ApiResult<Json>> deleteFee(qint64 recordId) const;
    QCoro::Task<ApiResult<Json>> generateTermBill(TermBillInput input) const;
    QCoro::Task<ApiResult<QStringList>> listFeePaymentMethods() const;
    QCoro::Task<ApiResult<QList<IncomeRecord>>> listIncomes(qint64 limit, AccountListFilter filter = {}) const;
    QCoro::Task<ApiResult<QList<ExpenseRecord>>> listExpenses(qint64 limit, AccountListFilter filter = {}) const;
    QCoro::Task<ApiResult<Json>> createIncome(IncomeInput input) const;
    QCoro::Task<ApiResult<Json>> createExpense(ExpenseInput input) const;
    // Send exactly the given object (the forms pass their input's whole wire form).
    QCoro::Task<ApiResult<Json>> updateIncome(qint64 recordId, Json fields) const;
    QCoro::Task<ApiResult<Json>> updateExpense(qint64 recordId, Json fields) const;
    QCoro::Task<ApiResult<Json>> deleteIncome(qint64 recordId) const;
    QCoro::Task<ApiResult<Json>> deleteExpense(qint64 recordId) const;
    QCoro::Task<ApiResult<QStringList>> listIncomeCategories() const;
    QCoro::Task<ApiResult<QStringList>> listExpenseCategories() const;
    // Accepted only when the reply's own "success" is true; a refusal names the reply's "error".
    QCoro::Task<ApiResult<ReportGenerationResult>> generateTermReport(QString term, QString session,
                                                                      QString startDate = {},
                                                                      QString endDate = {}) const;
    QCoro::Task<ApiResult<ReportGenerationResult>> generateMonthlyReport(int year, int month) const;
    // The whole reply, whatever it says (the import screen reads its counts and errors).
    QCoro::Task<ApiResult<Json>> uploadAccountRecords(AccountBook book, LocalFile file) const;

    // Activity log, appraisal and inventory (staff_repository_admin.cpp).

    QCoro::Task<ApiResult<ActivityLogPage>> fetchActivityLog(ActivityLogQuery query = {}) const;
    QCoro::Task<ApiResult<QList<ActiveStaff>>> listActiveStaffForPermissions() const;
    QCoro::Task<ApiResult<QList<ActiveStaff>>> listActiveStaffForAppraisal() const;
    QCoro::Task<ApiResult<QList<AppraisalFactor>>> listAppraisalFactors(QString category = {}) const;
    QCoro::Task<ApiResult<Json>> addAppraisalFactor(QString category, QString factor) const;
    QCoro::Task<ApiResult<Json>> deleteAppraisalFactor(qint64 factorId) const;
    QCoro::Task<ApiResult<AppraisalFactorImportResult>> importAppraisalFactors(LocalFile file) const;
    QCoro::Task<ApiResult<AppraisalUploadResult>> uploadAppraisalScores(AppraisalPair pair, QString category,
                                                                        LocalFile file) const;
    QCoro::Task<ApiResult<AppraisalReportResult>> generateAppraisalReport(AppraisalPair pair, qint64 staffId) const;
    // None is sent as null.
    QCoro::Task<ApiResult<Json>> saveAppraisalComment(qint64 staffId, QString term, QString session,
                                                      std::optional<QString> comment,
                                                      std::optional<QString> recommendations) const;
    QCoro::Task<ApiResult<QList<InventoryItem>>> listInventoryItems() const;
    // The server decides which items are low.
    QCoro::Task<ApiResult<QList<InventoryItem>>> listLowStockItems() const;
    QCoro::Task<ApiResult<InventoryItem>> getInventoryItem(qint64 itemId) const;
    QCoro::Task<ApiResult<QList<InventoryMovement>>> listInventoryHistory(qint64 itemId) const;
    QCoro::Task<ApiResult<Json>> createInventoryItem(InventoryInput input) const;
    QCoro::Task<ApiResult<Json>> addStock(StockChange change) const;
    QCoro::Task<ApiResult<Json>> removeStock(StockChange change) const;

private:
    template <typename T>
    QCoro::Task<ApiResult<T>> run(StaffCall call, ReplyReader<T> read) const {
        return sendStaffCall<T>(m_api, std::move(call), std::move(read));
    }
    template <typename T>
    QCoro::Task<ApiResult<T>> run(StaffCall call, ReplyReader<T> read, BytesReader<T> readBytes) const {
        return sendStaffCall<T>(m_api, std::move(call), std::move(read), std::move(readBytes));
    }

    std::shared_ptr<ApiClient> m_api;
};

}  // namespace zorvi
