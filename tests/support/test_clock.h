#pragma once

#include <QDateTime>
#include <chrono>
#include <vector>

#include "core/platform/clock.h"

namespace zorvi::test {

class TestClockTimer;

// A clock that moves only when the test says so. advance() fires the timers that fall due on the
// way, in due order (ties in the order they were started), including timers that their callbacks
// start; "now" reads the due time while each one fires.
class TestClock : public Clock {
public:
    explicit TestClock(QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    ~TestClock() override;
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    QDateTime now() const override { return m_now; }
    // Moves with advance() only: setNow() leaves it where it is.
    std::chrono::microseconds monotonic() const override { return std::chrono::milliseconds(m_elapsed); }
    ClockTimer* createTimer(QObject* parent) override;

    // Sets the time of day without running any timer (a jump of the wall clock).
    void setNow(const QDateTime& now) { m_now = now; }
    // Moves time forward; advance(0ms) fires the timers already due.
    void advance(std::chrono::milliseconds by);
    // Timers created and running.
    int activeTimerCount() const;

private:
    friend class TestClockTimer;
    void scheduled(TestClockTimer* timer);

    QDateTime m_now;
    qint64 m_elapsed = 0;
    quint64 m_sequence = 0;
    std::vector<TestClockTimer*> m_timers;
};

}  // namespace zorvi::test
