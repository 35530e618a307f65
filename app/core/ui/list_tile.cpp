/*
 * Lays out a row of leading widget, text column and trailing widget, and turns mouse and key input
 * into clicked(). Setters that affect the look call updateMargins() for paddings and minimum
 * height, updateColors() for text colours and fonts, or both. These two need the labels and m_row,
 * so the constructor runs them last. The mouse handlers hand m_pressed to clickSurface, and
 * paintEvent() reads it for the pressed tint.
 */
#include "core/ui/list_tile.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/ui/click_surface.h"
#include "core/ui/elided_label.h"
#include "core/ui/focus_mark.h"
#include "core/ui/icon_label.h"
#include "core/ui/theme.h"

namespace zorvi {

ListTile::ListTile(const QString& title, const QString& subtitle, QWidget* parent) : QWidget(parent) {
    m_row = new QHBoxLayout(this);
    m_row->setSpacing(16);
    m_texts = new QVBoxLayout;
    m_texts->setSpacing(2);
    m_title = new ElidedLabel(title, 1, this);
    m_title->setFont(Theme::bodyLarge());
    m_subtitle = new ElidedLabel(subtitle, 2, this);
    m_subtitle->setFont(Theme::body());
    m_subtitle->setVisible(!subtitle.isEmpty());
    m_caption = new ElidedLabel(QString(), 1, this);
    m_caption->setFont(Theme::bodySmall());
    m_caption->hide();
    m_titleRow = new QHBoxLayout;
    m_titleRow->setSpacing(8);
    m_titleRow->addWidget(m_title, 1);
    // The stretches above and below keep the text centred when the minimum height is more than the
    // lines need.
    m_texts->addStretch(1);
    m_texts->addLayout(m_titleRow);
    m_texts->addWidget(m_subtitle);
    m_texts->addWidget(m_caption);
    m_texts->addStretch(1);
    m_row->addLayout(m_texts, 1);
    // Makes Qt repaint the tile when the pointer enters or leaves, which the hover tint in
    // paintEvent() relies on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setClickable(true);
    setAccessibleName(title);
    updateMargins();
    updateColors();
}

void ListTile::setTitle(const QString& title) {
    m_title->setText(title);
    setAccessibleName(title);
}

QString ListTile::title() const {
    return m_title->text();
}

void ListTile::setSubtitle(const QString& subtitle) {
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    updateMargins();
}

QString ListTile::subtitle() const {
    return m_subtitle->text();
}

void ListTile::setSubtitleMaxLines(int lines) {
    m_subtitle->setMaxLines(lines);
}

void ListTile::setTitleFont(const QFont& font) {
    m_title->setFont(font);
}

void ListTile::setCaption(const QString& caption) {
    m_caption->setText(caption);
    m_caption->setVisible(!caption.isEmpty());
    updateMargins();
}

QString ListTile::caption() const {
    return m_caption->text();
}

void ListTile::setTitleTrailingWidget(QWidget* widget) {
    // Deleting the old widget also takes it out of the layout; on the first call it is null and
    // delete does nothing.
    delete m_titleTrailing;
    m_titleTrailing = widget;
    if (widget)
        m_titleRow->addWidget(widget, 0, Qt::AlignVCenter);
}

void ListTile::setLeadingIcon(const QString& iconName, const QColor& color) {
    setLeadingWidget(iconName.isEmpty() ? nullptr : new IconLabel(iconName, color, 24, this));
}

void ListTile::setLeadingWidget(QWidget* widget) {
    delete m_leading;
    m_leading = widget;
    if (widget)
        m_row->insertWidget(0, widget, 0, Qt::AlignVCenter);
    // An icon set on a tile that is already selected still has to get the selected colour.
    updateColors();
}

void ListTile::setTrailingWidget(QWidget* widget) {
    delete m_trailing;
    m_trailing = widget;
    if (widget)
        m_row->addWidget(widget, 0, Qt::AlignVCenter);
}

void ListTile::setSelected(bool selected) {
    m_selected = selected;
    updateColors();
    update();
}

void ListTile::setPillShape(bool pill) {
    m_pill = pill;
    updateColors();
    updateMargins();
    update();
}

void ListTile::setDense(bool dense) {
    m_dense = dense;
    updateMargins();
}

void ListTile::setClickable(bool clickable) {
    m_clickable = clickable;
    setFocusPolicy(clickable ? Qt::TabFocus : Qt::NoFocus);
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ListTile::updateMargins() {
    const int v = m_dense ? 4 : 8;
    // paintEvent() insets the pill by 12 px on both sides, so 28 and 36 leave 16 px and 24 px
    // between its edge and the content.
    m_row->setContentsMargins(m_pill ? 28 : 16, v, m_pill ? 36 : 16, v);
    // Tests the texts, as isVisible() is false for the labels of a tile not yet shown. Outside
    // pill shape, a subtitle or caption gives 64 px, or 56 when dense; a title alone gives 56 or
    // 40.
    const bool twoLines = !m_subtitle->text().isEmpty() || !m_caption->text().isEmpty();
    setMinimumHeight(m_pill ? 56 : (twoLines ? (m_dense ? 56 : 64) : (m_dense ? 40 : 56)));
}

void ListTile::updateColors() {
    const ColorScheme& c = Theme::colors();
    const QColor titleColor = m_selected ? c.onSecondaryContainer : c.onSurface;
    Theme::setTextStyle(m_title, TextStyle::BodyLarge, titleColor);
    QFont f = m_pill ? Theme::labelLarge() : Theme::bodyLarge();
    if (m_selected)
        f.setWeight(m_pill ? QFont::DemiBold : QFont::Medium);
    // Comes after setTextStyle() so that the pill font and the selected weight have the last word.
    m_title->setFont(f);
    QPalette sub = m_subtitle->palette();
    sub.setColor(QPalette::WindowText, c.onSurfaceVariant);
    m_subtitle->setPalette(sub);
    m_caption->setPalette(sub);
    if (auto* icon = qobject_cast<IconLabel*>(m_leading); icon && m_selected)
        icon->setColor(c.onSecondaryContainer);
}

void ListTile::paintEvent(QPaintEvent*) {
    const ColorScheme& c = Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = m_pill ? QRectF(rect()).adjusted(12, 0, -12, 0) : QRectF(rect());
    const qreal radius = m_pill ? r.height() / 2.0 : 0;
    p.setPen(Qt::NoPen);
    if (m_selected) {
        p.setBrush(c.secondaryContainer);
        p.drawRoundedRect(r, radius, radius);
    }
    if (m_clickable && isEnabled()) {
        // Pressed wins over hover. The layer is translucent and painted after the selection fill,
        // so a selected tile shows both.
        const qreal layer = m_pressed ? 0.10 : (underMouse() ? 0.06 : 0);
        if (layer > 0) {
            p.setBrush(Theme::withAlpha(c.onSurface, layer));
            p.drawRoundedRect(r, radius, radius);
        }
        if (focusMark::shows(this))
            focusMark::drawRing(p, r, radius);
    }
}

void ListTile::mousePressEvent(QMouseEvent* event) {
    if (!m_clickable || !clickSurface::press(*this, m_pressed, event))
        QWidget::mousePressEvent(event);
}

void ListTile::mouseReleaseEvent(QMouseEvent* event) {
    // No value means the release is not the tile's and goes to QWidget; false means it was handled
    // but is no click; true is a click.
    const std::optional<bool> click = m_clickable ? clickSurface::release(*this, m_pressed, event) : std::nullopt;
    if (!click)
        QWidget::mouseReleaseEvent(event);
    else if (*click)
        Q_EMIT clicked();
}

void ListTile::keyPressEvent(QKeyEvent* event) {
    if (m_clickable && clickSurface::isActivationKey(event)) {
        Q_EMIT clicked();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ListTile::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // paintEvent() leaves out the hover layer and the focus ring while disabled, so a switch
    // either way needs a repaint.
    if (event->type() == QEvent::EnabledChange)
        update();
}

}  // namespace zorvi
