#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace zorvi {

// Removes the snack bar of the context's window, if one shows.
void hideSnackBars(const QWidget* context);

// A failed start of an exam or a practice: replaces any snack bar with the message, a close icon and, when a
// retry is given, the action "Retry", for 8 seconds.
void showStartError(const QWidget* context, const QString& message, std::function<void()> retry);

}  // namespace zorvi
