#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/admin/inventory_records.h"
#include "shells/staff/screens/inventory/inventory_kit.h"
#include "shells/staff/screens/staff_destinations.h"

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace zorvi {

class AsyncPager;
class DropDown;

// One movement: its direction's arrow and colour, "Stock added" or "Stock removed" with the quantity, the time,
// the balance before and after, who moved it and why.
class InventoryMovementRow : public InvCard {
    Q_OBJECT
public:
    explicit InventoryMovementRow(const InventoryMovement& movement, QWidget* parent = nullptr);
    // The texts it shows, top to bottom.
    QStringList lines() const;
};

// The movements of one item, newest as the server orders them, with their count and the export.
class InventoryHistoryList : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    InventoryHistoryList(ProviderContainer& container, qint64 itemId, QString itemName, QWidget* parent = nullptr);

    qint64 itemId() const { return m_itemId; }
    AsyncPager* pager() const { return m_pager; }
    InvEmptyState* failure() const { return m_failure; }
    InvListHeader* header() const { return m_header; }
    InventoryExportButton* exportButton() const { return m_export; }
    InvEmptyState* emptyState() const { return m_empty; }
    QList<InventoryMovementRow*> rows() const;

    // Pull-to-refresh: loads the movements again and waits for them.
    QCoro::Task<> refresh() override;
    QCoro::Task<std::optional<QString>> exportHistory();

private:
    void follow(const AsyncValue<QList<InventoryMovement>>& value);
    void showMovements(const QList<InventoryMovement>& movements);

    ProviderContainer& m_container;
    qint64 m_itemId;
    QString m_itemName;
    AsyncPager* m_pager = nullptr;
    InvEmptyState* m_failure = nullptr;
    QVBoxLayout* m_headerSlot = nullptr;
    InvListHeader* m_header = nullptr;
    QPointer<InventoryExportButton> m_export;
    QStackedWidget* m_body = nullptr;
    QVBoxLayout* m_rows = nullptr;
    InvEmptyState* m_empty = nullptr;
    Subscription m_subscription;
};

// The "History" tab: pick an item, see its current stock and its movements. The chosen item is remembered while
// the tab lives, and shown again whenever the item list holds it.
class InventoryHistoryScreen : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    explicit InventoryHistoryScreen(ProviderContainer& container, QWidget* parent = nullptr);

    AsyncPager* pager() const { return m_pager; }
    InvEmptyState* failure() const { return m_failure; }
    DropDown* picker() const { return m_picker; }
    InvCard* stockCard() const { return m_stockCard; }
    QString stockText() const;
    InvPill* lowPill() const { return m_lowPill; }
    InvEmptyState* placeholder() const { return m_placeholder; }
    InventoryHistoryList* list() const { return m_list; }
    std::optional<qint64> selectedId() const { return m_shownId; }

    void choose(qint64 itemId);
    QCoro::Task<> refresh() override;

private:
    void follow(const AsyncValue<QList<InventoryItem>>& value);
    void showItems(const QList<InventoryItem>& items);

    ProviderContainer& m_container;
    std::optional<qint64> m_rememberedId;
    std::optional<qint64> m_shownId;
    QList<InventoryItem> m_items;
    AsyncPager* m_pager = nullptr;
    InvEmptyState* m_failure = nullptr;
    DropDown* m_picker = nullptr;
    InvCard* m_stockCard = nullptr;
    QLabel* m_stock = nullptr;
    InvPill* m_lowPill = nullptr;
    QVBoxLayout* m_listSlot = nullptr;
    InvEmptyState* m_placeholder = nullptr;
    QPointer<InventoryHistoryList> m_list;
    Subscription m_subscription;
};

}  // namespace zorvi
