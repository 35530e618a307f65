#pragma once

// What the school-settings views share: the snack bar of an outcome, the confirmation dialog and the small
// heading with its muted subtitle.

#include <QCoroTask>
#include <QString>

class QWidget;

namespace zorvi {

// Hides the snack bar on screen and shows the message (in the error colour when error is set).
void showSettingsSnack(QWidget* context, const QString& message, bool error = false);
// A title in the small title style and, when given, the subtitle under it in muted small text.
QWidget* settingsSubHeading(const QString& title, const QString& subtitle = {});

}  // namespace zorvi
