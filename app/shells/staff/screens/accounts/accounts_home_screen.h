#pragma once

#include "core/providers/provider_container.h"
#include "shells/staff/screens/staff_destinations.h"
#include "shells/staff/widgets/gated_tabs.h"

namespace zorvi {

class AccountDashboardStrip;

// The accounts destination: the dashboard strip over the tabs "Income", "Expense", "Reports" and
// "Import & Export". Only the shown tab exists: another tab discards it with its filters. Without the accounts
// permission only a line saying so, and nothing is loaded.
class AccountsHomeScreen : public GatedTabs, public StaffRefreshable {
    Q_OBJECT
public:
    enum class Tab { Income, Expense, Reports, ImportExport };

    explicit AccountsHomeScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~AccountsHomeScreen() override;

    void showTab(Tab tab);
    Tab tab() const;
    // The strip, or nullptr while the screen is not allowed.
    AccountDashboardStrip* strip() const;

    // Reloads the shown tab.
    QCoro::Task<> refresh() override { return refreshPage(); }
};

}  // namespace zorvi
