#pragma once

// What the screen benchmarks share: the median of a run's rounds and a window brought up to date.

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace zorvi::bench {

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Lays out and paints what the window shows.
inline void settle(QWidget& window) {
    QCoreApplication::processEvents();
    static_cast<void>(window.grab());
}

}  // namespace zorvi::bench
