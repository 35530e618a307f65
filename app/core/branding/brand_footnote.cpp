/*
 * Lays out two centred lines and reads their text back from the same labels. The constructor puts
 * a plain prefix and a bold name in a row between two stretches, with an italic label beneath. The
 * accessors only join or return what those labels hold, so they depend on all three being created
 * there.
 */
#include "core/branding/brand_footnote.h"

#include <QBoxLayout>
#include <QLabel>

#include "core/branding/brand_texts.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

BrandFootnote::BrandFootnote(QWidget* parent) : QWidget(parent) {
    const ColorScheme& c = Theme::colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(2);

    // Two plain labels side by side, not one rich-text label: a rich-text label builds a whole text document,
    // which was a good part of the cost of making the sign-in page.
    m_productPrefix = Theme::label(u"A product of"_s, TextStyle::BodySmall, c.onSurfaceVariant, this);
    m_productName = Theme::label(BrandTexts::makerName(), TextStyle::BodySmall, c.onSurfaceVariant, this);
    m_productName->setObjectName(u"footnoteProduct"_s);
    QFont bold = m_productName->font();
    bold.setBold(true);
    m_productName->setFont(bold);
    auto* product = new QHBoxLayout;
    // The gap is one space wide in the prefix's font, so the two labels read as one sentence;
    // `productLine` puts that space back as a character.
    product->setSpacing(m_productPrefix->fontMetrics().horizontalAdvance(u' '));
    product->addStretch();
    for (QLabel* part : {m_productPrefix, m_productName}) {
        part->setWordWrap(false);
        product->addWidget(part);
    }
    product->addStretch();
    column->addLayout(product);

    m_maker = Theme::label(BrandTexts::makerLine(), TextStyle::LabelSmall, c.onSurfaceVariant, this);
    m_maker->setObjectName(u"footnoteMaker"_s);
    m_maker->setAlignment(Qt::AlignHCenter);
    QFont italic = m_maker->font();
    italic.setItalic(true);
    // Only the slant should set this line apart, whatever weight its text style brings.
    italic.setWeight(QFont::Normal);
    m_maker->setFont(italic);
    column->addWidget(m_maker);
}

QString BrandFootnote::productLine() const {
    return m_productPrefix->text() + u' ' + m_productName->text();
}

QString BrandFootnote::makerLine() const {
    return m_maker->text();
}

}  // namespace zorvi
