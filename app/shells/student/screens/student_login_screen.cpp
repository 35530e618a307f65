#include "student_login_screen.h"

#include "shells/shared/widgets/placeholder_page.h"

namespace zorvi {

using namespace Qt::StringLiterals;

StudentLoginScreen::StudentLoginScreen(ProviderContainer&, QWidget* parent) : QWidget(parent) {
    fillPlaceholderPage(this, u"StudentLoginScreen"_s, u"Student sign-in"_s);
}

}  // namespace zorvi
