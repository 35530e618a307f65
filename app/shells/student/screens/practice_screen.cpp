#include "practice_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/theme.h"

namespace zorvi {

using namespace Qt::StringLiterals;

PracticeScreen::PracticeScreen(ProviderContainer&, QWidget* parent) : QWidget(parent) {
    setObjectName(u"PracticeScreen"_s);
    auto* title = Theme::label(u"Practice"_s, TextStyle::TitleLarge, {}, this);
    title->setObjectName(u"placeholderTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
}

}  // namespace zorvi
