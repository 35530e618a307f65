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

// The most a quantity or a minimum level can be: the server keeps them as 32-bit integers.
inline constexpr qint64 kInventoryNumberMax = 2147483647;

// The create form's field that a refusal is about, where the keyboard goes back to.
enum class InventoryFormField { ItemName, Quantity, MinimumThreshold };
struct InventoryFormRefusal {
    InventoryFormField field = InventoryFormField::ItemName;
    QString message;
};

// The item to send, or why the form is refused: a blank name, a number with a decimal point, or one above
// kInventoryNumberMax (an empty number reads 0).
std::variant<InventoryInput, InventoryFormRefusal> inventoryInputFrom(const InventoryForm& form);

// The stock sheet's fields as typed, with what the sheet was opened for.
struct StockForm {
    StockMode mode = StockMode::Add;
    qint64 itemId = 0;
    qint64 currentQuantity = 0;  // as the detail page showed it
    QString quantity;
    QString performedBy;
    QString reason;
};

// The change to send, or the message that refuses it: a quantity with a decimal point, above
// kInventoryNumberMax or not above 0 (an empty or unreadable one reads 0), or a removal of more than the current
// quantity.
std::variant<StockChange, QString> stockChangeFrom(const StockForm& form);

// Sends the new item; on success makes the item lists stale. Gives the failure's message ("Request failed."
// when it has none), or nothing on success.
QCoro::Task<std::optional<QString>> createInventoryItem(ProviderContainer* container, InventoryInput input);

// How a stock change ended.
struct StockChangeOutcome {
    enum class Kind {
        Done,
        Refused,  // the server answered no, or the request never left
        Unknown,  // sent, but no reply came or the server failed after it may have made the change
    };
    Kind kind = Kind::Done;
    // What the sheet shows (Refused, Unknown).
    QString message;
    // The item's quantity as the server gave it when read again (Unknown, and a refusal that may come from a stale
    // count); none when it was not read or that read failed as well.
    std::optional<qint64> serverQuantity;
};

// Sends the stock change; on success makes the item, the lists and the item's history stale. When it may have been
// made without a reply saying so (mayHaveBeenApplied), the item is read again before this ends
// (recheckInventoryItem), so that the person sees the server's count before the change can be sent again. A refusal
// of the change itself may come from a count the sheet showed stale: the item is read again too, and the refusal
// carries the count read.
QCoro::Task<StockChangeOutcome> changeInventoryStock(ProviderContainer* container, StockMode mode, StockChange change);
// After a change that may have been made: makes the lists and the item's history stale, reads the item again and
// gives an Unknown outcome that says the change may have been made, after `cause` (the failure, or empty).
QCoro::Task<StockChangeOutcome> recheckInventoryItem(ProviderContainer* container, StockMode mode, qint64 itemId,
                                                     QString cause);

// The export files: UTF-8 behind a byte-order mark.
CsvWriter inventoryItemsCsv(const QList<InventoryItem>& items);
QList<CsvCell> inventoryItemCsvRow(const InventoryItem& item);
CsvWriter inventoryHistoryCsv(const QList<InventoryMovement>& movements);
// The name with every character but A-Z, a-z, 0-9, "_" and "-" as "_"; "item" when empty.
QString safeInventoryItemName(const QString& name);
// "inventory_history_<safe name>.csv".
QString inventoryHistoryFileName(const QString& itemName);

}  // namespace zorvi
