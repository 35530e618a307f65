/*
 * Builds a card whose header opens and closes a body by animating the height limit of a holder
 * widget around it. The header calls toggle() through a callback; setExpanded() records the new
 * state, swaps the arrow and leaves animate() to run the change or jump to its end. While the
 * animation runs it only moves the holder's maximum height; when it finishes, the limit is lifted
 * and the holder stays visible only if the card is open.
 */
#include "core/ui/collapsible_card.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/ui/click_surface.h"
#include "core/ui/elided_label.h"
#include "core/ui/focus_mark.h"
#include "core/ui/icon_label.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

// The header: a focusable row that reports clicks and Enter/Space.
class CardHeader : public QWidget {
public:
    explicit CardHeader(std::function<void()> onActivate, QWidget* parent)
        : QWidget(parent), m_onActivate(std::move(onActivate)) {
        // Tab reaches the header but a click does not give it the focus.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        // Hover tracking repaints the header when the pointer enters or leaves, which the
        // underMouse() tint in paintEvent() relies on.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the header does nothing, so dragging off it cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onActivate();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (clickSurface::isActivationKey(event))
            m_onActivate();
        else
            QWidget::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent*) override {
        const QRectF outline(rect());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::withAlpha(Theme::colors().onSurface, 0.05));
            p.drawRoundedRect(outline.adjusted(1, 1, -1, -1), 10, 10);
        }
        if (focusMark::shows(this))
            focusMark::drawRing(p, outline, 11);
    }

private:
    std::function<void()> m_onActivate;
};

}  // namespace

CollapsibleCard::CollapsibleCard(const QString& iconName, const QString& title, const QString& subtitle,
                                 QWidget* parent)
    : Card(Style::Outlined, parent) {
    const ColorScheme& c = Theme::colors();
    setPadding(0);
    contentLayout()->setSpacing(0);

    m_header = new CardHeader([this] { toggle(); }, this);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    auto* icon = new IconLabel(iconName, c.onPrimaryContainer, 20, m_header);
    icon->setBackground(c.primaryContainer, 40, 20);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new ElidedLabel(title, 1, m_header);
    QFont titleFont = Theme::titleMedium();
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_subtitle = new ElidedLabel(subtitle, 1, m_header);
    Theme::setTextStyle(m_subtitle, TextStyle::BodySmall, c.onSurfaceVariant);
    m_subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_chevron = new IconLabel(u"expand_more"_s, c.onSurfaceVariant, 24, m_header);
    row->addWidget(m_chevron);
    m_header->setAccessibleName(title);
    contentLayout()->addWidget(m_header);

    // The holder is what gets capped and hidden, so setBody() can swap the body without touching
    // the animation.
    m_bodyHolder = new QWidget(this);
    auto* holderLayout = new QVBoxLayout(m_bodyHolder);
    holderLayout->setContentsMargins(16, 4, 16, 16);
    // Matches m_expanded, which starts false.
    m_bodyHolder->setVisible(false);
    contentLayout()->addWidget(m_bodyHolder);

    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(180);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { m_bodyHolder->setMaximumHeight(v.toInt()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // The limit is lifted so that an open body can still grow with its content. Visibility
        // follows m_expanded as it is now, and hiding a closed holder also takes its margins and
        // controls out of the layout and the tab order.
        m_bodyHolder->setMaximumHeight(QWIDGETSIZE_MAX);
        m_bodyHolder->setVisible(m_expanded);
    });
}

void CollapsibleCard::setBody(QWidget* body) {
    delete m_body;
    m_body = body;
    if (body)
        m_bodyHolder->layout()->addWidget(body);
}

void CollapsibleCard::setTitle(const QString& title) {
    m_title->setText(title);
    m_header->setAccessibleName(title);
}

QString CollapsibleCard::title() const {
    return m_title->text();
}

QString CollapsibleCard::subtitle() const {
    return m_subtitle->text();
}

void CollapsibleCard::setSubtitle(const QString& subtitle) {
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void CollapsibleCard::setExpanded(bool expanded) {
    if (m_expanded == expanded)
        return;
    // Set before animate(), which reads it to choose the end height. The signal comes last, when
    // the height may still be changing.
    m_expanded = expanded;
    m_chevron->setIconName(expanded ? u"expand_less"_s : u"expand_more"_s);
    animate();
    Q_EMIT expandedChanged(expanded);
}

void CollapsibleCard::animate() {
    // Stopping midway does not emit finished(), so a reversed animation cannot hide or uncap the
    // holder early.
    m_animation->stop();
    // The size hint comes from the holder's layout and ignores the maximum height, so it is the
    // full height even halfway through a change.
    const int full = m_bodyHolder->sizeHint().height();
    // Starting from the present height keeps a reversal smooth: closing a 200 px body that has
    // only opened to 120 runs from 120 to 0.
    const int current = m_bodyHolder->isVisible() ? m_bodyHolder->height() : 0;
    if (!isVisible()) {
        // Nothing to watch: jump to the end state.
        m_bodyHolder->setMaximumHeight(QWIDGETSIZE_MAX);
        m_bodyHolder->setVisible(m_expanded);
        return;
    }
    // The holder must be visible before the animation, in both directions, for its changing height
    // to show.
    m_bodyHolder->setVisible(true);
    m_animation->setStartValue(current);
    m_animation->setEndValue(m_expanded ? full : 0);
    m_animation->start();
}

}  // namespace zorvi
