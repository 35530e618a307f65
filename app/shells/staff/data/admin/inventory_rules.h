#pragma once

// What the inventory screens decide without a screen: the create form's and the stock sheet's checks, the
// loaders each write makes stale, and the export files' rows.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

#include "core/format/csv_writer.h"
#include "shells/staff/data/admin/inventory_records.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

class ProviderContainer;

// The direction of a stock change.
enum class StockMode { Add, Remove };

// The create form's fields as typed.
struct InventoryForm {
    QString itemName;
    QString category;
    QString quantity;
    QString minimumThreshold;
    QString unit;
};

// The item to send, or the message that refuses the form: a blank name, or digits that no 64-bit integer holds
// (an empty or unreadable number reads 0).
std::variant<InventoryInput, QString> inventoryInputFrom(const InventoryForm& form);

// The stock sheet's fields as typed, with what the sheet was opened for.
struct StockForm {
    StockMode mode = StockMode::Add;
    qint64 itemId = 0;
    qint64 currentQuantity = 0;  // as the detail page showed it
    QString quantity;
    QString performedBy;
    QString reason;
};

// The change to send, or the message that refuses it: a quantity that is not above 0 (an empty, unreadable or
// too long one reads 0), or a removal of more than the current quantity.
std::variant<StockChange, QString> stockChangeFrom(const StockForm& form);

// Sends the new item; on success makes the item lists stale. Gives the failure's message ("Request failed."
// when it has none), or nothing on success.
QCoro::Task<std::optional<QString>> createInventoryItem(ProviderContainer* container, InventoryInput input);
// Sends the stock change; on success makes the item, the lists and the item's history stale.
QCoro::Task<std::optional<QString>> changeInventoryStock(ProviderContainer* container, StockMode mode,
                                                         StockChange change);

// The export files: UTF-8 behind a byte-order mark.
CsvWriter inventoryItemsCsv(const QList<InventoryItem>& items);
QList<CsvCell> inventoryItemCsvRow(const InventoryItem& item);
CsvWriter inventoryHistoryCsv(const QList<InventoryMovement>& movements);
// The name with every character but A-Z, a-z, 0-9, "_" and "-" as "_"; "item" when empty.
QString safeInventoryItemName(const QString& name);
// "inventory_history_<safe name>.csv".
QString inventoryHistoryFileName(const QString& itemName);

}  // namespace zorvi
