/*
 * Draws an image scaled to fit the widget, multiplied by a zoom factor and shifted from the centre
 * by an offset. Wheel, pinch and keys go through setZoom and drags through panBy; both end in
 * clampOffset and a repaint. The drawn rectangle is worked out afresh from the widget's size, the
 * zoom and the offset, so no scaled geometry is stored. Press, move and release share m_pressed
 * and m_dragged to tell a tap from a drag.
 */
#include "shells/shared/widgets/zoom_pan_image.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <cmath>

#include "core/ui/theme.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// How far a press may move and still count as a tap.
constexpr double kTapSlop = 6.0;
constexpr double kZoomStep = 1.2;

}  // namespace

ZoomPanImage::ZoomPanImage(QImage image, Limits limits, QWidget* parent)
    : QWidget(parent), m_image(std::move(image)), m_limits(limits) {
    setObjectName(u"zoomPanImage"_s);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Starts at the fitted size unless the limits exclude it: a minZoom of 1.5 starts at 1.5.
    // std::clamp needs minZoom to be no larger than maxZoom.
    m_zoom = std::clamp(1.0, m_limits.minZoom, m_limits.maxZoom);
}

void ZoomPanImage::setCornerRadius(int radius) {
    m_radius = radius;
    update();
}

QSizeF ZoomPanImage::fittedSize() const {
    // A null image has no width or height to divide by below; the zero size makes imageRect empty.
    if (m_image.isNull() || width() <= 0 || height() <= 0) {
        return {0, 0};
    }
    // The smaller ratio makes both sides fit: an 800x400 image in a 400x400 widget gets min(0.5,
    // 1.0) = 0.5 and is drawn at 400x200.
    const double fit = std::min(double(width()) / m_image.width(), double(height()) / m_image.height());
    return QSizeF(m_image.width() * fit, m_image.height() * fit);
}

QRectF ZoomPanImage::imageRect() const {
    const QSizeF size = fittedSize() * m_zoom;
    const QPointF centre = QPointF(width() / 2.0, height() / 2.0) + m_offset;
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

void ZoomPanImage::setZoom(double zoom) {
    const double clamped = std::clamp(zoom, m_limits.minZoom, m_limits.maxZoom);
    // The offset is in widget pixels, so it must grow with the image: 30 at zoom 1 becomes 60 at
    // zoom 2. The test for m_zoom above 0 guards the division.
    if (clamped != m_zoom && m_zoom > 0) {
        m_offset *= clamped / m_zoom;  // keeps the same spot in the middle
    }
    m_zoom = clamped;
    clampOffset();
    update();
}

void ZoomPanImage::panBy(const QPointF& delta) {
    m_offset += delta;
    clampOffset();
    update();
}

void ZoomPanImage::clampOffset() {
    const QSizeF size = fittedSize() * m_zoom;
    // Half of what sticks out, plus the margin: an image 600 wide in a widget 400 wide may shift
    // by 100 + 40 = 140 either way with the default margin.
    const double spareX = std::max(0.0, (size.width() - width()) / 2) + m_limits.margin;
    const double spareY = std::max(0.0, (size.height() - height()) / 2) + m_limits.margin;
    // Nothing to pan while the whole image is in view at its fitted size or smaller.
    const bool fits = size.width() <= width() && size.height() <= height();
    m_offset.setX(fits ? 0 : std::clamp(m_offset.x(), -spareX, spareX));
    m_offset.setY(fits ? 0 : std::clamp(m_offset.y(), -spareY, spareY));
}

void ZoomPanImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The fitted size follows the widget, so an offset that was allowed before may now be too
    // large.
    clampOffset();
}

void ZoomPanImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_radius > 0) {
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.setClipPath(outline);
    }
    painter.drawImage(imageRect(), m_image);
    if (hasFocus()) {
        // The focus ring follows the widget's edge, so the image's clip is lifted first. The inset
        // of 1 keeps the pen, 2 wide, inside the widget.
        painter.setClipping(false);
        painter.setPen(QPen(Theme::colors().primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), m_radius, m_radius);
    }
}

bool ZoomPanImage::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        const auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture's value is a change in scale: 0.1 multiplies the zoom by 1.1.
            setZoom(m_zoom * (1.0 + gesture->value()));
            return true;
        }
    }
    return QWidget::event(event);
}

void ZoomPanImage::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_dragged = false;
    m_pressAt = m_lastAt = event->position();
}

void ZoomPanImage::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed) {
        return;
    }
    // manhattanLength adds both axes, so a move of (4, 3) counts as 7 and starts a drag. m_dragged
    // then stays set until the next press, so coming back to the start is no tap.
    if (!m_dragged && (event->position() - m_pressAt).manhattanLength() > kTapSlop) {
        m_dragged = true;
        setCursor(Qt::ClosedHandCursor);
    }
    if (m_dragged) {
        panBy(event->position() - m_lastAt);
    }
    // Updated below the slop too, so the first drag step pans by the latest move and the image
    // does not jump by the whole distance since the press.
    m_lastAt = event->position();
}

void ZoomPanImage::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    setCursor(Qt::PointingHandCursor);
    if (!m_dragged && rect().contains(event->position().toPoint())) {
        Q_EMIT tapped();
    }
}

void ZoomPanImage::wheelEvent(QWheelEvent* event) {
    if (!m_wheelZooms && !(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();  // the list around it scrolls
        return;
    }
    // One notch of a common wheel is 120: one notch up multiplies the zoom by 1.2, two by 1.44,
    // and one down divides it by 1.2.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) {
        setZoom(m_zoom * std::pow(kZoomStep, steps));
    }
    event->accept();
}

void ZoomPanImage::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Plus:
        // On many keyboards "+" shares a key with "=", so this zooms in without Shift.
        case Qt::Key_Equal:
            setZoom(m_zoom * kZoomStep);
            return;
        case Qt::Key_Minus:
            setZoom(m_zoom / kZoomStep);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            Q_EMIT tapped();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

}  // namespace zorvi
