#include "shells/staff/screens/inventory/inventory_home_screen.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/ui/tab_view.h"
#include "core/ui/theme.h"
#include "shells/staff/data/staff_gates.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/screens/inventory/inventory_history_screen.h"
#include "shells/staff/screens/inventory/inventory_item_lists.h"
#include "shells/staff/screens/inventory/inventory_kit.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

QWidget* inventoryTabHolder() {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    return holder;
}

}  // namespace

InventoryHomeScreen::InventoryHomeScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"InventoryHomeScreen"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    layout->addWidget(m_stack);
    m_denied = Theme::label(u"Inventory is not available for this account."_s, TextStyle::BodyLarge,
                            Theme::colors().onSurfaceVariant);
    m_denied->setObjectName(u"inventoryDenied"_s);
    m_denied->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_denied);

    m_tabs = new TabView;
    m_tabs->setObjectName(u"inventoryTabs"_s);
    for (const QString& label : {u"Items"_s, u"Low Stock"_s, u"History"_s}) {
        m_tabs->addPage(inventoryTabHolder(), label);
    }
    m_tabs->tabBar()->setElideMode(Qt::ElideRight);
    m_lowCount = new InvPill(QString(), true);
    m_lowCount->setObjectName(u"lowStockCount"_s);
    m_lowCount->setParent(m_tabs->tabBar());
    m_lowCount->hide();
    connect(m_tabs, &QTabWidget::currentChanged, this, &InventoryHomeScreen::showTab);
    m_stack->addWidget(m_tabs);

    // The count stays at its last loaded value while the list reloads or after a failed reload.
    m_lowStock = m_container.listen(
        inventoryLowStockProvider,
        [this](const AsyncValue<QList<InventoryItem>>& next) {
            if (next.hasValue() && !next.hasError()) {
                const qsizetype count = next.value().size();
                m_lowCount->setText(QString::number(count));
                // Placed only while shown, so that an empty list leaves no gap in the label.
                m_tabs->tabBar()->setTabButton(int(Tab::LowStock), QTabBar::RightSide,
                                               count > 0 ? m_lowCount : nullptr);
                m_lowCount->setVisible(count > 0);
            }
        },
        true);
    m_gate = m_container.listen(canViewInventoryProvider, [this](bool, bool allowed) { showAllowed(allowed); });
    showAllowed(m_container.read(canViewInventoryProvider));
}

void InventoryHomeScreen::showAllowed(bool allowed) {
    if (allowed == (m_stack->currentWidget() == m_tabs)) {
        return;
    }
    if (!allowed) {
        delete m_page;
        m_page = nullptr;
        m_stack->setCurrentWidget(m_denied);
        return;
    }
    m_stack->setCurrentWidget(m_tabs);
    m_tabs->setCurrentIndex(0);
    showTab(0);
}

void InventoryHomeScreen::setTab(Tab tab) {
    m_tabs->setCurrentIndex(int(tab));
}

InventoryHomeScreen::Tab InventoryHomeScreen::tab() const {
    return Tab(m_tabs->currentIndex());
}

void InventoryHomeScreen::showTab(int index) {
    if (m_stack->currentWidget() != m_tabs || index < 0) {
        return;
    }
    delete m_page;
    switch (Tab(index)) {
        case Tab::Items:
            m_page = new InventoryItemList(m_container, InventoryItemList::Kind::Items);
            break;
        case Tab::LowStock:
            m_page = new InventoryItemList(m_container, InventoryItemList::Kind::LowStock);
            break;
        case Tab::History:
            m_page = new InventoryHistoryScreen(m_container);
            break;
    }
    m_tabs->widget(index)->layout()->addWidget(m_page);
}

QCoro::Task<> InventoryHomeScreen::refresh() {
    if (auto* refreshable = dynamic_cast<StaffRefreshable*>(m_page)) {
        co_await refreshable->refresh();
    }
}

}  // namespace zorvi
