#include "core/ui/button.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

#include "core/ui/circular_progress.h"
#include "core/ui/click_surface.h"
#include "core/ui/elided_label.h"
#include "core/ui/focus_mark.h"
#include "core/ui/icons.h"
#include "core/ui/nearby_focus.h"
#include "core/ui/press_gate.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

// The corner radius the application style sheet gives every variant.
constexpr qreal kButtonRadius = 20;
// Between the focus ring and the button's fill: what the button sits on shows through, so the ring is measured
// against that surface and stays apart from a fill of its own colour (a Filled button's primary).
constexpr qreal kButtonRingGap = 2;

QString variantName(Button::Variant variant) {
    switch (variant) {
        case Button::Variant::Filled:
            return u"filled"_s;
        case Button::Variant::Tonal:
            return u"tonal"_s;
        case Button::Variant::Outlined:
            return u"outlined"_s;
        case Button::Variant::Text:
            return u"text"_s;
        case Button::Variant::Danger:
            return u"danger"_s;
        case Button::Variant::Success:
            return u"success"_s;
        case Button::Variant::OutlinedDanger:
            return u"outlinedDanger"_s;
    }
    return u"filled"_s;
}

}  // namespace

Button::Button(const QString& text, Variant variant, QWidget* parent) : Button(QString(), text, variant, parent) {}

Button::Button(const QString& iconName, const QString& text, Variant variant, QWidget* parent) : QPushButton(parent) {
    setText(text);
    setFont(Theme::labelLarge());
    setIconSize(QSize(18, 18));
    setCursor(Qt::PointingHandCursor);
    setAutoDefault(false);
    m_spinner = new CircularProgress(18, 2, this);
    m_spinner->hide();
    m_iconName = iconName;
    setVariant(variant);
    // A form's submit disables it and its fields while busy; a refusal then finds the focus back where it was.
    returnFocusOnceEnabled();
    actOncePerDoublePress(this);
}

void Button::setVariant(Variant variant) {
    m_variant = variant;
    setProperty("variant", variantName(variant));
    style()->unpolish(this);
    style()->polish(this);
    refreshIcon();
}

void Button::setIconName(const QString& name) {
    m_iconName = name;
    refreshIcon();
    refreshLabel();
}

void Button::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    refreshIcon();
    m_spinner->setVisible(busy);
    refreshLabel();
    if (!busy)
        busyStateEnded();
}

QColor Button::contentColor() const {
    const ColorScheme& c = Theme::colors();
    if (!isEnabled())
        return Theme::withAlpha(c.onSurface, 0.38);
    switch (m_variant) {
        case Variant::Filled:
            return c.onPrimary;
        case Variant::Tonal:
            return c.onSecondaryContainer;
        case Variant::Outlined:
        case Variant::Text:
            return c.primary;
        case Variant::Danger:
            return c.onError;
        case Variant::Success:
            return c.onSuccess;
        case Variant::OutlinedDanger:
            return c.error;
    }
    return c.onPrimary;
}

void Button::refreshIcon() {
    m_spinner->setColor(contentColor());
    if (m_busy) {
        // Keeps the icon's room so the text does not move; the spinner is laid over it.
        QPixmap blank(iconSize());
        blank.fill(Qt::transparent);
        setIcon(QIcon(blank));
    } else if (m_iconName.isEmpty()) {
        setIcon(QIcon());
    } else {
        setIcon(Icons::icon(m_iconName, contentColor()));
    }
    placeSpinner();
}

void Button::placeSpinner() {
    if (!m_busy)
        return;
    int textWidth = 0;
    for (const QString& line : QPushButton::text().split(u'\n'))
        textWidth = std::max(textWidth, fontMetrics().horizontalAdvance(QString(line).replace(u"&&"_s, u"&"_s)));
    if (textWidth > 0)
        textWidth += 6;
    const int contentWidth = iconSize().width() + textWidth;
    const int x = (width() - contentWidth) / 2;
    m_spinner->setGeometry(x, (height() - 18) / 2, 18, 18);
    m_spinner->raise();
}

void Button::keyPressEvent(QKeyEvent* event) {
    // Return held down presses once (Qt's default button would take each repeat as a press).
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->isAutoRepeat()) {
        event->accept();
        return;
    }
    if (!clickSurface::pressOnEnter(*this, event)) {
        QPushButton::keyPressEvent(event);
    }
}

void Button::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The shared ring stands for the focus; no style's own mark beside it.
    option.state &= ~QStyle::State_HasFocus;
    if (!focusMark::shows(this)) {
        painter.drawControl(QStyle::CE_PushButton, option);
        return;
    }
    // The ring takes the button's outer edge and the fill steps back behind the gap: the fill is drawn whole and
    // its outer band cut away along a rounded rectangle of its own (the style sheet drops a radius too large for
    // a smaller rectangle, which would square the fill off). The label stays where it is.
    const qreal inset = focusMark::kWidth + kButtonRingGap;
    QPixmap fill(size() * devicePixelRatioF());
    fill.setDevicePixelRatio(devicePixelRatioF());
    fill.fill(Qt::transparent);
    {
        QPainter cut(&fill);
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &cut, this);
        const qreal radius = std::max<qreal>(0, kButtonRadius - inset);
        QPainterPath band;
        band.setFillRule(Qt::OddEvenFill);
        band.addRect(QRectF(rect()));
        band.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
        cut.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        cut.setRenderHint(QPainter::Antialiasing);
        cut.fillPath(band, Qt::black);
    }
    painter.drawPixmap(0, 0, fill);
    QStyleOptionButton label = option;
    label.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.drawControl(QStyle::CE_PushButtonLabel, label);
    focusMark::drawRing(painter, QRectF(rect()), kButtonRadius);
}

void Button::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    refreshLabel();
}

void Button::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        refreshIcon();
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        refreshLabel();
}

bool Button::focusNextPrevChild(bool next) {
    // Qt asks a focused button for its successor as it is disabled (busy): the one just pressed keeps the focus while
    // it is busy, so nothing moves and no key lands elsewhere; any other hands it to a neighbour.
    if (!isEnabled())
        return holdFocusWhileDisabled(this) || moveFocusNearby(this);
    return QPushButton::focusNextPrevChild(next);
}

void Button::setText(const QString& text) {
    m_label = text;
    refreshLabel();
}

QString Button::text() const {
    return m_label;
}

void Button::setMaxLines(int lines) {
    m_maxLines = std::max(1, lines);
    refreshLabel();
}

QSize Button::minimumSizeHint() const {
    QSize size = QPushButton::minimumSizeHint();
    if (m_maxLines > 1) {
        const int iconWidth = icon().isNull() && !m_busy ? 0 : iconSize().width() + 4;
        size.setWidth(std::min(size.width(), 48 + iconWidth + 4 * fontMetrics().horizontalAdvance(u"…"_s)));
    }
    return size;
}

void Button::refreshLabel() {
    QString shown = m_label;
    bool cut = false;
    if (m_maxLines > 1) {
        QStyleOptionButton option;
        initStyleOption(&option);
        int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
        if (!icon().isNull() || m_busy)
            room -= iconSize().width() + 4;
        if (room > 0)
            shown = elidedLines(m_label, font(), room, m_maxLines, &cut).join(u'\n');
    }
    if (m_maxLines > 1) {
        setAccessibleName(m_label);
        setToolTip(cut ? m_label : QString());
    }
    QPushButton::setText(shown.replace(u'&', u"&&"_s));
    placeSpinner();
}

}  // namespace zorvi
