#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include "core/providers/provider_container.h"
#include "core/ui/navigation_drawer.h"
#include "shells/staff/screens/staff_destinations.h"

namespace zorvi {

class BrandDrawerHeader;
class ListTile;
class ShellSwitcherTile;
struct AuthSession;

// The staff workspace's side menu: the brand header, the destinations the user may reach (with the outbox
// count on Home and the low-stock and pending report-card counts on Inventory and Report Card), then the
// workspace switcher, "Sync now", "Change password" and "Log out".
//
// Its content is built when it opens and follows the session, the gates and the counts while it is open;
// closed, it watches nothing, so the counts of Inventory and Report Card are fetched only for users who see
// those destinations and only once the drawer has been opened.
class StaffDrawer : public NavigationDrawer {
    Q_OBJECT
public:
    // selectedId: the shell's stored selection (highlighted when visible); select: switches the shell.
    StaffDrawer(ProviderContainer& container, const QString& selectedId, SelectDestination select, QWidget* parent);
    ~StaffDrawer() override;

    // The header's first line for a session: "Staff" for the staff shell or none, else the shell as it is.
    static QString roleLineFor(const AsyncValue<AuthSession>& session);
    // The sync tile's subtitle: "<n> waiting", or "All changes saved" with nothing waiting.
    static QString syncSubtitleFor(int pending);

    void open() override;

    BrandDrawerHeader* brandHeader() const { return m_header; }
    ListTile* syncNowTile() const { return m_syncNow; }
    ListTile* changePasswordTile() const { return m_changePassword; }
    ListTile* logOutTile() const { return m_logOut; }
    ShellSwitcherTile* shellSwitcher() const { return m_switcher; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void watch();
    void rebuild(const QList<StaffDestination>& destinations);
    void showSession(const AsyncValue<AuthSession>& session);
    void showPending(int count);
    void watchBadges();
    QCoro::Task<> syncNow();

    ProviderContainer& m_container;
    SelectDestination m_select;
    BrandDrawerHeader* m_header = nullptr;
    ListTile* m_syncNow = nullptr;
    ListTile* m_changePassword = nullptr;
    ListTile* m_logOut = nullptr;
    ShellSwitcherTile* m_switcher = nullptr;
    QList<StaffDestination> m_shown;
    int m_pending = 0;
    Subscription m_sessionSubscription;
    Subscription m_destinationsSubscription;
    Subscription m_pendingSubscription;
    Subscription m_lowStockSubscription;
    Subscription m_reportCardsSubscription;
};

}  // namespace zorvi
