#include "core/branding/brand_footnote.h"

#include <QLabel>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include "core/branding/brand_texts.h"
#include "core/ui/text_label.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

BrandFootnote::BrandFootnote(QWidget* parent) : QWidget(parent) {
    const ColorScheme& c = Theme::colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(2);

    m_product = new TextLabel(this);
    m_product->setObjectName(u"footnoteProduct"_s);
    m_product->setTextFormat(Qt::RichText);
    m_product->setText(u"A product of <b>"_s + BrandTexts::makerName().toHtmlEscaped() + u"</b>"_s);
    m_product->setAlignment(Qt::AlignHCenter);
    m_product->setWordWrap(true);
    Theme::setTextStyle(m_product, TextStyle::BodySmall, c.onSurfaceVariant);
    column->addWidget(m_product);

    m_maker = Theme::label(BrandTexts::makerLine(), TextStyle::LabelSmall, c.onSurfaceVariant, this);
    m_maker->setObjectName(u"footnoteMaker"_s);
    m_maker->setAlignment(Qt::AlignHCenter);
    QFont italic = m_maker->font();
    italic.setItalic(true);
    italic.setWeight(QFont::Normal);
    m_maker->setFont(italic);
    column->addWidget(m_maker);
}

QString BrandFootnote::productLine() const {
    return QTextDocumentFragment::fromHtml(m_product->text()).toPlainText();
}

QString BrandFootnote::makerLine() const {
    return m_maker->text();
}

}  // namespace zorvi
