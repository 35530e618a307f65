/*
 * Paints a single icon, with an optional filled box behind it, as a passive fixed-size widget.
 * Setters that affect the size also call updateGeometry() so that the layout asks sizeHint()
 * again; the others only repaint.
 */
#include "core/ui/icon_label.h"

#include <QPainter>

#include "core/ui/icons.h"
#include "core/ui/theme.h"

namespace zorvi {

IconLabel::IconLabel(const QString& iconName, const QColor& color, int iconSize, QWidget* parent)
    : QWidget(parent), m_iconName(iconName), m_color(color), m_iconSize(iconSize) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks go to the widget underneath, so a label placed on a clickable row does not block it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconLabel::setIconName(const QString& name) {
    m_iconName = name;
    update();
}

void IconLabel::setColor(const QColor& color) {
    m_color = color;
    update();
}

QColor IconLabel::color() const {
    // Resolved on each call, so an unset colour takes the theme's current value.
    return m_color.isValid() ? m_color : Theme::colors().onSurfaceVariant;
}

void IconLabel::setIconSize(int size) {
    m_iconSize = size;
    updateGeometry();
    update();
}

void IconLabel::setBackground(const QColor& background, int boxSize, int radius) {
    m_background = background;
    m_boxSize = boxSize;
    m_radius = radius;
    updateGeometry();
    update();
}

QSize IconLabel::sizeHint() const {
    // An icon of 24 in a box of 40 asks for 40 × 40; without a box it asks for 24 × 24.
    const int side = std::max(m_iconSize, m_boxSize);
    return {side, side};
}

void IconLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_background.isValid() && m_boxSize > 0) {
        const QRectF box((width() - m_boxSize) / 2.0, (height() - m_boxSize) / 2.0, m_boxSize, m_boxSize);
        p.setPen(Qt::NoPen);
        p.setBrush(m_background);
        p.drawRoundedRect(box, m_radius, m_radius);
    }
    QColor c = color();
    // Replaces even an explicit colour; the box keeps its own.
    if (!isEnabled())
        c = Theme::withAlpha(Theme::colors().onSurface, 0.38);
    p.setPen(c);
    Icons::draw(p, rect(), m_iconName, m_iconSize);
}

}  // namespace zorvi
