#include "student_login_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/theme.h"

namespace zorvi {

using namespace Qt::StringLiterals;

StudentLoginScreen::StudentLoginScreen(ProviderContainer&, QWidget* parent) : QWidget(parent) {
    setObjectName(u"StudentLoginScreen"_s);
    auto* title = Theme::label(u"Student sign-in"_s, TextStyle::TitleLarge, {}, this);
    title->setObjectName(u"placeholderTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
}

}  // namespace zorvi
