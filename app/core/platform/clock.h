#pragma once

#include <QDateTime>
#include <QObject>
#include <chrono>
#include <functional>

namespace zorvi {

// A timer driven by a Clock: the system clock's wraps QTimer, the test clock's fires when the test
// advances time.
class ClockTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // (Re)starts the timer; it fires every interval, or once when single-shot.
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setSingleShot(bool singleShot) = 0;

Q_SIGNALS:
    void timeout();
};

// "Now" and timers, injectable so that rules of minutes are tested in milliseconds.
class Clock {
public:
    virtual ~Clock() = default;

    // The current local time.
    virtual QDateTime now() const = 0;
    // A monotonic reading from an arbitrary start: differences measure time that passed, whatever
    // happens to the time of day meanwhile.
    virtual std::chrono::microseconds monotonic() const;
    // A new stopped timer owned by parent.
    virtual ClockTimer* createTimer(QObject* parent) = 0;

    // Calls fn once after the delay, unless context is destroyed first.
    void singleShot(std::chrono::milliseconds delay, QObject* context, std::function<void()> fn);
};

}  // namespace zorvi
