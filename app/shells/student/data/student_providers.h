#pragma once

// The state of the student workspace and the loaders its screens watch. A signed-in student lives in
// memory only: nothing of it is stored, no token is issued, and closing the application forgets it.

#include <QCoroSignal>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "core/api/api_result.h"
#include "core/auth/auth_providers.h"
#include "core/platform/clock.h"
#include "core/providers/provider_container.h"
#include "shells/student/data/student_api_exception.h"
#include "shells/student/data/student_records.h"
#include "shells/student/data/student_repository.h"

namespace zorvi {

// The student signed in through the student sign-in; nothing at start.
extern const StateProvider<std::optional<Student>> currentStudentProvider;

// The open attempt: set by the exam list and the practice screen after a successful start, cleared when
// the student leaves the exam page and by signOutStudent.
extern const StateProvider<std::optional<AttemptStart>> activeAttemptProvider;

// Rebuilt with the client.
std::shared_ptr<StudentRepository> makeStudentRepository(Ref& ref);
extern const Provider<std::shared_ptr<StudentRepository>> studentRepositoryProvider;

// How long a student screen waits for a request before it gives up on it.
inline constexpr std::chrono::seconds kStudentRequestLimit{25};

inline const QString kStudentTimeoutMessage =
    QStringLiteral("The server is taking too long to respond. Check your internet connection and try again.");
inline const QString kStudentUnreachableMessage =
    QStringLiteral("Could not reach the server. Check your internet connection and try again.");

namespace detail {

// Settles once: when the request completes or when the limit passes, whichever comes first.
class RequestGuard : public QObject {
    Q_OBJECT
public:
    bool settled = false;
    bool timedOut = false;
    std::exception_ptr thrown;

    void settle() {
        if (!settled) {
            settled = true;
            Q_EMIT done();
        }
    }

Q_SIGNALS:
    void done();
};

template <typename T>
QCoro::Task<> runGuarded(std::shared_ptr<RequestGuard> guard, std::shared_ptr<std::optional<ApiResult<T>>> slot,
                         std::function<QCoro::Task<ApiResult<T>>()> request) {
    try {
        QCoro::Task<ApiResult<T>> task = request();
        ApiResult<T> result = co_await task;
        if (!guard->settled) {
            *slot = std::move(result);
        }
    } catch (...) {
        if (!guard->settled) {
            guard->thrown = std::current_exception();
        }
    }
    guard->settle();
}

}  // namespace detail

// The request's result (a failed one included), or, after kStudentRequestLimit on the clock without one,
// StudentApiException with kStudentTimeoutMessage; the request goes on and its later result is dropped. A
// request that throws StudentApiException passes it on; anything else it throws becomes
// kStudentUnreachableMessage.
template <typename T>
QCoro::Task<ApiResult<T>> guardedRequest(std::shared_ptr<Clock> clock,
                                         std::function<QCoro::Task<ApiResult<T>>()> request) {
    auto guard = std::make_shared<detail::RequestGuard>();
    auto slot = std::make_shared<std::optional<ApiResult<T>>>();
    detail::RequestGuard* raw = guard.get();
    clock->singleShot(kStudentRequestLimit, raw, [raw] {
        raw->timedOut = !raw->settled;
        raw->settle();
    });
    // Runs up to its first suspension now; the frame keeps the guard and is freed when the request ends.
    detail::runGuarded<T>(guard, slot, std::move(request));
    if (!guard->settled) {
        co_await qCoro(raw, &detail::RequestGuard::done);
    }
    if (guard->timedOut) {
        throw StudentApiException(kStudentTimeoutMessage);
    }
    if (guard->thrown) {
        try {
            std::rethrow_exception(guard->thrown);
        } catch (const StudentApiException&) {
            throw;
        } catch (...) {
            throw StudentApiException(kStudentUnreachableMessage);
        }
    }
    co_return std::move(**slot);
}

// The loaders of the student screens: released when no screen watches them. Each runs its repository call
// through guardedRequest and fails with StudentApiException carrying a failed result's message.
QCoro::Task<QList<StudentExam>> loadStudentExams(Ref& ref, qint64 studentId);
QCoro::Task<PracticeOptions> loadPracticeOptions(Ref& ref, qint64 studentId);
QCoro::Task<EssayPaper> loadEssayPaper(Ref& ref, qint64 examId);
extern const FutureProviderFamily<QList<StudentExam>, qint64> studentExamsProvider;
extern const FutureProviderFamily<PracticeOptions, qint64> practiceOptionsProvider;
extern const FutureProviderFamily<EssayPaper, qint64> essayPaperProvider;

// The student first, then student mode: the exam list finds its student when the router switches to it.
// Works with a ProviderContainer or a Ref.
template <typename R>
void signInStudent(R& ref, Student student) {
    ref.read(currentStudentProvider.controller())->set(std::move(student));
    ref.read(studentModeProvider.controller())->set(true);
}

// Forgets the attempt and the student, then leaves student mode. Queued answers stay in the outbox and are
// sent when the student signs in again on this computer.
template <typename R>
void signOutStudent(R& ref) {
    ref.read(activeAttemptProvider.controller())->set(std::nullopt);
    ref.read(currentStudentProvider.controller())->set(std::nullopt);
    ref.read(studentModeProvider.controller())->set(false);
}

}  // namespace zorvi
