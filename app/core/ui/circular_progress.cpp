#include "core/ui/circular_progress.h"

#include <QPainter>
#include <QVariantAnimation>
#include <cmath>
#include <numbers>

#include "core/ui/theme.h"

namespace zorvi {

CircularProgress::CircularProgress(QWidget* parent) : CircularProgress(40, 4, parent) {}

CircularProgress::CircularProgress(int diameter, qreal strokeWidth, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_strokeWidth(strokeWidth) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(1400);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    setAccessibleName(tr("Loading"));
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

void CircularProgress::setColor(const QColor& color) {
    m_color = color;
    update();
}

void CircularProgress::setValue(std::optional<double> value) {
    if (value)
        value = std::clamp(*value, 0.0, 1.0);
    m_value = value;
    updateAnimation();
    update();
}

QSize CircularProgress::sizeHint() const {
    return {m_diameter, m_diameter};
}

void CircularProgress::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal d = std::min<qreal>(m_diameter, std::min(width(), height())) - m_strokeWidth;
    const QRectF ring((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    const QColor color = m_color.isValid() ? m_color : Theme::colors().primary;
    QPen pen(color, m_strokeWidth, Qt::SolidLine, Qt::RoundCap);
    if (m_value) {
        p.setPen(QPen(Theme::colors().surfaceContainerHighest, m_strokeWidth));
        p.drawEllipse(ring);
        p.setPen(pen);
        p.drawArc(ring, 90 * 16, -int(std::lround(*m_value * 360 * 16)));
        return;
    }
    // The arc grows and shrinks while the whole ring turns.
    const double t = m_animation->currentValue().toDouble();
    const double sweep = 60 + 210 * (0.5 - 0.5 * std::cos(t * 2 * std::numbers::pi));
    const double start = 90 - t * 720;
    p.setPen(pen);
    p.drawArc(ring, int(start * 16), -int(sweep * 16));
}

void CircularProgress::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateAnimation();
}

void CircularProgress::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateAnimation();
}

void CircularProgress::updateAnimation() {
    const bool run = isVisible() && !m_value;
    if (run && m_animation->state() != QAbstractAnimation::Running)
        m_animation->start();
    else if (!run)
        m_animation->stop();
}

}  // namespace zorvi
