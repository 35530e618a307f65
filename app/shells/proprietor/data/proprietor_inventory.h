#pragma once

// The proprietor's read-only view of the school inventory: its own item and movement records (not the staff
// inventory's), the stock status and filter of the list, the time stamps it shows, and the inventory reports
// (kinds, periods, quick reports, the report reply and the line each of its rows is drawn as).
//
// Unlike the report readers, these are strict about numbers: a number key holding anything but a number
// (or null) throws, which makes the whole reply unreadable.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <utility>

namespace zorvi::proprietor {

using Json = nlohmann::ordered_json;

enum class StockStatus { Out, Low, In };

struct InventoryRow {
    qint64 id = 0;
    QString itemName;
    QString category;
    qint64 quantity = 0;
    qint64 minimumThreshold = 0;
    QString unit;

    // Throws when a number key holds something other than a number.
    static InventoryRow fromJson(const Json& json);
    bool operator==(const InventoryRow&) const = default;

    // Out at 0 or below; low from 1 up to the threshold (never with a threshold of 0 or below); else in stock.
    StockStatus status() const;
    // "<quantity> <unit>", or the quantity alone without a unit.
    QString stockText() const;
};

struct InventoryMove {
    bool isIn = false;
    qint64 quantityChanged = 0;
    qint64 previousQuantity = 0;
    qint64 newQuantity = 0;
    QString performedBy;
    QString reason;
    std::optional<QDateTime> createdAt;

    // In when "movement_type" is exactly "STOCK_IN", or else when "is_in" is the boolean true. Throws when a
    // number key holds something other than a number.
    static InventoryMove fromJson(const Json& json);
    bool operator==(const InventoryMove&) const = default;
};

// The report card's picker options.
struct InventoryFilters {
    QStringList categories;
    QStringList people;

    // "categories" and "people": the text form of each element of a list, else nothing.
    static InventoryFilters fromJson(const Json& reply);
    bool operator==(const InventoryFilters&) const = default;
};

// The list's stock filter, in the order of its chips.
enum class InventoryFilter { All, Low, Out };

struct InventoryCounts {
    qsizetype items = 0;
    qsizetype low = 0;
    qsizetype out = 0;
};
InventoryCounts inventoryCounts(const QList<InventoryRow>& rows);

// The rows that pass the filter and then the search (trimmed, any case, in the name or the category), in order.
QList<InventoryRow> matchingRows(const QList<InventoryRow>& rows, InventoryFilter filter, const QString& search);

// "5/3/2026  2:07 PM" on the local clock (UTC converted first); empty for none.
QString inventoryStamp(const std::optional<QDateTime>& at);

// A report kind or period: the key sent and the label shown.
struct ReportOption {
    QString key;
    QString label;
};
const QList<ReportOption>& inventoryReportKinds();
const QList<ReportOption>& inventoryReportPeriods();

struct QuickReport {
    QString label;
    QString kind;
    QString period;
};
const QList<QuickReport>& quickReports();

// What a report is asked for; none means any category, anyone.
struct InventoryReportChoices {
    QString kind = QStringLiteral("activity");
    QString period = QStringLiteral("today");
    std::optional<QString> category;
    std::optional<QString> performedBy;

    // "kind" and "period" always; "category" and "performed_by" only when chosen.
    QList<std::pair<QString, QString>> query() const;
    bool operator==(const InventoryReportChoices&) const = default;
};

// One row of a report sheet as it is drawn.
struct InventoryReportLine {
    enum class Lead { MoveIn, MoveOut, Rank, Stock };
    enum class Tone { Good, Bad, Warning, Rank };

    Lead lead = Lead::Stock;
    Tone tone = Tone::Bad;
    QString badge;  // the position of a "top" row, from 1
    QString title;
    QString subtitle;
    QString trailing;  // the amount at the right of "top" and stock rows

    bool operator==(const InventoryReportLine&) const = default;
};

// A history sheet's row: "+5  (10 → 15)" over who, why and when.
InventoryReportLine historyLine(const InventoryMove& move);

struct InventoryReport {
    QString title;
    qint64 count = 0;
    QList<std::pair<QString, QString>> summary;  // (label, value)
    QString rowType;
    QList<InventoryReportLine> lines;

    // Throws when "count" is not a number, or "summary" or "rows" is present but not a list, or a row's number
    // key holds something other than a number.
    static InventoryReport fromJson(const Json& reply);

    // "Showing the latest <rows> of <count>." for a movement report that shows fewer rows than it covers.
    QString latestNote() const;
};

}  // namespace zorvi::proprietor
