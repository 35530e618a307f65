/*
 * Paints a rounded surface behind a vertical layout and, once made clickable, turns mouse and key
 * input into clicked(). The event handlers keep the hovered and pressed flags, and paintEvent()
 * reads them to tint the surface. Colours left unset are taken from the theme at each paint.
 */
#include "core/ui/card.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/ui/click_surface.h"
#include "core/ui/focus_mark.h"
#include "core/ui/theme.h"

namespace zorvi {

Card::Card(Style style, QWidget* parent) : QFrame(parent), m_style(style) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(16, 16, 16, 16);
    m_layout->setSpacing(8);
    // Maximum makes the height hint the upper limit, so a layout with room to spare does not
    // stretch the card beyond its content.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void Card::setPadding(int padding) {
    m_layout->setContentsMargins(padding, padding, padding, padding);
}

void Card::setSpacing(int spacing) {
    m_layout->setSpacing(spacing);
}

void Card::setCardStyle(Style style) {
    m_style = style;
    update();
}

void Card::setBackground(const QColor& color) {
    m_background = color;
    update();
}

QColor Card::background() const {
    if (m_background.isValid())
        return m_background;
    return m_style == Style::Outlined ? Theme::colors().surfaceContainerLowest
                                      : Theme::colors().surfaceContainerHighest;
}

void Card::setBorderColor(const QColor& color) {
    m_border = color;
    update();
}

void Card::setCornerRadius(int radius) {
    m_radius = radius;
    update();
}

// Focus comes by Tab only, not by a click. Hover is tracked either way, but paintEvent() shows it
// only on a clickable, enabled card.
void Card::setClickable(bool clickable) {
    m_clickable = clickable;
    setFocusPolicy(clickable ? Qt::TabFocus : Qt::NoFocus);
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover, clickable);
}

void Card::paintEvent(QPaintEvent*) {
    const ColorScheme& c = Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the border whole: on a card
    // 100 wide the path runs from 0.5 to 99.5 and the line covers 0 to 100.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A transparent colour is still a valid one, so setting it removes the outline of an Outlined
    // card, while an invalid colour falls back to the style.
    QColor border = m_border.isValid()           ? m_border
                    : m_style == Style::Outlined ? c.outlineVariant
                                                 : QColor(Qt::transparent);
    p.setPen(border.alpha() == 0 ? QPen(Qt::NoPen) : QPen(border, 1));
    p.setBrush(background());
    p.drawRoundedRect(r, m_radius, m_radius);
    if (m_clickable && isEnabled()) {
        // Pressed wins over hovered, as the pointer is usually over the card during a press.
        const qreal layer = m_pressed ? 0.10 : (m_hovered ? 0.06 : 0);
        if (layer > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::withAlpha(c.onSurface, layer));
            p.drawRoundedRect(r, m_radius, m_radius);
        }
        if (focusMark::shows(this))
            focusMark::drawRing(p, QRectF(rect()), m_radius);
    }
}

void Card::mousePressEvent(QMouseEvent* event) {
    if (!m_clickable || !clickSurface::press(*this, m_pressed, event))
        QFrame::mousePressEvent(event);
}

void Card::mouseReleaseEvent(QMouseEvent* event) {
    // There are three outcomes: no value means the release was not handled and goes to QFrame,
    // false means it was handled without a click, and true emits clicked().
    const std::optional<bool> click = m_clickable ? clickSurface::release(*this, m_pressed, event) : std::nullopt;
    if (!click)
        QFrame::mouseReleaseEvent(event);
    else if (*click)
        Q_EMIT clicked();
}

void Card::keyPressEvent(QKeyEvent* event) {
    if (m_clickable && clickSurface::isActivationKey(event)) {
        Q_EMIT clicked();
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

void Card::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QFrame::enterEvent(event);
}

void Card::leaveEvent(QEvent* event) {
    m_hovered = false;
    // The press is dropped along with the hover, so its tint does not stay behind once the pointer
    // has left.
    m_pressed = false;
    update();
    QFrame::leaveEvent(event);
}

}  // namespace zorvi
