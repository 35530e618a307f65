/*
 * Carries the start of an attempt from the request to its outcome on screen. requestAttempt folds
 * an API error and a thrown exception into one StartReply, and finishStart takes that reply apart:
 * a missing result shows the exception's text, an ApiError shows its own message, and a success
 * stores the attempt and opens its page. Messages go through the snack-bar host found from the
 * context widget; where there is none, showStartError returns without calling retry.
 */
#include "shells/student/widgets/start_error.h"

#include "core/platform/platform_providers.h"
#include "core/ui/snack_bar_host.h"
#include "shells/student/data/friendly_error.h"
#include "shells/student/data/start_retry.h"
#include "shells/student/data/student_providers.h"
#include "shells/student/widgets/student_navigation.h"

namespace zorvi {

using namespace Qt::StringLiterals;

void hideSnackBars(const QWidget* context) {
    if (SnackBarHost* host = SnackBarHost::of(context)) {
        host->hideCurrent();
    }
}

void showStartError(const QWidget* context, const QString& message, std::function<void()> retry) {
    SnackBarHost* host = SnackBarHost::of(context);
    if (!host) {
        return;
    }
    host->hideCurrent();
    SnackBarMessage shown;
    shown.text = message;
    shown.duration = std::chrono::seconds(8);
    shown.showCloseIcon = true;
    if (retry) {
        shown.actionLabel = u"Retry"_s;
        shown.action = std::move(retry);
    }
    host->showMessage(shown);
}

QCoro::Task<StartReply> requestAttempt(ProviderContainer* container, QString requestId, std::optional<qint64> examId,
                                       qint64 studentId, StudentRepository::StartOptions options) {
    // The request lambda captures this shared pointer by value, so the repository stays alive
    // while the coroutine is suspended.
    std::shared_ptr<StudentRepository> repository = container->read(studentRepositoryProvider);
    StartReply reply;
    try {
        QCoro::Task<ApiResult<AttemptStart>> guarded = guardedRequest<AttemptStart>(
            container->read(clockProvider), [repository, requestId, examId, studentId, options] {
                return repository->startAttempt(requestId, examId, studentId, options);
            });
        // Awaited inside the try, so an exception that surfaces on resumption also ends up in
        // `thrown`, with `result` left empty.
        reply.result = co_await guarded;
    } catch (const std::exception& failure) {
        reply.thrown = friendlyError(failure);
    }
    co_return reply;
}

void finishStart(const QWidget* context, ProviderContainer& container, StartReply reply,
                 const std::function<void()>& retry) {
    if (!reply.result) {
        showStartError(context, reply.thrown, retry);
        return;
    }
    if (const ApiError* failure = reply.result->errorIf()) {
        // A null function leaves out the Retry action, since showStartError adds it only for a
        // callable one.
        showStartError(context, failure->message(), offerStartRetry(failure) ? retry : nullptr);
        return;
    }
    hideSnackBars(context);
    // Set before the push, so the attempt is already in place when its page opens.
    container.read(activeAttemptProvider.controller())->set(std::move(*reply.result).data());
    pushPage(u"/student/attempt"_s);
}

}  // namespace zorvi
