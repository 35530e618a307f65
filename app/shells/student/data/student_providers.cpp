/*
 * Defines the student workspace's providers and the loaders behind them. A loader takes the
 * repository from studentRepositoryProvider, wraps one repository call in a lambda and passes it
 * to loadGuarded, which runs it under guardedRequest's time limit. The loaded data comes back as
 * the task's value and a failure as an exception.
 */
#include "shells/student/data/student_providers.h"

#include "core/platform/platform_providers.h"

namespace zorvi {

namespace {

// The loader rule: the guarded call's data, or StudentApiException with its error's message.
template <typename T>
QCoro::Task<T> loadGuarded(std::shared_ptr<Clock> clock, std::function<QCoro::Task<ApiResult<T>>()> request) {
    QCoro::Task<ApiResult<T>> guarded = guardedRequest<T>(std::move(clock), std::move(request));
    ApiResult<T> result = co_await guarded;
    if (const ApiError* error = result.errorIf()) {
        // Throwing gives a failed result the same exception type that guardedRequest uses for a
        // timeout, so a watching screen meets one kind of failure.
        throw StudentApiException(error->message());
    }
    co_return std::move(result).data();
}

}  // namespace

std::shared_ptr<StudentRepository> makeStudentRepository(Ref& ref) {
    return std::make_shared<StudentRepository>(ref.watch(apiClientProvider), ref.read(clockProvider));
}

QCoro::Task<QList<StudentExam>> loadStudentExams(Ref& ref, qint64 studentId) {
    // The lambda holds its own shared pointer because the request can outlive the time limit, and
    // with it this provider's interest in the repository. The loader is a plain function, not a
    // coroutine, so ref is used only before the task is returned.
    std::shared_ptr<StudentRepository> repository = ref.watch(studentRepositoryProvider);
    return loadGuarded<QList<StudentExam>>(ref.read(clockProvider),
                                           [repository, studentId] { return repository->listExams(studentId); });
}

QCoro::Task<PracticeOptions> loadPracticeOptions(Ref& ref, qint64 studentId) {
    std::shared_ptr<StudentRepository> repository = ref.watch(studentRepositoryProvider);
    return loadGuarded<PracticeOptions>(
        ref.read(clockProvider), [repository, studentId] { return repository->fetchPracticeOptions(studentId); });
}

QCoro::Task<EssayPaper> loadEssayPaper(Ref& ref, qint64 examId) {
    std::shared_ptr<StudentRepository> repository = ref.watch(studentRepositoryProvider);
    return loadGuarded<EssayPaper>(ref.read(clockProvider),
                                   [repository, examId] { return repository->fetchEssayPaper(examId); });
}

const StateProvider<std::optional<Student>> currentStudentProvider(std::optional<Student>{});

const StateProvider<std::optional<AttemptStart>> activeAttemptProvider(std::optional<AttemptStart>{});

const Provider<std::shared_ptr<StudentRepository>> studentRepositoryProvider(&makeStudentRepository);

const FutureProviderFamily<QList<StudentExam>, qint64> studentExamsProvider(&loadStudentExams, Lifetime::AutoDispose);

const FutureProviderFamily<PracticeOptions, qint64> practiceOptionsProvider(&loadPracticeOptions,
                                                                            Lifetime::AutoDispose);

const FutureProviderFamily<EssayPaper, qint64> essayPaperProvider(&loadEssayPaper, Lifetime::AutoDispose);

}  // namespace zorvi
