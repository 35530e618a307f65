#pragma once

#include <QWidget>

#include "core/providers/provider_container.h"
#include "shells/staff/screens/staff_destinations.h"

class QLabel;
class QStackedWidget;

namespace zorvi {

class InvPill;
class TabView;

// The staff "Inventory" destination: with the right to list items, the tabs "Items", "Low Stock" (with the
// number of low items once that list has loaded) and "History"; without it, a single line saying so. Only the
// shown tab's page exists: coming back to "History" starts with no item chosen.
class InventoryHomeScreen : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    enum class Tab { Items, LowStock, History };

    explicit InventoryHomeScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void setTab(Tab tab);
    Tab tab() const;
    // The shown tab's page, or nullptr while the notice shows.
    QWidget* page() const { return m_page; }
    TabView* tabs() const { return m_tabs; }
    QLabel* deniedText() const { return m_denied; }
    // The count beside "Low Stock", hidden while there is none to show.
    InvPill* lowStockCount() const { return m_lowCount; }

    // Pull-to-refresh of the shown tab.
    QCoro::Task<> refresh() override;

private:
    void showAllowed(bool allowed);
    void showTab(int index);

    ProviderContainer& m_container;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_denied = nullptr;
    TabView* m_tabs = nullptr;
    InvPill* m_lowCount = nullptr;
    QWidget* m_page = nullptr;
    Subscription m_gate;
    Subscription m_lowStock;
};

}  // namespace zorvi
