#include "exam_taking_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/theme.h"

namespace zorvi {

using namespace Qt::StringLiterals;

ExamTakingScreen::ExamTakingScreen(ProviderContainer&, QWidget* parent) : QWidget(parent) {
    setObjectName(u"ExamTakingScreen"_s);
    auto* title = Theme::label(u"Exam"_s, TextStyle::TitleLarge, {}, this);
    title->setObjectName(u"placeholderTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
}

}  // namespace zorvi
