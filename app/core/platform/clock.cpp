#include "core/platform/clock.h"

namespace zorvi {

std::chrono::microseconds Clock::monotonic() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

void Clock::singleShot(std::chrono::milliseconds delay, QObject* context, std::function<void()> fn) {
    // Parented to the context, so the timer (and the call) die with it.
    ClockTimer* timer = createTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &ClockTimer::timeout, timer, [timer, fn = std::move(fn)]() {
        timer->deleteLater();
        // A copy: fn may destroy the context, and with it this connection and its captures.
        const std::function<void()> call = fn;
        call();
    });
    timer->start(delay);
}

}  // namespace zorvi
