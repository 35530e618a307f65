#pragma once

#include <QColor>
#include <QList>
#include <functional>

#include "core/providers/provider_container.h"
#include "core/ui/navigation_drawer.h"

namespace zorvi {

class BrandDrawerHeader;
class ListTile;
class ShellSwitcherTile;
struct AuthSession;

// The side menu of a workspace with a fixed list of destinations: the brand header (the role and the session's
// phone number), the destinations with the selected one highlighted, the workspace switcher, "Change password"
// and "Log out".
class WorkspaceDrawer : public NavigationDrawer {
    Q_OBJECT
public:
    struct Entry {
        QString key;
        QString icon;
        QString label;
    };
    struct Look {
        QColor brand;
        QString role;        // the header's first line: "Parent", "Proprietor"
        QString name;        // the drawer's object name
        QString headerName;  // the header's object name
    };

    // select: switches the shell to a destination key, after the drawer has closed.
    WorkspaceDrawer(ProviderContainer& container, const Look& look, const QList<Entry>& entries,
                    const QString& selectedKey, std::function<void(const QString&)> select, QWidget* parent);
    ~WorkspaceDrawer() override;

    // The entries of a destination table whose rows have a key, an icon and a label.
    template <typename Destinations>
    static QList<Entry> entriesOf(const Destinations& destinations) {
        QList<Entry> entries;
        for (const auto& destination : destinations) {
            entries.append({destination.key, destination.icon, destination.label});
        }
        return entries;
    }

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
