#pragma once

#include <QWidget>

#include "core/providers/provider_container.h"
#include "shells/staff/screens/staff_destinations.h"

class QLabel;

namespace zorvi {

class GatedTabs;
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
    QWidget* page() const;
    TabView* tabs() const;
    QLabel* deniedText() const;
    // The count beside "Low Stock", hidden while there is none to show.
    InvPill* lowStockCount() const { return m_lowCount; }

    // Pull-to-refresh of the shown tab.
    QCoro::Task<> refresh() override;

private:
    GatedTabs* m_gate = nullptr;
    InvPill* m_lowCount = nullptr;
    Subscription m_lowStock;
};

}  // namespace zorvi
