#include "essay_paper_screen.h"

#include "shells/shared/widgets/placeholder_page.h"

namespace zorvi {

using namespace Qt::StringLiterals;

EssayPaperScreen::EssayPaperScreen(ProviderContainer&, qint64 examId, QWidget* parent)
    : QWidget(parent), m_examId(examId) {
    fillPlaceholderPage(this, u"EssayPaperScreen"_s, u"Essay paper"_s);
}

}  // namespace zorvi
