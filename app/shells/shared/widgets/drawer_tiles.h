#pragma once

#include <QWidget>

namespace zorvi {

class ListTile;
class NavigationDrawer;
class ProviderContainer;
class ShellSwitcherTile;

// The entries every workspace drawer ends with.

// The workspace switcher under a divider; the divider hides with the switcher (no other workspace to offer).
class ShellSwitcherSection : public QWidget {
    Q_OBJECT
public:
    explicit ShellSwitcherSection(ProviderContainer& container, QWidget* parent = nullptr);

    ShellSwitcherTile* switcher() const { return m_switcher; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_divider = nullptr;
    ShellSwitcherTile* m_switcher = nullptr;
};

// "Change password" (padlock): closes the drawer and opens "/change-password".
ListTile* changePasswordTile(NavigationDrawer* drawer);
// "Log out": the shared log-out flow, which asks first and closes the drawer when confirmed.
ListTile* logOutTile(ProviderContainer& container);

}  // namespace zorvi
