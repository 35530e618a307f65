#include "shells/staff/screens/inventory/inventory_home_screen.h"

#include <QTabBar>
#include <QVBoxLayout>

#include "core/ui/tab_view.h"
#include "shells/staff/data/staff_gates.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/screens/inventory/inventory_history_screen.h"
#include "shells/staff/screens/inventory/inventory_item_lists.h"
#include "shells/staff/screens/inventory/inventory_kit.h"
#include "shells/staff/widgets/gated_tabs.h"

namespace zorvi {

using namespace Qt::StringLiterals;

InventoryHomeScreen::InventoryHomeScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    setObjectName(u"InventoryHomeScreen"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_gate = new GatedTabs(u"Inventory is not available for this account."_s, u"inventoryDenied"_s, u"inventoryTabs"_s);
    layout->addWidget(m_gate);
    ProviderContainer* c = &container;
    m_gate->setTabs({
        {u"Items"_s, {}, [c] { return new InventoryItemList(*c, InventoryItemList::Kind::Items); }},
        {u"Low Stock"_s, {}, [c] { return new InventoryItemList(*c, InventoryItemList::Kind::LowStock); }},
        {u"History"_s, {}, [c] { return new InventoryHistoryScreen(*c); }},
    });
    QTabBar* bar = m_gate->tabs()->tabBar();
    bar->setElideMode(Qt::ElideRight);
    m_lowCount = new InvPill(QString(), true);
    m_lowCount->setObjectName(u"lowStockCount"_s);
    m_lowCount->setParent(bar);
    m_lowCount->hide();

    // The count stays at its last loaded value while the list reloads or after a failed reload.
    m_lowStock = container.listen(
        inventoryLowStockProvider,
        [this, bar](const AsyncValue<QList<InventoryItem>>& next) {
            if (next.hasValue() && !next.hasError()) {
                const qsizetype count = next.value().size();
                m_lowCount->setText(QString::number(count));
                // Placed only while shown, so that an empty list leaves no gap in the label.
                bar->setTabButton(int(Tab::LowStock), QTabBar::RightSide, count > 0 ? m_lowCount : nullptr);
                m_lowCount->setVisible(count > 0);
            }
        },
        true);
    m_gate->follow(container, canViewInventoryProvider);
}

void InventoryHomeScreen::setTab(Tab tab) {
    m_gate->tabs()->setCurrentIndex(int(tab));
}

InventoryHomeScreen::Tab InventoryHomeScreen::tab() const {
    return Tab(m_gate->tabs()->currentIndex());
}

QWidget* InventoryHomeScreen::page() const {
    return m_gate->page();
}

TabView* InventoryHomeScreen::tabs() const {
    return m_gate->tabs();
}

QLabel* InventoryHomeScreen::deniedText() const {
    return m_gate->deniedText();
}

QCoro::Task<> InventoryHomeScreen::refresh() {
    if (auto* refreshable = dynamic_cast<StaffRefreshable*>(m_gate->page())) {
        co_await refreshable->refresh();
    }
}

}  // namespace zorvi
