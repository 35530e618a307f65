#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

namespace zorvi {

// An image fitted into the widget and centred, that the student can zoom (Ctrl and the wheel, a pinch on a
// touchpad, "+" and "-"; the plain wheel too where asked) between minZoom and maxZoom times the fitted size,
// and pan by dragging, up to `margin` pixels beyond the image's edges. A click that does not drag emits
// tapped(), as do Enter and Space.
class ZoomPanImage : public QWidget {
    Q_OBJECT
public:
    struct Limits {
        double minZoom = 1.0;
        double maxZoom = 4.0;
        int margin = 40;
    };

    ZoomPanImage(QImage image, Limits limits, QWidget* parent = nullptr);

    // Whether the plain wheel zooms (an image alone on screen) rather than scrolling what holds it.
    void setWheelZooms(bool zooms) { m_wheelZooms = zooms; }
    // Rounds the corners the image is drawn in.
    void setCornerRadius(int radius);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    QPointF panOffset() const { return m_offset; }
    // Moves the image by delta, within the margin.
    void panBy(const QPointF& delta);
    // Where the image is drawn now.
    QRectF imageRect() const;
    const QImage& image() const { return m_image; }

Q_SIGNALS:
    void tapped();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSizeF fittedSize() const;
    void clampOffset();

    QImage m_image;
    Limits m_limits;
    double m_zoom = 1.0;
    QPointF m_offset;
    bool m_wheelZooms = false;
    int m_radius = 0;
    bool m_pressed = false;
    bool m_dragged = false;
    QPointF m_pressAt;
    QPointF m_lastAt;
};

}  // namespace zorvi
