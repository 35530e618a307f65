/*
 * Holds the value, the colour and the looping animation that subclasses draw from. Each tick of
 * the animation only asks for a repaint, and painting code reads the position back through
 * phase(). Setting a value, showing and hiding all end in updateAnimation(), the one place that
 * starts or stops the loop.
 */
#include "core/ui/progress_indicator.h"

#include <QVariantAnimation>
#include <algorithm>

#include "core/ui/theme.h"

namespace zorvi {

ProgressIndicator::ProgressIndicator(int periodMs, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(periodMs);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    setAccessibleName(tr("Loading"));
}

void ProgressIndicator::setValue(std::optional<double> value) {
    // 1.3 is stored as 1.0; nullopt skips the clamp and sets the loop going again if the indicator
    // is visible.
    if (value)
        value = std::clamp(*value, 0.0, 1.0);
    m_value = value;
    updateAnimation();
    update();
}

void ProgressIndicator::setColor(const QColor& color) {
    m_color = color;
    update();
}

bool ProgressIndicator::isAnimating() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

QColor ProgressIndicator::color() const {
    // Looked up at each call, so an indicator without its own colour uses the theme's current
    // primary at its next paint.
    return m_color.isValid() ? m_color : Theme::colors().primary;
}

double ProgressIndicator::phase() const {
    return m_animation->currentValue().toDouble();
}

void ProgressIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateAnimation();
}

void ProgressIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateAnimation();
}

void ProgressIndicator::updateAnimation() {
    const bool run = isVisible() && !m_value;
    if (run && !isAnimating())
        m_animation->start();
    else if (!run)
        m_animation->stop();
}

}  // namespace zorvi
