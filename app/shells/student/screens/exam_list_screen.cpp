#include "exam_list_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/auth/auth_providers.h"
#include "core/ui/button.h"
#include "core/ui/theme.h"

namespace zorvi {

using namespace Qt::StringLiterals;

ExamListScreen::ExamListScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    setObjectName(u"ExamListScreen"_s);
    auto* title = Theme::label(u"Exams"_s, TextStyle::TitleLarge, {}, this);
    title->setObjectName(u"placeholderTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    auto* logOutButton = new Button(u"logout"_s, u"Log out"_s, Button::Variant::Outlined, this);
    logOutButton->setObjectName(u"logOutButton"_s);
    // Leaving student mode is all the sign-out needs until the workspace keeps a student of its own.
    connect(logOutButton, &QPushButton::clicked, this,
            [&container] { container.read(studentModeProvider.controller())->set(false); });

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(logOutButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

}  // namespace zorvi
