/*
 * Turns question markup into a column of widgets. The parser splits the HTML into text and image
 * pieces, and the constructor makes a rich-text label or a QuestionImage for each piece worth
 * showing, in source order. The labels and images are also kept in lists, from which plainText()
 * and the accessors read. Everything is built once, so different markup needs a new widget.
 */
#include "shells/student/widgets/question_html.h"

#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>

#include "core/auth/auth_providers.h"
#include "core/providers/provider_container.h"
#include "shells/shared/widgets/network_image_cache.h"
#include "shells/shared/widgets/question_image.h"
#include "shells/shared/utils/question_markup.h"

namespace zorvi {

using namespace Qt::StringLiterals;
namespace markup = questionmarkup;

QuestionHtml::QuestionHtml(ProviderContainer& container, QString html, QuestionTextStyle style, int imageMaxHeight,
                           std::optional<qint64> examId, std::optional<QString> standaloneScope, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"questionHtml"_s);
    const QList<markup::Piece> pieces = markup::parse(html);
    // Without pieces the widget takes no space and gets no layout; both lists stay empty.
    if (pieces.isEmpty()) {
        setFixedSize(0, 0);
        return;
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QString base = container.read(baseUrlProvider).toString();
    std::shared_ptr<NetworkImageCache> cache;
    for (const markup::Piece& piece : pieces) {
        if (const auto* runs = std::get_if<markup::TextPiece>(&piece)) {
            // Blank text between blocks would otherwise add an empty label and a gap to the
            // column.
            if (markup::isBlankPiece(*runs)) {
                continue;
            }
            auto* label = new QLabel(this);
            label->setTextFormat(Qt::RichText);
            label->setWordWrap(true);
            // With no text interaction the label ignores mouse events, so a click on the text
            // reaches the widget around it, such as an option tile.
            label->setTextInteractionFlags(Qt::NoTextInteraction);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            QFont font = label->font();
            font.setPixelSize(style.pixelSize);
            label->setFont(font);
            label->setText(markup::richText(*runs, style.pixelSize, style.lineHeight));
            QString plain;
            for (const markup::Run& run : *runs) {
                plain += run.text;
            }
            // The label's own text is rich-text markup, so the accessible name is joined from the
            // bare text of the runs.
            label->setAccessibleName(plain);
            column->addWidget(label);
            m_texts.append(label);
        } else {
            const auto& image = std::get<markup::ImagePiece>(piece);
            // The cache is read from the container at the first image and then shared by the later
            // ones, so text without images never asks for it.
            if (!cache) {
                cache = container.read(networkImageCacheProvider);
            }
            auto* view = new QuestionImage(cache, image.source,
                                           markup::resolveImageUrl(base, image.source, examId, standaloneScope),
                                           imageMaxHeight, this);
            column->addSpacing(8);
            column->addWidget(view);
            column->addSpacing(8);
            m_images.append(view);
        }
    }
    column->addStretch(0);
}

QString QuestionHtml::plainText() const {
    QStringList blocks;
    for (const QLabel* label : m_texts) {
        // The labels hold HTML, so each one goes through a document to drop the tags. Two blocks
        // "A" and "B" give "A", a line break, then "B"; without blocks the result is empty.
        QTextDocument document;
        document.setHtml(label->text());
        blocks << document.toPlainText().replace(QChar::LineSeparator, u'\n');
    }
    return blocks.join(u'\n');
}

}  // namespace zorvi
