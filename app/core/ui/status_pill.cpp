/*
 * Draws a pill-shaped label of fixed height whose width follows its text and optional icon. The
 * setters store a value and ask for a repaint; those that change the content also make the layout
 * ask for the size again. sizeHint and paintEvent add up the same font, padding, icon and gap
 * separately, so a change to the spacing has to be made in both or the text no longer fits.
 */
#include "core/ui/status_pill.h"

#include <QPainter>

#include "core/ui/icons.h"
#include "core/ui/theme.h"

namespace zorvi {

namespace {

constexpr int kHeight = 24;
constexpr int kIconSize = 14;
constexpr int kPadding = 10;

QFont pillFont() {
    QFont f = Theme::labelMedium();
    f.setWeight(QFont::DemiBold);
    return f;
}

}  // namespace

StatusPill::StatusPill(const QString& text, Tone tone, QWidget* parent) : QWidget(parent), m_text(text) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setTone(tone);
    setAccessibleName(text);
}

StatusPill::StatusPill(const QString& text, const QColor& foreground, const QColor& background, QWidget* parent)
    : QWidget(parent), m_text(text), m_foreground(foreground), m_background(background) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void StatusPill::setText(const QString& text) {
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void StatusPill::setIconName(const QString& name) {
    m_iconName = name;
    updateGeometry();
    update();
}

// Copies the theme's colours as they are at this call; the tone itself is not kept, so showing
// changed theme colours takes another call.
void StatusPill::setTone(Tone tone) {
    const ColorScheme& c = Theme::colors();
    switch (tone) {
        case Tone::Neutral:
            setColors(c.onSurfaceVariant, c.surfaceContainerHigh);
            break;
        case Tone::Primary:
            setColors(c.onPrimaryContainer, c.primaryContainer);
            break;
        case Tone::Success:
            setColors(c.onSuccessContainer, c.successContainer);
            break;
        case Tone::Warning:
            setColors(c.onWarningContainer, c.warningContainer);
            break;
        case Tone::Error:
            setColors(c.onErrorContainer, c.errorContainer);
            break;
        case Tone::Info:
            setColors(c.onSecondaryContainer, c.secondaryContainer);
            break;
    }
}

void StatusPill::setColors(const QColor& foreground, const QColor& background) {
    m_foreground = foreground;
    m_background = background;
    update();
}

QColor StatusPill::background() const {
    // An unset background is worked out on each call, so the tint follows the current foreground.
    return m_background.isValid() ? m_background : Theme::withAlpha(m_foreground, 0.12);
}

void StatusPill::setBorderColor(const QColor& color) {
    m_border = color;
    update();
}

QSize StatusPill::sizeHint() const {
    // With an icon and a text 40 px wide this gives 20 + 40 + 14 + 4 = 78 px; with the icon alone
    // the gap goes too, leaving 34 px.
    int w = 2 * kPadding + QFontMetrics(pillFont()).horizontalAdvance(m_text);
    if (!m_iconName.isEmpty())
        w += kIconSize + (m_text.isEmpty() ? 0 : 4);
    return {w, kHeight};
}

void StatusPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(background());
    if (m_border.isValid()) {
        p.setPen(QPen(m_border, 1));
        // A 1 px pen is centred on its path, so half a pixel of inset keeps the whole line inside
        // the widget.
        const QRectF inside = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(inside, inside.height() / 2.0, inside.height() / 2.0);
    } else {
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
    p.setPen(m_foreground);
    int x = kPadding;
    if (!m_iconName.isEmpty()) {
        Icons::draw(p, QRect(x, 0, kIconSize, height()), m_iconName, kIconSize);
        x += kIconSize + 4;
    }
    p.setFont(pillFont());
    // In a pill 78 px wide with an icon, the text starts at 28 and gets 42 px, 2 more than its
    // measured 40.
    p.drawText(QRect(x, 0, width() - x - kPadding + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

}  // namespace zorvi
