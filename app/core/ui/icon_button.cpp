/*
 * Paints a round icon button entirely by itself, while QToolButton supplies the pressed, checked
 * and hover state. The setters store a value and schedule a repaint, and paintEvent() works
 * everything else out from the current state and theme. It paints in layers: state tint, focus
 * ring, icon, then the badge on top.
 */
#include "core/ui/icon_button.h"

#include <QPainter>
#include <QStyleOptionToolButton>

#include "core/ui/click_surface.h"
#include "core/ui/count_badge.h"
#include "core/ui/focus_mark.h"
#include "core/ui/icons.h"
#include "core/ui/press_gate.h"
#include "core/ui/theme.h"

namespace zorvi {

IconButton::IconButton(const QString& iconName, const QString& toolTip, QWidget* parent)
    : QToolButton(parent), m_iconName(iconName) {
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab; a click leaves the focus where it was (the field being typed in), and no ring stays behind.
    setFocusPolicy(Qt::TabFocus);
    setAutoRaise(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    actOncePerDoublePress(this);
}

void IconButton::setIconName(const QString& name) {
    m_iconName = name;
    update();
}

void IconButton::setIconColor(const QColor& color) {
    m_iconColor = color;
    update();
}

void IconButton::setBadgeCount(int count) {
    // Negative counts become 0, which paints no badge.
    m_badgeCount = std::max(0, count);
    update();
}

void IconButton::keyPressEvent(QKeyEvent* event) {
    if (!clickSurface::pressOnEnter(*this, event)) {
        QToolButton::keyPressEvent(event);
    }
}

QSize IconButton::sizeHint() const {
    return {40, 40};
}

void IconButton::paintEvent(QPaintEvent*) {
    const ColorScheme& c = Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Being disabled wins over a colour from setIconColor(); the state tint below uses the same
    // colour.
    const QColor content = !isEnabled()            ? Theme::withAlpha(c.onSurface, 0.38)
                           : m_iconColor.isValid() ? m_iconColor
                                                   : c.onSurfaceVariant;
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    qreal layer = 0;
    if (isEnabled()) {
        // Pressed or checked comes before hover, so the stronger tint wins when both hold.
        if (isDown() || isChecked())
            layer = 0.12;
        else if (underMouse() || hasFocus())
            layer = 0.08;
    }
    if (layer > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::withAlpha(content, layer));
        p.drawEllipse(circle);
    }
    if (focusMark::shows(this))
        focusMark::drawEllipseRing(p, circle);
    // Leaves 4 pixels on each side: a 40 pixel button gets the full 24, a 28 pixel one gets 20.
    const int iconSize = std::min(24, std::min(width(), height()) - 8);
    p.setPen(content);
    Icons::draw(p, rect(), m_iconName, iconSize);

    if (m_badgeCount > 0) {
        const QString text = CountBadge::textFor(m_badgeCount);
        QFont f = Theme::labelSmall();
        f.setBold(true);
        // At least as wide as it is high, so a single narrow digit sits in a circle; longer text
        // stretches it to a pill.
        const int w = std::max(16, QFontMetrics(f).horizontalAdvance(text) + 8);
        // Starts just right of the middle, but moves left when it would cross the edge: in a 40
        // pixel button, width 16 starts at 22 and width 28 at 12.
        const QRectF badge(std::min<qreal>(width() / 2.0 + 2, width() - w), 3, w, 16);
        p.setPen(Qt::NoPen);
        p.setBrush(c.error);
        p.drawRoundedRect(badge, 8, 8);
        p.setPen(c.onError);
        p.setFont(f);
        p.drawText(badge, Qt::AlignCenter, text);
    }
}

}  // namespace zorvi
