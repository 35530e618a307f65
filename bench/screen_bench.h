#pragma once

// What the screen benchmarks share: the median of a run's rounds and a window brought up to date.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace zorvi::bench {

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the event loop until done() holds or a minute has passed; whether it holds.
template <typename Done>
bool waitUntil(Done done) {
    QElapsedTimer deadline;
    deadline.start();
    while (!done() && deadline.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return done();
}

// Lays out and paints what the window shows.
inline void settle(QWidget& window) {
    QCoreApplication::processEvents();
    static_cast<void>(window.grab());
}

}  // namespace zorvi::bench
