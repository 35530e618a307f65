// Fuzz target for every reader of server replies in app/: the records' readers, called on a parsed reply, and
// the repository operations, which read their reply over the fake HTTP backend with the real client. Any
// reply must give a record, or the reader's own failure (StaffParseError, NotificationParseError), in at most
// 10 ms for a reply under 64 KB; never a crash, a sanitizer report or another exception.
//
// An input is [reader: 2 bytes (readerOf)][mode: 1 byte][rest]. Mode 0 (a quarter of the modes) sends the rest as the
// reply; the others take the reader's seed reply number rest[0] and change it field by field as the next bytes
// choose (a key dropped, a value of another kind, a number as text, null in a list, huge and negative numbers,
// long, odd and ill-formed text, deep nesting). Seeds are the demo backend's replies, one folder per reader
// (fuzz_corpus/<reader>/), which also keeps every reply that once failed: the corpus is replayed first.
//
// A reader added to app/ gets its row in kReaders below in the same change.

#include <time.h>
#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/api/api_client.h"
#include "core/api/list_reply_reader.h"
#include "core/api/reply_classifier.h"
#include "core/auth/auth_repository.h"
#include "core/auth/session_body.h"
#include "core/auth/token_store.h"
#include "core/format/json_fields.h"
#include "core/notifications/notification_repository.h"
#include "core/platform/folders.h"
#include "fuzz_driver.h"
#include "shells/parent/data/parent_repository.h"
#include "shells/proprietor/data/proprietor_inventory.h"
#include "shells/proprietor/data/proprietor_inventory_providers.h"
#include "shells/proprietor/data/proprietor_repository.h"
#include "shells/staff/data/academic/academic_api.h"
#include "shells/staff/data/admin/permission_repository.h"
#include "shells/staff/data/assessment/assessment_draft.h"
#include "shells/staff/data/messaging/announcement_repository.h"
#include "shells/staff/data/records/school_records_api.h"
#include "shells/staff/data/report_card/report_card_rules.h"
#include "shells/staff/data/results/results_analysis.h"
#include "shells/staff/data/results/results_exports.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/data/staff_repository.h"
#include "shells/staff/data/subject_repository.h"
#include "shells/student/data/student_records.h"
#include "shells/student/data/student_repository.h"
#include "tests/support/fake_backend.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/test_clock.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

using namespace zorvi;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

constexpr auto kReaderBudget = 10ms;
// An operation's reading cannot be timed apart from the client's own work besides decoding (building the
// request and its multipart form, the event loop's turns, the sign-in's writes to the credential store): its
// budget only tells a reader that hangs or grows out of bounds.
constexpr auto kOperationBudget = 50ms;
constexpr qsizetype kTimedReplyLimit = 64 * 1024;

// The failure a reader may raise instead of returning.
enum class Allowed { Nothing, StaffParse, NotificationParse };

[[noreturn]] void fail(const char* what);

struct Backend;
using DirectRead = void (*)(const Json&);
using Operation = QCoro::Task<> (*)(Backend*);

struct Reader {
    const char* name;  // its corpus folder
    Allowed allowed;
    DirectRead read = nullptr;      // a reader called on the parsed reply
    Operation operation = nullptr;  // or an operation sent to the fake backend
};

// ---------------------------------------------------------------------------------------------------------
// The repositories, against the fake backend, whose every reply is the reply of the run.

QCoro::Task<std::optional<QString>> fuzzToken() {
    co_return u"fuzz-token"_s;
}

QCoro::Task<bool> signedOut() {
    co_return true;
}

struct Backend {
    std::unique_ptr<test::FakeBackend> server = startedServer();
    std::shared_ptr<ApiClient> api =
        std::make_shared<ApiClient>(server->baseUrl(), &signedOut, &fuzzToken,
                                    ApiClient::Options{.connectTimeout = 5s, .sendTimeout = 5s, .receiveTimeout = 5s});
    std::shared_ptr<test::TestClock> clock = std::make_shared<test::TestClock>();
    test::MemorySecureStorage storage;
    std::shared_ptr<TokenStore> tokens = std::make_shared<TokenStore>(storage, clock.get());
    StaffRepository staff{api};
    StudentRepository student{api, clock};
    NotificationRepository notifications{api};
    std::shared_ptr<AuthRepository> auth = std::make_shared<AuthRepository>(api, tokens);
    SubjectRepository subjects{api};
    AnnouncementRepository announcements{api};
    AcademicApi academic{api};
    PermissionRepository permissions{api};
    ParentRepository parent{api};
    ProprietorRepository proprietor{api};
    QTemporaryDir folder;
    LocalFile upload = uploadFile(folder);
    SchoolRecordsApi records{
        api, clock, std::make_shared<StandardFolders>(folder.filePath(u"documents"_s), folder.filePath(u"tmp"_s))};

    static std::unique_ptr<test::FakeBackend> startedServer() {
        auto server = std::make_unique<test::FakeBackend>();
        if (!server->start()) {
            std::fprintf(stderr, "The fake backend could not start.\n");
            std::abort();
        }
        return server;
    }
    static LocalFile uploadFile(const QTemporaryDir& folder) {
        const QString path = folder.filePath(u"upload.csv"_s);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("a,b\n1,2\n") < 0) {
            std::abort();
        }
        return {path, u"upload.csv"_s};
    }
};

Backend& backend() {
    static int argc = 1;
    static char name[] = "fuzz_readers";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Backend instance;
    return instance;
}

template <typename T>
QCoro::Task<> settle(QCoro::Task<T> task) {
    (void)co_await std::move(task);
}

// ---------------------------------------------------------------------------------------------------------
// Readers that take more than the reply: the rest of their input is fixed here.

template <typename T>
void record(const Json& json) {
    (void)T::fromJson(json);
}

void attemptStart(const Json& reply) {
    static const auto clock = std::make_shared<test::TestClock>();
    (void)AttemptStart::fromJson(reply, clock).remaining();
}

void assessmentProfile(const Json& profile) {
    const AssessmentProfile read = AssessmentProfile::fromServer(profile, 3);
    // The editor's draft of a loaded profile, checked and sent back as it is.
    const AssessmentDraft draft = AssessmentDraft::fromProfile(read);
    (void)draft.validate();
    (void)draft.payload().dump();
    (void)read.activeOrdered();
    (void)read.flatSkills();
    for (const double score : {-1.0, 0.0, 49.5, 100.0, 1e300}) {
        (void)read.gradeFor(score);
    }
}

void resultScores(const Json& scores) {
    const ResultRow row = ResultRow::fromScores(scores, 7, u"Maths"_s, u"First Term"_s, u"2025/2026"_s);
    (void)defaultAssessmentProfile().totalOf(row);
}

// The class performance report as the analysis reads it: its figures, grade distribution and rows.
void classPerformance(const Json& reply) {
    const AssessmentProfile& profile = defaultAssessmentProfile();
    const Json& body = performanceBody(reply);
    const QList<Json> ranking = rankingEntries(body);
    (void)classFigures(body, ranking);
    (void)gradeDistribution(ranking, profile);
    for (int i = 0; i < ranking.size(); ++i) {
        (void)rankOf(ranking[i], i);
        (void)lenientNumber(memberOrNull(ranking[i], "average_score"));
        (void)lenientNumber(memberOrNull(ranking[i], "total_score"));
        (void)gradeAndRemarkOf(ranking[i], profile, true);
    }
}

// The same report as the ranking export reads it (another action of the user, timed on its own).
void classRankingCsv(const Json& reply) {
    if (const std::optional<CsvWriter> csv =
            classRankingCsv(reply, u"JSS 1"_s, u"First Term"_s, u"2025/2026"_s, defaultAssessmentProfile())) {
        (void)csv->toUtf8();
    }
}

// One student's results with the class report beside them, as the student export reads them.
void studentResults(const Json& reply) {
    const QList<Json> subjects = studentResultSubjects(reply);
    const std::optional<Json> classBody =
        reply.contains("class") ? std::optional<Json>(reply.at("class")) : std::nullopt;
    const StudentReportFigures figures = studentReportFigures(7, subjects, classBody);
    const StudentReportSubject student{7, u"Ada"_s, u"JSS 1"_s, u"First Term"_s, u"2025/2026"_s};
    (void)studentReportCsv(student, subjects, figures, defaultAssessmentProfile()).toUtf8();
}

// A count below zero only where the reply sent one (a number beyond 64 bits once wrapped round to one).
void reportCardContext(const Json& reply) {
    const ApiResult<ReportCardContext> read = reportCardContextFrom(ApiResult<Json>(reply));
    if (!read.isSuccess()) {
        return;
    }
    const ReportCardContext& context = read.data();
    const std::pair<const char*, qint64> counts[] = {{"number_in_class", context.numberInClass},
                                                     {"times_present", context.timesPresent},
                                                     {"times_school_opened", context.timesSchoolOpened}};
    for (const auto& [key, count] : counts) {
        if (count < 0 && !fieldText(reply.at("data"), key).trimmed().startsWith(u'-')) {
            fail((std::string("a negative count from a reply without one: ") + key).c_str());
        }
    }
}

void termSession(const Json& settings) {
    (void)TermSession::fromSettings(settings);
}

void staffOptions(const Json& items) {
    for (const StaffOption& option : readStaffOptions(items)) {
        (void)option.label();
    }
}

void assessmentSections(const Json& reply) {
    const AssessmentSections sections = AssessmentSections::fromData(&reply);
    (void)sections.document().dump();
}

void sessionBody(const Json& reply) {
    (void)SessionBody::parse(reply);
}

void sessionChild(const Json& child) {
    (void)SessionBody::parseChild(child);
}

void notificationList(const Json& reply) {
    (void)NotificationRepository::parseList(reply);
}

void notificationCount(const Json& reply) {
    (void)NotificationRepository::parseCount(reply);
}

void notificationMedia(const Json& reply) {
    (void)NotificationRepository::parseMedia(reply);
}

void parentChild(const Json& child) {
    (void)Child::fromJson(child).initials();
}

// Its one documented failure is a non-number id, which the list reader skips.
void classTeacher(const Json& teacher) {
    try {
        (void)ClassTeacher::fromJson(teacher);
    } catch (const ParentParseError&) {
    }
}

void proprietorStatements(const Json& reply) {
    (void)proprietor::StatementItem::listFrom(reply);
}

void proprietorDocuments(const Json& reply) {
    (void)proprietor::ProprietorDocument::listFrom(reply);
}

// The inventory tab's records refuse a number key that holds anything else (its list then fails whole): that
// is their one documented failure.
template <typename T>
void proprietorInventoryRecord(const Json& json) {
    try {
        (void)T::fromJson(json);
    } catch (const std::runtime_error&) {
    }
}

// A list read from a reply's bytes gives the elements the whole tree gives, or leaves the reply to it.
void listReplyElements(const Json& reply) {
    const QByteArray bytes = QByteArray::fromStdString(reply.dump(-1, ' ', false, Json::error_handler_t::replace));
    Json given = Json::array();
    if (!reply::readListElements(bytes, "data", [&given](const Json& element) { given.push_back(element); })) {
        return;
    }
    const std::optional<Json> tree = reply::parseJson(bytes);
    const Json* success = tree ? presentField(*tree, "success") : nullptr;
    if (!success || *success != Json(true)) {
        fail("a list read from a reply whose success is not true");
    }
    Json elements = Json::array();
    const Json* list = presentField(*tree, "data");
    for (const Json& element : list && list->is_array() ? *list : Json::array()) {
        if (element.is_object()) {
            elements.push_back(element);
        }
    }
    if (given.dump() != elements.dump()) {
        fail("a list read from the bytes that differs from the whole tree's");
    }
    // Cut as small as it can be: read the same or declined.
    std::vector<Json> pieces(3, Json::array());
    const int count = reply::readListElementsInPieces(
        bytes, "data", 3, [&pieces](int piece, const Json& element) { pieces[std::size_t(piece)].push_back(element); },
        1);
    Json joined = Json::array();
    for (int piece = 0; piece < count; ++piece) {
        joined.insert(joined.end(), pieces[std::size_t(piece)].begin(), pieces[std::size_t(piece)].end());
    }
    if (count > 0 && joined.dump() != elements.dump()) {
        fail("a list read in pieces that differs from the whole tree's");
    }
}

#define RECORD(T, allowed) \
    { #T, Allowed::allowed, &record < T> }
#define PARENT_OP(name, call)                                                                                  \
    {                                                                                                          \
        "ParentRepository." name, Allowed::Nothing, nullptr, [](Backend* b) { return settle(b->parent.call); } \
    }
#define PROPRIETOR_OP(name, call)                                                                                      \
    {                                                                                                                  \
        "ProprietorRepository." name, Allowed::Nothing, nullptr, [](Backend* b) { return settle(b->proprietor.call); } \
    }
#define STAFF_OP(name, call)                                                                                    \
    {                                                                                                           \
        "StaffRepository." name, Allowed::StaffParse, nullptr, [](Backend* b) { return settle(b->staff.call); } \
    }

const Reader kReaders[] = {
    // Records of the staff workspace.
    RECORD(FeeRecord, StaffParse),
    RECORD(FeeBalance, StaffParse),
    RECORD(AttendanceRecord, StaffParse),
    RECORD(AssessmentFreeze, StaffParse),
    RECORD(CommunicationEntry, StaffParse),
    RECORD(BroadcastResult, StaffParse),
    RECORD(PendingReportCard, StaffParse),
    RECORD(ReportCardDraft, StaffParse),
    RECORD(ReportCardApprovalResult, StaffParse),
    RECORD(QrStatistics, StaffParse),
    RECORD(QrClassCoverage, StaffParse),
    RECORD(QrStatusResponse, StaffParse),
    RECORD(QrGenerateStudentEntry, StaffParse),
    RECORD(QrGenerateResult, StaffParse),
    RECORD(QrResendResult, StaffParse),
    RECORD(QrRetryResult, StaffParse),
    RECORD(QrClearResult, StaffParse),
    RECORD(QrDeleteResult, StaffParse),
    RECORD(QrFailedDelivery, StaffParse),
    RECORD(QrStudentStatus, StaffParse),
    RECORD(ActivityLogEntry, StaffParse),
    RECORD(IncomeRecord, StaffParse),
    RECORD(ExpenseRecord, StaffParse),
    RECORD(ReportGenerationResult, StaffParse),
    RECORD(LessonPlanSummary, StaffParse),
    RECORD(LessonStep, StaffParse),
    RECORD(LessonPlanAttachment, StaffParse),
    RECORD(DeletedAttachment, StaffParse),
    RECORD(LessonPlanDetail, StaffParse),
    RECORD(LessonPlanUploadResult, StaffParse),
    RECORD(AssessmentComponent, StaffParse),
    RECORD(GradeBand, StaffParse),
    RECORD(SkillGroup, StaffParse),
    RECORD(SkillScale, StaffParse),
    RECORD(AssessmentLayout, StaffParse),
    RECORD(CbtExam, StaffParse),
    RECORD(CbtAttempt, StaffParse),
    RECORD(CbtGradeResult, StaffParse),
    RECORD(CbtMissedQuestion, StaffParse),
    RECORD(CbtAnalysis, StaffParse),
    RECORD(CbtQuestion, StaffParse),
    RECORD(StaffAnnouncement, StaffParse),
    RECORD(ClassStudent, StaffParse),
    RECORD(Subject, StaffParse),
    RECORD(MyClassTeacher, StaffParse),
    RECORD(SignatureStatus, StaffParse),
    RECORD(ActiveStaff, StaffParse),
    RECORD(PermissionCatalogue, Nothing),
    RECORD(StaffPermissionsSnapshot, Nothing),
    RECORD(PermissionScopeResult, Nothing),
    RECORD(MotivationalSlot, StaffParse),
    RECORD(MotivationalSettings, StaffParse),
    RECORD(AppraisalFactor, StaffParse),
    RECORD(AppraisalFactorImportError, StaffParse),
    RECORD(AppraisalFactorImportResult, StaffParse),
    RECORD(AppraisalUploadResult, StaffParse),
    RECORD(AppraisalReportResult, StaffParse),
    RECORD(InventoryItem, StaffParse),
    RECORD(InventoryMovement, StaffParse),
    RECORD(BulkDownloadEntry, StaffParse),
    RECORD(BulkDownloadStatus, StaffParse),
    {"AssessmentProfile", Allowed::StaffParse, &assessmentProfile},
    {"ResultRow", Allowed::StaffParse, &resultScores},
    {"ClassPerformance", Allowed::StaffParse, &classPerformance},
    {"ClassRankingCsv", Allowed::StaffParse, &classRankingCsv},
    {"StudentResults", Allowed::StaffParse, &studentResults},
    {"ReportCardContext", Allowed::StaffParse, &reportCardContext},
    {"TermSession", Allowed::StaffParse, &termSession},
    {"StaffOptions", Allowed::StaffParse, &staffOptions},
    {"AssessmentSections", Allowed::StaffParse, &assessmentSections},
    // Records of the student workspace: reading never fails.
    RECORD(Student, Nothing),
    RECORD(StudentExam, Nothing),
    {"AttemptStart", Allowed::Nothing, &attemptStart},
    {"StudentCbtQuestion", Allowed::Nothing, &record<student::CbtQuestion>},
    RECORD(MissedQuestion, Nothing),
    RECORD(AttemptAnalysis, Nothing),
    RECORD(ExamPracticeOption, Nothing),
    RECORD(StandalonePracticeOption, Nothing),
    RECORD(PracticeOptions, Nothing),
    RECORD(EssayPaper, Nothing),
    // The core: notifications and the session.
    RECORD(AppNotification, NotificationParse),
    RECORD(BroadcastAttachment, NotificationParse),
    {"NotificationList", Allowed::NotificationParse, &notificationList},
    {"NotificationCount", Allowed::NotificationParse, &notificationCount},
    {"NotificationMedia", Allowed::NotificationParse, &notificationMedia},
    {"SessionBody", Allowed::Nothing, &sessionBody},
    {"ListReplyElements", Allowed::Nothing, &listReplyElements},
    {"SessionChild", Allowed::Nothing, &sessionChild},
    // Records of the parent workspace: only the class teacher's can fail.
    {"Child", Allowed::Nothing, &parentChild},
    {"ParentFeeBalance", Allowed::Nothing, &record<parent::FeeBalance>},
    RECORD(FeePayment, Nothing),
    RECORD(PaystackInitResult, Nothing),
    RECORD(PaystackStatus, Nothing),
    RECORD(ChildSubjectResult, Nothing),
    RECORD(ResultPdf, Nothing),
    RECORD(ChildAttendanceRecord, Nothing),
    RECORD(ChildAttendanceAnalytics, Nothing),
    RECORD(Announcement, Nothing),
    {"ClassTeacher", Allowed::Nothing, &classTeacher},
    RECORD(ChildCommunicationEntry, Nothing),
    RECORD(ChildQrCode, Nothing),

    // Operations of the staff workspace whose result is read from the reply.
    STAFF_OP("fetchSettings", fetchSettings()),
    STAFF_OP("listClasses", listClasses()),
    STAFF_OP("listSubjects", listSubjects()),
    STAFF_OP("listClassStudents", listClassStudents(u"JSS 1"_s)),
    STAFF_OP("listMyClassTeachers", listMyClassTeachers()),
    STAFF_OP("listAttendance", listAttendance(u"JSS 1"_s)),
    STAFF_OP("updateAttendance", updateAttendance(7, u"present"_s)),
    STAFF_OP("listStudentCommunications", listStudentCommunications(7)),
    STAFF_OP("sendBroadcast", sendBroadcast(u"Title"_s, u"Text"_s, u"all"_s, std::nullopt, std::nullopt, {})),
    STAFF_OP("listDocuments", listDocuments()),
    STAFF_OP("qrStatus", qrStatus()),
    STAFF_OP("qrFailedDeliveries", qrFailedDeliveries()),
    STAFF_OP("qrGenerate", qrGenerate()),
    STAFF_OP("qrResend", qrResend({7})),
    STAFF_OP("qrRetryFailed", qrRetryFailed()),
    STAFF_OP("qrClearFailed", qrClearFailed()),
    STAFF_OP("qrDelete", qrDelete(7)),
    STAFF_OP("qrStatusForStudent", qrStatusForStudent(7)),
    STAFF_OP("fetchClassScores", fetchClassScores(u"JSS 1"_s, u"Maths"_s, u"First Term"_s, u"2025/2026"_s)),
    STAFF_OP("listStudentResultRows", listStudentResultRows(7, u"First Term"_s, u"2025/2026"_s)),
    STAFF_OP("fetchAssessmentProfile", fetchAssessmentProfile(u"JSS 1"_s, u"First Term"_s, u"2025/2026"_s)),
    STAFF_OP("listPendingReportCards", listPendingReportCards()),
    STAFF_OP("getReportCardDraft", getReportCardDraft(7)),
    STAFF_OP("approveReportCard", approveReportCard({})),
    STAFF_OP("teacherSignatureExists", teacherSignatureExists(u"7"_s)),
    STAFF_OP("loadAssessmentSections", loadAssessmentSections()),
    STAFF_OP("saveAssessmentSections", saveAssessmentSections(Json::object())),
    STAFF_OP("loadSectionProfile", loadSectionProfile(u"junior"_s)),
    STAFF_OP("listAssessmentFreezes", listAssessmentFreezes()),
    STAFF_OP("listCbtExams", listCbtExams()),
    STAFF_OP("createCbtExam", createCbtExam({})),
    STAFF_OP("setCbtEssayVisibility", setCbtEssayVisibility(7, true)),
    STAFF_OP("listCbtQuestions", listCbtQuestions(7)),
    STAFF_OP("listCbtAttempts", listCbtAttempts(7)),
    STAFF_OP("gradeCbtAttempt", gradeCbtAttempt(7, u"10"_s)),
    STAFF_OP("fetchCbtAttemptAnalysis", fetchCbtAttemptAnalysis(7)),
    STAFF_OP("listMyLessonPlans", listMyLessonPlans(7)),
    STAFF_OP("listPendingLessonPlans", listPendingLessonPlans()),
    STAFF_OP("listLessonPlanLibrary", listLessonPlanLibrary({})),
    STAFF_OP("getLessonPlan", getLessonPlan(7)),
    STAFF_OP("uploadLessonPlan", uploadLessonPlan({}, 7, u"request-1"_s, b->upload)),
    STAFF_OP("bulkDownloadStatus", bulkDownloadStatus()),
    STAFF_OP("bulkDownloadHistory", bulkDownloadHistory()),
    STAFF_OP("motivationalSlots", motivationalSlots()),
    STAFF_OP("listFees", listFees({})),
    STAFF_OP("listStudentFees", listStudentFees(7, u"First Term"_s, u"2025/2026"_s)),
    STAFF_OP("getFeeBalance", getFeeBalance(7, u"First Term"_s, u"2025/2026"_s)),
    STAFF_OP("deleteFee", deleteFee(7)),
    STAFF_OP("listFeePaymentMethods", listFeePaymentMethods()),
    STAFF_OP("listIncomes", listIncomes(50)),
    STAFF_OP("listExpenses", listExpenses(50)),
    STAFF_OP("listIncomeCategories", listIncomeCategories()),
    STAFF_OP("generateTermReport", generateTermReport(u"First Term"_s, u"2025/2026"_s)),
    STAFF_OP("generateMonthlyReport", generateMonthlyReport(2026, 1)),
    STAFF_OP("fetchActivityLog", fetchActivityLog()),
    STAFF_OP("listActiveStaffForPermissions", listActiveStaffForPermissions()),
    STAFF_OP("listAppraisalFactors", listAppraisalFactors()),
    STAFF_OP("addAppraisalFactor", addAppraisalFactor(u"core"_s, u"Punctuality"_s)),
    STAFF_OP("importAppraisalFactors", importAppraisalFactors(b->upload)),
    STAFF_OP("uploadAppraisalScores",
             uploadAppraisalScores({1, 2, u"First Term"_s, u"2025/2026"_s}, u"core"_s, b->upload)),
    STAFF_OP("generateAppraisalReport", generateAppraisalReport({1, 2, u"First Term"_s, u"2025/2026"_s}, 2)),
    STAFF_OP("listInventoryItems", listInventoryItems()),
    STAFF_OP("getInventoryItem", getInventoryItem(7)),
    STAFF_OP("listInventoryHistory", listInventoryHistory(7)),
    {"SubjectRepository.create", Allowed::StaffParse, nullptr,
     [](Backend* b) { return settle(b->subjects.create(u"Maths"_s)); }},
    {"AnnouncementRepository.listAll", Allowed::StaffParse, nullptr,
     [](Backend* b) { return settle(b->announcements.listAll()); }},
    {"PermissionRepository.fetchCatalogue", Allowed::Nothing, nullptr,
     [](Backend* b) { return settle(b->permissions.fetchCatalogue()); }},
    {"PermissionRepository.fetchStaffPermissions", Allowed::Nothing, nullptr,
     [](Backend* b) { return settle(b->permissions.fetchStaffPermissions(7)); }},
    {"PermissionRepository.grant", Allowed::Nothing, nullptr,
     [](Backend* b) { return settle(b->permissions.grant(7, {u"fee.manage"_s})); }},
    {"PermissionRepository.revoke", Allowed::Nothing, nullptr,
     [](Backend* b) { return settle(b->permissions.revoke(7, {u"fee.manage"_s})); }},
    {"PermissionRepository.setScope", Allowed::Nothing, nullptr,
     [](Backend* b) { return settle(b->permissions.setScope(7, std::nullopt)); }},
    {"AcademicApi.listClassTeachers", Allowed::StaffParse, nullptr,
     [](Backend* b) { return settle(b->academic.listClassTeachers()); }},
    {"AcademicApi.listActiveStaff", Allowed::StaffParse, nullptr,
     [](Backend* b) { return settle(b->academic.listActiveStaff()); }},
    {"AcademicApi.listSubjectTeachers", Allowed::StaffParse, nullptr,
     [](Backend* b) { return settle(b->academic.listSubjectTeachers()); }},
    {"AcademicApi.listSupervisorAssignments", Allowed::StaffParse, nullptr,
     [](Backend* b) { return settle(b->academic.listSupervisorAssignments()); }},
    {"AcademicApi.assignClassTeacher", Allowed::StaffParse, nullptr,
     [](Backend* b) { return settle(b->academic.assignClassTeacher(u"JSS 1"_s, 7)); }},
    // The school records' request layer: its operations never throw.
    {"SchoolRecordsApi.students", Allowed::Nothing, nullptr, [](Backend* b) { return settle(b->records.students()); }},
    {"SchoolRecordsApi.staff", Allowed::Nothing, nullptr, [](Backend* b) { return settle(b->records.staff()); }},
    {"SchoolRecordsApi.parents", Allowed::Nothing, nullptr, [](Backend* b) { return settle(b->records.parents()); }},
    {"SchoolRecordsApi.links", Allowed::Nothing, nullptr, [](Backend* b) { return settle(b->records.links()); }},
    {"SchoolRecordsApi.student", Allowed::Nothing, nullptr, [](Backend* b) { return settle(b->records.student(7)); }},
    {"SchoolRecordsApi.createStaff", Allowed::Nothing, nullptr,
     [](Backend* b) { return settle(b->records.createStaff(Json{{"full_name", "Ada"}})); }},
    {"SchoolRecordsApi.upload", Allowed::Nothing, nullptr,
     [](Backend* b) { return settle(b->records.upload(u"/admin/staff/bulk-upload"_s, b->upload.path)); }},
    {"fetchReportCardContext", Allowed::StaffParse, nullptr,
     [](Backend* b) { return settle(fetchReportCardContext(b->api, 7, u"First Term"_s, u"2025/2026"_s)); }},
    // The student workspace: its operations never throw.
    {"StudentRepository.login", Allowed::Nothing, nullptr,
     [](Backend* b) { return settle(b->student.login(u"ADM/1"_s, u"2012-01-05"_s)); }},
    {"StudentRepository.listExams", Allowed::Nothing, nullptr,
     [](Backend* b) { return settle(b->student.listExams(7)); }},
    {"StudentRepository.startAttempt", Allowed::Nothing, nullptr,
     [](Backend* b) { return settle(b->student.startAttempt(u"request-1"_s, 7, 7)); }},
    {"StudentRepository.fetchAttemptQuestions", Allowed::Nothing, nullptr,
     [](Backend* b) { return settle(b->student.fetchAttemptQuestions(7)); }},
    {"StudentRepository.syncAnswers", Allowed::Nothing, nullptr,
     [](Backend* b) { return settle(b->student.syncAnswers(7, {{7, u"A"_s}})); }},
    {"StudentRepository.submitAttempt", Allowed::Nothing, nullptr,
     [](Backend* b) { return settle(b->student.submitAttempt(7)); }},
    {"StudentRepository.fetchAnalysis", Allowed::Nothing, nullptr,
     [](Backend* b) { return settle(b->student.fetchAnalysis(7)); }},
    {"StudentRepository.fetchEssayPaper", Allowed::Nothing, nullptr,
     [](Backend* b) { return settle(b->student.fetchEssayPaper(7)); }},
    {"StudentRepository.fetchPracticeOptions", Allowed::Nothing, nullptr,
     [](Backend* b) { return settle(b->student.fetchPracticeOptions(7)); }},
    // The core: notifications and the session.
    {"NotificationRepository.fetchNotifications", Allowed::NotificationParse, nullptr,
     [](Backend* b) { return settle(b->notifications.fetchNotifications()); }},
    {"NotificationRepository.fetchUnreadCount", Allowed::NotificationParse, nullptr,
     [](Backend* b) { return settle(b->notifications.fetchUnreadCount()); }},
    {"NotificationRepository.fetchBroadcastMedia", Allowed::NotificationParse, nullptr,
     [](Backend* b) { return settle(b->notifications.fetchBroadcastMedia(7)); }},
    {"NotificationRepository.markRead", Allowed::NotificationParse, nullptr,
     [](Backend* b) { return settle(b->notifications.markRead(7)); }},
    {"AuthRepository.login", Allowed::Nothing, nullptr,
     [](Backend* b) { return settle(b->auth->login(u"08030000000"_s, u"secret"_s)); }},
    {"AuthRepository.changePassword", Allowed::Nothing, nullptr,
     [](Backend* b) { return settle(b->auth->changePassword(u"old secret"_s, u"new secret"_s)); }},
    {"AuthRepository.switchShell", Allowed::Nothing, nullptr,
     [](Backend* b) { return settle(b->auth->switchShell(u"parent"_s)); }},
    // Records of the proprietor workspace: their readers never throw.
    {"ProprietorDashboard", Allowed::Nothing, &record<proprietor::ProprietorDashboard>},
    {"ProprietorAttendanceSummary", Allowed::Nothing, &record<proprietor::AttendanceSummary>},
    {"ProprietorResultsSummary", Allowed::Nothing, &record<proprietor::ResultsSummary>},
    {"ProprietorEnrolmentData", Allowed::Nothing, &record<proprietor::EnrolmentData>},
    {"ProprietorClassPerformance", Allowed::Nothing, &record<proprietor::ClassPerformance>},
    {"ProprietorFeesSummary", Allowed::Nothing, &record<proprietor::FeesSummary>},
    {"ProprietorStatementItems", Allowed::Nothing, &proprietorStatements},
    {"ProprietorDocuments", Allowed::Nothing, &proprietorDocuments},
    {"ProprietorInventoryRow", Allowed::Nothing, &proprietorInventoryRecord<proprietor::InventoryRow>},
    {"ProprietorInventoryMove", Allowed::Nothing, &proprietorInventoryRecord<proprietor::InventoryMove>},
    {"ProprietorInventoryFilters", Allowed::Nothing, &record<proprietor::InventoryFilters>},
    {"ProprietorInventoryReport", Allowed::Nothing, &proprietorInventoryRecord<proprietor::InventoryReport>},
    {"AuthRepository.fetchMyPermissions", Allowed::Nothing, nullptr,
     [](Backend* b) { return settle(b->auth->fetchMyPermissions()); }},
    // The parent workspace: its operations never throw.
    PARENT_OP("childFeeBalance", childFeeBalance(7)),
    PARENT_OP("childFeeHistory", childFeeHistory(7)),
    PARENT_OP("initiatePayment", initiatePayment(7, 5000, u"School Fees"_s, u"First Term"_s, u"2025/2026"_s)),
    PARENT_OP("paymentStatus", paymentStatus(u"ZA-1"_s)),
    PARENT_OP("schoolSettings", schoolSettings()),
    PARENT_OP("childResults", childResults(7, u"First Term"_s, u"2025/2026"_s)),
    PARENT_OP("childResultPdfs", childResultPdfs(7)),
    PARENT_OP("childAttendance", childAttendance(7, u"First Term"_s, u"2025/2026"_s)),
    PARENT_OP("childAttendanceAnalytics", childAttendanceAnalytics(7)),
    PARENT_OP("allAnnouncements", allAnnouncements()),
    PARENT_OP("latestAnnouncements", latestAnnouncements()),
    PARENT_OP("allClassTeachers", allClassTeachers()),
    PARENT_OP("childCommunications", childCommunications(7)),
    PARENT_OP("publicDocuments", publicDocuments()),
    PARENT_OP("childQrCode", childQrCode(7)),
    // The proprietor workspace: its operations never throw.
    PROPRIETOR_OP("dashboard", dashboard()),
    PROPRIETOR_OP("attendanceSummary", attendanceSummary()),
    PROPRIETOR_OP("resultsSummary", resultsSummary()),
    PROPRIETOR_OP("enrolment", enrolment()),
    PROPRIETOR_OP("classPerformance", classPerformance(u"JS1"_s, u"2025/2026"_s, u"First Term"_s)),
    PROPRIETOR_OP("feesSummary", feesSummary()),
    PROPRIETOR_OP("statementsList", statementsList()),
    PROPRIETOR_OP("documentsList", documentsList()),
    {"ProprietorInventory.report", Allowed::Nothing, nullptr,
     [](Backend* b) { return settle(fetchInventoryReport(b->api, {})); }},
};

#undef RECORD
#undef STAFF_OP
#undef PARENT_OP
#undef PROPRIETOR_OP

constexpr int kReaderCount = static_cast<int>(std::size(kReaders));
// The operations follow the readers called directly in kReaders. An exchange with the fake backend costs a
// hundred direct reads, so one input in 16 goes to an operation: of the random selectors, and of the mutations'
// bases, whatever the corpus holds of each kind (inputWeight).
const int kDirectCount = static_cast<int>(
    std::find_if(std::begin(kReaders), std::end(kReaders), [](const Reader& r) { return r.operation; }) -
    std::begin(kReaders));
constexpr unsigned kOperationShare = 16;

int readerOf(unsigned selector) {
    if (selector % kOperationShare == 0) {
        return kDirectCount + static_cast<int>(selector / kOperationShare % (kReaderCount - kDirectCount));
    }
    // The rank among the selectors left to direct readers: every one is reached, whatever their number.
    return static_cast<int>((selector - selector / kOperationShare - 1) % static_cast<unsigned>(kDirectCount));
}

unsigned selectorOf(int reader) {
    for (unsigned selector = 0; selector <= 0xffff; ++selector) {
        if (readerOf(selector) == reader) {
            return selector;
        }
    }
    std::abort();
}

// ---------------------------------------------------------------------------------------------------------
// Seeds, counts and failures.

struct ReaderState {
    std::vector<Json> seeds;  // parsed, for the field-by-field changes
    long long runs = 0;
};

// How many of the seed inputs go to an operation, and how many to a direct reader.
struct SeedCounts {
    int operations = 0;
    int direct = 0;
} seedCounts;

std::vector<ReaderState>& states() {
    static std::vector<ReaderState> all(kReaderCount);
    return all;
}

// The reply of the run in progress, written out when the run fails.
struct Current {
    const char* reader = nullptr;
    QByteArray reply;
} current;

void saveCurrent() {
    if (!current.reader) {
        return;
    }
    const std::string path = std::string("fuzz-failure-") + current.reader + ".json";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(current.reply.constData(), 1, static_cast<size_t>(current.reply.size()), file);
        std::fclose(file);
        std::fprintf(stderr, "The reply is in %s (reader %s); keep it in fuzz_corpus/%s/ once mended.\n", path.c_str(),
                     current.reader, current.reader);
    }
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "Reader %s: %s\n", current.reader, what);
    saveCurrent();
    std::abort();
}

bool allowedFailure(Allowed allowed) {
    try {
        throw;
    } catch (const StaffParseError&) {
        return allowed == Allowed::StaffParse;
    } catch (const NotificationParseError&) {
        return allowed == Allowed::NotificationParse;
    } catch (...) {
        return false;
    }
}

[[noreturn]] void failOnException() {
    try {
        throw;
    } catch (const std::exception& e) {
        fail((std::string("uncaught exception: ") + e.what()).c_str());
    } catch (...) {
        fail("uncaught exception of an unknown type");
    }
}

// ---------------------------------------------------------------------------------------------------------
// Field-by-field changes of a seed reply, chosen by the input's bytes.

class Choices {
public:
    Choices(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    unsigned byte() { return m_at < m_size ? m_data[m_at++] : 0u; }
    unsigned below(size_t n) { return n == 0 ? 0u : static_cast<unsigned>((byte() << 8 | byte()) % n); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

struct Slot {
    Json* parent;
    Json* node;
    const std::string* key;  // in an object parent
    size_t index;            // in an array parent
};

void collect(Json& node, Json* parent, const std::string* key, size_t index, std::vector<Slot>& out) {
    if (out.size() >= 4096) {
        return;
    }
    out.push_back({parent, &node, key, index});
    if (node.is_object()) {
        for (auto& [childKey, child] : node.items()) {
            collect(child, &node, &childKey, 0, out);
        }
    } else if (node.is_array()) {
        for (size_t i = 0; i < node.size(); ++i) {
            collect(node[i], &node, nullptr, i, out);
        }
    }
}

// Text spliced in where a Json value cannot hold it: numbers beyond every range, nesting below and above the
// client's limit, and ill-formed UTF-8 (which reaches a reader only as the client decodes it: replaced by U+FFFD).
constexpr unsigned kRawChoices = 12;

QByteArray rawValue(unsigned which, bool overHttp) {
    static const char* const numbers[] = {"1e400",
                                          "-1e400",
                                          "123456789012345678901234567890",
                                          "-123456789012345678901234567890",
                                          "-0",
                                          "1E+2",
                                          "0.1e-400",
                                          "18446744073709551616",
                                          "-9223372036854775809"};
    if (which < std::size(numbers)) {
        return numbers[which];
    }
    if (which == std::size(numbers)) {
        return QByteArray(250, '[') + QByteArray(250, ']');
    }
    if (which == std::size(numbers) + 1) {
        return QByteArray(300, '{').replace("{", "{\"a\":") + "1" + QByteArray(300, '}');
    }
    return overHttp ? QByteArray("\"a\xff\xfe\xc3(\xed\xa0\x80z\"") : QByteArray("\"a\xef\xbf\xbd\xef\xbf\xbdz\"");
}

QByteArray marker(unsigned which) {
    return "\x01raw" + QByteArray::number(which) + "\x01";
}

Json kindChange(unsigned which, const Json& old) {
    switch (which % 10) {
        case 0:
            return nullptr;
        case 1:
            return !old.is_boolean() || !old.get<bool>();
        case 2:
            return 0;
        case 3:
            return -1;
        case 4:
            return 2.5;
        case 5:
            return "";
        case 6:
            return "text";
        case 7:
            return Json::array({old});
        case 8:
            return Json::object({{"value", old}});
        default:
            return old.is_string() ? Json(Json::array()) : Json(old.dump());
    }
}

Json extremeNumber(unsigned which) {
    switch (which % 12) {
        case 0:
            return std::numeric_limits<qint64>::max();
        case 1:
            return std::numeric_limits<qint64>::min();
        case 2:
            return std::numeric_limits<quint64>::max();
        case 3:
            return 1e308;
        case 4:
            return -1e308;
        case 5:
            return -1;
        case 6:
            return 9007199254740993ll;
        case 7:
            return 4294967296ll;
        case 8:
            return -2147483649ll;
        case 9:
            return 5e-324;
        case 10:
            return -0.5;
        default:
            return 2147483648ll;
    }
}

Json longText(unsigned which) {
    static const char* const pieces[] = {"x", "é", "€", "😀", "\u202e", " ", "\t\n", "<b>&amp;</b>"};
    const int lengths[] = {1, 255, 4096, 40000};
    std::string text;
    const std::string piece = pieces[which % std::size(pieces)];
    const int length = lengths[(which / std::size(pieces)) % std::size(lengths)];
    while (static_cast<int>(text.size()) < length) {
        text += piece;
    }
    return text;
}

// A changed reply as the server would send it, and, unless text was spliced in, the value the client parses
// from that text: the same one (member order, integer kinds, every double kept; nesting far below the client's
// limit), so it need not be parsed again.
struct Mutation {
    QByteArray text;
    std::optional<Json> parsed;
};

// The seed with 1–6 changes.
Mutation mutated(Json reply, Choices& choices, bool overHttp) {
    std::vector<std::pair<QByteArray, QByteArray>> raw;
    const unsigned changes = 1 + choices.byte() % 6;
    for (unsigned c = 0; c < changes; ++c) {
        std::vector<Slot> slots;
        collect(reply, nullptr, nullptr, 0, slots);
        const Slot slot = slots[choices.below(slots.size())];
        Json& node = *slot.node;
        switch (choices.byte() % 8) {
            case 0:  // the key (or element) dropped
                if (slot.parent && slot.parent->is_object()) {
                    slot.parent->erase(std::string(*slot.key));  // a copy: erasing moves the key's element
                } else if (slot.parent) {
                    slot.parent->erase(slot.index);
                } else {
                    node = Json::object();
                }
                break;
            case 1:
                node = kindChange(choices.byte(), node);
                break;
            case 2:  // a number as text, or a text as a number
                if (node.is_number()) {
                    node = node.dump();
                } else if (node.is_string()) {
                    node = choices.byte() % 2 ? Json(12) : Json("12.50");
                } else {
                    node = "7";
                }
                break;
            case 3:  // null in a list
                if (node.is_array()) {
                    node.insert(node.begin() + choices.below(node.size() + 1), Json(nullptr));
                } else {
                    node = Json::array({nullptr, node});
                }
                break;
            case 4:
                node = extremeNumber(choices.byte());
                break;
            case 5:
                node = longText(choices.byte());
                break;
            case 6: {  // what a Json value cannot hold, spliced into the text
                const unsigned which = choices.below(kRawChoices);
                node = marker(which).toStdString();
                raw.emplace_back(marker(which), rawValue(which, overHttp));
                break;
            }
            default:  // the same list twice (many records), or the value of another key
                if (node.is_array() && node.size() < 2000) {
                    const Json copy = node;
                    node.insert(node.end(), copy.begin(), copy.end());
                } else if (slot.parent && slot.parent->is_object() && !slot.parent->empty()) {
                    node = slot.parent->begin().value();
                }
                break;
        }
    }
    QByteArray text = QByteArray::fromStdString(reply.dump(-1, ' ', false, Json::error_handler_t::replace));
    if (raw.empty()) {
        return {std::move(text), std::move(reply)};
    }
    for (const auto& [from, to] : raw) {
        text.replace(QByteArray::fromStdString(Json(from.toStdString()).dump()), to);
    }
    return {std::move(text), std::nullopt};
}

// ---------------------------------------------------------------------------------------------------------
// Running one reader.

// The time this thread spent, so that a busy machine does not count against a reader (the fake backend's own
// thread is not counted either).
struct ThreadTime {
    using duration = std::chrono::nanoseconds;
    static duration now() {
        timespec spent{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
        return std::chrono::seconds(spent.tv_sec) + std::chrono::nanoseconds(spent.tv_nsec);
    }
};

ThreadTime::duration timeDirect(const Reader& reader, const Json& reply) {
    const auto start = ThreadTime::now();
    try {
        reader.read(reply);
    } catch (...) {
        if (!allowedFailure(reader.allowed)) {
            failOnException();
        }
    }
    return ThreadTime::now() - start;
}

QCoro::Task<> guarded(Operation operation, Backend* b, Allowed allowed) {
    try {
        co_await operation(b);
    } catch (...) {
        if (!allowedFailure(allowed)) {
            failOnException();
        }
    }
}

// The operation's time, and how many requests it sent (the backend records each; cleared every run).
std::pair<ThreadTime::duration, int> timeOperation(const Reader& reader, const QByteArray& reply, int status) {
    Backend& b = backend();
    b.server->clearRequests();
    b.server->setFallback(test::FakeReply::json(status, reply));
    const auto start = ThreadTime::now();
    QCoro::waitFor(guarded(reader.operation, &b, reader.allowed));
    return {ThreadTime::now() - start, b.server->requestCount()};
}

// The client's own decoding of the reply, which an operation's time is not to count (once per request).
ThreadTime::duration timeDecode(const QByteArray& reply, int status) {
    const auto start = ThreadTime::now();
    (void)reply::classifyJsonReply(status, {{"Content-Type", "application/json"}}, reply);
    return ThreadTime::now() - start;
}

// A fixed piece of work, timed beside a slow reader to tell how much slower than at its quietest the machine
// runs at that moment: on a busy virtual machine a thread's clock also counts the time its processor was taken
// away, which made readers of a millisecond appear to take fifteen.
ThreadTime::duration calibrationTime() {
    static const QByteArray sample = [] {
        Json list = Json::array();
        for (int i = 0; i < 40; ++i) {
            list.push_back(Json{{"id", i}, {"name", "Student " + std::to_string(i)}, {"average", 61.25 + i}});
        }
        return QByteArray::fromStdString(Json{{"success", true}, {"data", list}}.dump());
    }();
    const auto start = ThreadTime::now();
    (void)reply::parseJson(sample);
    return ThreadTime::now() - start;
}

// How much slower than at its quietest (over the whole run) the machine ran around a measurement: the
// calibration's mean time before and after it, against its quietest; 1 at the quietest.
struct Slowdown {
    ThreadTime::duration before = calibrationTime();
    double factor() {
        static ThreadTime::duration quietest = ThreadTime::duration::max();
        const ThreadTime::duration after = calibrationTime();
        quietest = std::min({quietest, before, after});
        return std::max(1.0,
                        std::chrono::duration<double>(before + after) / 2.0 / std::chrono::duration<double>(quietest));
    }
};

// A reader over its budget is timed four more times, each time beside the calibration, and judged by its best
// time as it would be on a quiet machine, so that a busy machine does not count against it.
// The budgets' multiplier ("--budget-scale X"): the suite's short run only looks for hangs and runaway growth,
// which a loaded CI machine must not mistake for a reader a little over its budget; the long runs keep 1.
double budgetScale = 1.0;

template <typename Measure>
void checkTime(ThreadTime::duration unscaled, ThreadTime::duration first, qsizetype replySize, Measure measure) {
    const auto budget = std::chrono::duration_cast<ThreadTime::duration>(unscaled * budgetScale);
    if (first <= budget || replySize >= kTimedReplyLimit) {
        return;
    }
    using Ms = std::chrono::duration<double, std::milli>;
    double best = std::chrono::duration_cast<Ms>(first).count();
    const double limit = std::chrono::duration_cast<Ms>(budget).count();
    for (int again = 0; again < 4 && best > limit; ++again) {
        Slowdown slowdown;
        const double taken = std::chrono::duration_cast<Ms>(measure()).count();
        best = std::min(best, taken / slowdown.factor());
    }
    if (qEnvironmentVariableIsSet("ZORVI_FUZZ_TIMES")) {
        std::fprintf(stderr, "%s: %.0f us (as on a quiet machine)\n", current.reader, best * 1000);
    }
    if (best > limit) {
        fail(("took " + std::to_string(best) + " ms on a reply of " + std::to_string(replySize) + " bytes").c_str());
    }
}

const int kStatuses[] = {400, 422, 500, 201, 404};

void runReader(int index, uint8_t mode, const uint8_t* rest, size_t restSize) {
    const Reader& reader = kReaders[index];
    ReaderState& state = states()[static_cast<size_t>(index)];
    const bool overHttp = reader.operation != nullptr;
    QByteArray reply;
    std::optional<Json> parsed;
    if (mode % 4 == 0 || state.seeds.empty()) {
        reply = QByteArray(reinterpret_cast<const char*>(rest), static_cast<qsizetype>(restSize));
    } else {
        Choices choices(rest, restSize);
        const Json& seed = state.seeds[choices.byte() % state.seeds.size()];
        Mutation mutation = mutated(seed, choices, overHttp);
        reply = std::move(mutation.text);
        parsed = std::move(mutation.parsed);
    }
    current = {reader.name, reply};
    if (overHttp) {
        ++state.runs;
        const int status = (mode >> 2) % 8 == 0 ? kStatuses[(mode >> 5) % std::size(kStatuses)] : 200;
        const auto measure = [&] {
            const auto [whole, requests] = timeOperation(reader, reply, status);
            if (whole <= kOperationBudget) {
                return whole;  // within the budget with the decoding counted: no need to time that apart
            }
            const ThreadTime::duration decode = requests * timeDecode(reply, status);
            return whole > decode ? whole - decode : ThreadTime::duration::zero();
        };
        checkTime(kOperationBudget, measure(), reply.size(), measure);
    } else {
        if (!parsed) {
            parsed = reply::parseJson(reply);
        }
        if (!parsed) {
            return;  // the client would not hand it to a reader
        }
        ++state.runs;
        checkTime(kReaderBudget, timeDirect(reader, *parsed), reply.size(),
                  [&] { return timeDirect(reader, *parsed); });
    }
    current.reader = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// The driver's side.

QString corpusFolder(const FuzzOptions& options) {
    for (const auto& [name, value] : options) {
        if (name == u"corpus") {
            return value;
        }
    }
    return qEnvironmentVariable("ZORVI_FUZZ_CORPUS");
}

void readBudgetScale(const FuzzOptions& options) {
    for (const auto& [name, value] : options) {
        bool ok = false;
        const double scale = value.toDouble(&ok);
        if (name == u"budget-scale" && (!ok || scale < 1.0)) {
            std::fprintf(stderr, "fuzz_readers: --budget-scale takes a number of at least 1.\n");
            std::exit(2);
        }
        if (name == u"budget-scale") {
            budgetScale = scale;
        }
    }
}

bool isOperation(const QByteArray& input) {
    return input.size() >= 2 &&
           kReaders[readerOf(static_cast<uint8_t>(input[0]) << 8 | static_cast<uint8_t>(input[1]))].operation;
}

// A seed's share of the mutations: the operations' seeds together get one in kOperationShare.
double inputWeight(const QByteArray& input) {
    return isOperation(input) ? 1.0 / (kOperationShare * std::max(1, seedCounts.operations))
                              : (kOperationShare - 1.0) / (kOperationShare * std::max(1, seedCounts.direct));
}

QByteArray input(int reader, uint8_t mode, const QByteArray& rest) {
    const unsigned selector = selectorOf(reader);
    QByteArray out;
    out.append(static_cast<char>(selector >> 8))
        .append(static_cast<char>(selector & 0xff))
        .append(static_cast<char>(mode));
    return out + rest;
}

// Every corpus reply as it is, then as the seed of changes (a few fixed choices each).
std::vector<QByteArray> readerSeeds(const FuzzOptions& options) {
    const QString folder = corpusFolder(options);
    if (folder.isEmpty() || !QDir(folder).exists()) {
        std::fprintf(stderr, "fuzz_readers: give the seed corpus folder with --corpus FOLDER.\n");
        std::exit(2);
    }
    readBudgetScale(options);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(&saveCurrent);
#endif
    for (int i = 0; i < 20; ++i) {
        (void)Slowdown().factor();  // the calibration's quietest time so far
    }
    std::vector<QByteArray> inputs;
    QStringList unknown = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (int r = 0; r < kReaderCount; ++r) {
        const QString name = QString::fromLatin1(kReaders[r].name);
        unknown.removeAll(name);
        const QDir dir(folder + u'/' + name);
        for (const QString& file : dir.entryList(QDir::Files, QDir::Name)) {
            QFile in(dir.filePath(file));
            if (!in.open(QIODevice::ReadOnly)) {
                continue;
            }
            const QByteArray reply = in.readAll();
            inputs.push_back(input(r, 0, reply));
            if (std::optional<Json> parsed = reply::parseJson(reply)) {
                states()[static_cast<size_t>(r)].seeds.push_back(*std::move(parsed));
            }
        }
        if (states()[static_cast<size_t>(r)].seeds.empty()) {
            states()[static_cast<size_t>(r)].seeds.push_back(Json::object());
        }
        for (unsigned char k = 1; k <= 4; ++k) {
            inputs.push_back(
                input(r, k, QByteArray(1, static_cast<char>(k)) + QByteArray(24, static_cast<char>(k * 37))));
        }
    }
    for (const QByteArray& seed : inputs) {
        ++(isOperation(seed) ? seedCounts.operations : seedCounts.direct);
    }
    if (!unknown.isEmpty()) {
        std::fprintf(stderr, "fuzz_readers: corpus folders of no reader: %s\n", qPrintable(unknown.join(u", "_s)));
        std::exit(2);
    }
    return inputs;
}

void readerReport(std::FILE* out) {
    for (int r = 0; r < kReaderCount; ++r) {
        if (states()[static_cast<size_t>(r)].runs > 0) {
            std::fprintf(out, "%s\t%lld\n", kReaders[r].name, states()[static_cast<size_t>(r)].runs);
        }
    }
}

}  // namespace

const FuzzTarget kFuzzTarget{"Reply readers", &readerSeeds, &readerReport, kReaderCount, &inputWeight};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) {
        return 0;
    }
    runReader(readerOf(static_cast<unsigned>(data[0] << 8 | data[1])), data[2], data + 3, size - 3);
    return 0;
}
