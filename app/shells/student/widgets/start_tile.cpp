/*
 * Lays out, paints and drives one startable row. The constructor builds the badge, the texts and
 * the trailing column once; later setters change texts and flags, and updateLook derives the focus
 * policy, the cursor and the text colours from m_startable and m_topColor. Mouse and keyboard both
 * end in the startRequested signal, and only while m_startable is true. The tile starts nothing
 * itself: whoever handles the signal reports progress back through setStarting and setStartable.
 */
#include "shells/student/widgets/start_tile.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/ui/circular_progress.h"
#include "core/ui/icon_label.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

constexpr int kBadge = 40;

// Overrides just the pixel size of a themed label's font, so its other font attributes stay as the
// theme set them.
QLabel* sizedLabel(const QString& text, int pixelSize, const QColor& color, QWidget* parent) {
    QLabel* label = Theme::label(text, TextStyle::BodyMedium, color, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

}  // namespace

StartTile::StartTile(const QString& iconName, const QColor& badgeColor, const QString& title, const QString& subtitle,
                     QWidget* parent)
    : QFrame(parent), m_iconName(iconName), m_badgeColor(badgeColor) {
    setObjectName(u"startTile"_s);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(16, 10, 16, 10);
    m_row->setSpacing(14);

    m_badge = new IconLabel(iconName, Qt::white, 22, this);
    m_badge->setObjectName(u"startBadge"_s);
    m_badge->setBackground(badgeColor, kBadge, kBadge / 2);
    m_badge->setFixedSize(kBadge, kBadge);
    m_spinner = new CircularProgress(20, 2, m_badge);
    m_spinner->setObjectName(u"startSpinner"_s);
    m_spinner->setColor(Qt::white);
    // No layout holds the spinner, so it is centred by hand: (40 - 20) / 2 puts it 10 px from the
    // badge's left and top edges.
    m_spinner->move((kBadge - 20) / 2, (kBadge - 20) / 2);
    m_spinner->hide();
    m_row->addWidget(m_badge, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = Theme::label(title, TextStyle::BodyLarge, PaletteColors::kInk, this);
    m_title->setObjectName(u"startTitle"_s);
    m_title->setWordWrap(true);
    m_subtitle = sizedLabel(subtitle, 12, PaletteColors::kInkMuted, this);
    m_subtitle->setObjectName(u"startSubtitle"_s);
    m_subtitle->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    // The stretch of 1 hands spare width to the texts, which keeps the trailing column at the
    // right edge.
    m_row->addLayout(texts, 1);

    auto* trailing = new QVBoxLayout;
    trailing->setSpacing(2);
    m_top = sizedLabel({}, 12, PaletteColors::kInkMuted, this);
    m_top->setObjectName(u"startTrailingTop"_s);
    m_top->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_bottom = sizedLabel({}, 12, PaletteColors::kInkMuted, this);
    m_bottom->setObjectName(u"startTrailingBottom"_s);
    m_bottom->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A hidden label takes no room in the layout, so the top line alone is centred between the two
    // stretches.
    m_bottom->hide();
    trailing->addStretch(1);
    trailing->addWidget(m_top);
    trailing->addWidget(m_bottom);
    trailing->addStretch(1);
    m_row->addLayout(trailing);
    setAccessibleName(title);
    updateLook();
}

// Builds the font afresh from the theme on each call, so a plain call after an emphasised one goes
// back from 14 to 12 px and to normal weight. The colour is only stored here, because updateLook
// decides whether it applies.
void StartTile::setTrailing(const QString& top, const QColor& topColor, const QString& bottom, bool emphasised) {
    m_top->setText(top);
    m_topColor = topColor;
    QFont font = Theme::body();
    font.setPixelSize(emphasised ? 14 : 12);
    font.setWeight(emphasised ? QFont::Medium : QFont::Normal);
    m_top->setFont(font);
    m_bottom->setText(bottom);
    m_bottom->setVisible(!bottom.isEmpty());
    updateLook();
}

void StartTile::addExtra(QWidget* widget) {
    // The trailing column has to stay the last item. With badge, texts and trailing the count is 3
    // and the first extra goes to index 2; a second one goes to index 3, to the right of the
    // first.
    m_row->insertWidget(m_row->count() - 1, widget, 0, Qt::AlignVCenter);
}

void StartTile::setOutlinedCard(bool outlined) {
    m_outlined = outlined;
    m_row->setContentsMargins(outlined ? 12 : 16, 10, outlined ? 12 : 16, 10);
    update();
}

// Changes the badge alone; whether the tile accepts input stays with setStartable. m_iconName
// keeps the icon so that it can return when the spinner goes.
void StartTile::setStarting(bool starting) {
    m_starting = starting;
    m_badge->setIconName(starting ? QString() : m_iconName);
    m_spinner->setVisible(starting);
}

void StartTile::setStartable(bool startable) {
    m_startable = startable;
    // Forgets a press already under way, so its release does not count as a click after the
    // change.
    m_pressed = false;
    updateLook();
}

QString StartTile::title() const {
    return m_title->text();
}

QString StartTile::subtitle() const {
    return m_subtitle->text();
}

QString StartTile::trailingTop() const {
    return m_top->text();
}

QString StartTile::trailingBottom() const {
    return m_bottom->text();
}

void StartTile::updateLook() {
    setFocusPolicy(m_startable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(m_startable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A tile that cannot be started now reads as such; the extras keep their own look.
    Theme::setTextStyle(m_title, TextStyle::BodyLarge, m_startable ? PaletteColors::kInk : PaletteColors::kInkDisabled);
    QPalette palette = m_top->palette();
    // An invalid colour, as before the first setTrailing, falls back to the disabled ink even on a
    // startable tile.
    palette.setColor(QPalette::WindowText,
                     m_startable && m_topColor.isValid() ? m_topColor : PaletteColors::kInkDisabled);
    m_top->setPalette(palette);
    update();
}

void StartTile::paintEvent(QPaintEvent*) {
    const ColorScheme& c = Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that the 1 px outline, centred on its path, fills whole pixels
    // instead of blurring over two.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = m_outlined ? 12 : 0;
    p.setPen(m_outlined ? QPen(PaletteColors::kHairline, 1) : Qt::NoPen);
    p.setBrush(m_outlined ? QColor(Qt::white) : QColor(Qt::transparent));
    p.drawRoundedRect(r, radius, radius);
    if (m_startable) {
        // Pressed wins over hovered, and at 0 no layer is drawn.
        const qreal layer = m_pressed ? 0.10 : (m_hovered ? 0.05 : 0);
        if (layer > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::withAlpha(c.onSurface, layer));
            p.drawRoundedRect(r, radius, radius);
        }
        if (hasFocus()) {
            p.setPen(QPen(c.primary, 2));
            p.setBrush(Qt::NoBrush);
            // One pixel further in, the 2 px focus ring stays within the tile. The radius shrinks
            // along with it, 12 to 11, and the maximum keeps a plain row at 0 instead of -1.
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), std::max<qreal>(0, radius - 1), std::max<qreal>(0, radius - 1));
        }
    }
}

void StartTile::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_startable) {
        m_pressed = true;
        update();
    }
    // Accepted even when the tile is not startable, so the press does not travel on to the parent
    // widget.
    event->accept();
}

void StartTile::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs a left press that began here and a release inside the tile; dragging out
    // before letting go cancels it.
    const bool clicked = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    update();
    if (clicked && m_startable) {
        Q_EMIT startRequested();
    }
}

void StartTile::keyPressEvent(QKeyEvent* event) {
    if (m_startable &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        Q_EMIT startRequested();
        return;
    }
    // Other keys take the default handling, which lets them reach the parent.
    QFrame::keyPressEvent(event);
}

void StartTile::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QFrame::enterEvent(event);
}

void StartTile::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QFrame::leaveEvent(event);
}

}  // namespace zorvi
