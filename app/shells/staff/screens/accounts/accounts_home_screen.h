#pragma once

#include <QWidget>

#include "core/providers/provider_container.h"
#include "shells/staff/screens/staff_destinations.h"

namespace zorvi {

class AccountDashboardStrip;
class GatedTabs;
class TabView;

// The accounts destination: the dashboard strip over the tabs "Income", "Expense", "Reports" and
// "Import & Export". Only the shown tab exists: another tab discards it with its filters. Without the accounts
// permission only a line saying so, and nothing is loaded.
class AccountsHomeScreen : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    enum class Tab { Income, Expense, Reports, ImportExport };

    explicit AccountsHomeScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~AccountsHomeScreen() override;

    bool isAllowed() const;
    void showTab(Tab tab);
    Tab tab() const;
    // The shown tab's screen, or nullptr while the screen is not allowed.
    QWidget* page() const;
    // The strip and the tabs, or nullptr while the screen is not allowed.
    AccountDashboardStrip* strip() const;
    TabView* tabs() const;

    // Reloads the shown tab.
    QCoro::Task<> refresh() override;

private:
    GatedTabs* m_gate = nullptr;
};

}  // namespace zorvi
