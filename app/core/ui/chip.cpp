/*
 * Draws a compact button with an optional leading icon or dot and an optional close icon, and
 * splits its surface between clicking and deleting. sizeHint(), closeRect() and paintEvent() rely
 * on the same offsets, so a change to one must be carried into the others. Deleting only emits
 * deleteRequested(); the chip does not remove itself.
 */
#include "core/ui/chip.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/ui/focus_mark.h"
#include "core/ui/icons.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

constexpr int kHeight = 32;
constexpr int kIcon = 18;
constexpr int kDot = 8;

}  // namespace

Chip::Chip(const QString& label, Kind kind, QWidget* parent) : QAbstractButton(parent), m_kind(kind) {
    setText(label);
    // An Assist chip holds no checked state and acts as a plain push button.
    setCheckable(kind != Kind::Assist);
    setFont(Theme::labelLarge());
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Checking a Filter chip without an icon adds a check mark and so changes its width; with a
    // fixed size policy the layout must be told to ask for the hint again.
    connect(this, &QAbstractButton::toggled, this, [this] { updateGeometry(); });
}

void Chip::setIconName(const QString& name) {
    m_iconName = name;
    updateGeometry();
    update();
}

void Chip::setDotColor(const QColor& color) {
    m_dotColor = color;
    updateGeometry();
    update();
}

void Chip::setDeletable(bool deletable) {
    m_deletable = deletable;
    updateGeometry();
    update();
}

bool Chip::showsLeading() const {
    return !m_iconName.isEmpty() || (m_kind == Kind::Filter && isChecked());
}

// The dot gives way to anything in the leading place, so checking a Filter chip swaps its dot for
// the check mark.
bool Chip::showsDot() const {
    return m_dotColor.isValid() && !showsLeading();
}

// For a label 40 wide, a plain chip takes 16 + 40 + 16 = 72. With an icon and a close icon it
// takes 34 + 40 + 34 = 108, each 34 being the 18 px icon with 8 on both sides.
QSize Chip::sizeHint() const {
    int w = QFontMetrics(font()).horizontalAdvance(text());
    w += showsLeading() ? 8 + kIcon + 8 : showsDot() ? 12 + kDot + 8 : 16;
    w += m_deletable ? 8 + kIcon + 8 : 16;
    return {w, kHeight};
}

QRect Chip::closeRect() const {
    return {width() - 8 - kIcon, (height() - kIcon) / 2, kIcon, kIcon};
}

bool Chip::hitButton(const QPoint& pos) const {
    // The close area is the 18 px icon grown to 26 by 30. It is left out of the button's hit area,
    // so a press there does not toggle or click the chip.
    return rect().contains(pos) && !(m_deletable && closeRect().adjusted(-4, -6, 4, 6).contains(pos));
}

void Chip::mouseReleaseEvent(QMouseEvent* event) {
    if (m_deletable && isEnabled() && event->button() == Qt::LeftButton &&
        closeRect().adjusted(-4, -6, 4, 6).contains(event->position().toPoint())) {
        // The base class does not see this release, so a down state from a press on the label is
        // cleared here.
        setDown(false);
        Q_EMIT deleteRequested();
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void Chip::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (m_deletable && (key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
        Q_EMIT deleteRequested();
        event->accept();
        return;
    }
    // click() also toggles a checkable chip, just as the mouse does. Space is left to the base
    // class.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void Chip::paintEvent(QPaintEvent*) {
    const ColorScheme& c = Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool selected = isCheckable() && isChecked();
    QColor content = selected ? c.onSecondaryContainer : c.onSurfaceVariant;
    if (!isEnabled())
        content = Theme::withAlpha(c.onSurface, 0.38);
    p.setPen(selected ? QPen(Qt::NoPen) : QPen(isEnabled() ? c.outline : Theme::withAlpha(c.onSurface, 0.12), 1));
    p.setBrush(selected ? c.secondaryContainer : QColor(Qt::transparent));
    p.drawRoundedRect(r, 8, 8);
    if (isEnabled() && (isDown() || underMouse())) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::withAlpha(c.onSurface, isDown() ? 0.12 : 0.08));
        p.drawRoundedRect(r, 8, 8);
    }
    if (focusMark::shows(this))
        focusMark::drawRing(p, QRectF(rect()), 8);
    int x = 16;
    if (showsLeading()) {
        // On a selected Filter chip the check mark takes the place of the chip's own icon.
        const QString icon = (m_kind == Kind::Filter && selected) ? u"check"_s : m_iconName;
        p.setPen(selected ? content : (isEnabled() ? c.primary : content));
        Icons::draw(p, QRect(8, (height() - kIcon) / 2, kIcon, kIcon), icon, kIcon);
        x = 8 + kIcon + 8;
    } else if (showsDot()) {
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? m_dotColor : Theme::withAlpha(m_dotColor, 0.38));
        p.drawEllipse(QRectF(12, (height() - kDot) / 2.0, kDot, kDot));
        x = 12 + kDot + 8;
    }
    // The pen is set again because drawing the dot leaves none, and text drawn without a pen would
    // not show.
    p.setPen(content);
    p.setFont(font());
    // Matches the room kept in sizeHint(): a chip 108 wide with both icons has its text from 34 to
    // 74, exactly the 40 the label measured.
    const int right = m_deletable ? closeRect().left() - 8 : width() - 16;
    p.drawText(QRect(x, 0, right - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (m_deletable) {
        Icons::draw(p, closeRect(), u"close"_s, kIcon);
    }
}

}  // namespace zorvi
