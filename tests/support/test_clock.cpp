#include "tests/support/test_clock.h"

#include <algorithm>

namespace zorvi::test {

class TestClockTimer : public ClockTimer {
public:
    TestClockTimer(TestClock* clock, QObject* parent) : ClockTimer(parent), m_clock(clock) {}
    ~TestClockTimer() override {
        if (m_clock) {
            std::erase(m_clock->m_timers, this);
        }
    }

    void start(std::chrono::milliseconds interval) override {
        m_interval = std::max<qint64>(0, interval.count());
        m_active = m_clock != nullptr;
        if (m_clock) {
            m_dueAt = m_clock->m_elapsed + m_interval;
            m_clock->scheduled(this);
        }
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void setSingleShot(bool singleShot) override { m_singleShot = singleShot; }

    TestClock* m_clock;
    qint64 m_interval = 0;
    qint64 m_dueAt = 0;
    quint64 m_sequence = 0;
    bool m_active = false;
    bool m_singleShot = false;
};

TestClock::TestClock(QDateTime start) : m_now(std::move(start)) {}

TestClock::~TestClock() {
    for (TestClockTimer* timer : m_timers) {
        timer->m_clock = nullptr;
        timer->m_active = false;
    }
}

ClockTimer* TestClock::createTimer(QObject* parent) {
    auto* timer = new TestClockTimer(this, parent);
    m_timers.push_back(timer);
    return timer;
}

void TestClock::scheduled(TestClockTimer* timer) {
    timer->m_sequence = ++m_sequence;
}

void TestClock::advance(std::chrono::milliseconds by) {
    const qint64 target = m_elapsed + std::max<qint64>(0, by.count());
    for (;;) {
        TestClockTimer* next = nullptr;
        for (TestClockTimer* timer : m_timers) {
            if (!timer->m_active || timer->m_dueAt > target) {
                continue;
            }
            if (!next || timer->m_dueAt < next->m_dueAt ||
                (timer->m_dueAt == next->m_dueAt && timer->m_sequence < next->m_sequence)) {
                next = timer;
            }
        }
        if (!next) {
            break;
        }
        m_now = m_now.addMSecs(next->m_dueAt - m_elapsed);
        m_elapsed = next->m_dueAt;
        if (next->m_singleShot) {
            next->m_active = false;
        } else {
            // A zero interval still moves on, so that a periodic timer cannot hold time still.
            next->m_dueAt += std::max<qint64>(1, next->m_interval);
            scheduled(next);
        }
        Q_EMIT next->timeout();
    }
    m_now = m_now.addMSecs(target - m_elapsed);
    m_elapsed = target;
}

int TestClock::activeTimerCount() const {
    return static_cast<int>(std::count_if(m_timers.begin(), m_timers.end(), [](auto* t) { return t->m_active; }));
}

}  // namespace zorvi::test
