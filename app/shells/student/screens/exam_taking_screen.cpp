#include "exam_taking_screen.h"

#include "shells/shared/widgets/placeholder_page.h"

namespace zorvi {

using namespace Qt::StringLiterals;

ExamTakingScreen::ExamTakingScreen(ProviderContainer&, QWidget* parent) : QWidget(parent) {
    fillPlaceholderPage(this, u"ExamTakingScreen"_s, u"Exam"_s);
}

}  // namespace zorvi
