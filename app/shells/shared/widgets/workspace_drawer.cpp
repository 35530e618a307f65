/*
 * Builds a workspace's side menu once, in the constructor, from the top down: header,
 * destinations, switcher, password tile and log-out tile. After that, this code changes only the
 * header's second line, which showSession fills from the session state, first directly and then
 * from the subscription.
 */
#include "shells/shared/widgets/workspace_drawer.h"

#include "core/auth/auth_providers.h"
#include "core/ui/list_tile.h"
#include "shells/shared/widgets/brand_drawer_header.h"
#include "shells/shared/widgets/drawer_tiles.h"

namespace zorvi {

WorkspaceDrawer::WorkspaceDrawer(ProviderContainer& container, const Look& look, const QList<Entry>& entries,
                                 const QString& selectedKey, std::function<void(const QString&)> select,
                                 QWidget* parent)
    : NavigationDrawer(parent) {
    setObjectName(look.name);
    m_header = new BrandDrawerHeader(look.brand, look.role, QString());
    m_header->setObjectName(look.headerName);
    setHeader(m_header);
    for (const Entry& entry : entries) {
        addItem(entry.key, entry.icon, entry.label);
    }
    setSelectedId(selectedKey);
    // An empty select is accepted; activating a destination then does nothing here.
    connect(this, &NavigationDrawer::itemActivated, this, [select = std::move(select)](const QString& key) {
        if (select) {
            select(key);
        }
    });

    auto* switcher = new ShellSwitcherSection(container);
    m_switcher = switcher->switcher();
    addWidget(switcher);
    addDivider();
    m_changePassword = zorvi::changePasswordTile(this);
    addWidget(m_changePassword);
    addDivider();
    m_logOut = zorvi::logOutTile(container);
    addWidget(m_logOut);

    // showSession uses m_header unchecked, so this must come after the header is made.
    showSession(container.read(authSessionProvider));
    m_sessionSubscription =
        container.listen(authSessionProvider, [this](const AsyncValue<AuthSession>& next) { showSession(next); });
}

WorkspaceDrawer::~WorkspaceDrawer() = default;

void WorkspaceDrawer::showSession(const AsyncValue<AuthSession>& session) {
    // A state without a value and a session without a phone both clear the line, so an earlier
    // number does not linger.
    m_header->setSecondLine(session.hasValue() ? session.value().phone.value_or(QString()) : QString());
}

}  // namespace zorvi
