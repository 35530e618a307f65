/*
 * Turns question HTML into a column of child widgets: the parser splits it into pieces, and the
 * constructor makes a label for each text piece that is not blank and an image view for each image
 * piece, in the parser's order. This widget is the parent of them all; m_texts and m_images only
 * keep pointers for callers.
 */
#include "shells/staff/widgets/staff_question_html.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/auth/auth_providers.h"
#include "core/providers/provider_container.h"
#include "shells/shared/utils/question_markup.h"
#include "shells/shared/widgets/network_image_cache.h"
#include "shells/shared/widgets/question_image.h"
#include "shells/shared/widgets/question_text_label.h"

namespace zorvi {

using namespace Qt::StringLiterals;

StaffQuestionHtml::StaffQuestionHtml(ProviderContainer& container, const QString& html, int pixelSize,
                                     double lineHeight, int imageMaxHeight, qint64 examId, std::optional<QString> scope,
                                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"staffQuestionHtml"_s);
    const QList<questionmarkup::Piece> pieces = questionmarkup::parse(html);
    if (pieces.isEmpty()) {
        // With no pieces no layout is made, and the fixed zero size keeps the widget from taking
        // space on the page.
        setFixedSize(0, 0);
        return;
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const QString base = container.read(baseUrlProvider).toString();
    // An id of 0 or less becomes no id, so 0 is not passed on as an exam.
    const std::optional<qint64> exam = examId > 0 ? std::optional<qint64>(examId) : std::nullopt;
    for (const questionmarkup::Piece& piece : pieces) {
        if (const auto* runs = std::get_if<questionmarkup::TextPiece>(&piece)) {
            if (questionmarkup::isBlankPiece(*runs)) {
                continue;
            }
            auto* label = new QuestionTextLabel(*runs, pixelSize, lineHeight, this);
            column->addWidget(label);
            m_texts.append(label);
            continue;
        }
        const auto& image = std::get<questionmarkup::ImagePiece>(piece);
        // The cache loads without a token when given none.
        auto* view = new QuestionImage(container.read(networkImageCacheProvider), image.source,
                                       questionmarkup::resolveImageUrl(base, image.source, exam, scope), imageMaxHeight,
                                       this, QuestionImage::Retry::NotOffered);
        // The alignment keeps the image at its own width; without it the column would stretch the
        // view.
        column->addWidget(view, 0, Qt::AlignLeft);
        m_images.append(view);
    }
}

}  // namespace zorvi
