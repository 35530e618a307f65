#include "core/ui/linear_progress.h"

#include <QPainter>
#include <QVariantAnimation>

#include "core/ui/theme.h"

namespace zorvi {

LinearProgress::LinearProgress(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(1600);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    setAccessibleName(tr("Loading"));
}

void LinearProgress::setValue(std::optional<double> value) {
    if (value)
        value = std::clamp(*value, 0.0, 1.0);
    m_value = value;
    updateAnimation();
    update();
}

void LinearProgress::setColor(const QColor& color) {
    m_color = color;
    update();
}

QSize LinearProgress::sizeHint() const {
    return {160, 4};
}

QSize LinearProgress::minimumSizeHint() const {
    return {16, 4};
}

void LinearProgress::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, (height() - 4) / 2.0, width(), 4);
    const QColor color = m_color.isValid() ? m_color : Theme::colors().primary;
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::colors().surfaceContainerHighest);
    p.drawRoundedRect(track, 2, 2);
    p.setBrush(color);
    if (m_value) {
        p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * *m_value, track.height()), 2, 2);
        return;
    }
    const double t = m_animation->currentValue().toDouble();
    const double segment = 0.35;
    const double start = -segment + t * (1 + segment);
    const double left = std::max(0.0, start) * track.width();
    const double right = std::min(1.0, start + segment) * track.width();
    if (right > left)
        p.drawRoundedRect(QRectF(left, track.top(), right - left, track.height()), 2, 2);
}

void LinearProgress::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateAnimation();
}

void LinearProgress::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateAnimation();
}

void LinearProgress::updateAnimation() {
    const bool run = isVisible() && !m_value;
    if (run && m_animation->state() != QAbstractAnimation::Running)
        m_animation->start();
    else if (!run)
        m_animation->stop();
}

}  // namespace zorvi
