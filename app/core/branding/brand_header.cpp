/*
 * Paints a gradient band and stacks the logo, two white labels and a pill-shaped badge on it. The
 * constructor builds the column once and the child widgets draw themselves. Qt paints a parent
 * before its children, so the band from `paintEvent` lies beneath them, and the white and
 * translucent colours count on that dark ground.
 */
#include "core/branding/brand_header.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/branding/brand_logo.h"
#include "core/branding/brand_texts.h"
#include "core/ui/text_label.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

// A small translucent pill with capitalised text.
class PortalBadge : public QLabel {
public:
    explicit PortalBadge(QWidget* parent) : QLabel(BrandTexts::portalBadge(), parent) {
        setObjectName(u"portalBadge"_s);
        QFont f = Theme::labelSmall();
        f.setCapitalization(QFont::AllUppercase);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        setFont(f);
        setAlignment(Qt::AlignCenter);
        setContentsMargins(12, 4, 12, 4);
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        setPalette(pal);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 70), 1));
        p.setBrush(QColor(255, 255, 255, 40));
        // Half a pixel in on each side keeps the one-pixel outline inside the widget: at 24 high
        // the shape is 23 high, and its radius of 11.5 makes the ends half circles.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        // The base class opens its own painter on this widget to draw the text, and only one may
        // be active at a time, so this one ends first.
        p.end();
        QLabel::paintEvent(event);
    }
};

QLabel* whiteLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new TextLabel(text, parent);
    // Characters that look like markup are shown as they are.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

}  // namespace

BrandHeader::BrandHeader(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 32, 24, 28);
    column->setSpacing(10);

    m_logo = new BrandLogo(BrandLogo::kHeaderSize, this);
    column->addWidget(m_logo, 0, Qt::AlignHCenter);
    column->addSpacing(6);

    QFont nameFont = Theme::headlineSmall();
    nameFont.setBold(true);
    auto* name = whiteLabel(BrandTexts::schoolName(), nameFont, Qt::white, this);
    name->setObjectName(u"schoolName"_s);
    column->addWidget(name);

    QFont mottoFont = Theme::body();
    mottoFont.setItalic(true);
    auto* motto = whiteLabel(BrandTexts::motto(), mottoFont, QColor(255, 255, 255, 225), this);
    motto->setObjectName(u"schoolMotto"_s);
    column->addWidget(motto);

    column->addSpacing(4);
    // The alignment keeps the pill at its own width; without it the column would stretch it from
    // margin to margin.
    column->addWidget(new PortalBadge(this), 0, Qt::AlignHCenter);
}

void BrandHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    gradient.setColorAt(0, kGradientStart);
    gradient.setColorAt(1, kGradientEnd);

    // Square top corners, rounded bottom ones.
    const qreal radius = std::min<qreal>(kBottomRadius, r.height() / 2);
    // Each bottom corner is a curve with the corner itself as control point. At 400 by 300 the
    // right edge stops at y 272 and bends to x 372 on the bottom edge. At a height of 40 the
    // radius drops to 20, so the curves never start above mid-height.
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    path.lineTo(r.right(), r.bottom() - radius);
    path.quadTo(r.bottomRight(), QPointF(r.right() - radius, r.bottom()));
    path.lineTo(r.left() + radius, r.bottom());
    path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - radius));
    path.closeSubpath();
    p.fillPath(path, gradient);
}

}  // namespace zorvi
