#include "shells/proprietor/widgets/proprietor_drawer.h"

#include "core/auth/auth_providers.h"
#include "core/ui/list_tile.h"
#include "shells/proprietor/screens/proprietor_destinations.h"
#include "shells/proprietor/widgets/proprietor_kit.h"
#include "shells/shared/widgets/brand_drawer_header.h"
#include "shells/shared/widgets/drawer_tiles.h"

namespace zorvi {

using namespace Qt::StringLiterals;

ProprietorDrawer::ProprietorDrawer(ProviderContainer& container, const QString& selectedKey,
                                   std::function<void(const QString&)> select, QWidget* parent)
    : NavigationDrawer(parent) {
    setObjectName(u"ProprietorDrawer"_s);
    m_header = new BrandDrawerHeader(proprietor::ProprietorColors::kPurple, u"Proprietor"_s, QString());
    m_header->setObjectName(u"proprietorDrawerHeader"_s);
    setHeader(m_header);
    for (const ProprietorDestination& destination : proprietorDestinations()) {
        addItem(destination.key, destination.icon, destination.label);
    }
    setSelectedId(selectedKey);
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

    showSession(container.read(authSessionProvider));
    m_sessionSubscription =
        container.listen(authSessionProvider, [this](const AsyncValue<AuthSession>& next) { showSession(next); });
}

ProprietorDrawer::~ProprietorDrawer() = default;

void ProprietorDrawer::showSession(const AsyncValue<AuthSession>& session) {
    m_header->setSecondLine(session.hasValue() ? session.value().phone.value_or(QString()) : QString());
}

}  // namespace zorvi
