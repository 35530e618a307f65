#include "placeholder_page.h"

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

std::function<void()> adultLogOut(ProviderContainer& container) {
    return [&container] { logOut(container.read(authControllerProvider)); };
}

void fillPlaceholderPage(QWidget* page, const QString& objectName, const QString& title,
                         std::function<void()> onLogOut) {
    page->setObjectName(objectName);
    auto* label = Theme::label(title, TextStyle::TitleLarge, {}, page);
    label->setObjectName(u"placeholderTitle"_s);
    label->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(label);
    if (onLogOut) {
        auto* button = new Button(u"logout"_s, u"Log out"_s, Button::Variant::Outlined, page);
        button->setObjectName(u"logOutButton"_s);
        QObject::connect(button, &QPushButton::clicked, page, std::move(onLogOut));
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
}

}  // namespace zorvi
