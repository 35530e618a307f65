// The staff repository against the fake backend through the real client: the reply rules of every envelope,
// the request each operation sends, its result, its time-outs, multipart uploads and byte replies.

#include <QCoroTask>
#include <QTemporaryDir>
#include <QtTest>
#include <any>
#include <functional>
#include <map>

#include "core/api/api_client.h"
#include "core/api/api_error.h"
#include "shells/staff/data/staff_json.h"
#include "shells/staff/data/staff_repository.h"
#include "shells/staff/data/subject_repository.h"
#include "tests/support/fake_backend.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zorvi;
using zorvi::test::FakeBackend;
using zorvi::test::FakeReply;
using zorvi::test::RecordedPart;
using zorvi::test::RecordedRequest;

namespace {

// What a test checks of any operation's result.
struct Outcome {
    QString kind;  // "ok", "rejection", "transport", "client" or "thrown" (a parse failure raised)
    QString message;
    // Empty when the error carries no status code, which is the case for refusals by an
    // operation's own rule; a 403 or 502 decided by the client is kept here.
    std::optional<int> status;
    // The reply that a server rejection carries, if it carries one. It stays empty for transport
    // and client errors, for raised parse failures and for successes.
    std::optional<Json> rejectedBody;
    // Type-erased so that one plain struct can hold the result of any operation, which lets the
    // table tests run operations whose result type they do not know. It is filled only when kind
    // is "ok".
    std::any data;

    // T must be exactly the stored type, since any_cast converts nothing; a wrong type, or a
    // result that is not "ok", throws std::bad_any_cast. The reference points into this Outcome,
    // so it may be used within the same expression as a temporary Outcome but has to be copied to
    // live longer.
    template <typename T>
    const T& as() const {
        return std::any_cast<const T&>(data);
    }
};

// Waits for one operation and folds its possible endings into an Outcome: data returned, an error
// returned, or a parse failure raised. As the result type disappears here, operations with
// different T can share one function signature. The task is taken by value so that it lives in the
// coroutine's own frame while this is suspended.
template <typename T>
QCoro::Task<Outcome> settle(QCoro::Task<ApiResult<T>> task) {
    Outcome out;
    // The parse failure comes out of the co_await, so the await has to stand inside the try;
    // wrapping just the call that creates the task could miss it. Exceptions of other types are
    // not turned into an Outcome.
    try {
        const ApiResult<T> result = co_await task;
        if (const ApiError* error = result.errorIf()) {
            // The order decides the label: a server rejection first, then a transport error, and
            // what is left is called "client", such as an upload whose file could not be read.
            out.kind = error->isServerRejection()  ? u"rejection"_s
                       : error->isTransportError() ? u"transport"_s
                                                   : u"client"_s;
            out.message = error->message();
            out.status = error->statusCode();
            if (const ServerRejection* rejection = error->asServerRejection()) {
                out.rejectedBody = rejection->body;
            }
        } else {
            out.kind = u"ok"_s;
            out.data = result.data();
        }
    } catch (const StaffParseError& e) {
        out.kind = u"thrown"_s;
        out.message = QString::fromUtf8(e.what());
    }
    co_return out;
}

// What an operation of the table is run with besides the repository.
struct Context {
    // Given to operations that need a repository other than the rig's, built on the same client;
    // createSubject makes its SubjectRepository from it.
    std::shared_ptr<ApiClient> api;
    LocalFile file;  // the file of an upload
};

// One fresh backend, client and repository for each run of a test. Members are created in the
// order written, so dir has to stand before file, whose initializer asks it for a path. They are
// destroyed in reverse, so the repository and client go before the backend they talk to.
struct RepositoryRig {
    FakeBackend backend;
    std::shared_ptr<ApiClient> api;
    // Starts without a client because the client needs the address of the running backend; the
    // constructor body puts the real repository here.
    StaffRepository repo{nullptr};
    QTemporaryDir dir;
    // The path on disk and the name shown to the server differ on purpose of the checks: an upload
    // has to be sent as scores.csv with the type text/csv, and a mix-up with local.bin would show.
    LocalFile file{dir.filePath(u"local.bin"_s), u"scores.csv"_s};

    // Only the receive time-out is the test's: a loaded machine can take longer than that to connect.
    explicit RepositoryRig(std::chrono::milliseconds receiveTimeout = 20s) {
        // The file is closed when the constructor returns, so its content is on disk before an
        // operation reads it. It is opened without the text flag, which keeps the newlines as
        // written; the upload test compares the content byte for byte.
        QFile out(file.path);
        if (out.open(QIODevice::WriteOnly)) {
            out.write("id,score\n3,18\n");
        }
        // The backend has to be running before baseUrl() is asked for below, since the client is
        // built with that address.
        backend.start();
        ApiClient::Options options;
        options.connectTimeout = 20s;
        options.sendTimeout = 20s;
        options.receiveTimeout = receiveTimeout;
        // Both callbacks are default-constructed, so the rig itself supplies no reaction to an
        // unauthorized reply and no token. The options are passed at construction and must be
        // complete by now.
        api = std::make_shared<ApiClient>(backend.baseUrl(), ApiClient::UnauthorizedHandler{}, ApiClient::TokenReader{},
                                          options);
        repo = StaffRepository(api);
    }

    template <typename T>
    Outcome await(QCoro::Task<ApiResult<T>> task) {
        // waitFor runs an event loop until the task has finished, which lets the test slots stay
        // ordinary functions. The task can be moved but not copied, hence the move.
        return QCoro::waitFor(settle(std::move(task)));
    }

    // Gives back an empty request unless exactly one was recorded. A missing or repeated request
    // then fails at the next comparison, for instance of an empty method with POST, and the first
    // of several is not checked as if it were alone.
    RecordedRequest onlyRequest() const {
        const QList<RecordedRequest> all = backend.requests();
        return all.size() == 1 ? all.first() : RecordedRequest{};
    }
};

// Every operation by name, so tables can name the one a row runs.
using Operation = std::function<QCoro::Task<Outcome>(const StaffRepository&, const Context&)>;

// The operations of results, report cards, teaching, finance and administration, with fixed arguments.
std::map<QString, Operation> featureOperations() {
    using R = const StaffRepository&;
    using C = const Context&;
    // The appraiser is 1 and the appraisee 2, as the upload's fields appraiser_id=1 and
    // appraisee_id=2 confirm; different ids make an exchange of the two visible. The lambdas
    // capture the pair and the plan by copy because they outlive this function.
    const AppraisalPair pair{1, 2, u"First Term"_s, u"2025/2026"_s};
    // The week is 3 and the period 2, so a swap would show. The unset optional before the last
    // value sends no part at all, which the part count in the upload test depends on, and the
    // closing true arrives as submit=true.
    const LessonPlanUploadInput plan{u"JS 1"_s,       u"Maths"_s,      u"First Term"_s, u"2025/2026"_s, 3,   2,
                                     u"2026-01-12"_s, u"2026-01-16"_s, u"Fractions"_s,  std::nullopt,   true};
    // A key is the method's name, with a suffix in brackets where the same method runs with other
    // arguments, as in resetCbtAttempt(blank). The tables find operations by this exact text, so a
    // key and the rows that use it have to change together.
    return {
        // Results and report cards.
        {u"fetchClassScores"_s,
         [](R r, C) {
             // Class and subject both contain a blank because they travel differently: the class
             // is part of the path and becomes JS%201, the subject is part of the query and
             // becomes Basic+Science.
             return settle(r.fetchClassScores(u"JS 1"_s, u"Basic Science"_s, u"First Term"_s, u"2024/2025"_s));
         }},
        {u"listStudentResultRows"_s,
         [](R r, C) { return settle(r.listStudentResultRows(3, u"First Term"_s, u"2025/2026"_s)); }},
        {u"fetchAssessmentProfile"_s,
         [](R r, C) { return settle(r.fetchAssessmentProfile(u"JS 1"_s, u"First Term"_s, u"2025/2026"_s)); }},
        {u"fetchAssessmentProfile()"_s,
         [](R r, C) { return settle(r.fetchAssessmentProfile(u"JS 1"_s, QString(), QString())); }},
        {u"submitReportCard"_s,
         [](R r, C) {
             // The figures fit together: 57 days present of 60 opened are 95 percent. The last two
             // averages are left out here and still go on the wire as 0.0, which the request table
             // expects.
             return settle(r.submitReportCard({12,
                                               u"First Term"_s,
                                               u"2025/2026"_s,
                                               60,
                                               57,
                                               95,
                                               {{u"Honesty"_s, 5}},
                                               u"Good"_s,
                                               u"Teacher"_s,
                                               u"2"_s,
                                               30,
                                               u"2026-04-27"_s,
                                               85}));
         }},
        {u"listPendingReportCards"_s, [](R r, C) { return settle(r.listPendingReportCards()); }},
        {u"getReportCardDraft"_s, [](R r, C) { return settle(r.getReportCardDraft(9)); }},
        {u"approveReportCard"_s,
         [](R r, C) {
             return settle(r.approveReportCard({9, u"Well done"_s, u"Ada"_s, u"1"_s, u"Musa"_s, u"Principal"_s}));
         }},
        {u"teacherSignatureExists"_s, [](R r, C) { return settle(r.teacherSignatureExists(u"2"_s)); }},
        {u"principalSignatureExists"_s, [](R r, C) { return settle(r.principalSignatureExists(u"2"_s)); }},
        {u"uploadTeacherSignature"_s, [](R r, C c) { return settle(r.uploadTeacherSignature(u"2"_s, c.file)); }},
        {u"uploadPrincipalSignature"_s, [](R r, C c) { return settle(r.uploadPrincipalSignature(u"2"_s, c.file)); }},
        // Computer-based exams.
        {u"listCbtExams"_s, [](R r, C) { return settle(r.listCbtExams()); }},
        {u"createCbtExam"_s,
         [](R r, C) {
             // After the 45 minutes come 60 obtainable marks, made up of a share of 40 for the
             // computer part and 20 for the essay; the essay itself is marked out of 50.
             return settle(
                 r.createCbtExam({u"Maths"_s, u"JS1"_s, u"First Term"_s, u"2025/2026"_s, 45, 60, 40, 20, 50}));
         }},
        {u"publishCbtExam"_s, [](R r, C) { return settle(r.publishCbtExam(4)); }},
        {u"closeCbtExam"_s, [](R r, C) { return settle(r.closeCbtExam(4)); }},
        {u"reopenCbtExam"_s, [](R r, C) { return settle(r.reopenCbtExam(4)); }},
        {u"deleteCbtExam"_s, [](R r, C) { return settle(r.deleteCbtExam(4)); }},
        {u"setCbtEssayVisibility"_s, [](R r, C) { return settle(r.setCbtEssayVisibility(4, true)); }},
        {u"uploadCbtQuestions"_s, [](R r, C c) { return settle(r.uploadCbtQuestions(4, c.file)); }},
        {u"uploadCbtEssayPdf"_s, [](R r, C c) { return settle(r.uploadCbtEssayPdf(4, c.file)); }},
        {u"uploadStandalonePractice"_s,
         [](R r, C c) {
             // Members not named keep their defaults and send nothing, so the form has four text
             // fields and the file.
             return settle(r.uploadStandalonePractice({.subject = u"Maths"_s,
                                                       .className = u"JS 1"_s,
                                                       .term = u"First Term"_s,
                                                       .durationMinutes = 30,
                                                       .file = c.file}));
         }},
        {u"cbtQuestionsTemplateBytes"_s, [](R r, C) { return settle(r.cbtQuestionsTemplateBytes()); }},
        {u"listCbtQuestions"_s, [](R r, C) { return settle(r.listCbtQuestions(4)); }},
        {u"listCbtAttempts"_s, [](R r, C) { return settle(r.listCbtAttempts(4)); }},
        {u"gradeCbtAttempt"_s, [](R r, C) { return settle(r.gradeCbtAttempt(6, u"12/20"_s)); }},
        {u"resetCbtAttempt"_s, [](R r, C) { return settle(r.resetCbtAttempt(6, u"  late start "_s)); }},
        {u"resetCbtAttempt(blank)"_s, [](R r, C) { return settle(r.resetCbtAttempt(6, u"   "_s)); }},
        {u"fetchCbtAttemptAnalysis"_s, [](R r, C) { return settle(r.fetchCbtAttemptAnalysis(6)); }},
        // Lesson plans and daily messages.
        {u"listMyLessonPlans"_s, [](R r, C) { return settle(r.listMyLessonPlans(2)); }},
        {u"listPendingLessonPlans"_s, [](R r, C) { return settle(r.listPendingLessonPlans()); }},
        {u"listLessonPlanLibrary"_s,
         [](R r, C) {
             return settle(r.listLessonPlanLibrary({u"JS 1"_s, u"Basic Science"_s, u"First Term"_s}));
         }},
        {u"listLessonPlanLibrary(subject)"_s,
         [](R r, C) { return settle(r.listLessonPlanLibrary({.subject = u"Maths"_s})); }},
        {u"getLessonPlan"_s, [](R r, C) { return settle(r.getLessonPlan(9)); }},
        {u"uploadLessonPlan"_s, [plan](R r, C c) { return settle(r.uploadLessonPlan(plan, 2, u"r-1"_s, c.file)); }},
        {u"uploadLessonPlanAttachment"_s, [](R r, C c) { return settle(r.uploadLessonPlanAttachment(9, c.file)); }},
        {u"deleteLessonPlanAttachment"_s,
         [](R r, C) { return settle(r.deleteLessonPlanAttachment(9, u"Week 1 notes.pdf"_s)); }},
        {u"deleteLessonPlanAttachment(reason)"_s,
         [](R r, C) { return settle(r.deleteLessonPlanAttachment(9, u"a/b.pdf"_s, u" Wrong week "_s)); }},
        {u"submitLessonPlan"_s, [](R r, C) { return settle(r.submitLessonPlan(9)); }},
        {u"approveLessonPlan"_s, [](R r, C) { return settle(r.approveLessonPlan(9)); }},
        {u"rejectLessonPlan"_s, [](R r, C) { return settle(r.rejectLessonPlan(9, u"   "_s)); }},
        {u"deleteLessonPlan"_s, [](R r, C) { return settle(r.deleteLessonPlan(9)); }},
        {u"bulkDownloadStatus"_s, [](R r, C) { return settle(r.bulkDownloadStatus()); }},
        {u"bulkDownloadHistory"_s, [](R r, C) { return settle(r.bulkDownloadHistory()); }},
        {u"bulkDownloadZip"_s, [](R r, C) { return settle(r.bulkDownloadZip(u"2025/2026"_s, u"First Term"_s)); }},
        {u"motivationalSlots"_s, [](R r, C) { return settle(r.motivationalSlots()); }},
        {u"saveMotivational"_s, [](R r, C) { return settle(r.saveMotivational(u"parent"_s, QString())); }},
        // Fees and accounts.
        {u"listFees"_s,
         [](R r, C) {
             return settle(r.listFees({12, u"First Term"_s, u"2025/2026"_s, u"Partially Paid"_s}));
         }},
        {u"listFees()"_s, [](R r, C) { return settle(r.listFees({.status = u"All"_s})); }},
        {u"listStudentFees"_s, [](R r, C) { return settle(r.listStudentFees(12, QString(), QString())); }},
        {u"getFeeBalance"_s, [](R r, C) { return settle(r.getFeeBalance(12, u"First Term"_s, QString())); }},
        {u"getFeeBalance()"_s, [](R r, C) { return settle(r.getFeeBalance(12, QString(), QString())); }},
        {u"createFee"_s,
         [](R r, C) {
             // The amounts are the term total of 50000 and the 20000 paid, which matches the
             // status Partially Paid. The values are positional, so a new member in the middle of
             // the input struct would shift those after it.
             return settle(r.createFee({12, u"First Term"_s, u"2024/2025"_s, 50000, 20000, u"2024-10-03"_s,
                                        u"09:05:00"_s, u"Partially Paid"_s, u"Cash"_s, u"School fees"_s}));
         }},
        {u"updateFee"_s, [](R r, C) { return settle(r.updateFee(5, Json::object())); }},
        {u"deleteFee"_s, [](R r, C) { return settle(r.deleteFee(5)); }},
        {u"generateTermBill"_s,
         [](R r, C) {
             // The bill has a single item, so its amount and the total are both 45000; the total
             // is passed in alongside the items.
             return settle(r.generateTermBill({12, u"Second Term"_s, u"2025/2026"_s, {{u"Tuition"_s, 45000}}, 45000}));
         }},
        {u"listFeePaymentMethods"_s, [](R r, C) { return settle(r.listFeePaymentMethods()); }},
        {u"listIncomes"_s,
         [](R r, C) {
             return settle(r.listIncomes(100, {u"2026-01-01"_s, u"2026-03-31"_s, u"Donations"_s}));
         }},
        {u"listExpenses"_s, [](R r, C) { return settle(r.listExpenses(5000, {.category = u"Repairs"_s})); }},
        {u"createIncome"_s,
         [](R r, C) {
             return settle(r.createIncome({u"2026-03-02"_s, u"Donations"_s, std::nullopt, 5000, u"Transfer"_s}));
         }},
        {u"createExpense"_s,
         [](R r, C) {
             return settle(r.createExpense({u"2026-03-02"_s, u"Repairs"_s, u"Roof"_s, 120.5, u"Cash"_s, u"INV-9"_s}));
         }},
        {u"updateIncome"_s,
         [](R r, C) {
             // The inner braces make a key and value pair, so this is the object {"amount": 10}
             // and not a list. An update hands over the caller's JSON as it is, and the 10 stays
             // an integer on the wire.
             return settle(r.updateIncome(3, Json{{"amount", 10}}));
         }},
        {u"updateExpense"_s,
         [](R r, C) {
             return settle(r.updateExpense(3, Json{{"amount", 10}}));
         }},
        {u"deleteIncome"_s, [](R r, C) { return settle(r.deleteIncome(3)); }},
        {u"deleteExpense"_s, [](R r, C) { return settle(r.deleteExpense(3)); }},
        {u"listIncomeCategories"_s, [](R r, C) { return settle(r.listIncomeCategories()); }},
        {u"listExpenseCategories"_s, [](R r, C) { return settle(r.listExpenseCategories()); }},
        {u"generateTermReport"_s,
         [](R r, C) { return settle(r.generateTermReport(u"First Term"_s, u"2025/2026"_s, u"2025-09-08"_s)); }},
        {u"generateMonthlyReport"_s, [](R r, C) { return settle(r.generateMonthlyReport(2025, 3)); }},
        {u"uploadAccountRecords(income)"_s,
         [](R r, C c) { return settle(r.uploadAccountRecords(AccountBook::Income, c.file)); }},
        {u"uploadAccountRecords(expense)"_s,
         [](R r, C c) { return settle(r.uploadAccountRecords(AccountBook::Expense, c.file)); }},
        // Activity log, appraisal and inventory.
        {u"fetchActivityLog"_s, [](R r, C) { return settle(r.fetchActivityLog()); }},
        {u"fetchActivityLog(all)"_s,
         [](R r, C) {
             // The zone is given in seconds: 3 x 3600 is three hours ahead of UTC. Midnight there
             // falls on the previous day in UTC, so a range sent without conversion would differ
             // in both date and hour.
             const QTimeZone plusThree = QTimeZone(3 * 3600);
             return settle(r.fetchActivityLog({.beforeId = 120,
                                               .from = QDateTime(QDate(2025, 3, 1), QTime(0, 0), plusThree),
                                               .to = QDateTime(QDate(2025, 3, 2), QTime(0, 0), plusThree),
                                               .phone = u"0803 555"_s,
                                               .status = u"failed"_s}));
         }},
        {u"listActiveStaffForPermissions"_s, [](R r, C) { return settle(r.listActiveStaffForPermissions()); }},
        {u"listActiveStaffForAppraisal"_s, [](R r, C) { return settle(r.listActiveStaffForAppraisal()); }},
        {u"listAppraisalFactors"_s, [](R r, C) { return settle(r.listAppraisalFactors()); }},
        {u"listAppraisalFactors(category)"_s,
         [](R r, C) { return settle(r.listAppraisalFactors(u"General Appraisal"_s)); }},
        {u"addAppraisalFactor"_s,
         [](R r, C) { return settle(r.addAppraisalFactor(u"General Appraisal"_s, u"Punctual"_s)); }},
        {u"deleteAppraisalFactor"_s, [](R r, C) { return settle(r.deleteAppraisalFactor(3)); }},
        {u"importAppraisalFactors"_s, [](R r, C c) { return settle(r.importAppraisalFactors(c.file)); }},
        {u"uploadAppraisalScores"_s,
         [pair](R r, C c) { return settle(r.uploadAppraisalScores(pair, u"Leaders Appraisal"_s, c.file)); }},
        {u"generateAppraisalReport"_s, [pair](R r, C) { return settle(r.generateAppraisalReport(pair, 2)); }},
        {u"saveAppraisalComment"_s,
         [](R r, C) {
             return settle(
                 r.saveAppraisalComment(2, u"First Term"_s, u"2025/2026"_s, std::nullopt, u"Mentor a new teacher"_s));
         }},
        {u"listInventoryItems"_s, [](R r, C) { return settle(r.listInventoryItems()); }},
        {u"listLowStockItems"_s, [](R r, C) { return settle(r.listLowStockItems()); }},
        {u"getInventoryItem"_s, [](R r, C) { return settle(r.getInventoryItem(3)); }},
        {u"listInventoryHistory"_s, [](R r, C) { return settle(r.listInventoryHistory(3)); }},
        {u"createInventoryItem"_s,
         [](R r, C) {
             return settle(r.createInventoryItem({u"Chalk"_s, std::nullopt, 20, 5, u"boxes"_s}));
         }},
        {u"addStock"_s,
         [](R r, C) { return settle(r.addStock({.itemId = 3, .quantity = 10, .performedBy = u"Ada"_s})); }},
        {u"removeStock"_s,
         [](R r, C) { return settle(r.removeStock({.itemId = 3, .quantity = 2, .reason = u"Used in JS1"_s})); }},
    };
}

// The table is built at the first call and lives until the program ends, so the reference returned
// and the iterators that run() takes from it stay valid.
const std::map<QString, Operation>& operations() {
    // Not const, because the feature operations are merged in below; callers still see it as const
    // through the return type.
    static std::map<QString, Operation> all = {
        {u"fetchSettings"_s, [](const StaffRepository& r, const Context&) { return settle(r.fetchSettings()); }},
        {u"listClasses"_s, [](const StaffRepository& r, const Context&) { return settle(r.listClasses()); }},
        {u"listSubjects"_s, [](const StaffRepository& r, const Context&) { return settle(r.listSubjects()); }},
        {u"listClassStudents"_s,
         [](const StaffRepository& r, const Context&) { return settle(r.listClassStudents(u"JS 1"_s)); }},
        {u"listMyClassTeachers"_s,
         [](const StaffRepository& r, const Context&) { return settle(r.listMyClassTeachers()); }},
        {u"listAttendance"_s,
         [](const StaffRepository& r, const Context&) {
             // The class is a separate argument from the filters, yet the request carries it
             // between the session and the date.
             return settle(r.listAttendance(
                 u"JS1"_s, {.term = u"First Term"_s, .session = u"2025/2026"_s, .date = u"2026-03-02"_s}));
         }},
        {u"updateAttendance"_s,
         [](const StaffRepository& r, const Context&) {
             // The check-in time is unset and the check-out time given, so the request must show
             // one of the two keys and leave the other out.
             return settle(r.updateAttendance(7, u"Late"_s, std::nullopt, u"14:00:00"_s));
         }},
        {u"manualCheckout"_s,
         [](const StaffRepository& r, const Context&) { return settle(r.manualCheckout(3, 2, u"13:05:00"_s, true)); }},
        {u"listStudentCommunications"_s,
         [](const StaffRepository& r, const Context&) { return settle(r.listStudentCommunications(12)); }},
        {u"sendBroadcast"_s,
         [](const StaffRepository& r, const Context&) {
             return settle(
                 r.sendBroadcast(u"Closing"_s, u"School closes early"_s, u"all"_s, std::nullopt, std::nullopt, {}));
         }},
        {u"qrStatus"_s, [](const StaffRepository& r, const Context&) { return settle(r.qrStatus()); }},
        {u"qrFailedDeliveries"_s,
         [](const StaffRepository& r, const Context&) { return settle(r.qrFailedDeliveries()); }},
        {u"qrGenerate"_s,
         [](const StaffRepository& r, const Context&) {
             // The student list is an optional list. Together with the two entries that follow,
             // the cases are a filled list, no list and an empty list.
             return settle(r.qrGenerate({.studentIds = QList<qint64>{3, 4}, .resendFailed = true}));
         }},
        {u"qrGenerate()"_s, [](const StaffRepository& r, const Context&) { return settle(r.qrGenerate()); }},
        {u"qrGenerate([])"_s, [](const StaffRepository& r,
                                 const Context&) { return settle(r.qrGenerate({.studentIds = QList<qint64>{}})); }},
        {u"qrResend"_s, [](const StaffRepository& r, const Context&) { return settle(r.qrResend({42})); }},
        {u"qrRetryFailed"_s, [](const StaffRepository& r, const Context&) { return settle(r.qrRetryFailed()); }},
        {u"qrClearFailed"_s, [](const StaffRepository& r, const Context&) { return settle(r.qrClearFailed()); }},
        {u"qrDelete"_s, [](const StaffRepository& r, const Context&) { return settle(r.qrDelete(42)); }},
        {u"qrStatusForStudent"_s,
         [](const StaffRepository& r, const Context&) { return settle(r.qrStatusForStudent(42)); }},
        {u"qrDownloadBytes"_s, [](const StaffRepository& r, const Context&) { return settle(r.qrDownloadBytes(42)); }},
        {u"createSubject"_s, [](const StaffRepository&,
                                const Context& c) { return settle(SubjectRepository(c.api).create(u" Music "_s)); }},
    };
    // Initializing a static runs the merge once, at the first call and after the table above has
    // been built. The lambda needs no capture because that table is static as well.
    static const bool added = [] {
        // The temporary map lives for the whole loop. Its keys are const and get copied, while the
        // operations are moved out of it.
        for (auto& [name, operation] : featureOperations()) {
            // emplace leaves an existing entry alone, so a name present in both tables would keep
            // the operation listed above and drop the feature one without notice. Names have to be
            // unique across the two.
            all.emplace(name, std::move(operation));
        }
        return true;
    }();
    Q_UNUSED(added)
    return all;
}

}  // namespace

class TstStaffRepository : public QObject {
    Q_OBJECT
private:
    // Runs a table operation by name against the rig. A name that is not in the table gives a kind
    // that none of the tests expects, so a misspelt row fails with the name in the message field
    // where it can be found, instead of passing by accident.
    Outcome run(RepositoryRig& rig, const QString& operation) {
        const auto it = operations().find(operation);
        if (it == operations().end()) {
            return Outcome{u"unknown operation"_s, operation, {}, {}, {}};
        }
        // The temporary Context lives until waitFor has returned, so references to its file and
        // client remain valid for as long as the operation is suspended.
        return QCoro::waitFor(it->second(rig.repo, Context{rig.api, rig.file}));
    }

private Q_SLOTS:
    // Every envelope rule and reply shape once: the client's success envelope first, then the operation's.
    void replyRules_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");  // -1: no status code

        // The status defaults to -1 because most rows expect no status code. Rows that expect "ok"
        // or "transport" pass an empty message, which the test does not compare.
        const auto row = [](const char* name, const char* operation, const char* method, const char* path,
                            FakeReply reply, const char* kind, const QString& message, int status = -1) {
            QTest::newRow(name) << QString::fromUtf8(operation) << QString::fromUtf8(method) << QString::fromUtf8(path)
                                << reply << QString::fromUtf8(kind) << message << status;
        };
        const char* classes = "/attendance/classes";
        const char* teachers = "/attendance/my-classes";

        // S: "success" must be true.
        row("S passes", "listClasses", "GET", classes, FakeReply::json(R"({"success": true, "classes": ["JS1"]})"),
            "ok", {});
        // The status "success" is enough for the client, as the row for listSubjects shows, so
        // this refusal is the operation's own. The reply offers no message, and the operation's
        // fallback sentence is used.
        row("S refuses status alone", "listClasses", "GET", classes,
            FakeReply::json(R"({"status": "success", "classes": ["JS1"]})"), "rejection", u"Could not load classes."_s);
        // The number 42 is turned into text and used ahead of the fallback sentence.
        row("S takes a number message as text", "listClasses", "GET", classes,
            FakeReply::json(R"({"status": "success", "message": 42})"), "rejection", u"42"_s);
        // Null does not count as a message, so the search moves on to the error key and finds "x".
        row("S skips a null message", "listClasses", "GET", classes,
            FakeReply::json(R"({"status": "success", "message": null, "error": "x"})"), "rejection", u"x"_s);
        // Neither a message nor an error is present, so the detail is used. It is an object and is
        // shown as compact JSON, without blanks.
        row("S takes the detail last", "listClasses", "GET", classes,
            FakeReply::json(R"({"success": false, "status": "success", "detail": {"field": "term"}})"), "rejection",
            uR"({"field":"term"})"_s);
        // An empty text does count as a message, unlike null, so the fallback is not put in its
        // place and the user would see an empty refusal.
        row("S keeps an empty message", "listClasses", "GET", classes,
            FakeReply::json(R"({"status": "success", "message": ""})"), "rejection", QString());
        // With no status beside it, success false is refused by the client and the operation's
        // "Could not load classes." does not appear. The 200 is part of the sentence only; the
        // error's status code stays empty, hence no status in this row.
        row("success false is the client's refusal", "listClasses", "GET", classes,
            FakeReply::json(R"({"success": false})"), "rejection", u"Request rejected (status 200)."_s);
        // T: "status" must be "success".
        row("T passes", "listMyClassTeachers", "GET", teachers,
            FakeReply::json(R"({"status": "success", "class_teachers": []})"), "ok", {});
        // The mirror image of the rule for listClasses: here the flag passes the client, but the
        // operation insists on the status. The two kinds of envelope are not interchangeable.
        row("T refuses success alone", "listMyClassTeachers", "GET", teachers,
            FakeReply::json(R"({"success": true, "class_teachers": []})"), "rejection",
            u"Could not load class teachers."_s);
        // S|T: either.
        row("S|T passes on status", "updateAttendance", "PUT", "/attendance/update/7",
            FakeReply::json(R"({"status": "success"})"), "ok", {});
        row("S|T passes on success", "updateAttendance", "PUT", "/attendance/update/7", FakeReply::ok(), "ok", {});
        // none: the client's rule only.
        row("none passes on status", "listSubjects", "GET", "/results/admin/subjects",
            FakeReply::json(R"({"status": "success"})"), "ok", {});
        // own: the parsed result's flag.
        row("own passes on status", "sendBroadcast", "POST", "/admin/broadcast",
            FakeReply::json(R"({"status": "success", "broadcast_id": 3})"), "ok", {});
        // Rules of single operations.
        row("student status without a code", "qrStatusForStudent", "GET", "/admin/qr/status",
            FakeReply::json(R"({"status": "success"})"), "rejection", u"No QR code found for student 42."_s);
        // The checks come in steps: a reply without success reads as no QR code for the student,
        // and a successful one whose data is null gets a sentence of its own.
        row("student status without data", "qrStatusForStudent", "GET", "/admin/qr/status",
            FakeReply::json(R"({"success": true, "data": null})"), "rejection",
            u"Server returned an empty QR status."_s);
        // Success alone is not enough, because the caller needs the new subject back; its absence
        // is reported with the same sentence as a plain failure.
        row("subject without a subject object", "createSubject", "POST", "/results/admin/subjects", FakeReply::ok(),
            "rejection", u"Could not add the subject."_s);
        row("subject refusal with a detail", "createSubject", "POST", "/results/admin/subjects",
            FakeReply::json(R"({"status": "success", "detail": "x"})"), "rejection", u"x"_s);
        // The feature operations' own rules.
        row("profile missing", "fetchAssessmentProfile", "GET", "/results/admin/profile/by-class/JS%201",
            FakeReply::ok(), "rejection", u"Server returned an empty assessment profile."_s);
        // A list is not accepted in place of the card, even an empty one, and is handled like a
        // missing card.
        row("draft not an object", "getReportCardDraft", "GET", "/results/report-card/draft/9",
            FakeReply::json(R"({"success": true, "data": []})"), "rejection",
            u"Server returned an empty report card."_s);
        // The status lets the reply through the client, but the approval result has its own
        // success flag, which is not set here. The reply's message then becomes the refusal.
        row("approval judged by its own flag", "approveReportCard", "POST", "/results/report-card/approve",
            FakeReply::json(R"({"status": "success", "message": "x"})"), "rejection", u"x"_s);
        row("approval refused without a message", "approveReportCard", "POST", "/results/report-card/approve",
            FakeReply::json(R"({"status": "success"})"), "rejection", u"Could not approve the report card."_s);
        // A missing id is a refusal returned to the caller. An id that is present but is text is
        // raised as a parse failure instead, which the table of unreadable records covers.
        row("exam without an id", "createCbtExam", "POST", "/admin/cbt/exams/create", FakeReply::ok(), "rejection",
            u"Server did not return an exam id."_s);
        row("grade without a computation", "gradeCbtAttempt", "POST", "/admin/cbt/attempts/6/grade", FakeReply::ok(),
            "rejection", u"Server returned no computation."_s);
        row("analysis not an object", "fetchCbtAttemptAnalysis", "GET", "/admin/cbt/attempts/6/analysis",
            FakeReply::json(R"({"success": true, "analysis": "x"})"), "rejection", u"Server returned no analysis."_s);
        row("plan without data", "getLessonPlan", "GET", "/admin/lesson-plans/9", FakeReply::ok(), "rejection",
            u"Server returned an empty lesson plan."_s);
        // A null plan_id is treated as not returned and refused, while "4" as text is raised as a
        // parse failure.
        row("upload without a plan id", "uploadLessonPlan", "POST", "/admin/lesson-plans/upload",
            FakeReply::json(R"({"success": true, "plan_id": null})"), "rejection",
            u"The server did not return a plan id."_s);
        // The path carries the encoded name Week%201%20notes.pdf, but the sentence for the user
        // has the name as it was given, with plain blanks.
        row("attachment removal names the file", "deleteLessonPlanAttachment", "DELETE",
            "/admin/lesson-plans/9/attachments/Week%201%20notes.pdf", FakeReply::json(R"({"status": "success"})"),
            "rejection", u"Could not remove \"Week 1 notes.pdf\"."_s);
        // The name comes from the picked file's display name, scores.csv, and not from local.bin,
        // its path on disk.
        row("attachment upload names the file", "uploadLessonPlanAttachment", "POST",
            "/admin/lesson-plans/9/attachments", FakeReply::json(R"({"status": "success"})"), "rejection",
            u"Could not upload \"scores.csv\"."_s);
        // The operation adds no rule of its own, so a reply that satisfies the client is accepted
        // here even though it holds no plans.
        row("plan lists have no envelope", "listMyLessonPlans", "GET", "/admin/lesson-plans/teacher/2",
            FakeReply::json(R"({"status": "success"})"), "ok", {});
        // A report that got past the client is still refused, and its error key supplies the
        // sentence.
        row("report refused by its error", "generateTermReport", "POST", "/admin/account/report/term",
            FakeReply::json(R"({"status": "success", "error": "x"})"), "rejection", u"x"_s);
        // Reports differ from the other operations here: a message is ignored and the fallback
        // sentence is used, where most rules above would have shown "x".
        row("report refusal ignores the message", "generateMonthlyReport", "POST", "/admin/account/report/monthly",
            FakeReply::json(R"({"status": "success", "message": "x"})"), "rejection", u"Could not generate report."_s);
        row("account import has no rule", "uploadAccountRecords(income)", "POST", "/admin/account/income/bulk",
            FakeReply::json(R"({"status": "success", "imported": 3})"), "ok", {});
        // The generic success reply has the flag but no status, and the appraisal operations ask
        // for the status, so a reply that would satisfy listClasses' rule is refused.
        row("appraisal needs the status", "deleteAppraisalFactor", "DELETE", "/admin/staff/appraisal/factors/3",
            FakeReply::ok(), "rejection", u"Could not delete the factor."_s);
        row("item without data", "getInventoryItem", "GET", "/admin/inventory/3",
            FakeReply::json(R"({"status": "success"})"), "rejection", u"Server returned an empty item."_s);
        // The data list is there, yet without the success flag the page is refused and not read.
        row("the activity log needs success", "fetchActivityLog", "GET", "/admin/activity-log",
            FakeReply::json(R"({"status": "success", "data": []})"), "rejection",
            u"Could not load the activity log."_s);
        row("fees need success", "listFees()", "GET", "/admin/fee/", FakeReply::json(R"({"status": "success"})"),
            "rejection", u"Could not load fee records."_s);
        // What the client decides reaches the caller unchanged.
        row("HTTP refusal", "qrClearFailed", "POST", "/admin/qr/clear-failed",
            FakeReply::json(403, R"({"success": false, "message": "Access denied"})"), "rejection", u"Access denied"_s,
            403);
        // The reply is valid JSON and the HTTP status is 200, but the top level must be an object.
        // This refusal keeps its status code, unlike those made by an operation's rule.
        row("not an object", "qrStatus", "GET", "/admin/qr/status", FakeReply::json("[1, 2]"), "rejection",
            u"Unexpected response from the server (200)."_s, 200);
        // The body is plain text, so nothing in it is quoted; the sentence comes from the client
        // and the 502 is kept as the status.
        row("server down", "listAttendance", "GET", "/attendance/all",
            FakeReply::bytes("Bad gateway", "text/plain", 502), "rejection",
            u"The server is temporarily unavailable."_s, 502);
        // The connection ends before a reply is sent, so there is neither a status nor a body.
        // This is the one row that must end as a transport error and not as a rejection.
        FakeReply dropped = FakeReply::ok();
        dropped.drop = FakeReply::Drop::BeforeReply;
        row("transport failure", "manualCheckout", "POST", "/attendance/manual-checkout", dropped, "transport", {});
    }
    void replyRules() {
        QFETCH(QString, operation);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(FakeReply, reply);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(int, status);
        RepositoryRig rig;
        rig.backend.on(method.toUtf8(), path, reply);
        const Outcome out = run(rig, operation);
        QCOMPARE(out.kind, kind);
        // Messages and statuses are compared for rejections alone: a success has neither, and the
        // wording of a transport failure is left open.
        if (kind == u"rejection"_s) {
            QCOMPARE(out.message, message);
            QCOMPARE(out.status, status < 0 ? std::nullopt : std::optional<int>(status));
        }
        // Makes sure that the outcome followed from a request and not from a failure before
        // sending. It asks for at least one, so a repeated request does not fail the row.
        QVERIFY(rig.backend.requestCount() >= 1);
    }

    // A refusal by the operation's own rule carries the whole reply and no status code.
    void refusalCarriesTheBody() {
        RepositoryRig rig;
        rig.backend.on("POST", u"/attendance/manual-checkout"_s,
                       FakeReply::json(R"({"status": "success", "notification_note": "n"})"));
        // The status passes the client and fails the check-out rule, so the refusal is made after
        // the whole reply has been read. That is why the note in it can still reach the caller.
        const Outcome out = run(rig, u"manualCheckout"_s);
        QCOMPARE(out.message, u"Check-out failed."_s);
        QCOMPARE(out.rejectedBody, Json::parse(R"({"status": "success", "notification_note": "n"})"));
    }

    // Which refusals carry the reply: all but those of an empty draft, plan or item.
    void refusalBody_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("withBody");
        // The operation's name doubles as the row's name, so each operation can stand here once
        // and a failing row says which one it was.
        const auto row = [](const char* operation, const char* method, const char* path, const char* reply,
                            bool withBody) {
            QTest::newRow(operation) << QString::fromUtf8(operation) << QByteArray(method) << QString::fromUtf8(path)
                                     << QByteArray(reply) << withBody;
        };
        row("getReportCardDraft", "GET", "/results/report-card/draft/9", R"({"success": true, "data": null})", false);
        row("getLessonPlan", "GET", "/admin/lesson-plans/9", R"({"success": true, "data": null})", false);
        // The data is present but is a number, not an object, so the item counts as empty. The
        // refusal carries no body even though the reply had content.
        row("getInventoryItem", "GET", "/admin/inventory/3", R"({"status": "success", "data": 3})", false);
        row("fetchAssessmentProfile", "GET", "/results/admin/profile/by-class/JS%201", R"({"success": true})", true);
        row("createCbtExam", "POST", "/admin/cbt/exams/create", R"({"success": true})", true);
        row("gradeCbtAttempt", "POST", "/admin/cbt/attempts/6/grade", R"({"success": true})", true);
        row("uploadLessonPlan", "POST", "/admin/lesson-plans/upload", R"({"success": true})", true);
        row("approveReportCard", "POST", "/results/report-card/approve", R"({"status": "success"})", true);
        row("generateTermReport", "POST", "/admin/account/report/term", R"({"status": "success"})", true);
        // The flag alone does not satisfy the inventory rule, which wants the status, so this
        // plain success reply is a refusal with its body attached.
        row("addStock", "POST", "/admin/inventory/add-stock", R"({"success": true})", true);
    }
    void refusalBody() {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, reply);
        QFETCH(bool, withBody);
        RepositoryRig rig;
        rig.backend.on(method, path, FakeReply::json(reply));
        const Outcome out = run(rig, operation);
        QCOMPARE(out.kind, u"rejection"_s);
        QCOMPARE(out.status, std::nullopt);
        // Both sides are compared as parsed JSON, so spacing in the reply does not matter. For the
        // rows without a body the optional itself has to be empty, which an empty object would not
        // satisfy.
        QCOMPARE(out.rejectedBody, withBody ? std::optional<Json>(Json::parse(reply.toStdString())) : std::nullopt);
    }

    // What each operation puts on the wire.
    void requestShape_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("body");  // compact JSON, or empty for none

        // Query and body default to empty, so a row states just what its operation adds. Both are
        // compared byte for byte, which makes the order of parameters and of JSON keys part of the
        // expectation.
        const auto row = [](const char* operation, const char* method, const char* path, const char* query = "",
                            const char* body = "") {
            QTest::newRow(operation) << QString::fromUtf8(operation) << QByteArray(method) << QByteArray(path)
                                     << QByteArray(query) << QByteArray(body);
        };
        row("fetchSettings", "GET", "/results/admin/settings/all");
        row("listClasses", "GET", "/attendance/classes");
        row("listSubjects", "GET", "/results/admin/subjects");
        // In a query the blank becomes a plus sign, while the same class name within a path
        // becomes JS%201 in the rows for scores and profiles.
        row("listClassStudents", "GET", "/attendance/students", "class_name=JS+1");
        row("listMyClassTeachers", "GET", "/attendance/my-classes");
        row("listAttendance", "GET", "/attendance/all",
            "term=First+Term&session=2025%2F2026&class_name=JS1&date=2026-03-02");
        // The unset check-in time is left out of the body, not sent as null. Some create
        // operations further down do send null for an unset field, so the convention has to be
        // looked up for each operation.
        row("updateAttendance", "PUT", "/attendance/update/7", "", R"({"status":"Late","check_out_time":"14:00:00"})");
        row("manualCheckout", "POST", "/attendance/manual-checkout", "",
            R"({"student_id":3,"user_id":2,"check_out_time":"13:05:00","send_notification":true})");
        row("listStudentCommunications", "GET", "/admin/communication/12");
        row("qrStatus", "GET", "/admin/qr/status");
        row("qrFailedDeliveries", "GET", "/admin/qr/failed");
        row("qrGenerate", "POST", "/admin/qr/generate", "", R"({"student_ids":[3,4],"resend_failed":true})");
        // No list and an empty list give the same body, without student_ids, so an empty selection
        // is not sent as an empty array. A caller that means "nobody" has to avoid the call
        // altogether.
        row("qrGenerate()", "POST", "/admin/qr/generate", "", R"({"resend_failed":false})");
        row("qrGenerate([])", "POST", "/admin/qr/generate", "", R"({"resend_failed":false})");
        row("qrResend", "POST", "/admin/qr/resend", "", R"({"student_ids":[42]})");
        // This write sends an empty JSON object and with it the JSON content type, while others,
        // such as publishCbtExam, send no body and no content type.
        row("qrRetryFailed", "POST", "/admin/qr/retry-failed", "", "{}");
        row("qrClearFailed", "POST", "/admin/qr/clear-failed", "", "{}");
        row("qrDelete", "DELETE", "/admin/qr/delete/42");
        row("qrStatusForStudent", "GET", "/admin/qr/status", "student_id=42");
        row("qrDownloadBytes", "GET", "/admin/qr/download/42");
        // The name reaches the server with its outer blanks; the repository does not trim it, so a
        // caller that wants them gone has to do so first.
        row("createSubject", "POST", "/results/admin/subjects", "", R"({"subject_name":" Music "})");
        // Results and report cards.
        row("fetchClassScores", "GET", "/results/class/JS%201/scores",
            "subject=Basic+Science&term=First+Term&session=2024%2F2025");
        row("listStudentResultRows", "GET", "/results/student/3", "term=First+Term&session=2025%2F2026");
        row("fetchAssessmentProfile", "GET", "/results/admin/profile/by-class/JS%201",
            "term=First+Term&session=2025%2F2026");
        row("fetchAssessmentProfile()", "GET", "/results/admin/profile/by-class/JS%201");
        // The percentage and averages are real numbers and print with a decimal, 95 as 95.0, while
        // the day counts stay integers. The two figures the input left out appear as 0.0.
        row("submitReportCard", "POST", "/results/report-card/submit", "",
            R"({"student_id":12,"term":"First Term","session":"2025/2026","times_school_opened":60,"times_present":57,)"
            R"("attendance_percent":95.0,"skills_ratings":{"Honesty":5},"teacher_comment":"Good",)"
            R"("teacher_name":"Teacher","teacher_id":"2","number_in_class":30,"next_term_begins":"2026-04-27",)"
            R"("student_average":85.0,"highest_in_class":0.0,"class_average":0.0})");
        row("listPendingReportCards", "GET", "/results/report-card/pending");
        row("getReportCardDraft", "GET", "/results/report-card/draft/9");
        row("approveReportCard", "POST", "/results/report-card/approve", "",
            R"({"draft_id":9,"principal_comment":"Well done","principal_name":"Ada","principal_id":"1",)"
            R"("teacher_name":"Musa","principal_title":"Principal"})");
        row("teacherSignatureExists", "GET", "/results/signatures/teacher/2");
        row("principalSignatureExists", "GET", "/results/signatures/principal/2");
        // Computer-based exams.
        row("listCbtExams", "GET", "/admin/cbt/exams");
        // The marks and shares are sent as real numbers, 60 as 60.0, but the duration is an
        // integer. The body is compared as text, so a change of a member's type would fail this
        // row.
        row("createCbtExam", "POST", "/admin/cbt/exams/create", "",
            R"({"subject":"Maths","class_name":"JS1","term":"First Term","session":"2025/2026",)"
            R"("duration_minutes":45,"total_obtainable":60.0,"cbt_share":40.0,"essay_share":20.0,"essay_max":50.0})");
        row("publishCbtExam", "POST", "/admin/cbt/exams/4/publish");
        row("closeCbtExam", "POST", "/admin/cbt/exams/4/close");
        row("reopenCbtExam", "POST", "/admin/cbt/exams/4/reopen");
        row("deleteCbtExam", "DELETE", "/admin/cbt/exams/4");
        row("setCbtEssayVisibility", "POST", "/admin/cbt/exams/4/essay-visibility", "", R"({"enabled":true})");
        row("cbtQuestionsTemplateBytes", "GET", "/admin/cbt/questions/template");
        row("listCbtQuestions", "GET", "/admin/cbt/exams/4/questions");
        // The mode is added by the operation itself; the caller passes just the exam id.
        row("listCbtAttempts", "GET", "/admin/cbt/exams/4/attempts", "mode=exam");
        row("gradeCbtAttempt", "POST", "/admin/cbt/attempts/6/grade", "", R"({"essay_score_input":"12/20"})");
        // The reason is trimmed, from "  late start " to "late start".
        row("resetCbtAttempt", "POST", "/admin/cbt/attempts/6/reset", "", R"({"reason":"late start"})");
        // After trimming nothing is left, so the key is dropped, but an empty object is still sent
        // as the body.
        row("resetCbtAttempt(blank)", "POST", "/admin/cbt/attempts/6/reset", "", "{}");
        row("fetchCbtAttemptAnalysis", "GET", "/admin/cbt/attempts/6/analysis");
        // Lesson plans and daily messages.
        row("listMyLessonPlans", "GET", "/admin/lesson-plans/teacher/2");
        row("listPendingLessonPlans", "GET", "/admin/lesson-plans/pending");
        // The parameters go out as subject, class and term, although the filter struct takes the
        // class first. Filters left empty are dropped, as the next row shows.
        row("listLessonPlanLibrary", "GET", "/admin/lesson-plans/approved",
            "subject=Basic+Science&class_name=JS+1&term=First+Term");
        row("listLessonPlanLibrary(subject)", "GET", "/admin/lesson-plans/approved", "subject=Maths");
        row("getLessonPlan", "GET", "/admin/lesson-plans/9");
        row("deleteLessonPlanAttachment", "DELETE", "/admin/lesson-plans/9/attachments/Week%201%20notes.pdf");
        // The slash in a/b.pdf is encoded, so the name stays one path segment and the request
        // keeps its shape. The reason is trimmed and travels in the query, since this DELETE has
        // no body.
        row("deleteLessonPlanAttachment(reason)", "DELETE", "/admin/lesson-plans/9/attachments/a%2Fb.pdf",
            "reason=Wrong+week");
        row("submitLessonPlan", "POST", "/admin/lesson-plans/submit/9");
        row("approveLessonPlan", "POST", "/admin/lesson-plans/approve/9");
        // Feedback of blanks is trimmed to nothing, yet the key is still sent with an empty text.
        // That differs from the reset reason above, whose key disappears.
        row("rejectLessonPlan", "POST", "/admin/lesson-plans/reject/9", "", R"({"feedback":""})");
        row("deleteLessonPlan", "DELETE", "/admin/lesson-plans/9");
        row("bulkDownloadStatus", "GET", "/admin/lesson-plans/bulk-download/status");
        // The limit of 20 is the operation's own and not an argument.
        row("bulkDownloadHistory", "GET", "/admin/lesson-plans/bulk-download/history", "limit=20");
        row("bulkDownloadZip", "POST", "/admin/lesson-plans/bulk-download", "",
            R"({"session":"2025/2026","term":"First Term"})");
        row("motivationalSlots", "GET", "/admin/motivational/");
        // An empty message is sent as empty text and not dropped, so a slot can be saved without
        // content.
        row("saveMotivational", "PUT", "/admin/motivational/parent", "", R"({"message":""})");
        // Fees and accounts.
        row("listFees", "GET", "/admin/fee/",
            "student_id=12&term=First+Term&session=2025%2F2026&status=Partially+Paid");
        // The status "All" passed in means no filter, so it is not sent, and the query stays
        // empty.
        row("listFees()", "GET", "/admin/fee/");
        // With neither a term nor a session the operation asks for the current term explicitly.
        // The balance request below, given the same empty values, sends no query at all.
        row("listStudentFees", "GET", "/admin/fee/student/12", "current_term_only=true");
        row("getFeeBalance", "GET", "/admin/fee/balance/12", "term=First+Term");
        row("getFeeBalance()", "GET", "/admin/fee/balance/12");
        row("createFee", "POST", "/admin/fee/create", "",
            R"({"student_id":12,"term":"First Term","session":"2024/2025","term_total":50000.0,"amount_paid":20000.0,)"
            R"("payment_date":"2024-10-03","payment_time":"09:05:00","status":"Partially Paid",)"
            R"("payment_method":"Cash","payment_purpose":"School fees"})");
        row("updateFee", "PUT", "/admin/fee/update/5", "", "{}");
        row("deleteFee", "DELETE", "/admin/fee/5");
        row("generateTermBill", "POST", "/admin/fee/generate-bill", "",
            R"({"student_id":12,"term":"Second Term","session":"2025/2026",)"
            R"("items":[{"item_name":"Tuition","amount":45000.0}],"total_amount":45000.0})");
        row("listFeePaymentMethods", "GET", "/admin/fee/payment-methods");
        // The operation adds an offset of 0 to the caller's limit. The filter's two dates are sent
        // under the names start_date and end_date.
        row("listIncomes", "GET", "/admin/account/income/all",
            "limit=100&offset=0&start_date=2026-01-01&end_date=2026-03-31&category=Donations");
        row("listExpenses", "GET", "/admin/account/expense/all", "limit=5000&offset=0&category=Repairs");
        // Unset description and receipt number are sent as null, so the keys are present in each
        // create request. The amount 5000 prints as 5000.0 because it is held as a real number.
        row("createIncome", "POST", "/admin/account/income/create", "",
            R"({"date":"2026-03-02","category":"Donations","description":null,"amount":5000.0,)"
            R"("payment_method":"Transfer","receipt_number":null})");
        row("createExpense", "POST", "/admin/account/expense/create", "",
            R"({"date":"2026-03-02","category":"Repairs","description":"Roof","amount":120.5,)"
            R"("payment_method":"Cash","invoice_number":"INV-9"})");
        // The 10 stays an integer here because an update passes the caller's JSON through without
        // a typed record in between.
        row("updateIncome", "PUT", "/admin/account/income/3", "", R"({"amount":10})");
        row("updateExpense", "PUT", "/admin/account/expense/3", "", R"({"amount":10})");
        row("deleteIncome", "DELETE", "/admin/account/income/3");
        row("deleteExpense", "DELETE", "/admin/account/expense/3");
        row("listIncomeCategories", "GET", "/admin/account/categories/income");
        row("listExpenseCategories", "GET", "/admin/account/categories/expense");
        row("generateTermReport", "POST", "/admin/account/report/term", "",
            R"({"term":"First Term","session":"2025/2026","start_date":"2025-09-08"})");
        row("generateMonthlyReport", "POST", "/admin/account/report/monthly", "", R"({"year":2025,"month":3})");
        // Activity log, appraisal and inventory.
        row("fetchActivityLog", "GET", "/admin/activity-log", "limit=50");
        // Midnight on 1 March at three hours ahead of UTC is 21:00 on 28 February in UTC, and the
        // end of the range moves back by the same three hours. Both are sent with milliseconds and
        // Z, and their colons are encoded as %3A.
        row("fetchActivityLog(all)", "GET", "/admin/activity-log",
            "limit=50&before_id=120&phone=0803+555&status=failed&date_from=2025-02-28T21%3A00%3A00.000Z&"
            "date_to=2025-03-01T21%3A00%3A00.000Z");
        row("listActiveStaffForPermissions", "GET", "/admin/staff/permission/active-staff");
        row("listActiveStaffForAppraisal", "GET", "/admin/staff/appraisal/active-staff");
        row("listAppraisalFactors", "GET", "/admin/staff/appraisal/factors");
        row("listAppraisalFactors(category)", "GET", "/admin/staff/appraisal/factors", "category=General+Appraisal");
        row("addAppraisalFactor", "POST", "/admin/staff/appraisal/factors", "",
            R"({"factor":"Punctual","category":"General Appraisal"})");
        row("deleteAppraisalFactor", "DELETE", "/admin/staff/appraisal/factors/3");
        // The staff id comes from the separate argument and the other two from the pair, so 2
        // appears twice: as the member of staff reported on and as the appraisee.
        row("generateAppraisalReport", "POST", "/admin/staff/appraisal/generate-report", "",
            R"({"staff_id":2,"term":"First Term","session":"2025/2026","appraiser_id":1,"appraisee_id":2})");
        row("saveAppraisalComment", "POST", "/admin/staff/appraisal/comment", "",
            R"({"staff_id":2,"term":"First Term","session":"2025/2026","comment":null,)"
            R"("recommendations":"Mentor a new teacher"})");
        row("listInventoryItems", "GET", "/admin/inventory/all");
        row("listLowStockItems", "GET", "/admin/inventory/low-stock/all");
        row("getInventoryItem", "GET", "/admin/inventory/3");
        row("listInventoryHistory", "GET", "/admin/inventory/history/3");
        row("createInventoryItem", "POST", "/admin/inventory/create", "",
            R"({"item_name":"Chalk","category":null,"quantity":20,"minimum_threshold":5,"unit":"boxes"})");
        // A performer or reason that is not given is sent as null. This row and the next leave out
        // one each, so both keys are seen with and without a value.
        row("addStock", "POST", "/admin/inventory/add-stock", "",
            R"({"item_id":3,"quantity":10,"performed_by":"Ada","reason":null})");
        row("removeStock", "POST", "/admin/inventory/remove-stock", "",
            R"({"item_id":3,"quantity":2,"performed_by":null,"reason":"Used in JS1"})");
    }
    void requestShape() {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, body);
        RepositoryRig rig;
        // The fallback answers whatever path is asked for, so a wrong path shows up in the
        // comparisons below with its actual text.
        rig.backend.setFallback(FakeReply::ok());
        // The outcome is dropped on purpose of the table: the generic reply fails the rules of
        // some operations, but the request has been recorded by then, and that is what counts
        // here.
        run(rig, operation);
        const RecordedRequest request = rig.onlyRequest();
        QCOMPARE(request.method, method);
        // The raw path and query are compared, not decoded ones, since decoding would hide the
        // difference between a slash and %2F or between a blank's two encodings.
        QCOMPARE(request.rawPath, path);
        QCOMPARE(request.rawQuery, query);
        QCOMPARE(request.body, body);
        // A request without a body must not announce a content type either, so the expected header
        // follows from the body column.
        QCOMPARE(request.header("content-type"), body.isEmpty() ? QByteArray() : QByteArray("application/json"));
    }

    void attendanceQueryKeepsOnlyGivenFilters_data() {
        QTest::addColumn<std::optional<QString>>("className");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("session only") << std::optional<QString>() << QString() << u"2025/2026"_s
                                      << QByteArray("session=2025%2F2026");
        // The class is an optional and is sent as soon as it is set, even when empty. Term and
        // session are plain texts, and for them empty means no filter.
        QTest::newRow("empty class is sent")
            << std::optional<QString>(QString()) << QString() << QString() << QByteArray("class_name=");
        QTest::newRow("nothing") << std::optional<QString>() << QString() << QString() << QByteArray();
    }
    void attendanceQueryKeepsOnlyGivenFilters() {
        QFETCH(std::optional<QString>, className);
        QFETCH(QString, term);
        QFETCH(QString, session);
        RepositoryRig rig;
        rig.backend.setFallback(FakeReply::ok());
        rig.await(rig.repo.listAttendance(className, {.term = term, .session = session}));
        QTEST(rig.onlyRequest().rawQuery, "query");
    }

    // Results taken from accepted replies, including the list rules shared by every list operation.
    void results() {
        RepositoryRig rig;
        // Settings that are not an object are replaced by an empty object, so a caller can look
        // keys up without testing the type first.
        rig.backend.on("GET", u"/results/admin/settings/all"_s,
                       FakeReply::json(R"({"success": true, "settings": []})"));
        QCOMPARE(rig.await(rig.repo.fetchSettings()).as<Json>(), Json::object());
        // Setting a reply again for the same method and path replaces the earlier one; the rest of
        // this test relies on that to use one rig for many replies.
        rig.backend.on("GET", u"/results/admin/settings/all"_s,
                       FakeReply::json(R"({"success": true, "settings": {"current_term": "Second Term"}})"));
        QCOMPARE(rig.await(rig.repo.fetchSettings()).as<Json>(), Json::parse(R"({"current_term": "Second Term"})"));

        // Each entry becomes text and none is skipped: null turns into the word "null", 3 into "3"
        // and 2.0 into "2.0". Lists of records behave differently and drop entries that are not
        // objects.
        rig.backend.on("GET", u"/attendance/classes"_s,
                       FakeReply::json(R"({"success": true, "classes": ["JS1", null, 3, 2.0]})"));
        QCOMPARE(rig.await(rig.repo.listClasses()).as<QStringList>(),
                 (QStringList{u"JS1"_s, u"null"_s, u"3"_s, u"2.0"_s}));
        // A successful reply without the list is an empty result and not an error.
        rig.backend.on("GET", u"/attendance/classes"_s, FakeReply::ok());
        QCOMPARE(rig.await(rig.repo.listClasses()).as<QStringList>(), QStringList());

        // The class asked for replaces whatever each item says; non-objects are skipped.
        rig.backend.on("GET", u"/attendance/students"_s,
                       FakeReply::json(R"({"success": true, "students": [5, {"id": 1, "class_name": "SS3"}]})"));
        QCOMPARE(rig.await(rig.repo.listClassStudents(u"JS 1"_s)).as<QList<ClassStudent>>(),
                 (QList<ClassStudent>{{1, QString(), std::nullopt, u"JS 1"_s}}));

        // A single object where the list belongs gives an empty list; it is not taken as a list of
        // one, although the object has a valid id.
        rig.backend.on("GET", u"/admin/communication/12"_s,
                       FakeReply::json(R"({"success": true, "communications": {"id": 1}})"));
        QCOMPARE(rig.await(rig.repo.listStudentCommunications(12)).as<QList<CommunicationEntry>>(),
                 QList<CommunicationEntry>());

        rig.backend.on("POST", u"/admin/qr/generate"_s,
                       FakeReply::json(R"({"success": true, "generated": 2, "sent": 1, "failed": 1})"));
        QCOMPARE(rig.await(rig.repo.qrGenerate()).as<QrGenerateResult>().generated, 2);

        // The text "x" is skipped because it is no object, which leaves one delivery. An object
        // that cannot be read would be a different matter for records with a required id.
        rig.backend.on("GET", u"/admin/qr/failed"_s,
                       FakeReply::json(R"({"success": true, "data": [{"id": 4, "student_id": 42}, "x"]})"));
        QCOMPARE(rig.await(rig.repo.qrFailedDeliveries()).as<QList<QrFailedDelivery>>().size(), 1);

        // The backend chooses its reply by method and path, without the query. The overview and
        // the status of one student share this path, so a single rig can answer only one of them
        // at a time.
        rig.backend.on("GET", u"/admin/qr/status"_s,
                       FakeReply::json(R"({"success": true, "data": {"id": 5, "student_id": 42}})"));
        QCOMPARE(rig.await(rig.repo.qrStatusForStudent(42)).as<QrStudentStatus>().id, 5);

        // The check-out returns the reply as plain JSON, so the caller can read the note about the
        // parent's notification from it.
        rig.backend.on("POST", u"/attendance/manual-checkout"_s,
                       FakeReply::json(R"({"success": true, "notification_note": "Parent notified."})"));
        QCOMPARE(rig.await(rig.repo.manualCheckout(3, 2, u"13:05:00"_s, false)).as<Json>()["notification_note"],
                 "Parent notified.");
    }

    // One record that cannot be read fails the whole list, raised rather than returned.
    void unreadableRecordIsRaised_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("reply");
        // The row's name is separate from the operation's here because some operations appear
        // twice with different faults.
        const auto row = [](const char* name, const char* operation, const char* method, const char* path,
                            const char* reply) {
            QTest::newRow(name) << QString::fromUtf8(operation) << QByteArray(method) << QString::fromUtf8(path)
                                << QByteArray(reply);
        };
        row("student without id", "listClassStudents", "GET", "/attendance/students",
            R"({"success": true, "students": [{"name": "A"}]})");
        // Text is not converted for a subject's own id, though the ids in its list of teachers may
        // be text.
        row("subject id as text", "listSubjects", "GET", "/results/admin/subjects",
            R"({"success": true, "subjects": [{"id": "4"}]})");
        row("class teacher as text", "listMyClassTeachers", "GET", "/attendance/my-classes",
            R"({"status": "success", "class_teachers": [{"staff_id": "2"}]})");
        row("attendance record", "listAttendance", "GET", "/attendance/all",
            R"({"success": true, "records": [{"id": 1}]})");
        row("new subject", "createSubject", "POST", "/results/admin/subjects",
            R"({"success": true, "subject": {"subject_name": "Music"}})");
        row("score as text", "fetchClassScores", "GET", "/results/class/JS%201/scores",
            R"({"success": true, "scores": [{"student_id": 3, "exam": "40"}]})");
        row("score row without a student", "fetchClassScores", "GET", "/results/class/JS%201/scores",
            R"({"success": true, "scores": [{"exam": 40}]})");
        // The profile itself is an acceptable empty object. The version beside it is what cannot
        // be read, and it fails the whole result.
        row("frozen version as text", "fetchAssessmentProfile", "GET", "/results/admin/profile/by-class/JS%201",
            R"({"success": true, "profile": {}, "frozen_version": "2"})");
        row("pending card id as text", "listPendingReportCards", "GET", "/results/report-card/pending",
            R"({"success": true, "data": [{"id": "1", "student_id": 3}]})");
        // The field is present with the wrong type, so this is raised, while an exam_id that is
        // missing altogether is returned as a refusal.
        row("exam id as text", "createCbtExam", "POST", "/admin/cbt/exams/create",
            R"({"success": true, "exam_id": "12"})");
        row("exam duration as text", "listCbtExams", "GET", "/admin/cbt/exams",
            R"({"success": true, "data": [{"id": 1, "duration_minutes": "60"}]})");
        row("plan id as text", "uploadLessonPlan", "POST", "/admin/lesson-plans/upload",
            R"({"success": true, "plan_id": "4"})");
        row("pending plan without id", "listPendingLessonPlans", "GET", "/admin/lesson-plans/pending",
            R"({"success": true, "plans": [{"title": "Fractions"}]})");
        row("download size as text", "bulkDownloadHistory", "GET", "/admin/lesson-plans/bulk-download/history",
            R"({"success": true, "logs": [{"file_size": "2 MB"}]})");
        row("fee amount as text", "listFees()", "GET", "/admin/fee/",
            R"({"success": true, "data": [{"id": 1, "amount_paid": "500"}]})");
        row("income amount as text", "listIncomes", "GET", "/admin/account/income/all",
            R"({"success": true, "data": [{"id": 1, "amount": "5"}]})");
        row("report total as text", "generateMonthlyReport", "POST", "/admin/account/report/monthly",
            R"({"success": true, "total_income": "5"})");
        // The data list is empty and readable, but the cursor is not. The page fails as a whole,
        // because dropping the cursor would look like the end of the log.
        row("cursor as text", "fetchActivityLog", "GET", "/admin/activity-log",
            R"({"success": true, "data": [], "next_cursor": "120"})");
        row("staff id as text", "listActiveStaffForAppraisal", "GET", "/admin/staff/appraisal/active-staff",
            R"({"status": "success", "data": [{"id": "12"}]})");
        row("quantity as text", "listInventoryItems", "GET", "/admin/inventory/all",
            R"({"status": "success", "data": [{"id": 1, "quantity": "5"}]})");
    }
    void unreadableRecordIsRaised() {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, reply);
        RepositoryRig rig;
        rig.backend.on(method, path, FakeReply::json(reply));
        const Outcome out = run(rig, operation);
        // The reply has passed the envelope rules by now, so the failure comes from reading a
        // record and arrives as an exception. Callers of these operations have to handle it
        // besides the returned error.
        QCOMPARE(out.kind, u"thrown"_s);
        // Just the start of the sentence is checked, as the rest depends on the record; the whole
        // message is printed when the check fails.
        QVERIFY2(out.message.startsWith(u"The server sent "_s), qPrintable(out.message));
    }

    void subjectCreation_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("created");
        QTest::newRow("new") << QByteArray(R"({"success": true, "subject": {"id": 4, "subject_name": "Music"}})")
                             << true;
        // Only the JSON value false marks a subject that was there already. A missing flag and the
        // text "false" both read as newly created.
        QTest::newRow("already there") << QByteArray(R"({"success": true, "created": false, "subject": {"id": 4}})")
                                       << false;
        QTest::newRow("created not a flag")
            << QByteArray(R"({"success": true, "created": "false", "subject": {"id": 4}})") << true;
    }
    void subjectCreation() {
        QFETCH(QByteArray, reply);
        RepositoryRig rig;
        rig.backend.on("POST", u"/results/admin/subjects"_s, FakeReply::json(reply));
        const Outcome out = run(rig, u"createSubject"_s);
        QCOMPARE(out.kind, u"ok"_s);
        QTEST(out.as<SubjectCreation>().created, "created");
        QCOMPARE(out.as<SubjectCreation>().subject.id, 4);
        // The reply names no staff, and the subject is still valid with an empty list of teachers.
        QVERIFY(out.as<SubjectCreation>().subject.teacherIds.isEmpty());
    }

    // The long operations wait past the client's default receive time-out; the others give up at it.
    void receiveTimeouts_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        // True for operations that must outlast the rig's short receive time-out, false for those
        // that must end with a transport error.
        QTest::addColumn<bool>("waits");
        QTest::newRow("qrGenerate") << u"qrGenerate"_s << QByteArray("POST") << u"/admin/qr/generate"_s << true;
        QTest::newRow("qrResend") << u"qrResend"_s << QByteArray("POST") << u"/admin/qr/resend"_s << true;
        QTest::newRow("qrRetryFailed") << u"qrRetryFailed"_s << QByteArray("POST") << u"/admin/qr/retry-failed"_s
                                       << true;
        QTest::newRow("sendBroadcast") << u"sendBroadcast"_s << QByteArray("POST") << u"/admin/broadcast"_s << true;
        QTest::newRow("qrClearFailed") << u"qrClearFailed"_s << QByteArray("POST") << u"/admin/qr/clear-failed"_s
                                       << false;
        QTest::newRow("qrStatus") << u"qrStatus"_s << QByteArray("GET") << u"/admin/qr/status"_s << false;
        // Names the row after its operation, which works because each operation is listed once.
        // The first rows are written out in full and hold the same four columns.
        const auto row = [](const char* operation, const char* method, const char* path, bool waits) {
            QTest::newRow(operation) << QString::fromUtf8(operation) << QByteArray(method) << QString::fromUtf8(path)
                                     << waits;
        };
        row("submitReportCard", "POST", "/results/report-card/submit", true);
        row("approveReportCard", "POST", "/results/report-card/approve", true);
        row("uploadTeacherSignature", "POST", "/results/signatures/teacher/2", true);
        row("uploadCbtQuestions", "POST", "/admin/cbt/exams/4/questions/upload", true);
        row("uploadCbtEssayPdf", "POST", "/admin/cbt/exams/4/essay/upload", true);
        row("uploadStandalonePractice", "POST", "/admin/cbt/practice/upload", true);
        row("uploadLessonPlan", "POST", "/admin/lesson-plans/upload", true);
        row("uploadLessonPlanAttachment", "POST", "/admin/lesson-plans/9/attachments", true);
        row("approveLessonPlan", "POST", "/admin/lesson-plans/approve/9", true);
        row("rejectLessonPlan", "POST", "/admin/lesson-plans/reject/9", true);
        row("bulkDownloadZip", "POST", "/admin/lesson-plans/bulk-download", true);
        row("createFee", "POST", "/admin/fee/create", true);
        row("generateTermBill", "POST", "/admin/fee/generate-bill", true);
        row("generateTermReport", "POST", "/admin/account/report/term", true);
        row("generateMonthlyReport", "POST", "/admin/account/report/monthly", true);
        row("uploadAccountRecords(expense)", "POST", "/admin/account/expense/bulk", true);
        row("importAppraisalFactors", "POST", "/admin/staff/appraisal/factors/bulk-upload", true);
        row("uploadAppraisalScores", "POST", "/admin/staff/appraisal/upload", true);
        row("generateAppraisalReport", "POST", "/admin/staff/appraisal/generate-report", true);
        // A write without a body: Qt tells nothing of its sending until the reply, so the wait for it includes the
        // connect time-out (the rig's is long).
        row("submitLessonPlan", "POST", "/admin/lesson-plans/submit/9", true);
        // These two writes have a body and no longer time-out of their own, so they end at the
        // client's limit, in contrast to the write without a body just above.
        row("createCbtExam", "POST", "/admin/cbt/exams/create", false);
        row("saveAppraisalComment", "POST", "/admin/staff/appraisal/comment", false);
    }
    void receiveTimeouts() {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, waits);
        // The client gives up after 250 ms and the reply takes 600 ms. The gap tells the two
        // groups apart: an operation with a longer limit of its own gets the reply, one without it
        // stops some 350 ms before it is due.
        RepositoryRig rig(250ms);
        FakeReply slow = FakeReply::ok();
        // The delay has to stay above the rig's 250 ms, or the operations expected to give up
        // would get their reply in time.
        slow.delayMs = 600;
        rig.backend.on(method, path, slow);
        const Outcome out = run(rig, operation);
        if (waits) {
            // The reply arrived; whether it passes the operation's own rule does not matter here.
            QVERIFY2(out.kind == u"ok"_s || out.kind == u"rejection"_s, qPrintable(out.kind + u": "_s + out.message));
        } else {
            // A write given up on may have been made all the same, and says so.
            const QString late = u"transport: The server took too long to respond."_s;
            // Kind and message are joined into one text so that a failure shows both at once. A
            // GET changes nothing and gets the plain sentence; for a write the warning is added
            // after a blank.
            QCOMPARE(out.kind + u": "_s + out.message, method == "GET" ? late : late + u' ' + kWriteMayHaveBeenMade);
        }
    }

    void broadcastUpload() {
        QTemporaryDir dir;
        QList<PickedBroadcastFile> files;
        // Twelve files are offered so that the limit of ten can be seen: two are left over.
        for (int i = 1; i <= 12; ++i) {
            // The display names carry the extensions and the paths on disk have none, so a part's
            // content type can only have come from the name.
            const QString name = i == 1 ? u"notice.pdf"_s : i == 2 ? u"photo.png"_s : u"file%1.xyz"_s.arg(i);
            QFile out(dir.filePath(u"local%1"_s.arg(i)));
            QVERIFY(out.open(QIODevice::WriteOnly));
            // Each content holds its file's number, which lets the checks below tell whether part
            // and file belong together.
            out.write("content " + QByteArray::number(i));
            files.append({out.fileName(), name, out.size()});
        }
        RepositoryRig rig;
        rig.backend.on("POST", u"/admin/broadcast"_s,
                       FakeReply::json(R"({"success": true, "broadcast_id": 31, "recipients": 120, "sent": 118})"));
        // The department is given and the class and cadre are not, so the form shows both a filled
        // and an unset optional.
        const Outcome out = rig.await(rig.repo.sendBroadcast(u"Mid-term"_s, u"Closes Thursday"_s, u"department_staff"_s,
                                                             u"Sciences"_s, std::nullopt, files));
        QCOMPARE(out.kind, u"ok"_s);
        QCOMPARE(out.as<BroadcastResult>(), (BroadcastResult{true, 31, 120, 118, std::nullopt}));

        const RecordedRequest request = rig.onlyRequest();
        QVERIFY(request.header("content-type").startsWith("multipart/form-data"));
        // The sixteen names expected are the six text fields and the ten files that are sent.
        QList<QByteArray> names;
        for (const auto& part : request.parts) {
            names.append(part.name);
        }
        // cpp-httplib hands the parts over by name, so their order is not checked here.
        QCOMPARE(names.size(), 16);
        // An unset class or cadre is still sent, as an empty part. The lesson plan upload differs
        // there and leaves an unset field out.
        const QList<std::pair<QByteArray, QByteArray>> fields = {
            {"title", "Mid-term"}, {"message", "Closes Thursday"}, {"target_type", "department_staff"},
            {"class_name", ""},    {"department", "Sciences"},     {"leadership_cadre", ""}};
        for (const auto& [name, value] : fields) {
            QVERIFY2(request.part(name), name.constData());
            QCOMPARE(request.part(name)->content, value);
            // A text field must not carry a file name, since a receiver takes a part with one for
            // an uploaded file.
            QVERIFY(request.part(name)->filename.isEmpty());
        }
        for (int i = 1; i <= 10; ++i) {
            // The parts are numbered from media1, while the list of files starts at 0, hence
            // files[i - 1] below.
            const auto* part = request.part("media" + QByteArray::number(i));
            QVERIFY2(part, qPrintable(u"media%1"_s.arg(i)));
            QCOMPARE(part->content, "content " + QByteArray::number(i));
            QCOMPARE(part->filename, files[i - 1].name.toUtf8());
        }
        // The files past the tenth are left out without an error, so a caller that wants to tell
        // the user has to count them first.
        QVERIFY(!request.part("media11"));
        QCOMPARE(request.part("media1")->contentType, QByteArray("application/pdf"));
        QCOMPARE(request.part("media2")->contentType, QByteArray("image/png"));
        // The extension .xyz has no known type and falls back to application/octet-stream; .pdf
        // and .png are recognised from their names.
        QCOMPARE(request.part("media3")->contentType, QByteArray("application/octet-stream"));
    }

    void unreadableAttachmentSendsNothing() {
        QTemporaryDir dir;
        QFile readable(dir.filePath(u"a.txt"_s));
        QVERIFY(readable.open(QIODevice::WriteOnly));
        readable.write("a");
        // Closed at once so that the content is on disk and the first attachment can really be
        // read; just the second one is missing.
        readable.close();
        RepositoryRig rig;
        // The readable file stands first on purpose of the check: nothing may be sent on the
        // strength of it before the second has been tried as well.
        const Outcome out = rig.await(rig.repo.sendBroadcast(
            u"T"_s, u"M"_s, u"all"_s, std::nullopt, std::nullopt,
            {{readable.fileName(), u"a.txt"_s, 1}, {dir.filePath(u"gone.pdf"_s), u"Report \"final\".pdf"_s, 10}}));
        QCOMPARE(out.kind, u"client"_s);
        // The quotes within the file's name are shown as they are, without escaping, inside the
        // quotes of the sentence.
        QCOMPARE(out.message, u"Could not read \"Report \"final\".pdf\" from the device."_s);
        QCOMPARE(rig.backend.requestCount(), 0);
    }

    void documentsFromBothShelves() {
        RepositoryRig rig;
        // The shelf is decided by the path that was asked, "public" here and "staff" below; the
        // folder key in the reply has no influence. The entry "x" is skipped as no object, and the
        // null name is kept as a document with an empty name.
        rig.backend.on("GET", u"/admin/settings/documents/parent-students"_s,
                       FakeReply::json(R"({"success": true, "data": [{"name": "Calendar.pdf", "folder": "p"},
                                                                    "x", {"name": null}]})"));
        rig.backend.on("GET", u"/admin/settings/documents/staff"_s,
                       FakeReply::json(R"({"success": true, "data": [{"name": "Handbook.pdf"}]})"));
        const Outcome both = rig.await(rig.repo.listDocuments());
        QCOMPARE(both.as<QList<LibraryDocument>>(),
                 (QList<LibraryDocument>{
                     {u"Calendar.pdf"_s, u"public"_s}, {QString(), u"public"_s}, {u"Handbook.pdf"_s, u"staff"_s}}));
        const QList<RecordedRequest> requests = rig.backend.requests();
        // The shelves are asked one after the other, with the parents' and students' first, and
        // the joined list keeps that order.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].rawPath, QByteArray("/admin/settings/documents/parent-students"));
        QCOMPARE(requests[1].rawPath, QByteArray("/admin/settings/documents/staff"));

        // When one shelf fails, the documents of the other are still returned as a success. The
        // caller is not told that the list is incomplete.
        rig.backend.on("GET", u"/admin/settings/documents/staff"_s, FakeReply::json(500, R"({"message": "down"})"));
        QCOMPARE(rig.await(rig.repo.listDocuments()).as<QList<LibraryDocument>>(),
                 (QList<LibraryDocument>{{u"Calendar.pdf"_s, u"public"_s}, {QString(), u"public"_s}}));
        // A bare list is not an object and is refused by the client, and the staff shelf still
        // answers 500 from the step above. Even with both failing the result is "ok" with an empty
        // list.
        rig.backend.on("GET", u"/admin/settings/documents/parent-students"_s, FakeReply::json("[]"));
        const Outcome none = rig.await(rig.repo.listDocuments());
        QCOMPARE(none.kind, u"ok"_s);
        QVERIFY(none.as<QList<LibraryDocument>>().isEmpty());
    }

    // The byte operations hand over the client's byte reply unchanged.
    void byteReplies_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        const auto row = [](const char* name, const char* operation, const char* method, const char* path,
                            FakeReply reply, const QString& kind, const QString& message = {}) {
            QTest::newRow(name) << QString::fromUtf8(operation) << QByteArray(method) << QString::fromUtf8(path)
                                << reply << kind << message;
        };
        const char* qr = "/admin/qr/download/42";
        // The byte 0x89 is not valid UTF-8 on its own and the text ends in a carriage return and
        // newline, so decoding the reply as text or translating line ends would change it and fail
        // the comparison.
        row("image", "qrDownloadBytes", "GET", qr, FakeReply::bytes("\x89PNG\r\n", "image/png"), u"ok"_s);
        // When a byte request is refused with both keys in the reply, the detail is taken and not
        // the message. The refusal is read as JSON although the operation expects bytes.
        row("refused with a detail", "qrDownloadBytes", "GET", qr,
            FakeReply::json(403, R"({"detail": "Not allowed", "message": "m"})"), u"rejection"_s, u"Not allowed"_s);
        // An HTML page offers no message to read, so the client's sentence with the status is used
        // and the page's text is not shown.
        row("missing, as a page", "qrDownloadBytes", "GET", qr, FakeReply::bytes("<html>", "text/html", 404),
            u"rejection"_s, u"Request rejected (status 404)."_s);
        row("template", "cbtQuestionsTemplateBytes", "GET", "/admin/cbt/questions/template",
            FakeReply::bytes("\x89PNG\r\n", "application/octet-stream"), u"ok"_s);
        row("archive", "bulkDownloadZip", "POST", "/admin/lesson-plans/bulk-download",
            FakeReply::bytes("\x89PNG\r\n", "application/zip"), u"ok"_s);
        row("archive refused", "bulkDownloadZip", "POST", "/admin/lesson-plans/bulk-download",
            FakeReply::json(404, R"({"message": "No approved lesson plans for this term."})"), u"rejection"_s,
            u"No approved lesson plans for this term."_s);
    }
    void byteReplies() {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(FakeReply, reply);
        QFETCH(QString, kind);
        RepositoryRig rig;
        rig.backend.on(method, path, reply);
        const Outcome out = run(rig, operation);
        QCOMPARE(out.kind, kind);
        // Only a success holds a QByteArray; asking a refusal for one would throw, so the two
        // cases are checked apart. Each successful row sends the same bytes, which is why they are
        // written here and not in the table.
        if (kind == u"ok"_s) {
            QCOMPARE(out.as<QByteArray>(), QByteArray("\x89PNG\r\n"));
        } else {
            QTEST(out.message, "message");
        }
    }

    // Every single-file upload: its path, its text fields and the file as the part "file".
    void uploads_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("fields");  // name=value
        // The fields default to none, which suits uploads that consist of the file alone.
        const auto row = [](const char* operation, const char* path, const QStringList& fields = {}) {
            QTest::newRow(operation) << QString::fromUtf8(operation) << QString::fromUtf8(path) << fields;
        };
        row("uploadTeacherSignature", "/results/signatures/teacher/2");
        row("uploadPrincipalSignature", "/results/signatures/principal/2");
        row("uploadCbtQuestions", "/admin/cbt/exams/4/questions/upload");
        row("uploadCbtEssayPdf", "/admin/cbt/exams/4/essay/upload");
        row("uploadStandalonePractice", "/admin/cbt/practice/upload",
            {u"subject=Maths"_s, u"class_name=JS 1"_s, u"term=First Term"_s, u"duration_minutes=30"_s});
        // Twelve fields are expected. The plan's one unset optional is not among them, and since
        // the number of parts is checked, an empty part for it would fail the row.
        row("uploadLessonPlan", "/admin/lesson-plans/upload",
            {u"staff_id=2"_s, u"class_name=JS 1"_s, u"subject=Maths"_s, u"term=First Term"_s, u"session=2025/2026"_s,
             u"week=3"_s, u"period=2"_s, u"start_date=2026-01-12"_s, u"end_date=2026-01-16"_s, u"title=Fractions"_s,
             u"submit=true"_s, u"client_request_id=r-1"_s});
        row("uploadLessonPlanAttachment", "/admin/lesson-plans/9/attachments");
        row("uploadAccountRecords(income)", "/admin/account/income/bulk");
        row("uploadAccountRecords(expense)", "/admin/account/expense/bulk");
        row("importAppraisalFactors", "/admin/staff/appraisal/factors/bulk-upload");
        row("uploadAppraisalScores", "/admin/staff/appraisal/upload",
            {u"appraiser_id=1"_s, u"appraisee_id=2"_s, u"term=First Term"_s, u"session=2025/2026"_s,
             u"category=Leaders Appraisal"_s});
    }
    void uploads() {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(QStringList, fields);
        RepositoryRig rig;
        // One reply has to satisfy each upload in the table: some ask for the success flag, some
        // for the status, and the lesson plan also needs a numeric plan_id.
        rig.backend.setFallback(FakeReply::json(R"({"success": true, "status": "success", "plan_id": 4})"));
        QCOMPARE(run(rig, operation).kind, u"ok"_s);
        const RecordedRequest request = rig.onlyRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        // The decoded path is enough here, as none of these paths contains a character that needs
        // encoding.
        QCOMPARE(request.path, path);
        QVERIFY(request.header("content-type").startsWith("multipart/form-data"));
        // cpp-httplib hands the parts over by name, so their order is not checked here.
        QCOMPARE(request.parts.size(), fields.size() + 1);
        for (const QString& field : fields) {
            // The name is the part before the first equals sign, and the value is everything after
            // it, so a value could itself contain one.
            const QByteArray name = field.section(u'=', 0, 0).toUtf8();
            QVERIFY2(request.part(name), name.constData());
            QCOMPARE(QString::fromUtf8(request.part(name)->content), field.section(u'=', 1));
            QVERIFY(request.part(name)->filename.isEmpty());
        }
        // The file travels under the fixed name "file" in each of these uploads, beside the text
        // fields counted above.
        const RecordedPart* file = request.part("file");
        QVERIFY(file);
        QCOMPARE(file->filename, QByteArray("scores.csv"));
        QCOMPARE(file->content, QByteArray("id,score\n3,18\n"));
        // The type follows from the display name scores.csv; the path on disk ends in .bin and
        // would not have given text/csv.
        QCOMPARE(file->contentType, QByteArray("text/csv"));
    }

    // A file that cannot be read ends any upload before a request is sent.
    void unreadableUploadSendsNothing() {
        for (const char* operation : {"uploadTeacherSignature", "uploadCbtQuestions", "uploadStandalonePractice",
                                      "uploadLessonPlan", "uploadLessonPlanAttachment", "uploadAccountRecords(income)",
                                      "importAppraisalFactors", "uploadAppraisalScores"}) {
            // A new rig for each operation keeps the request count apart, so a request sent by one
            // upload cannot be hidden or blamed on another.
            RepositoryRig rig;
            // Just the path is changed, to a file that does not exist. The display name stays
            // scores.csv, and the message must quote that one.
            rig.file.path = rig.dir.filePath(u"gone.csv"_s);
            const Outcome out = run(rig, QString::fromUtf8(operation));
            QCOMPARE(out.kind, u"client"_s);
            QCOMPARE(out.message, u"Could not read \"scores.csv\" from the device."_s);
            QCOMPARE(rig.backend.requestCount(), 0);
        }
    }

    // The slot name the server delivered is one path segment, so it cannot address another endpoint.
    void motivationalSlotIsOneSegment_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("plain") << u"student"_s << QByteArray("/admin/motivational/student");
        QTest::newRow("underscore and hyphen") << u"staff_2-b"_s << QByteArray("/admin/motivational/staff_2-b");
        // The slashes, question mark, hash and percent sign are encoded as %2F, %3F, %23 and %25,
        // while the dots stay as they are. Left plain, the slashes would add segments and the
        // question mark would begin a query.
        QTest::newRow("path characters") << u"../a/b?c#d%e"_s
                                         << QByteArray("/admin/motivational/..%2Fa%2Fb%3Fc%23d%25e");
        QTest::newRow("blank") << u"new parents"_s << QByteArray("/admin/motivational/new%20parents");
        // The client itself refuses a dot segment, even encoded.
        QTest::newRow("parent folder") << u".."_s << QByteArray();
    }
    void motivationalSlotIsOneSegment() {
        QFETCH(QString, group);
        QFETCH(QByteArray, path);
        RepositoryRig rig;
        rig.backend.setFallback(FakeReply::ok());
        const Outcome out = rig.await(rig.repo.saveMotivational(group, u" Keep going "_s));
        // An empty path in the table stands for a name the client refuses to send, so the check is
        // that no request left and not what it looked like.
        if (path.isEmpty()) {
            QCOMPARE(out.kind, u"client"_s);
            QCOMPARE(rig.backend.requestCount(), 0);
            return;
        }
        QCOMPARE(out.kind, u"ok"_s);
        const RecordedRequest request = rig.onlyRequest();
        QCOMPARE(request.method, QByteArray("PUT"));
        QTEST(request.rawPath, "path");
        // An empty query shows that the question mark in the name stayed within the path.
        QCOMPARE(request.rawQuery, QByteArray());
        // The message keeps its outer blanks; unlike a reset reason, it is not trimmed.
        QCOMPARE(request.body, QByteArray(R"({"message":" Keep going "})"));
    }

    // Results taken from the feature operations' accepted replies.
    void featureResults() {
        RepositoryRig rig;
        // The subject and term asked for replace those in the reply, here both "Other". The id 3.0
        // is a number and reads as 3, and the entry "x" is skipped.
        rig.backend.on("GET", u"/results/class/JS%201/scores"_s,
                       FakeReply::json(R"({"success": true, "scores": [{"student_id": 3.0, "ca1": 7.5,
                                           "subject": "Other", "term": "Other"}, "x"]})"));
        QCOMPARE(rig.await(rig.repo.fetchClassScores(u"JS 1"_s, u"Basic Science"_s, u"First Term"_s, u"2024/2025"_s))
                     .as<QList<ResultRow>>(),
                 (QList<ResultRow>{{3, u"Basic Science"_s, u"First Term"_s, u"2024/2025"_s, 7.5}}));

        // Here the reply's own values come first. The missing term and session of the first row,
        // and the null session of the second, are filled in from the arguments, but the second
        // row's "Second Term" stays and its null subject becomes empty text.
        rig.backend.on("GET", u"/results/student/3"_s,
                       FakeReply::json(R"({"success": true, "results": [{"subject": "Maths", "exam": 40},
                                           {"subject": null, "term": "Second Term", "session": null}]})"));
        QCOMPARE(rig.await(rig.repo.listStudentResultRows(3, u"First Term"_s, u"2025/2026"_s)).as<QList<ResultRow>>(),
                 (QList<ResultRow>{{3, u"Maths"_s, u"First Term"_s, u"2025/2026"_s, 0, 0, 0, 0, 0, 0, 40},
                                   {3, QString(), u"Second Term"_s, u"2025/2026"_s}}));

        // The version stands beside the profile in the reply, not inside it, and is carried over
        // into the same result; 3.0 reads as 3.
        rig.backend.on("GET", u"/results/admin/profile/by-class/JS%201"_s,
                       FakeReply::json(R"({"success": true, "section": "junior", "frozen_version": 3.0,
                                           "profile": {"total_marks": 60}})"));
        const AssessmentProfile profile =
            rig.await(rig.repo.fetchAssessmentProfile(u"JS 1"_s, QString(), QString())).as<AssessmentProfile>();
        QCOMPARE(profile.totalMarks, 60);
        QCOMPARE(profile.frozenVersion, 3);

        // The file's data is an empty text and is kept as such, not turned into unset, so a caller
        // has to test for emptiness as well as for presence. The missing message stays unset.
        rig.backend.on("POST", u"/results/report-card/approve"_s,
                       FakeReply::json(R"({"success": true, "file_name": "card.pdf", "file_data": ""})"));
        QCOMPARE(rig.await(rig.repo.approveReportCard({})).as<ReportCardApprovalResult>(),
                 (ReportCardApprovalResult{true, std::nullopt, u"card.pdf"_s, u""_s}));

        // The id may arrive as a real number; 12.0 is accepted and gives 12, while "12" as text is
        // raised.
        rig.backend.on("POST", u"/admin/cbt/exams/create"_s, FakeReply::json(R"({"success": true, "exam_id": 12.0})"));
        QCOMPARE(rig.await(rig.repo.createCbtExam({})).as<qint64>(), 12);

        // The result is the visibility the server reports, not the one asked for: true is
        // requested both times, and the text "true" in the first reply still reads as false.
        for (const auto& [reply, visible] : {std::pair{R"({"success": true, "essay_enabled": "true"})", false},
                                             std::pair{R"({"success": true, "essay_enabled": true})", true}}) {
            rig.backend.on("POST", u"/admin/cbt/exams/4/essay-visibility"_s, FakeReply::json(reply));
            QCOMPARE(rig.await(rig.repo.setCbtEssayVisibility(4, true)).as<bool>(), visible);
        }

        // The score is taken from the nested computation object, whose key is "final". A reply
        // without that object is refused.
        rig.backend.on("POST", u"/admin/cbt/attempts/6/grade"_s,
                       FakeReply::json(R"({"success": true, "computation": {"final": 42.5}})"));
        QCOMPARE(rig.await(rig.repo.gradeCbtAttempt(6, u"12"_s)).as<CbtGradeResult>().finalScore, 42.5);

        // A pending plan reads "pending" whatever the server says.
        rig.backend.on("GET", u"/admin/lesson-plans/pending"_s,
                       FakeReply::json(R"({"success": true, "plans": [{"id": 5, "status": "draft"}, 7]})"));
        const QList<LessonPlanSummary> pending =
            rig.await(rig.repo.listPendingLessonPlans()).as<QList<LessonPlanSummary>>();
        // The bare 7 is skipped, so one plan remains, and its status is checked below against the
        // "draft" the server sent.
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending[0].status, u"pending"_s);

        rig.backend.on("POST", u"/admin/lesson-plans/upload"_s, FakeReply::json(R"({"success": true, "plan_id": 14})"));
        QCOMPARE(rig.await(rig.repo.uploadLessonPlan({}, 2, u"r-1"_s, rig.file)).as<LessonPlanUploadResult>().planId,
                 14);

        rig.backend.on("GET", u"/admin/lesson-plans/bulk-download/history"_s,
                       FakeReply::json(R"({"success": true, "logs": [{"id": 3, "plan_count": 14}]})"));
        // value(0) gives a default entry when the list is empty, so a failed read shows up as a
        // wrong count and does not stop the program.
        QCOMPARE(rig.await(rig.repo.bulkDownloadHistory()).as<QList<BulkDownloadEntry>>().value(0).planCount, 14);

        // The same rule as for classes: null and 3 are turned into text and kept.
        rig.backend.on("GET", u"/admin/fee/payment-methods"_s,
                       FakeReply::json(R"({"success": true, "payment_methods": ["Cash", null, 3]})"));
        QCOMPARE(rig.await(rig.repo.listFeePaymentMethods()).as<QStringList>(),
                 (QStringList{u"Cash"_s, u"null"_s, u"3"_s}));

        // The reply holds just the total. The flag falls back to false, the other amount to 0 and
        // the status to "No bill", so a total of 5000 does not by itself make the result say that
        // a bill exists.
        rig.backend.on("GET", u"/admin/fee/balance/12"_s, FakeReply::json(R"({"success": true, "term_total": 5000})"));
        QCOMPARE(rig.await(rig.repo.getFeeBalance(12, {}, {})).as<FeeBalance>(),
                 (FeeBalance{false, 5000, 0, u"No bill"_s}));

        // A cursor of 120.0 reads as 120, and a reply without one leaves it unset, which is the
        // sign that no further page is announced. The entry is read the same way in both cases.
        for (const auto& [reply, cursor] :
             {std::pair{R"({"success": true, "data": [{"id": 7}], "next_cursor": 120.0})", std::optional<qint64>(120)},
              std::pair{R"({"success": true, "data": [{"id": 7}]})", std::optional<qint64>()}}) {
            rig.backend.on("GET", u"/admin/activity-log"_s, FakeReply::json(reply));
            const ActivityLogPage page = rig.await(rig.repo.fetchActivityLog()).as<ActivityLogPage>();
            QCOMPARE(page.entries.size(), 1);
            QCOMPARE(page.nextCursor, cursor);
        }

        rig.backend.on("GET", u"/admin/inventory/3"_s,
                       FakeReply::json(R"({"status": "success", "data": {"id": 3, "item_name": "Chalk"}})"));
        QCOMPARE(rig.await(rig.repo.getInventoryItem(3)).as<InventoryItem>().itemName, u"Chalk"_s);

        // The segment total remains the server's text "18/20", while the overall figures are
        // numbers of their own and are not worked out from it.
        rig.backend.on("POST", u"/admin/staff/appraisal/upload"_s,
                       FakeReply::json(R"({"status": "success", "segment_total": "18/20", "overall_obtained": 18,
                                           "overall_possible": 20})"));
        QCOMPARE(rig.await(rig.repo.uploadAppraisalScores({1, 2}, u"General Appraisal"_s, rig.file))
                     .as<AppraisalUploadResult>(),
                 (AppraisalUploadResult{u"18/20"_s, 18, 20}));
    }
};

// QCoreApplication supplies the event loop that the client's network access and waitFor depend on,
// without a display. Since this macro defines main, the file has to be built as a program of its
// own.
QTEST_GUILESS_MAIN(TstStaffRepository)
#include "tst_staff_repository.moc"
