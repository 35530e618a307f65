#pragma once

#include "core/providers/provider_container.h"
#include "core/ui/bottom_sheet.h"
#include "shells/proprietor/data/proprietor_inventory.h"

class QVBoxLayout;

namespace zorvi {

// One item's stock movements, loaded when the sheet opens and released when it closes. The sheet deletes
// itself when it closes.
class InventoryHistorySheet : public BottomSheet {
    Q_OBJECT
public:
    InventoryHistorySheet(ProviderContainer& container, proprietor::InventoryRow row, QWidget* parent);
    ~InventoryHistorySheet() override;

    QWidget* history() const { return m_history; }

private:
    void showHistory(const AsyncValue<QList<proprietor::InventoryMove>>& value);

    ProviderContainer& m_container;
    proprietor::InventoryRow m_row;
    QVBoxLayout* m_holder = nullptr;
    QWidget* m_history = nullptr;
    Subscription m_subscription;
};

// A report as the server built it: its title, summary chips and rows. It deletes itself when it closes.
class InventoryReportSheet : public BottomSheet {
    Q_OBJECT
public:
    InventoryReportSheet(proprietor::InventoryReport report, QWidget* parent);
};

}  // namespace zorvi
