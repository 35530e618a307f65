/*
 * Builds a coloured header from a logo, an elided school name and two wrapped text lines, and
 * paints the background itself. The constructor lays everything out once; afterwards only the
 * second line changes, through setSecondLine. The labels hold the texts, so the getters read them
 * back and there is no second copy to keep in step.
 */
#include "shells/shared/widgets/brand_drawer_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/branding/brand_logo.h"
#include "core/branding/brand_texts.h"
#include "core/ui/elided_label.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

// Changes a copy of the widget's palette, so its other colours stay. WindowText is the role a
// QLabel draws its text with.
void setTextColor(QWidget* widget, const QColor& color) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    widget->setPalette(pal);
}

QLabel* lineLabel(const QString& name, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Plain text keeps Qt from reading a "<" in the given line as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

}  // namespace

BrandDrawerHeader::BrandDrawerHeader(const QColor& color, const QString& roleLine, const QString& secondLine,
                                     QWidget* parent)
    : QWidget(parent), m_color(color) {
    setObjectName(u"brandDrawerHeader"_s);
    // Maximum keeps the block from growing taller than its content when the drawer has height to
    // spare.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 20, 16, 16);
    column->setSpacing(4);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new BrandLogo(BrandLogo::kDrawerSize, this), 0, Qt::AlignVCenter);
    auto* name = new ElidedLabel(BrandTexts::schoolName(), 2, this);
    name->setObjectName(u"drawerSchoolName"_s);
    QFont nameFont = Theme::titleLarge();
    nameFont.setBold(true);
    name->setFont(nameFont);
    setTextColor(name, Qt::white);
    row->addWidget(name, 1, Qt::AlignVCenter);
    column->addLayout(row);
    column->addSpacing(8);

    m_role = lineLabel(u"drawerRoleLine"_s, Theme::body(), PaletteColors::kOnDarkStrong, this);
    m_role->setText(roleLine);
    column->addWidget(m_role);
    m_second = lineLabel(u"drawerSecondLine"_s, Theme::bodySmall(), PaletteColors::kOnDarkMedium, this);
    column->addWidget(m_second);
    // Goes through the setter, once m_second exists, so that an empty line is hidden from the
    // start.
    setSecondLine(secondLine);
}

QString BrandDrawerHeader::roleLine() const {
    return m_role->text();
}

QString BrandDrawerHeader::secondLine() const {
    return m_second->text();
}

void BrandDrawerHeader::setSecondLine(const QString& text) {
    m_second->setText(text);
    // A hidden label takes no room in the layout, so no blank line remains under the role line.
    m_second->setVisible(!text.isEmpty());
}

// Fills the whole widget, margins included; the child widgets paint on top afterwards.
void BrandDrawerHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_color);
}

}  // namespace zorvi
