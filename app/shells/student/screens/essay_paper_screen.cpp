#include "essay_paper_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/theme.h"

namespace zorvi {

using namespace Qt::StringLiterals;

EssayPaperScreen::EssayPaperScreen(ProviderContainer&, qint64 examId, QWidget* parent)
    : QWidget(parent), m_examId(examId) {
    setObjectName(u"EssayPaperScreen"_s);
    auto* title = Theme::label(u"Essay paper"_s, TextStyle::TitleLarge, {}, this);
    title->setObjectName(u"placeholderTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
}

}  // namespace zorvi
