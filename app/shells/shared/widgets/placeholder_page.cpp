#include "placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/auth/auth_providers.h"
#include "core/auth/router/router.h"
#include "core/ui/button.h"
#include "core/ui/empty_state.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/theme.h"
#include "shells/shared/utils/logout_flow.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The centred title and the optional "Log out" in body.
void fillBody(QWidget* body, const QString& title, LogOutAction onLogOut) {
    auto* label = Theme::label(title, TextStyle::TitleLarge, {}, body);
    label->setObjectName(u"placeholderTitle"_s);
    label->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(body);
    // This stretch and the equal one at the end hold the title and button together in the vertical
    // middle.
    layout->addStretch(1);
    layout->addWidget(label);
    if (onLogOut) {
        auto* button = new Button(u"logout"_s, u"Log out"_s, Button::Variant::Outlined, body);
        button->setObjectName(u"logOutButton"_s);
        // The action is moved into the handler, so it must not be used after this statement.
        QObject::connect(button, &QPushButton::clicked, body,
                         [button, onLogOut = std::move(onLogOut)] { onLogOut(button); });
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
}

// An app bar titled as the page over the placeholder body.
PageScaffold* scaffoldIn(QWidget* page, const QString& objectName, const QString& title) {
    page->setObjectName(objectName);
    auto* scaffold = new PageScaffold(title, page);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    return scaffold;
}

}  // namespace

QWidget* destinationStandIn(const QString& objectName, const QString& iconName, const QString& label) {
    // Created without a parent: the caller has to place it or delete it.
    auto* body = new EmptyState(iconName, label, u"This section is not available yet."_s);
    body->setObjectName(objectName);
    return body;
}

LogOutAction adultLogOut(ProviderContainer& container) {
    // The container is captured by reference and must outlive every copy of the returned action.
    return [&container](QWidget* origin) { confirmAndLogout(origin, &container); };
}

void fillPlaceholderPage(QWidget* page, const QString& objectName, const QString& title, LogOutAction onLogOut) {
    page->setObjectName(objectName);
    fillBody(page, title, std::move(onLogOut));
}

void fillWorkspacePlaceholder(QWidget* page, const QString& objectName, const QString& title, LogOutAction onLogOut,
                              const QList<QWidget*>& appBarActions) {
    PageScaffold* scaffold = scaffoldIn(page, objectName, title);
    for (QWidget* action : appBarActions) {
        scaffold->addActionWidget(action);
    }
    auto* body = new QWidget;
    fillBody(body, title, std::move(onLogOut));
    scaffold->setBody(body);
}

void fillPushedPlaceholder(QWidget* page, const QString& objectName, const QString& title) {
    PageScaffold* scaffold = scaffoldIn(page, objectName, title);
    scaffold->setBackButtonVisible(true);
    // The navigator is looked up at the click, not when the page is built; without one the arrow
    // does nothing.
    QObject::connect(scaffold, &PageScaffold::backRequested, page, [] {
        if (Navigator* navigator = rootNavigatorKey.currentNavigator()) {
            navigator->router()->pop();
        }
    });
    auto* body = new QWidget;
    fillBody(body, title, {});
    scaffold->setBody(body);
}

}  // namespace zorvi
