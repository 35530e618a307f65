#include "shells/staff/data/admin/inventory_rules.h"

#include <QRegularExpression>

#include "core/providers/provider_container.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> inventoryTextOrNone(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// A decimal integer: 0 when empty or not one; none when its digits are more than a qint64 holds.
std::optional<qint64> inventoryNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok, 10);
    if (ok) {
        return value;
    }
    static const QRegularExpression digits(u"^[+-]?[0-9]+$"_s);
    return digits.match(trimmed).hasMatch() ? std::nullopt : std::optional<qint64>(0);
}

QString failureText(const ApiError& error) {
    return error.message().isEmpty() ? u"Request failed."_s : error.message();
}

}  // namespace

std::variant<InventoryInput, QString> inventoryInputFrom(const InventoryForm& form) {
    const QString name = form.itemName.trimmed();
    if (name.isEmpty()) {
        return u"Item name is required."_s;
    }
    // A mistyped long number must not create the item with 0 in stock.
    const std::optional<qint64> quantity = inventoryNumber(form.quantity);
    if (!quantity) {
        return u"Opening quantity is too large."_s;
    }
    const std::optional<qint64> minimum = inventoryNumber(form.minimumThreshold);
    if (!minimum) {
        return u"Minimum threshold is too large."_s;
    }
    return InventoryInput{name, inventoryTextOrNone(form.category), *quantity, *minimum,
                          inventoryTextOrNone(form.unit)};
}

std::variant<StockChange, QString> stockChangeFrom(const StockForm& form) {
    const qint64 quantity = inventoryNumber(form.quantity).value_or(0);
    if (quantity <= 0) {
        return u"Quantity must be greater than 0."_s;
    }
    if (form.mode == StockMode::Remove && quantity > form.currentQuantity) {
        return u"Insufficient stock. Available: "_s + QString::number(form.currentQuantity) + u'.';
    }
    return StockChange{form.itemId, quantity, inventoryTextOrNone(form.performedBy), inventoryTextOrNone(form.reason)};
}

QCoro::Task<std::optional<QString>> createInventoryItem(ProviderContainer* container, InventoryInput input) {
    const std::shared_ptr<StaffRepository> repository = container->read(staffRepositoryProvider);
    auto sending = repository->createInventoryItem(std::move(input));
    const ApiResult<Json> result = co_await sending;
    if (!result.isSuccess()) {
        co_return failureText(result.error());
    }
    // The server has the item whether or not the form is still open.
    container->invalidate(inventoryItemsProvider);
    container->invalidate(inventoryLowStockProvider);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> changeInventoryStock(ProviderContainer* container, StockMode mode,
                                                         StockChange change) {
    const std::shared_ptr<StaffRepository> repository = container->read(staffRepositoryProvider);
    const qint64 itemId = change.itemId;
    auto sending =
        mode == StockMode::Add ? repository->addStock(std::move(change)) : repository->removeStock(std::move(change));
    const ApiResult<Json> result = co_await sending;
    if (!result.isSuccess()) {
        co_return failureText(result.error());
    }
    container->invalidate(inventoryItemProvider(itemId));
    container->invalidate(inventoryItemsProvider);
    container->invalidate(inventoryLowStockProvider);
    container->invalidate(inventoryHistoryProvider(itemId));
    co_return std::nullopt;
}

QList<CsvCell> inventoryItemCsvRow(const InventoryItem& item) {
    return {CsvCell::number(item.id),
            item.itemName,
            item.category.value_or(QString()),
            CsvCell::number(item.quantity),
            CsvCell::number(item.minimumThreshold),
            item.unit.value_or(QString()),
            item.createdAt.value_or(QString()),
            item.isLowStock() ? u"yes"_s : u"no"_s};
}

CsvWriter inventoryItemsCsv(const QList<InventoryItem>& items) {
    CsvWriter csv({u"id"_s, u"item_name"_s, u"category"_s, u"quantity"_s, u"minimum_threshold"_s, u"unit"_s,
                   u"created_at"_s, u"low_stock"_s},
                  CsvWriter::ByteOrderMark::Include);
    for (const InventoryItem& item : items) {
        csv.addRow(inventoryItemCsvRow(item));
    }
    return csv;
}

CsvWriter inventoryHistoryCsv(const QList<InventoryMovement>& movements) {
    CsvWriter csv({u"movement_type"_s, u"previous_quantity"_s, u"quantity_changed"_s, u"new_quantity"_s, u"reason"_s,
                   u"performed_by"_s, u"created_at"_s},
                  CsvWriter::ByteOrderMark::Include);
    for (const InventoryMovement& move : movements) {
        csv.addRow({move.movementType, CsvCell::number(move.previousQuantity), CsvCell::number(move.quantityChanged),
                    CsvCell::number(move.newQuantity), move.reason.value_or(QString()),
                    move.performedBy.value_or(QString()), move.createdAt.value_or(QString())});
    }
    return csv;
}

QString safeInventoryItemName(const QString& name) {
    QString safe = name;
    for (QChar& c : safe) {
        const bool kept =
            (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        if (!kept) {
            c = u'_';
        }
    }
    return safe.isEmpty() ? u"item"_s : safe;
}

QString inventoryHistoryFileName(const QString& itemName) {
    return u"inventory_history_"_s + safeInventoryItemName(itemName) + u".csv"_s;
}

}  // namespace zorvi
