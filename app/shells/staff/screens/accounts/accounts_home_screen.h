#pragma once

#include <QWidget>

#include "core/providers/provider_container.h"
#include "shells/staff/screens/staff_destinations.h"

class QStackedWidget;
class QVBoxLayout;

namespace zorvi {

class AccountDashboardStrip;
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

    bool isAllowed() const { return m_allowed; }
    void showTab(Tab tab);
    Tab tab() const;
    // The shown tab's screen, or nullptr while the screen is not allowed.
    QWidget* page() const { return m_page; }
    AccountDashboardStrip* strip() const { return m_strip; }
    TabView* tabs() const { return m_tabs; }

    // Reloads the shown tab.
    QCoro::Task<> refresh() override;

private:
    void showAllowed(bool allowed);
    void buildTab(int index);

    ProviderContainer& m_container;
    bool m_allowed = false;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_content = nullptr;
    AccountDashboardStrip* m_strip = nullptr;
    TabView* m_tabs = nullptr;
    QWidget* m_page = nullptr;
    Subscription m_gate;
};

}  // namespace zorvi
