/*
 * Connects the teaching screens to StaffRepository through providers that each load one kind of
 * data. Most hand loadFromStaffRepository a small function that picks the repository method; the
 * teacher's own plans go through plansOfStaff instead, because they need the staff id from the
 * session first. The two hash functions serve the families that are keyed by a struct. The
 * teacher's own plans and the library name no lifetime and take the provider's default, while the
 * others are released when unwatched.
 */
#include "shells/staff/data/staff_loaders.h"

#include <exception>

#include "shells/staff/data/staff_providers.h"

// The loaders of exams, lesson plans and the daily messages (declared in staff_loaders.h).

namespace zorvi {

namespace {

// Released when no screen watches them.
constexpr Lifetime kReleased = Lifetime::AutoDispose;

// Both parameters are taken by value because the coroutine suspends: its frame then owns the
// session task and shares the repository until the plans have arrived.
QCoro::Task<QList<LessonPlanSummary>> plansOfStaff(QCoro::Task<AuthSession> session,
                                                   std::shared_ptr<const StaffRepository> repository) {
    std::optional<qint64> staffId;
    try {
        staffId = (co_await session).staffId();
    } catch (const std::exception&) {
        // A session that failed to load has no staff id either.
    }
    // Without a staff id no request is made and the list is empty, so a failed session shows as
    // "no plans" and not as an error.
    if (!staffId) {
        co_return QList<LessonPlanSummary>();
    }
    co_return co_await staffLoad(repository, repository->listMyLessonPlans(*staffId));
}

}  // namespace

// Whether a mode is set is hashed beside its text, so an absent mode and an empty one give
// different input to the hash.
size_t qHash(const CbtAttemptsKey& key, size_t seed) {
    return qHashMulti(seed, key.examId, key.mode.has_value(), key.mode.value_or(QString()));
}

size_t qHash(const LessonPlanLibraryFilter& key, size_t seed) {
    return qHashMulti(seed, key.className, key.subject, key.term);
}

const FutureProvider<QList<CbtExam>> cbtExamsProvider(
    [](Ref& ref) { return loadFromStaffRepository(ref, [](const StaffRepository& r) { return r.listCbtExams(); }); },
    kReleased);

const FutureProviderFamily<QList<CbtQuestion>, qint64> cbtExamQuestionsProvider(
    [](Ref& ref, qint64 examId) {
        return loadFromStaffRepository(ref, [examId](const StaffRepository& r) { return r.listCbtQuestions(examId); });
    },
    kReleased);

const FutureProviderFamily<QList<CbtAttempt>, CbtAttemptsKey> cbtExamAttemptsProvider(
    [](Ref& ref, CbtAttemptsKey key) {
        // The inner function borrows the key, which lives only as long as this loader's call, so
        // it must run before the loader returns. Only the exam id reaches the repository: keys
        // that differ just in mode make the same request.
        return loadFromStaffRepository(ref, [&key](const StaffRepository& r) { return r.listCbtAttempts(key.examId); });
    },
    kReleased);

const FutureProviderFamily<CbtAnalysis, qint64> cbtAttemptAnalysisProvider(
    [](Ref& ref, qint64 attemptId) {
        return loadFromStaffRepository(
            ref, [attemptId](const StaffRepository& r) { return r.fetchCbtAttemptAnalysis(attemptId); });
    },
    kReleased);

const FutureProvider<QList<LessonPlanSummary>> myLessonPlansProvider([](Ref& ref) {
    // Repository and session are both watched here, before the coroutine starts, so plansOfStaff
    // needs no ref after it has suspended.
    std::shared_ptr<const StaffRepository> repository = ref.watch(staffRepositoryProvider);
    return plansOfStaff(ref.watchFuture(authSessionProvider), std::move(repository));
});

const FutureProvider<QList<LessonPlanSummary>> pendingLessonPlansProvider(
    [](Ref& ref) {
        return loadFromStaffRepository(ref, [](const StaffRepository& r) { return r.listPendingLessonPlans(); });
    },
    kReleased);

const FutureProviderFamily<QList<LessonPlanSummary>, LessonPlanLibraryFilter> lessonPlanLibraryProvider(
    [](Ref& ref, LessonPlanLibraryFilter filter) {
        return loadFromStaffRepository(ref,
                                       [&filter](const StaffRepository& r) { return r.listLessonPlanLibrary(filter); });
    });

const FutureProviderFamily<LessonPlanDetail, qint64> lessonPlanDetailProvider(
    [](Ref& ref, qint64 planId) {
        return loadFromStaffRepository(ref, [planId](const StaffRepository& r) { return r.getLessonPlan(planId); });
    },
    kReleased);

const FutureProvider<MotivationalSettings> motivationalSlotsProvider(
    [](Ref& ref) {
        return loadFromStaffRepository(ref, [](const StaffRepository& r) { return r.motivationalSlots(); });
    },
    kReleased);

}  // namespace zorvi
