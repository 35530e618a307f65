#pragma once

// The staff feature loaders: one provider per read operation of StaffRepository that a feature screen shows.
// Each follows the loader rule (staffLoad): it watches staffRepositoryProvider, calls its one operation with
// its key's fields and yields the data, or fails with StaffError carrying the ApiError's message; a parse
// failure the operation raises becomes the error as it is. Screens reload a loader by invalidating it.
// Kept loaders live as long as the container; released ones go once no screen watches them.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

// The key of attendanceRecordsProvider: no class lists every class.
struct AttendanceRecordsKey {
    std::optional<QString> className;
    QString session;
    QString term;

    bool operator==(const AttendanceRecordsKey&) const = default;
};
size_t qHash(const AttendanceRecordsKey& key, size_t seed = 0);

// The key of classScoresProvider.
struct ClassScoresKey {
    QString className;
    QString session;
    QString subject;
    QString term;

    bool operator==(const ClassScoresKey&) const = default;
};
size_t qHash(const ClassScoresKey& key, size_t seed = 0);

// The key of cbtExamAttemptsProvider: the mode only tells cache entries apart and is not sent.
struct CbtAttemptsKey {
    qint64 examId = 0;
    std::optional<QString> mode;

    bool operator==(const CbtAttemptsKey&) const = default;
};
size_t qHash(const CbtAttemptsKey& key, size_t seed = 0);

// The key of expensesListProvider and incomesListProvider.
struct AccountListKey {
    qint64 limit = 0;
    AccountListFilter filter;

    bool operator==(const AccountListKey&) const = default;
};
size_t qHash(const AccountListKey& key, size_t seed = 0);

// The repository's filters double as the keys of the lesson plan library and the fee list.
size_t qHash(const LessonPlanLibraryFilter& key, size_t seed = 0);
size_t qHash(const FeeRecordsQuery& key, size_t seed = 0);

// Attendance, the communication book, documents and gate QR codes.

// Kept, by class, session and term.
extern const FutureProviderFamily<QList<AttendanceRecord>, AttendanceRecordsKey> attendanceRecordsProvider;
// Kept, by student id.
extern const FutureProviderFamily<QList<CommunicationEntry>, qint64> studentCommunicationsProvider;
// Kept.
extern const FutureProvider<QList<LibraryDocument>> documentLibraryProvider;
extern const FutureProvider<QrStatusResponse> qrStatusProvider;
extern const FutureProvider<QList<QrFailedDelivery>> qrFailedDeliveriesProvider;
// Released when unwatched, by student id.
extern const FutureProviderFamily<QrStudentStatus, qint64> qrStudentStatusProvider;

// Results and report cards.

// By class name: the class's profile for the current term and session (none while those load), or the
// built-in default when the server has none; kept once it has one of them. A load that failed (no
// connection, a time-out, a server error) or a profile that cannot be read is an error, released when
// unwatched, so the next screen that needs the profile asks again; meanwhile screens use the default.
extern const FutureProviderFamily<AssessmentProfile, QString> assessmentProfileProvider;
// Kept.
extern const FutureProviderFamily<QList<ResultRow>, ClassScoresKey> classScoresProvider;
// Released when unwatched.
extern const FutureProvider<QList<PendingReportCard>> pendingReportCardsProvider;
// Released when unwatched, by report card id.
extern const FutureProviderFamily<ReportCardDraft, qint64> reportCardDraftProvider;
// Released when unwatched: whether the caller's signature is on file; false without a staff id, unasked.
extern const FutureProvider<bool> teacherSignatureProvider;
extern const FutureProvider<bool> principalSignatureProvider;

// Exams, lesson plans and daily messages (all released when unwatched unless said otherwise).

extern const FutureProvider<QList<CbtExam>> cbtExamsProvider;
// By exam id.
extern const FutureProviderFamily<QList<CbtQuestion>, qint64> cbtExamQuestionsProvider;
extern const FutureProviderFamily<QList<CbtAttempt>, CbtAttemptsKey> cbtExamAttemptsProvider;
// By attempt id.
extern const FutureProviderFamily<CbtAnalysis, qint64> cbtAttemptAnalysisProvider;
// Kept: the caller's own plans, once the session has loaded; empty without a staff id, unasked.
extern const FutureProvider<QList<LessonPlanSummary>> myLessonPlansProvider;
extern const FutureProvider<QList<LessonPlanSummary>> pendingLessonPlansProvider;
// Kept.
extern const FutureProviderFamily<QList<LessonPlanSummary>, LessonPlanLibraryFilter> lessonPlanLibraryProvider;
// By plan id.
extern const FutureProviderFamily<LessonPlanDetail, qint64> lessonPlanDetailProvider;
extern const FutureProvider<MotivationalSettings> motivationalSlotsProvider;

// Fees and accounts.

// Released when unwatched.
extern const FutureProviderFamily<QList<FeeRecord>, FeeRecordsQuery> feeRecordsProvider;
// Kept.
extern const FutureProvider<QStringList> feePaymentMethodsProvider;
// Released when unwatched.
extern const FutureProviderFamily<QList<ExpenseRecord>, AccountListKey> expensesListProvider;
extern const FutureProviderFamily<QList<IncomeRecord>, AccountListKey> incomesListProvider;
// Kept.
extern const FutureProvider<QStringList> expenseCategoriesProvider;
extern const FutureProvider<QStringList> incomeCategoriesProvider;

// Appraisal and inventory.

// Kept.
extern const FutureProvider<QList<ActiveStaff>> appraisalActiveStaffProvider;
// Kept, by category (empty for every category).
extern const FutureProviderFamily<QList<AppraisalFactor>, QString> appraisalFactorsProvider;
extern const FutureProvider<QList<InventoryItem>> inventoryItemsProvider;
extern const FutureProvider<QList<InventoryItem>> inventoryLowStockProvider;
// Released when unwatched, by item id.
extern const FutureProviderFamily<InventoryItem, qint64> inventoryItemProvider;
extern const FutureProviderFamily<QList<InventoryMovement>, qint64> inventoryHistoryProvider;

}  // namespace zorvi
