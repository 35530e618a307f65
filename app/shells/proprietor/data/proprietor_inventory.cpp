/*
 * Reads inventory replies into items, movements and reports, and turns those into the text and
 * lines a sheet draws. A report reply goes through InventoryReport::fromJson, which picks one of
 * three line builders by the reply's row type. Numbers used as numbers go through strictInteger,
 * which throws on a wrong type, and the exception is left for the caller to catch. Text keys are
 * read leniently. The list helpers work on rows already read, and the option tables supply the
 * keys that a report query sends.
 */
#include "shells/proprietor/data/proprietor_inventory.h"

#include <QLocale>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/format/json_fields.h"
#include "core/format/text_format.h"
#include "shells/proprietor/data/proprietor_models.h"

namespace zorvi::proprietor {

using namespace Qt::StringLiterals;

namespace {

// A number truncated toward zero; 0 when missing or null; anything else makes the record unreadable.
qint64 strictInteger(const Json& object, const char* key) {
    const Json* value = field(object, key);
    if (!value) {
        return 0;
    }
    if (!value->is_number()) {
        throw std::runtime_error(std::string("not a number: ") + key);
    }
    return truncatedJsonNumber(*value);
}

// No type check is made here: a value that is not text is turned into text, which topLine relies
// on for its count and total.
QString inventoryText(const Json& object, const char* key) {
    return readText(field(object, key));
}

// An amount and its unit, the unit's surrounding spaces trimmed: the amount alone without one.
QString withUnit(const QString& amount, const QString& unit) {
    const QString trimmed = unit.trimmed();
    return trimmed.isEmpty() ? amount : amount + u" "_s + trimmed;
}

// The non-empty parts joined by " · ".
QString joinedParts(const QStringList& parts) {
    // Dropping empty parts first avoids stray separators: a move without a reason gives "Ada ·
    // 5/3/2026  2:07 PM", not two dots in a row.
    QStringList shown;
    for (const QString& part : parts) {
        if (!part.isEmpty()) {
            shown.append(part);
        }
    }
    return shown.join(u" · "_s);
}

// A present value that is not a list makes the report unreadable; a missing one reads as empty.
const Json* optionalList(const Json& reply, const char* key) {
    const Json* value = field(reply, key);
    if (value && !value->is_array()) {
        throw std::runtime_error(std::string("not a list: ") + key);
    }
    return value;
}

// The numbers come from reading the row as an InventoryMove; the item name and unit are taken from
// the row itself, because the move record carries neither.
InventoryReportLine movementLine(const Json& row) {
    const InventoryMove move = InventoryMove::fromJson(row);
    InventoryReportLine line;
    line.lead = move.isIn ? InventoryReportLine::Lead::MoveIn : InventoryReportLine::Lead::MoveOut;
    line.tone = move.isIn ? InventoryReportLine::Tone::Good : InventoryReportLine::Tone::Bad;
    // The sign comes from the direction, so a quantity of 5 reads "+5" coming in and "-5" going
    // out.
    const QString change = (move.isIn ? u"+"_s : u"-"_s) + QString::number(move.quantityChanged);
    // Trimming removes the two separating spaces from the front when the row has no item name.
    line.title =
        QString(inventoryText(row, "item_name") + u"  "_s + withUnit(change, inventoryText(row, "unit"))).trimmed();
    line.subtitle = joinedParts({QString::number(move.previousQuantity) + u" → "_s + QString::number(move.newQuantity),
                                 move.performedBy, move.reason, inventoryStamp(move.createdAt)});
    return line;
}

// Count and total are only printed, so they are read as text and an odd value there does not
// throw, unlike the quantity in stockLine.
InventoryReportLine topLine(const Json& row, qsizetype position) {
    InventoryReportLine line;
    line.lead = InventoryReportLine::Lead::Rank;
    line.tone = InventoryReportLine::Tone::Rank;
    line.badge = QString::number(position + 1);
    line.title = inventoryText(row, "item_name");
    line.subtitle = inventoryText(row, "count") + u" movement(s)"_s;
    line.trailing = withUnit(inventoryText(row, "total"), inventoryText(row, "unit")).trimmed();
    return line;
}

// Only the quantity is read strictly, as the tone depends on it; the threshold is just printed.
// The tone does not compare the two: 3 left is a warning whatever the minimum, 0 or below is bad.
InventoryReportLine stockLine(const Json& row) {
    const qint64 quantity = strictInteger(row, "quantity");
    const QString category = inventoryText(row, "category");
    InventoryReportLine line;
    line.lead = InventoryReportLine::Lead::Stock;
    line.tone = quantity > 0 ? InventoryReportLine::Tone::Warning : InventoryReportLine::Tone::Bad;
    line.title = inventoryText(row, "item_name");
    line.subtitle =
        (category.isEmpty() ? u"Uncategorised"_s : category) + u" · min "_s + inventoryText(row, "minimum_threshold");
    line.trailing = withUnit(QString::number(quantity), inventoryText(row, "unit"));
    return line;
}

// Softer than optionalList: a value that is not a list gives no texts instead of throwing. A null
// element still adds an empty text, so ["Food", null] yields two entries.
QStringList textsOf(const Json& reply, const char* key) {
    QStringList texts;
    const Json* value = field(reply, key);
    if (value && value->is_array()) {
        for (const Json& item : *value) {
            texts.append(readText(&item));
        }
    }
    return texts;
}

}  // namespace

// One wrongly typed number throws out of here and so costs the caller the whole list, not just
// this row.
InventoryRow InventoryRow::fromJson(const Json& json) {
    InventoryRow row;
    row.id = strictInteger(json, "id");
    row.itemName = inventoryText(json, "item_name");
    row.category = inventoryText(json, "category");
    row.quantity = strictInteger(json, "quantity");
    row.minimumThreshold = strictInteger(json, "minimum_threshold");
    row.unit = inventoryText(json, "unit");
    return row;
}

StockStatus InventoryRow::status() const {
    // Tested before the threshold so that an empty item is Out and not also Low. With a threshold
    // of 5, a quantity of 0 is Out, 5 is Low and 6 is In.
    if (quantity <= 0) {
        return StockStatus::Out;
    }
    return quantity <= minimumThreshold ? StockStatus::Low : StockStatus::In;
}

QString InventoryRow::stockText() const {
    return withUnit(QString::number(quantity), unit);
}

InventoryMove InventoryMove::fromJson(const Json& json) {
    InventoryMove move;
    const Json* type = field(json, "movement_type");
    const Json* isIn = field(json, "is_in");
    // Either sign is enough, so a true "is_in" wins over a different movement type. The type
    // checks must come before get, which throws on a mismatched type.
    move.isIn = (type && type->is_string() && type->get<std::string>() == "STOCK_IN") ||
                (isIn && isIn->is_boolean() && isIn->get<bool>());
    move.quantityChanged = strictInteger(json, "quantity_changed");
    move.previousQuantity = strictInteger(json, "previous_quantity");
    move.newQuantity = strictInteger(json, "new_quantity");
    move.performedBy = inventoryText(json, "performed_by");
    move.reason = inventoryText(json, "reason");
    const QString created = inventoryText(json, "created_at");
    // Without a time the field stays unset; inventoryStamp then gives empty text, which
    // joinedParts leaves out of the line.
    if (!created.isEmpty()) {
        move.createdAt = parseIsoDateTime(created);
    }
    return move;
}

InventoryFilters InventoryFilters::fromJson(const Json& reply) {
    return {textsOf(reply, "categories"), textsOf(reply, "people")};
}

// A row has exactly one status, so low and out never overlap and their sum is at most items.
InventoryCounts inventoryCounts(const QList<InventoryRow>& rows) {
    InventoryCounts counts;
    counts.items = rows.size();
    for (const InventoryRow& row : rows) {
        const StockStatus status = row.status();
        counts.low += status == StockStatus::Low ? 1 : 0;
        counts.out += status == StockStatus::Out ? 1 : 0;
    }
    return counts;
}

QList<InventoryRow> matchingRows(const QList<InventoryRow>& rows, InventoryFilter filter, const QString& search) {
    // The needle is prepared once and then compared with lowercased fields: " Rice " becomes
    // "rice" and finds "Brown Rice". A search of spaces alone becomes empty and lets each row that
    // passed the filter through.
    const QString needle = search.trimmed().toLower();
    QList<InventoryRow> matching;
    for (const InventoryRow& row : rows) {
        const StockStatus status = row.status();
        // All matches neither condition, so it skips nothing.
        if ((filter == InventoryFilter::Low && status != StockStatus::Low) ||
            (filter == InventoryFilter::Out && status != StockStatus::Out)) {
            continue;
        }
        if (needle.isEmpty() || row.itemName.toLower().contains(needle) || row.category.toLower().contains(needle)) {
            matching.append(row);
        }
    }
    return matching;
}

QString inventoryStamp(const std::optional<QDateTime>& at) {
    if (!at) {
        return {};
    }
    // English day periods whatever the system's locale.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The pattern is fixed, so the day comes before the month although the locale is American: 5
    // March at 14:07 starts with 5/3.
    return english.toString(at->toLocalTime(), u"d/M/yyyy  h:mm AP"_s);
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The default kind in InventoryReportChoices, "activity", is one of these keys; change them
// together.
const QList<ReportOption>& inventoryReportKinds() {
    static const QList<ReportOption> kinds = {
        {u"added"_s, u"Stock added"_s},
        {u"removed"_s, u"Stock removed"_s},
        {u"activity"_s, u"All activity"_s},
        {u"top_used"_s, u"Most used items"_s},
        {u"top_added"_s, u"Most stocked items"_s},
        {u"low"_s, u"Low stock"_s},
        {u"out"_s, u"Out of stock"_s},
    };
    return kinds;
}

const QList<ReportOption>& inventoryReportPeriods() {
    static const QList<ReportOption> periods = {
        {u"today"_s, u"Today"_s},
        {u"yesterday"_s, u"Yesterday"_s},
        {u"this_week"_s, u"This week"_s},
        {u"last_week"_s, u"Last week"_s},
        {u"this_month"_s, u"This month"_s},
        {u"last_month"_s, u"Last month"_s},
        {u"last_30_days"_s, u"Last 30 days"_s},
        {u"all"_s, u"All time"_s},
    };
    return periods;
}

// Each kind and period used here is also a key in the two lists above, and a new preset should
// keep to that.
const QList<QuickReport>& quickReports() {
    // clang-format off
    static const QList<QuickReport> presets = {
        // chip                  kind              period
        {u"Added today"_s,      u"added"_s,       u"today"_s},
        {u"Removed today"_s,    u"removed"_s,     u"today"_s},
        {u"This week"_s,        u"activity"_s,    u"this_week"_s},
        {u"Most used"_s,        u"top_used"_s,    u"last_30_days"_s},
        {u"Low stock"_s,        u"low"_s,         u"all"_s},
        {u"Out of stock"_s,     u"out"_s,         u"all"_s},
    };
    // clang-format on
    return presets;
}

QList<std::pair<QString, QString>> InventoryReportChoices::query() const {
    QList<std::pair<QString, QString>> query = {{u"kind"_s, kind}, {u"period"_s, period}};
    // Only the optional is tested, not its text: a chosen but empty category is still sent, which
    // differs from sending no category.
    if (category) {
        query.append({u"category"_s, *category});
    }
    if (performedBy) {
        query.append({u"performed_by"_s, *performedBy});
    }
    return query;
}

// Like movementLine, but with the before and after amounts in the title and no item name or unit,
// which the move does not hold.
InventoryReportLine historyLine(const InventoryMove& move) {
    InventoryReportLine line;
    line.lead = move.isIn ? InventoryReportLine::Lead::MoveIn : InventoryReportLine::Lead::MoveOut;
    line.tone = move.isIn ? InventoryReportLine::Tone::Good : InventoryReportLine::Tone::Bad;
    line.title = (move.isIn ? u"+"_s : u"-"_s) + QString::number(move.quantityChanged) + u"  ("_s +
                 QString::number(move.previousQuantity) + u" → "_s + QString::number(move.newQuantity) + u")"_s;
    line.subtitle = joinedParts({move.performedBy, move.reason, inventoryStamp(move.createdAt)});
    return line;
}

InventoryReport InventoryReport::fromJson(const Json& reply) {
    InventoryReport report;
    report.title = inventoryText(reply, "title");
    // A missing count stays 0, and latestNote then has nothing to say.
    if (const Json* count = field(reply, "count")) {
        if (!count->is_number()) {
            throw std::runtime_error("count is not a number");
        }
        report.count = truncatedJsonNumber(*count);
    }
    if (const Json* summary = optionalList(reply, "summary")) {
        for (const Json& pair : *summary) {
            // Entries that are not objects are skipped here and among the rows below; only a wrong
            // type for the list itself throws.
            if (pair.is_object()) {
                report.summary.append({inventoryText(pair, "label"), inventoryText(pair, "value")});
            }
        }
    }
    report.rowType = inventoryText(reply, "row_type");
    if (const Json* rows = optionalList(reply, "rows")) {
        for (const Json& row : *rows) {
            if (!row.is_object()) {
                continue;
            }
            if (report.rowType == u"movement"_s) {
                report.lines.append(movementLine(row));
            } else if (report.rowType == u"top"_s) {
                // The number of lines so far is the position, so ranks stay without gaps when an
                // entry is skipped: the first line gets 0 and shows "1".
                report.lines.append(topLine(row, report.lines.size()));
            } else {
                // Any other row type, including a missing one, is read as stock, so its quantity
                // must be a number or null.
                report.lines.append(stockLine(row));
            }
        }
    }
    return report;
}

QString InventoryReport::latestNote() const {
    // With 50 lines and a count of 120 the note reads "Showing the latest 50 of 120."; at equal
    // numbers there is none. Skipped rows are not in lines and so count as not shown.
    if (rowType != u"movement"_s || lines.size() >= count) {
        return {};
    }
    return u"Showing the latest "_s + QString::number(lines.size()) + u" of "_s + QString::number(count) + u"."_s;
}

}  // namespace zorvi::proprietor
