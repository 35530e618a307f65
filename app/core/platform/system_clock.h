#pragma once

#include <QTimer>

#include "core/platform/clock.h"

namespace zorvi {

// A ClockTimer over QTimer.
class SystemClockTimer : public ClockTimer {
    Q_OBJECT
public:
    explicit SystemClockTimer(QObject* parent = nullptr);

    void start(std::chrono::milliseconds interval) override;
    void stop() override;
    bool isActive() const override;
    void setSingleShot(bool singleShot) override;

private:
    QTimer m_timer;
};

// The real time of day and real timers.
class SystemClock : public Clock {
public:
    QDateTime now() const override;
    ClockTimer* createTimer(QObject* parent) override;
};

}  // namespace zorvi
