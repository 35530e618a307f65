#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/admin/inventory_records.h"
#include "shells/staff/screens/inventory/inventory_kit.h"
#include "shells/staff/screens/staff_destinations.h"

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace zorvi {

class AsyncPager;
class StaffButton;

// One item row: the low square, the name with its subtitle (and the "Low stock" pill where asked), the
// quantity with its unit, and a chevron; a tap opens the item's detail page.
class InventoryTile : public InvCard {
    Q_OBJECT
public:
    struct Values {
        bool low = false;
        bool showLowBadge = false;
        QString name;
        std::optional<QString> subtitle;
        QString quantity;
        std::optional<QString> unit;
    };
    explicit InventoryTile(Values values, QWidget* parent = nullptr);
    const Values& values() const { return m_values; }
    bool showsLowPill() const { return m_values.low && m_values.showLowBadge; }

private:
    Values m_values;
};

// The "Items" and the "Low Stock" tabs: the list its loader holds under a heading with the count and the
// export, its own error pane with "Retry", and (Items only) the floating "New item". A reload keeps what is
// shown until its result is in.
class InventoryItemList : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    enum class Kind { Items, LowStock };
    InventoryItemList(ProviderContainer& container, Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    AsyncPager* pager() const { return m_pager; }
    InvListHeader* header() const { return m_header; }
    // Shown only for a list that is not empty.
    InventoryExportButton* exportButton() const { return m_export; }
    InvEmptyState* emptyState() const { return m_empty; }
    QList<InventoryTile*> tiles() const;
    StaffButton* newItemButton() const { return m_newItem; }
    // The failure's text on the error pane.
    QString errorText() const;

    // Pull-to-refresh: Items reloads both lists and waits for its own; Low Stock reloads itself.
    QCoro::Task<> refresh() override;
    // The export's message, or nothing when the file opened.
    QCoro::Task<std::optional<QString>> exportList();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    const FutureProvider<QList<InventoryItem>>& loader() const;
    void follow(const AsyncValue<QList<InventoryItem>>& value);
    void showItems(const QList<InventoryItem>& items);
    void openItem(qint64 id);
    void placeNewItem();

    ProviderContainer& m_container;
    Kind m_kind;
    AsyncPager* m_pager = nullptr;
    QLabel* m_errorText = nullptr;
    QVBoxLayout* m_headerSlot = nullptr;
    InvListHeader* m_header = nullptr;
    QPointer<InventoryExportButton> m_export;
    QStackedWidget* m_body = nullptr;
    QScrollArea* m_listArea = nullptr;
    QVBoxLayout* m_rows = nullptr;
    InvEmptyState* m_empty = nullptr;
    StaffButton* m_newItem = nullptr;
    Subscription m_subscription;
};

}  // namespace zorvi
