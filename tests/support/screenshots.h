#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class QWidget;

namespace zorvi::test {

// Grabs what the widget shows (after pending layouts have settled) and saves it as <name>.png in the
// build's one folder of screenshots, build/<preset>/screens (ZORVI_SCREENS_DIR), for a person to look
// at. Returns the picture, so the test can check what it shows; a null image when it could not be saved.
QImage saveScreenshot(QWidget* widget, const QString& name);

// Whether the picture of `shown` has the colour (within a small tolerance per channel) somewhere in the
// area of `part`, a widget inside `shown` (or `shown` itself).
bool showsColor(const QImage& picture, const QWidget* shown, const QWidget* part, const QColor& color);

}  // namespace zorvi::test
