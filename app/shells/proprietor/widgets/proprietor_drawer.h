#pragma once

#include <functional>

#include "core/providers/provider_container.h"
#include "core/ui/navigation_drawer.h"

namespace zorvi {

class BrandDrawerHeader;
class ListTile;
class ShellSwitcherTile;
struct AuthSession;

// The proprietor's side menu: the brand header ("Proprietor" and the session's phone number), the five
// destinations with the selected one highlighted, the workspace switcher, "Change password" and "Log out".
class ProprietorDrawer : public NavigationDrawer {
    Q_OBJECT
public:
    // select: switches the shell to a destination key, after the drawer has closed.
    ProprietorDrawer(ProviderContainer& container, const QString& selectedKey,
                     std::function<void(const QString&)> select, QWidget* parent);
    ~ProprietorDrawer() override;

    BrandDrawerHeader* brandHeader() const { return m_header; }
    ShellSwitcherTile* shellSwitcher() const { return m_switcher; }
    ListTile* changePasswordTile() const { return m_changePassword; }
    ListTile* logOutTile() const { return m_logOut; }

private:
    void showSession(const AsyncValue<AuthSession>& session);

    BrandDrawerHeader* m_header = nullptr;
    ShellSwitcherTile* m_switcher = nullptr;
    ListTile* m_changePassword = nullptr;
    ListTile* m_logOut = nullptr;
    Subscription m_sessionSubscription;
};

}  // namespace zorvi
