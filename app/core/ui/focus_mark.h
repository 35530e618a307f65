#pragma once

#include <QColor>

class QEvent;
class QPainter;
class QPainterPath;
class QRectF;
class QWidget;

namespace zorvi::focusMark {

// The one mark of the keyboard focus that the kit's own pieces draw: a ring in the theme's primary colour just
// inside the piece's shape. Hover only tints a piece, so the two never look alike, and primary keeps well over
// 3:1 against the page, the surfaces and the selected containers the pieces are filled with.

inline constexpr qreal kWidth = 2;

QColor color();

// Whether the piece shows the mark now: it has the keyboard focus (never while its window is in the background)
// and takes input.
bool shows(const QWidget* piece);

// The ring inside a rectangle with rounded corners (radius 0 for square ones) that is the piece's outline.
void drawRing(QPainter& painter, const QRectF& outline, qreal radius);
// The ring inside an ellipse.
void drawEllipseRing(QPainter& painter, const QRectF& outline);
// The mark along an outline of any shape.
void drawAlong(QPainter& painter, const QPainterPath& outline);

// For a plain widget that takes the focus and paints nothing of its own (a header row that opens what it heads),
// called from the event filter that watches it: draws the ring around it on its paint event while it shows the
// mark. The event goes on to the widget either way.
void paintOnto(QWidget* piece, const QEvent* event);

}  // namespace zorvi::focusMark
