/*
 * Supplies the current time and timers from Qt. Commands pass straight to a QTimer member, whose
 * timeout is forwarded to ClockTimer::timeout.
 */
#include "core/platform/system_clock.h"

namespace zorvi {

SystemClockTimer::SystemClockTimer(QObject* parent) : ClockTimer(parent) {
    connect(&m_timer, &QTimer::timeout, this, &ClockTimer::timeout);
}

void SystemClockTimer::start(std::chrono::milliseconds interval) {
    m_timer.start(interval);
}

void SystemClockTimer::stop() {
    m_timer.stop();
}

bool SystemClockTimer::isActive() const {
    return m_timer.isActive();
}

void SystemClockTimer::setSingleShot(bool singleShot) {
    m_timer.setSingleShot(singleShot);
}

QDateTime SystemClock::now() const {
    // This is local time, not UTC.
    return QDateTime::currentDateTime();
}

ClockTimer* SystemClock::createTimer(QObject* parent) {
    return new SystemClockTimer(parent);
}

}  // namespace zorvi
