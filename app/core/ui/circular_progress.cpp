/*
 * Draws a ring-shaped progress indicator: a track with a filled arc while value() holds a share,
 * otherwise an arc placed by phase().
 */
#include "core/ui/circular_progress.h"

#include <QPainter>
#include <cmath>
#include <numbers>

#include "core/ui/theme.h"

namespace zorvi {

CircularProgress::CircularProgress(QWidget* parent) : CircularProgress(40, 4, parent) {}

CircularProgress::CircularProgress(int diameter, qreal strokeWidth, QWidget* parent)
    : ProgressIndicator(1400, parent), m_diameter(diameter), m_strokeWidth(strokeWidth) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CircularProgress::setDiameter(int diameter) {
    m_diameter = diameter;
    updateGeometry();
    update();
}

void CircularProgress::setStrokeWidth(qreal width) {
    m_strokeWidth = width;
    update();
}

QSize CircularProgress::sizeHint() const {
    return {m_diameter, m_diameter};
}

void CircularProgress::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half the pen's width falls outside the path it follows, so the ring is drawn smaller:
    // diameter 40 and stroke 4 give d = 36, whose outer edge is 40 again.
    const qreal d = std::min<qreal>(m_diameter, std::min(width(), height())) - m_strokeWidth;
    const QRectF ring((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    QPen pen(color(), m_strokeWidth, Qt::SolidLine, Qt::RoundCap);
    if (const std::optional<double> share = value()) {
        p.setPen(QPen(Theme::colors().surfaceContainerHighest, m_strokeWidth));
        p.drawEllipse(ring);
        p.setPen(pen);
        // QPainter counts sixteenths of a degree anticlockwise from three o'clock: 90 * 16 is the
        // top and a negative span runs clockwise, so a share of 0.25 spans -1440.
        p.drawArc(ring, 90 * 16, -int(std::lround(*share * 360 * 16)));
        return;
    }
    // The arc grows and shrinks while the whole ring turns.
    const double t = phase();
    // At t = 0, 0.5 and 1 the sweep is 60, 270 and 60 degrees.
    const double sweep = 60 + 210 * (0.5 - 0.5 * std::cos(t * 2 * std::numbers::pi));
    const double start = 90 - t * 720;
    p.setPen(pen);
    p.drawArc(ring, int(start * 16), -int(sweep * 16));
}

}  // namespace zorvi
