/*
 * Draws a rounded, coloured box holding an icon, a wrapping text and, on request, one button. A
 * kind is a preset of icon and colour pair; setKind() and setColors() both store the pair and go
 * through applyColors(), which recolours the icon and text and asks for a repaint, while the box
 * itself is filled in paintEvent() from the stored background.
 */
#include "core/ui/banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "core/ui/button.h"
#include "core/ui/icon_label.h"
#include "core/ui/text_label.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

// The colours passed on are invalid, so the other constructor skips applyColors(); setKind() then
// sets icon and colours once the child widgets exist.
Banner::Banner(Kind kind, const QString& text, QWidget* parent) : Banner(QString(), text, {}, {}, parent) {
    setKind(kind);
}

Banner::Banner(const QString& iconName, const QString& text, const QColor& foreground, const QColor& background,
               QWidget* parent)
    : QFrame(parent), m_foreground(foreground), m_background(background) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    m_icon = new IconLabel(iconName, foreground, 20, this);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_text = new TextLabel(text, this);
    m_text->setWordWrap(true);
    // Markup in a message is shown as typed, not rendered.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setFont(Theme::body());
    row->addWidget(m_text, 1);
    // Maximum makes the height hint an upper limit, so spare height in a column does not stretch
    // the box.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setAccessibleName(text);
    if (foreground.isValid())
        applyColors();
}

void Banner::setText(const QString& text) {
    m_text->setText(text);
    setAccessibleName(text);
}

QString Banner::text() const {
    return m_text->text();
}

// Replaces an icon or colours set by hand earlier, so custom ones have to be set after this call.
void Banner::setKind(Kind kind) {
    m_kind = kind;
    const ColorScheme& c = Theme::colors();
    switch (kind) {
        case Kind::Info:
            m_icon->setIconName(u"info_outline"_s);
            m_foreground = c.onSecondaryContainer;
            m_background = c.secondaryContainer;
            break;
        case Kind::Error:
            m_icon->setIconName(u"error_outline"_s);
            m_foreground = c.onErrorContainer;
            m_background = c.errorContainer;
            break;
        case Kind::Success:
            m_icon->setIconName(u"check_circle"_s);
            m_foreground = c.onSuccessContainer;
            m_background = c.successContainer;
            break;
        case Kind::Warning:
            m_icon->setIconName(u"warning_amber"_s);
            m_foreground = c.onWarningContainer;
            m_background = c.warningContainer;
            break;
    }
    applyColors();
}

void Banner::setIconName(const QString& name) {
    m_icon->setIconName(name);
}

// Leaves m_kind alone: an Error banner given other colours still reports Error, and one built with
// its own colours reports Info until setKind() is called.
void Banner::setColors(const QColor& foreground, const QColor& background) {
    m_foreground = foreground;
    m_background = background;
    applyColors();
}

void Banner::setCompact(bool compact) {
    m_text->setFont(compact ? Theme::bodySmall() : Theme::body());
    m_icon->setIconSize(compact ? 18 : 20);
}

// The button is made and connected on the first call only. Later calls just rename it, so one
// click still emits actionTriggered() once.
Button* Banner::setAction(const QString& label) {
    if (!m_action) {
        m_action = new Button(label, Button::Variant::Text, this);
        m_action->setMinimumHeight(32);
        layout()->addWidget(m_action);
        connect(m_action, &QPushButton::clicked, this, &Banner::actionTriggered);
    }
    m_action->setText(label);
    return m_action;
}

void Banner::applyColors() {
    m_icon->setColor(m_foreground);
    // Works on a copy of the label's palette so that its other colours stay as they are;
    // WindowText is the one a label draws its text with.
    QPalette p = m_text->palette();
    p.setColor(QPalette::WindowText, m_foreground);
    m_text->setPalette(p);
    update();
}

// QFrame's own painting is not called, so a frame style set on the banner would not be drawn.
void Banner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_background);
    p.drawRoundedRect(QRectF(rect()), Theme::kCornerMedium, Theme::kCornerMedium);
}

}  // namespace zorvi
