#pragma once

#include <functional>

class QWidget;

namespace zorvi {

// Runs `then` once, on the event-loop turn after `widget` was first painted on screen (its window shown and
// exposed): for work the first frame does not need. Nothing when the widget goes first.
void afterFirstFrame(QWidget* widget, std::function<void()> then);

}  // namespace zorvi
