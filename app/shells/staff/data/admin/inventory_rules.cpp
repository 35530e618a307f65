/*
 * Checks the inventory forms, sends the changes they describe and writes items and stock history
 * as CSV. Typed text becomes an input or a refusal before a request is made; the coroutines then
 * send it, mark the affected providers stale and turn the reply into a text or an outcome. A stock
 * change that failed without a clear answer is followed by a new read of the item, so that the
 * caller gets the server's count where it can be had. The container pointer is used after the
 * waits, so it must outlive these coroutines.
 */
#include "shells/staff/data/admin/inventory_rules.h"

#include <QRegularExpression>

#include "core/providers/async_value.h"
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

enum class InventoryNumberProblem { NotWhole, TooLarge };

// A typed number: 0 when empty or not a number. A decimal point is refused rather than dropped (1.5 is not 15),
// and so is a number the server's integer cannot hold.
std::variant<qint64, InventoryNumberProblem> inventoryNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    // Tested before the digit pattern, because "1.5" fails that pattern and would otherwise come
    // back as 0.
    if (trimmed.contains(u'.')) {
        return InventoryNumberProblem::NotWhole;
    }
    static const QRegularExpression digits(u"^[+-]?[0-9]+$"_s);
    if (!digits.match(trimmed).hasMatch()) {
        return qint64(0);
    }
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok, 10);
    // The pattern has let through only digits with an optional sign, so a failed conversion means
    // that 64 bits were not enough. The lower bound lies one further from zero, as in
    // two's-complement integers.
    if (!ok || value > kInventoryNumberMax || value < -kInventoryNumberMax - 1) {
        return InventoryNumberProblem::TooLarge;
    }
    return value;
}

// "<label> must be a whole number." or "<label> is too large."
QString inventoryNumberRefusal(InventoryNumberProblem problem, const QString& label) {
    return label + (problem == InventoryNumberProblem::NotWhole ? u" must be a whole number."_s : u" is too large."_s);
}

QString failureText(const ApiError& error) {
    return error.message().isEmpty() ? u"Request failed."_s : error.message();
}

// A refusal the server gave the change itself (not the session's or the permission's): the count the sheet checked
// against may have been stale ("Only 2 in stock." while it showed 8).
bool mayBeRefusedForStaleCount(const ApiError& error) {
    if (!error.isServerRejection()) {
        return false;
    }
    // A rejection without a status is treated like 200, a refusal inside an otherwise successful
    // reply. So 200, 409 and 422 count, while 401, 403 and 500 do not.
    const int code = error.statusCode().value_or(200);
    return code == 200 || (code >= 400 && code < 500 && code != 401 && code != 403);
}

// Makes what a stock change of the item may have changed stale and reads the item again: its count, or none when
// that read failed.
QCoro::Task<std::variant<qint64, QString>> rereadInventoryItem(ProviderContainer* container, qint64 itemId) {
    // The two lists and the history are marked stale before the read, so this happens whatever the
    // read gives.
    container->invalidate(inventoryItemsProvider);
    container->invalidate(inventoryLowStockProvider);
    container->invalidate(inventoryHistoryProvider(itemId));
    auto reading = container->refresh(inventoryItemProvider(itemId));
    const AsyncValue<InventoryItem> item = co_await reading;
    // An error wins over a value held beside it, so an old count is not passed off as a fresh one.
    if (item.hasError() || !item.hasValue()) {
        co_return item.error().isEmpty() ? u"Request failed."_s : item.error();
    }
    co_return item.value().quantity;
}

}  // namespace

std::variant<InventoryInput, InventoryFormRefusal> inventoryInputFrom(const InventoryForm& form) {
    // The checks run in the order name, quantity, minimum, and the first failure is returned
    // alone.
    const QString name = form.itemName.trimmed();
    if (name.isEmpty()) {
        return InventoryFormRefusal{InventoryFormField::ItemName, u"Item name is required."_s};
    }
    // A mistyped number must not create the item with another quantity than the one meant.
    const auto quantity = inventoryNumber(form.quantity);
    if (const auto* problem = std::get_if<InventoryNumberProblem>(&quantity)) {
        return InventoryFormRefusal{InventoryFormField::Quantity,
                                    inventoryNumberRefusal(*problem, u"Opening quantity"_s)};
    }
    const auto minimum = inventoryNumber(form.minimumThreshold);
    if (const auto* problem = std::get_if<InventoryNumberProblem>(&minimum)) {
        return InventoryFormRefusal{InventoryFormField::MinimumThreshold,
                                    inventoryNumberRefusal(*problem, u"Minimum threshold"_s)};
    }
    // Both numbers are known to be valid here, so std::get cannot throw.
    return InventoryInput{name, inventoryTextOrNone(form.category), std::get<qint64>(quantity),
                          std::get<qint64>(minimum), inventoryTextOrNone(form.unit)};
}

std::variant<StockChange, QString> stockChangeFrom(const StockForm& form) {
    const auto read = inventoryNumber(form.quantity);
    if (const auto* problem = std::get_if<InventoryNumberProblem>(&read)) {
        return inventoryNumberRefusal(*problem, u"Quantity"_s);
    }
    const qint64 quantity = std::get<qint64>(read);
    // An empty field has been read as 0 and is refused here.
    if (quantity <= 0) {
        return u"Quantity must be greater than 0."_s;
    }
    // Compared with the count the form holds, which may be out of date. With 8 on the form, 8 can
    // be removed and 9 is refused; a refusal by the server is dealt with in changeInventoryStock.
    if (form.mode == StockMode::Remove && quantity > form.currentQuantity) {
        return u"Insufficient stock. Available: "_s + QString::number(form.currentQuantity) + u'.';
    }
    return StockChange{form.itemId, quantity, inventoryTextOrNone(form.performedBy), inventoryTextOrNone(form.reason)};
}

// The returned text is the failure; none means that the request succeeded. The shared pointer
// keeps the repository alive over the wait.
QCoro::Task<std::optional<QString>> createInventoryItem(ProviderContainer* container, InventoryInput input) {
    const std::shared_ptr<StaffRepository> repository = container->read(staffRepositoryProvider);
    auto sending = repository->createInventoryItem(std::move(input));
    const ApiResult<Json> result = co_await sending;
    // The server has the item (or may have) whether or not the form is still open.
    if (mayHaveChanged(result)) {
        container->invalidate(inventoryItemsProvider);
        container->invalidate(inventoryLowStockProvider);
    }
    if (!result.isSuccess()) {
        co_return failureText(result.error());
    }
    co_return std::nullopt;
}

// Ends in one of three ways: done, refused with a message and perhaps the server's count, or
// unknown when the failure leaves open whether the change was applied.
QCoro::Task<StockChangeOutcome> changeInventoryStock(ProviderContainer* container, StockMode mode, StockChange change) {
    const std::shared_ptr<StaffRepository> repository = container->read(staffRepositoryProvider);
    // Copied out first, since change is moved into the request below.
    const qint64 itemId = change.itemId;
    auto sending =
        mode == StockMode::Add ? repository->addStock(std::move(change)) : repository->removeStock(std::move(change));
    const ApiResult<Json> result = co_await sending;
    if (const ApiError* error = result.errorIf()) {
        if (mayHaveBeenApplied(*error)) {
            auto rechecking = recheckInventoryItem(container, mode, itemId, withoutWriteWarning(*error));
            co_return co_await rechecking;
        }
        StockChangeOutcome refused{StockChangeOutcome::Kind::Refused, failureText(*error), std::nullopt};
        // If the sheet showed 8 and the server holds 2, the new read puts 2 in serverQuantity.
        // When that read fails, the refusal stands without a count.
        if (mayBeRefusedForStaleCount(*error)) {
            auto rereading = rereadInventoryItem(container, itemId);
            const std::variant<qint64, QString> read = co_await rereading;
            if (const qint64* quantity = std::get_if<qint64>(&read)) {
                refused.serverQuantity = *quantity;
            }
        }
        co_return refused;
    }
    // After a success the count is not awaited here; the four providers are only marked stale.
    container->invalidate(inventoryItemProvider(itemId));
    container->invalidate(inventoryItemsProvider);
    container->invalidate(inventoryLowStockProvider);
    container->invalidate(inventoryHistoryProvider(itemId));
    co_return StockChangeOutcome{};
}

// Sends no stock change, only reads, so it can be called again after a failed read. The mode
// serves just to name the button in the message.
QCoro::Task<StockChangeOutcome> recheckInventoryItem(ProviderContainer* container, StockMode mode, qint64 itemId,
                                                     QString cause) {
    auto rereading = rereadInventoryItem(container, itemId);
    const std::variant<qint64, QString> read = co_await rereading;
    QString message = cause.isEmpty() ? QString() : cause + u' ';
    message += u"The change may have been made."_s;
    if (const QString* failure = std::get_if<QString>(&read)) {
        const QString button = mode == StockMode::Add ? u"Add stock"_s : u"Remove stock"_s;
        message += u" The item's count could not be read: "_s + *failure + u" Press "_s + button +
                   u" to read it before trying again."_s;
        co_return StockChangeOutcome{StockChangeOutcome::Kind::Unknown, message, std::nullopt};
    }
    message += u" Check the item's count before trying again."_s;
    // The outcome stays Unknown even with a count, because the count alone does not show whether
    // this change or another one produced it.
    co_return StockChangeOutcome{StockChangeOutcome::Kind::Unknown, message, std::get<qint64>(read)};
}

// The cells must stay in the order of the column names in inventoryItemsCsv. Absent texts become
// empty cells.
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
        // These cells follow the column names above by position, so a new column needs a change in
        // both places.
        csv.addRow({move.movementType, CsvCell::number(move.previousQuantity), CsvCell::number(move.quantityChanged),
                    CsvCell::number(move.newQuantity), move.reason.value_or(QString()),
                    move.performedBy.value_or(QString()), move.createdAt.value_or(QString())});
    }
    return csv;
}

// Replaces characters one for one, so "Chalk (big)" becomes "Chalk__big_". Accented letters are
// replaced too, and different names can end up alike.
QString safeInventoryItemName(const QString& name) {
    QString safe = name;
    for (QChar& c : safe) {
        const bool kept =
            (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        if (!kept) {
            c = u'_';
        }
    }
    // Only an empty name reaches the fallback; a name of spaces has become underscores by now.
    return safe.isEmpty() ? u"item"_s : safe;
}

QString inventoryHistoryFileName(const QString& itemName) {
    return u"inventory_history_"_s + safeInventoryItemName(itemName) + u".csv"_s;
}

}  // namespace zorvi
