/*
 * Shows a count as a pill that setCount() sizes, shows and hides. Measuring and painting share
 * text() and badgeFont(), so the pill fits what is drawn in it.
 */
#include "core/ui/count_badge.h"

#include <QPainter>

#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

QFont badgeFont() {
    QFont f = Theme::labelSmall();
    f.setWeight(QFont::Bold);
    return f;
}

}  // namespace

CountBadge::CountBadge(QWidget* parent) : CountBadge(QColor(), parent) {}

CountBadge::CountBadge(const QColor& color, QWidget* parent) : QWidget(parent), m_color(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks pass through to the widget beneath the badge.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setVisible(false);
}

void CountBadge::setCount(int count) {
    // A negative count is stored as 0, which also hides the badge.
    m_count = std::max(0, count);
    setAccessibleName(text());
    setVisible(m_count > 0);
    updateGeometry();
    update();
}

void CountBadge::setColor(const QColor& color) {
    m_color = color;
    update();
}

QString CountBadge::textFor(int count) {
    if (count <= 0)
        return {};
    return count > 99 ? u"99+"_s : QString::number(count);
}

QSize CountBadge::sizeHint() const {
    // The text gets 6 px on each side, and the minimum of 20 equals the height: a 7 px digit needs
    // 19, so it sits in a full circle.
    const int w = QFontMetrics(badgeFont()).horizontalAdvance(text()) + 12;
    return {std::max(20, w), 20};
}

void CountBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color.isValid() ? m_color : Theme::colors().error);
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.setPen(Qt::white);
    p.setFont(badgeFont());
    p.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace zorvi
