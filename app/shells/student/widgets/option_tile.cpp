/*
 * Draws a selectable answer card and turns clicks and keys into the chosen() signal. The tile
 * never selects itself: whoever listens to chosen() calls setSelected(), which restyles the badge
 * and repaints the card. The badge takes its colours from a style sheet, while the card's fill,
 * border and disabled veil are painted by hand from m_selected, the focus and the enabled state.
 */
#include "shells/student/widgets/option_tile.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "shells/student/widgets/question_html.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {}  // namespace

OptionTile::OptionTile(ProviderContainer& container, QString letter, const QString& html, std::optional<qint64> examId,
                       std::optional<QString> standaloneScope, QWidget* parent)
    : QFrame(parent), m_letter(std::move(letter)) {
    setObjectName(u"optionTile_"_s + m_letter);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(u"Option "_s + m_letter);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    m_badge = new QLabel(m_letter);
    m_badge->setObjectName(u"letterBadge"_s);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setFixedSize(30, 30);
    QFont font = Theme::body();
    font.setPixelSize(13);
    font.setBold(true);
    m_badge->setFont(font);
    row->addWidget(m_badge, 0, Qt::AlignTop);
    m_content = new QuestionHtml(container, html, {14, 1.35}, 160, examId, std::move(standaloneScope));
    row->addWidget(m_content, 1);
    // setSelected() returns early when nothing changes, so the unselected look has to be applied
    // once here.
    restyle();
}

void OptionTile::setSelected(bool selected) {
    if (m_selected != selected) {
        m_selected = selected;
        restyle();
    }
}

// The badge and the card are styled by separate means, so a change of selection must go through
// here to keep them in step: the style sheet recolours the badge and update() schedules
// paintEvent() for the card.
void OptionTile::restyle() {
    const QString fill = m_selected ? PaletteColors::kSuccess.name() : u"transparent"_s;
    const QString border = m_selected ? PaletteColors::kSuccess.name() : PaletteColors::kOutline.name();
    const QString text = (m_selected ? PaletteColors::kWhite : PaletteColors::kInk).name();
    m_badge->setStyleSheet(
        u"QLabel#letterBadge { background: %1; border: 1px solid %2; border-radius: 6px; color: %3; }"_s.arg(
            fill, border, text));
    update();
}

void OptionTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = m_selected ? 1.5 : 1.0;
    // A pen is centred on its path, so the box moves in by half the line width to keep the stroke
    // inside the widget: a selected tile has width 1.5 and is inset by 0.75 on each side.
    const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QPainterPath path;
    path.addRoundedRect(box, 12, 12);
    painter.fillPath(path, m_selected ? PaletteColors::kSuccessFill : QColor(Qt::white));
    QColor border = m_selected ? PaletteColors::kSuccess : PaletteColors::kOutline;
    // Focus replaces the border colour even on a selected tile; the fill still shows the
    // selection.
    if (hasFocus()) {
        border = Theme::colors().primary;
    }
    painter.setPen(QPen(border, hasFocus() ? 2.0 : width));
    painter.drawPath(path);
    // Painted last so that it covers both the fill and the border.
    if (!isEnabled()) {
        painter.fillPath(path, PaletteColors::kVeil);
    }
}

void OptionTile::mousePressEvent(QMouseEvent* event) {
    // Accepting the left press makes Qt deliver the matching release to this tile. Other buttons
    // are ignored and pass on to the parent.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void OptionTile::mouseReleaseEvent(QMouseEvent* event) {
    // The choice is made on release and only inside the tile, so a user can cancel by dragging off
    // before letting go.
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint())) {
        Q_EMIT chosen();
    }
}

void OptionTile::keyPressEvent(QKeyEvent* event) {
    if (isEnabled() &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        Q_EMIT chosen();
        return;
    }
    QFrame::keyPressEvent(event);
}

void OptionTile::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // Qt also sends this when an ancestor is enabled or disabled, so the cursor and veil follow a
    // whole question being locked.
    if (event->type() == QEvent::EnabledChange) {
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

}  // namespace zorvi
