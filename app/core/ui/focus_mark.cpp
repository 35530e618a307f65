/*
 * Draws the keyboard focus ring, both for widgets that paint themselves and for plain ones watched
 * by an event filter. The shapes share withPen(), which sets the pen and restores the painter.
 * They do not check the focus, so a caller asks shows() first, as paintOnto() does.
 */
#include "core/ui/focus_mark.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>
#include <algorithm>

#include "core/ui/theme.h"

namespace zorvi::focusMark {

namespace {

// Draws with the mark's pen and leaves the painter as it was.
template <typename Draw>
void withPen(QPainter& painter, Draw draw) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color(), kWidth));
    painter.setBrush(Qt::NoBrush);
    draw();
    painter.restore();
}

}  // namespace

QColor color() {
    return Theme::colors().primary;
}

bool shows(const QWidget* piece) {
    return piece->hasFocus() && piece->isEnabled();
}

void drawRing(QPainter& painter, const QRectF& outline, qreal radius) {
    // A stroke is centred on its path, so half its width is taken off each side to keep it inside:
    // a width of 2 insets by 1, and radius 8 becomes 7.
    const qreal inset = kWidth / 2;
    const qreal r = std::max<qreal>(0, radius - inset);
    withPen(painter, [&] { painter.drawRoundedRect(outline.adjusted(inset, inset, -inset, -inset), r, r); });
}

void drawEllipseRing(QPainter& painter, const QRectF& outline) {
    const qreal inset = kWidth / 2;
    withPen(painter, [&] { painter.drawEllipse(outline.adjusted(inset, inset, -inset, -inset)); });
}

void drawAlong(QPainter& painter, const QPainterPath& outline) {
    withPen(painter, [&] { painter.drawPath(outline); });
}

void paintOnto(QWidget* piece, const QEvent* event) {
    if (event->type() != QEvent::Paint || !shows(piece))
        return;
    QPainter painter(piece);
    drawRing(painter, QRectF(piece->rect()), Theme::kCornerSmall);
}

}  // namespace zorvi::focusMark
