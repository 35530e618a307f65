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

QString shownFailureText(const QString& error) {
    const QString lower = error.toLower();
    if (lower.contains(u"denied"_s) || lower.contains(u"403"_s) || lower.contains(u"forbidden"_s)) {
        return u"You are not allowed to do that."_s;
    }
    return error;
}

namespace detail {

void BoundGuard::settle(bool byClock) {
    if (settled) {
        return;
    }
    settled = true;
    timedOut = byClock;
    Q_EMIT done();
}

void startBoundClock(Clock& clock, BoundGuard* guard, std::chrono::milliseconds limit) {
    clock.singleShot(limit, guard, [guard] { guard->settle(true); });
}

QCoro::Task<> awaitBound(BoundGuard* guard) {
    if (!guard->settled) {
        co_await qCoro(guard, &BoundGuard::done);
    }
}

}  // namespace detail

}  // namespace zorvi
