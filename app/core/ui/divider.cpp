/*
 * Draws a one-pixel line by filling a frameless widget with a theme colour, read once at
 * construction.
 */
#include "core/ui/divider.h"

#include "core/ui/theme.h"

namespace zorvi {

Divider::Divider(Qt::Orientation orientation, QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    // Without this the Window colour set below would not be painted.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Theme::colors().outlineVariant);
    setPalette(p);
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

}  // namespace zorvi
