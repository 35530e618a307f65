#pragma once

#include "core/providers/provider_container.h"
#include "shells/staff/screens/staff_destinations.h"
#include "shells/staff/widgets/gated_tabs.h"

namespace zorvi {

class InvPill;

// The staff "Inventory" destination: with the right to list items, the tabs "Items", "Low Stock" (with the
// number of low items once that list has loaded) and "History"; without it, a single line saying so. Only the
// shown tab's page exists: coming back to "History" starts with no item chosen.
class InventoryHomeScreen : public GatedTabs, public StaffRefreshable {
    Q_OBJECT
public:
    enum class Tab { Items, LowStock, History };

    explicit InventoryHomeScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void setTab(Tab tab);
    Tab tab() const;
    // The count beside "Low Stock", hidden while there is none to show.
    InvPill* lowStockCount() const { return m_lowCount; }

    // Pull-to-refresh of the shown tab.
    QCoro::Task<> refresh() override { return refreshPage(); }

private:
    InvPill* m_lowCount = nullptr;
    Subscription m_lowStock;
};

}  // namespace zorvi
