/*
 * Turns API errors into a text with its failure kind, chooses the wording a person sees, and holds
 * the part of the bounded wait that needs no template. In that wait the clock and the running call
 * share one BoundGuard; the first to settle it decides the outcome, and awaitBound lets the
 * waiting caller go on.
 */
#include "shells/staff/data/text_result.h"

#include <QCoroSignal>

#include "core/platform/clock.h"

namespace zorvi {

using namespace Qt::StringLiterals;

QString requestTimeoutText() {
    return u"The request timed out. Check your connection and try again."_s;
}

QString serverUnreachableText() {
    return u"Could not reach the server. Check your connection and try again."_s;
}

TextFailure TextFailure::of(const ApiError& error) {
    FailureKind kind = FailureKind::Failed;
    if (const ServerRejection* rejection = error.asServerRejection()) {
        // No status: a refusal in the body of an accepted reply.
        const int code = rejection->statusCode.value_or(200);
        // So 403 gives Forbidden, 404 gives Refused and 503 gives Failed. An error that is no
        // server rejection skips this and stays Failed.
        kind = code == 403 ? FailureKind::Forbidden : code < 500 ? FailureKind::Refused : FailureKind::Failed;
    }
    return {error.message(), kind};
}

TextFailure TextFailure::ofWrite(const ApiError& error) {
    if (mayHaveBeenApplied(error)) {
        return {asWriteFailure(error).message(), FailureKind::MayHaveBeenMade};
    }
    return of(error);
}

QString shownFailureText(const TextFailure& failure) {
    const QString refusal = u"You are not allowed to do that."_s;
    switch (failure.kind) {
        case FailureKind::Forbidden:
            return refusal;
        case FailureKind::Refused: {
            // A refusal without the status that says why: its own words tell whether it was for lack of a right.
            const QString lower = failure.text.toLower();
            const bool denied =
                lower.contains(u"denied"_s) || lower.contains(u"403"_s) || lower.contains(u"forbidden"_s);
            return denied ? refusal : failure.text;
        }
        case FailureKind::Failed:
        case FailureKind::MayHaveBeenMade:
            break;
    }
    return failure.text;
}

namespace detail {

void BoundGuard::settle(bool byClock) {
    if (settled) {
        return;
    }
    // The flags are set before the signal, because a waiter may resume inside the emit and read
    // them at once. A later call returns above, so done is emitted only once.
    settled = true;
    timedOut = byClock;
    Q_EMIT done();
}

void startBoundClock(Clock& clock, BoundGuard* guard, std::chrono::milliseconds limit) {
    clock.singleShot(limit, guard, [guard] { guard->settle(true); });
}

QCoro::Task<> awaitBound(BoundGuard* guard) {
    // A call that ended at once has already emitted done, and waiting for the signal then would
    // never finish.
    if (!guard->settled) {
        co_await qCoro(guard, &BoundGuard::done);
    }
}

}  // namespace detail

}  // namespace zorvi
