#include "staff_shell_scaffold.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/auth/auth_providers.h"
#include "core/ui/button.h"
#include "core/ui/theme.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<> logOut(std::shared_ptr<AuthController> controller) {
    co_await controller->logout();
}

}  // namespace

StaffShellScaffold::StaffShellScaffold(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    setObjectName(u"StaffShellScaffold"_s);
    auto* title = Theme::label(u"Staff workspace"_s, TextStyle::TitleLarge, {}, this);
    title->setObjectName(u"placeholderTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    auto* logOutButton = new Button(u"logout"_s, u"Log out"_s, Button::Variant::Outlined, this);
    logOutButton->setObjectName(u"logOutButton"_s);
    connect(logOutButton, &QPushButton::clicked, this,
            [&container] { logOut(container.read(authControllerProvider)); });

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(logOutButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

}  // namespace zorvi
