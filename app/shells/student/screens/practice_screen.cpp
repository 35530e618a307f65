#include "practice_screen.h"

#include "shells/shared/widgets/placeholder_page.h"

namespace zorvi {

using namespace Qt::StringLiterals;

PracticeScreen::PracticeScreen(ProviderContainer&, QWidget* parent) : QWidget(parent) {
    fillPlaceholderPage(this, u"PracticeScreen"_s, u"Practice"_s);
}

}  // namespace zorvi
