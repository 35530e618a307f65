#include "core/ui/card.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/ui/theme.h"

namespace zorvi {

Card::Card(Style style, QWidget* parent) : QFrame(parent), m_style(style) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(16, 16, 16, 16);
    m_layout->setSpacing(8);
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

void Card::setClickable(bool clickable) {
    m_clickable = clickable;
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover, clickable);
}

void Card::paintEvent(QPaintEvent*) {
    const ColorScheme& c = Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor border = m_border.isValid()           ? m_border
                    : m_style == Style::Outlined ? c.outlineVariant
                                                 : QColor(Qt::transparent);
    p.setPen(border.alpha() == 0 ? QPen(Qt::NoPen) : QPen(border, 1));
    p.setBrush(background());
    p.drawRoundedRect(r, m_radius, m_radius);
    if (m_clickable && isEnabled()) {
        const qreal layer = m_pressed ? 0.10 : (m_hovered ? 0.06 : 0);
        if (layer > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::withAlpha(c.onSurface, layer));
            p.drawRoundedRect(r, m_radius, m_radius);
        }
        if (hasFocus()) {
            p.setPen(QPen(c.primary, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), m_radius - 1, m_radius - 1);
        }
    }
}

void Card::mousePressEvent(QMouseEvent* event) {
    if (m_clickable && event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void Card::mouseReleaseEvent(QMouseEvent* event) {
    if (m_clickable && m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        update();
        if (rect().contains(event->position().toPoint()))
            Q_EMIT clicked();
        event->accept();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void Card::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (m_clickable && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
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
    m_pressed = false;
    update();
    QFrame::leaveEvent(event);
}

}  // namespace zorvi
