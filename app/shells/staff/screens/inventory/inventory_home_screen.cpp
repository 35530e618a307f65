/*
 * Sets up the three inventory tabs and the count of low items beside the "Low Stock" label. Each
 * tab has a factory that makes its page, and the base class is given the provider that decides on
 * access. The count comes from a subscription of the screen itself, so it does not depend on the
 * "Low Stock" page existing.
 */
#include "shells/staff/screens/inventory/inventory_home_screen.h"

#include <QTabBar>

#include "core/ui/tab_view.h"
#include "shells/staff/data/staff_gates.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/screens/inventory/inventory_history_screen.h"
#include "shells/staff/screens/inventory/inventory_item_lists.h"
#include "shells/staff/screens/inventory/inventory_kit.h"

namespace zorvi {

using namespace Qt::StringLiterals;

InventoryHomeScreen::InventoryHomeScreen(ProviderContainer& container, QWidget* parent)
    : GatedTabs(u"Inventory is not available for this account."_s, u"inventoryDenied"_s, u"inventoryTabs"_s, parent) {
    setObjectName(u"InventoryHomeScreen"_s);
    ProviderContainer* c = &container;
    // The order must match the Tab enum, whose values are cast to tab indexes and back: LowStock
    // is 1, the second entry. The factories run later and keep a pointer to the container, which
    // must outlive this screen.
    setTabs({
        {u"Items"_s, {}, [c] { return new InventoryItemList(*c, InventoryItemList::Kind::Items); }},
        {u"Low Stock"_s, {}, [c] { return new InventoryItemList(*c, InventoryItemList::Kind::LowStock); }},
        {u"History"_s, {}, [c] { return new InventoryHistoryScreen(*c); }},
    });
    tabs()->tabBar()->setElideMode(Qt::ElideRight);
    m_lowCount = new InvPill(QString(), true);
    m_lowCount->setObjectName(u"lowStockCount"_s);
    m_lowCount->setParent(tabs()->tabBar());
    m_lowCount->hide();

    // The count stays at its last loaded value while the list reloads or after a failed reload.
    m_lowStock = container.listen(
        inventoryLowStockProvider,
        [this](const AsyncValue<QList<InventoryItem>>& next) {
            // A state with an error is passed over even if it carries a value.
            if (next.hasValue() && !next.hasError()) {
                const qsizetype count = next.value().size();
                m_lowCount->setText(QString::number(count));
                // Placed only while there is a count, so that an empty list leaves no gap after the label.
                tabs()->setTabBadge(int(Tab::LowStock), count > 0 ? m_lowCount : nullptr);
            }
        },
        true);
    follow(container, canViewInventoryProvider);
}

void InventoryHomeScreen::setTab(Tab tab) {
    tabs()->setCurrentIndex(int(tab));
}

InventoryHomeScreen::Tab InventoryHomeScreen::tab() const {
    return Tab(tabs()->currentIndex());
}

}  // namespace zorvi
