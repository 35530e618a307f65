// The proprietor inventory's own records and rules: stock status and counters, search with the stock filter,
// the direction of a movement, the time stamp, the report query, the report reader with its three row layouts,
// and the order of the document groups.

#include <QtTest>

#include "shells/proprietor/data/proprietor_document_groups.h"
#include "shells/proprietor/data/proprietor_inventory.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::proprietor;

// Checks the inventory rules from the stored row up to the finished report line. Small rows built
// by a helper feed the status, counter and search tests, while JSON fragments go through the
// fromJson readers for movements, reports and single items, so reading and display rules are
// tested together. The item reader is strict about numbers, whereas report rows of the top and
// stock layouts also take numbers sent as text. Document grouping is tested last, on its own
// records. Tests share no state and may run in any order.
Q_DECLARE_METATYPE(zorvi::proprietor::StockStatus)

namespace {

// Fills the id with 0 and the last text with nothing, because the tests using it depend only on
// name, category, quantity and minimum. The values are given by position, so a change in the
// member order of InventoryRow must be followed here.
InventoryRow inventoryItem(const char* name, const char* category, qint64 quantity, qint64 minimum) {
    return InventoryRow{0, QString::fromUtf8(name), QString::fromUtf8(category), quantity, minimum, QString()};
}

// Keeps the row order, so comparing its result checks the order of the matches as well as which
// rows matched.
QStringList inventoryNames(const QList<InventoryRow>& rows) {
    QStringList names;
    for (const InventoryRow& row : rows) {
        names.append(row.itemName);
    }
    return names;
}

}  // namespace

class TstProprietorInventory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Zero or less is Out before the threshold is considered, which is why (0, 5) is not Low
    // although 0 is below 5. Low includes the threshold itself: 5 of 5 is Low, 6 of 5 is In.
    void stockStatus_data() {
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<qint64>("minimum");
        QTest::addColumn<StockStatus>("status");
        QTest::newRow("(0, 5) out") << qint64(0) << qint64(5) << StockStatus::Out;
        QTest::newRow("(-2, 0) out") << qint64(-2) << qint64(0) << StockStatus::Out;
        QTest::newRow("(3, 5) low") << qint64(3) << qint64(5) << StockStatus::Low;
        QTest::newRow("(5, 5) low at the threshold") << qint64(5) << qint64(5) << StockStatus::Low;
        QTest::newRow("(6, 5) in") << qint64(6) << qint64(5) << StockStatus::In;
        QTest::newRow("(1, 0) in: no threshold, never low") << qint64(1) << qint64(0) << StockStatus::In;
    }
    void stockStatus() {
        QFETCH(qint64, quantity);
        QFETCH(qint64, minimum);
        // QTEST fetches the expected column by its name, so that column needs no QFETCH of its
        // own.
        QTEST(inventoryItem("x", "", quantity, minimum).status(), "status");
    }

    void countersIgnoreNothingButStatus() {
        // The same six pairs as in the status table: a and b are out, c and d are low, e and f are
        // in stock. The counter of items takes them all, and an item that is out is not counted as
        // low too.
        const QList<InventoryRow> rows = {inventoryItem("a", "", 0, 5), inventoryItem("b", "", -2, 0),
                                          inventoryItem("c", "", 3, 5), inventoryItem("d", "", 5, 5),
                                          inventoryItem("e", "", 6, 5), inventoryItem("f", "", 1, 0)};
        const InventoryCounts counts = inventoryCounts(rows);
        QCOMPARE(counts.items, 6);
        QCOMPARE(counts.low, 2);
        QCOMPARE(counts.out, 2);
    }

    // The search text is trimmed and compared without regard to case: "  PEN " finds Pencil by its
    // name and Ruler through its category, "Stationery pens". The filter travels as an int and is
    // cast back in the test, so the enum needs no metatype.
    void searchWithFilter_data() {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("capitals and spaces match name and category")
            << int(InventoryFilter::All) << u"  PEN "_s << QStringList{u"Pencil"_s, u"Ruler"_s};
        QTest::newRow("low with a search: only low ones that match")
            << int(InventoryFilter::Low) << u"chalk"_s << QStringList{u"Chalk (white)"_s};
        QTest::newRow("out alone") << int(InventoryFilter::Out) << u""_s << QStringList{u"Chalk (blue)"_s};
        QTest::newRow("nothing matches") << int(InventoryFilter::All) << u"desk"_s << QStringList{};
    }
    void searchWithFilter() {
        QFETCH(int, filter);
        QFETCH(QString, search);
        // Each chalk row has a different status, so the filter and the search must both hold.
        // White chalk (2 of 10) is low, blue chalk (0 of 10) is out and therefore not low, and
        // coloured chalk (40 of 10) is in stock. Football is low but does not match the search.
        const QList<InventoryRow> rows = {
            inventoryItem("Pencil", "Stationery", 50, 10),        inventoryItem("Ruler", "Stationery pens", 50, 10),
            inventoryItem("Chalk (white)", "Classroom", 2, 10),   inventoryItem("Chalk (blue)", "Classroom", 0, 10),
            inventoryItem("Coloured chalk", "Classroom", 40, 10), inventoryItem("Football", "Sports", 3, 5)};
        QTEST(inventoryNames(matchingRows(rows, InventoryFilter(filter), search)), "names");
    }

    // A text in a number key fails the record; null or missing reads 0.
    void itemNumbersMustBeNumbers() {
        // The id 7.9 is cut to 7, not rounded to 8. The unit is a text field, so the number 3 is
        // turned into "3", and the stock text joins the quantity read from null with it: "0 3".
        const InventoryRow row = InventoryRow::fromJson(
            Json::parse(R"({"id": 7.9, "item_name": "Chalk", "quantity": null, "minimum_threshold": 4, "unit": 3})"));
        QCOMPARE(row.id, 7);
        QCOMPARE(row.quantity, 0);
        QCOMPARE(row.unit, u"3"_s);
        QCOMPARE(row.stockText(), u"0 3"_s);
        // Even "12", which could be converted, is refused, and so is a boolean. The checks accept
        // any exception derived from std::exception, so they do not fix the exact type.
        QVERIFY_THROWS_EXCEPTION(std::exception, InventoryRow::fromJson(Json::parse(R"({"quantity": "12"})")));
        QVERIFY_THROWS_EXCEPTION(std::exception, InventoryRow::fromJson(Json::parse(R"({"id": true})")));
    }

    // Either sign is enough: the type STOCK_IN, matched with its capitals, or is_in as a real JSON
    // true. The first row is incoming although is_in says false; the text "true" does not count.
    void moveDirection_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("isIn");
        QTest::newRow("STOCK_IN") << R"({"movement_type": "STOCK_IN", "is_in": false})"_ba << true;
        QTest::newRow("is_in true with another type") << R"({"movement_type": "ADJUST", "is_in": true})"_ba << true;
        QTest::newRow("is_in missing") << R"({"movement_type": "ADJUST"})"_ba << false;
        QTest::newRow("is_in the text true") << R"({"is_in": "true"})"_ba << false;
        QTest::newRow("type in lower case") << R"({"movement_type": "stock_in"})"_ba << false;
    }
    void moveDirection() {
        QFETCH(QByteArray, json);
        QTEST(InventoryMove::fromJson(Json::parse(json.constData())).isIn, "isIn");
    }

    // Day and month have no leading zeros, the clock has twelve hours, and seconds are dropped:
    // 14:07:59 shows 2:07 PM. A time without a zone is taken as local. In the UTC row one added
    // hour moves 23:30 past midnight, so day, month and year must all be taken from the converted
    // time.
    void stamp_data() {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("00:05 local") << u"2026-03-05T00:05:00"_s << u"5/3/2026  12:05 AM"_s;
        QTest::newRow("12:00 local") << u"2026-03-05T12:00:00"_s << u"5/3/2026  12:00 PM"_s;
        QTest::newRow("14:07 local, no leading zeros") << u"2026-03-05 14:07:59"_s << u"5/3/2026  2:07 PM"_s;
        // The suite runs in Africa/Lagos (UTC+1).
        QTest::newRow("UTC to local") << u"2026-12-31T23:30:00Z"_s << u"1/1/2027  12:30 AM"_s;
        QTest::newRow("unparsable") << u"yesterday"_s << u""_s;
    }
    void stamp() {
        QFETCH(QString, sent);
        // The time goes through the movement reader first. A text that is no date must not fail
        // the record; it only leaves the stamp empty.
        const InventoryMove move = InventoryMove::fromJson(Json{{"created_at", sent.toStdString()}});
        QTEST(inventoryStamp(move.createdAt), "shown");
    }

    void historyRow() {
        const InventoryMove in = InventoryMove::fromJson(Json::parse(
            R"({"is_in": true, "quantity_changed": 5, "previous_quantity": 10, "new_quantity": 15, "reason": "Restock"})"));
        const InventoryReportLine line = historyLine(in);
        // The sign comes from the direction, not from the number sent: quantity_changed is a plain
        // 5 here, and is_in puts the plus before it.
        QCOMPARE(line.title, u"+5  (10 → 15)"_s);
        QCOMPARE(line.subtitle, u"Restock"_s);
        QCOMPARE(line.lead, InventoryReportLine::Lead::MoveIn);
    }

    // "Any" and "Anyone" are left out; a chosen category and person go with the kind and period.
    void reportQuery() {
        InventoryReportChoices choices;
        using Query = QList<std::pair<QString, QString>>;
        // Untouched choices already make a full query, activity for today. The comparison is
        // between lists, so the order of the pairs is checked too.
        QCOMPARE(choices.query(), Query({{u"kind"_s, u"activity"_s}, {u"period"_s, u"today"_s}}));
        choices.kind = u"top_used"_s;
        choices.period = u"last_30_days"_s;
        choices.category = u"Stationery"_s;
        choices.performedBy = u"Musa Bello"_s;
        QCOMPARE(choices.query(), Query({{u"kind"_s, u"top_used"_s},
                                         {u"period"_s, u"last_30_days"_s},
                                         {u"category"_s, u"Stationery"_s},
                                         {u"performed_by"_s, u"Musa Bello"_s}}));
    }

    void reportRows_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("details");
        QTest::addColumn<QStringList>("trailing");
        QTest::addColumn<QString>("note");
        // The unit is trimmed before it joins the title. The details line joins only the parts
        // that have a value, so the empty reason leaves no stray dot, and Pens, with no person or
        // time, shows just "9 → 6". The note appears because 120 movements exist and 2 were sent.
        QTest::newRow("movement") << R"({"row_type": "movement", "count": 120, "rows": [
                   {"item_name": "Chalk", "movement_type": "STOCK_IN", "quantity_changed": 20, "unit": " boxes ",
                    "previous_quantity": 10, "new_quantity": 30, "performed_by": "Musa", "reason": "",
                    "created_at": "2026-03-05T14:07:00"},
                   {"item_name": "Pens", "is_in": false, "quantity_changed": 3, "previous_quantity": 9,
                    "new_quantity": 6}]})"_ba
                                  << QStringList{u"Chalk  +20 boxes"_s, u"Pens  -3"_s}
                                  << QStringList{u"10 → 30 · Musa · 5/3/2026  2:07 PM"_s, u"9 → 6"_s}
                                  << QStringList{u""_s, u""_s} << u"Showing the latest 2 of 120."_s;
        QTest::newRow("movement covering all rows has no note")
            << R"({"row_type": "movement", "count": 1, "rows": [{"item_name": "Pens", "quantity_changed": 1}]})"_ba
            << QStringList{u"Pens  -1"_s} << QStringList{u"0 → 0"_s} << QStringList{u""_s} << QString();
        // Totals keep the form they were sent in, 12.5 or 7, and a count sent as the text "2" is
        // accepted. There is no note although 90 exceeds the 2 rows, since the note belongs to
        // movement reports.
        QTest::newRow("top, numbers as sent")
            << R"({"row_type": "top", "count": 90, "rows": [
                   {"item_name": "Chalk", "count": 4, "total": 12.5, "unit": "boxes"},
                   {"item_name": "Pens", "count": "2", "total": 7}]})"_ba
            << QStringList{u"Chalk"_s, u"Pens"_s} << QStringList{u"4 movement(s)"_s, u"2 movement(s)"_s}
            << QStringList{u"12.5 boxes"_s, u"7"_s} << QString();
        // An empty category reads Uncategorised, a missing quantity reads 0, and the bare 7 is
        // skipped because it is not an object.
        QTest::newRow("stock") << R"({"row_type": "stock", "count": 90, "rows": [
                   {"item_name": "Chalk", "category": "", "quantity": 3, "minimum_threshold": 5, "unit": "boxes"},
                   {"item_name": "Toner", "category": "Office", "minimum_threshold": "2"}, 7]})"_ba
                               << QStringList{u"Chalk"_s, u"Toner"_s}
                               << QStringList{u"Uncategorised · min 5"_s, u"Office · min 2"_s}
                               << QStringList{u"3 boxes"_s, u"0"_s} << QString();
    }
    void reportRows() {
        QFETCH(QByteArray, reply);
        const InventoryReport report = InventoryReport::fromJson(Json::parse(reply.constData()));
        QStringList titles, details, trailing;
        for (const InventoryReportLine& line : report.lines) {
            titles.append(line.title);
            details.append(line.subtitle);
            trailing.append(line.trailing);
        }
        QTEST(titles, "titles");
        QTEST(details, "details");
        QTEST(trailing, "trailing");
        QTEST(report.latestNote(), "note");
    }

    void reportBadgesAndTones() {
        const InventoryReport top = InventoryReport::fromJson(
            Json::parse(R"({"row_type": "top", "rows": [{"item_name": "a"}, {"item_name": "b"}]})"));
        // The reply carries no rank; the badge is the row's position counted from 1, so it relies
        // on the order of the rows.
        QCOMPARE(top.lines[0].badge, u"1"_s);
        QCOMPARE(top.lines[1].badge, u"2"_s);
        // Without a row_type the rows still get stock tones. Zero and a missing quantity are both
        // Bad. The row with 3 is a Warning even though it has no threshold, so the tone is not the
        // same rule as the status of an inventory row. The summary skips the bare 1 and turns the
        // value 3 into text.
        const InventoryReport stock = InventoryReport::fromJson(Json::parse(
            R"({"rows": [{"quantity": 0}, {}, {"quantity": 3}], "summary": [{"label": "Items", "value": 3}, 1]})"));
        QCOMPARE(stock.lines[0].tone, InventoryReportLine::Tone::Bad);
        QCOMPARE(stock.lines[1].tone, InventoryReportLine::Tone::Bad);
        QCOMPARE(stock.lines[2].tone, InventoryReportLine::Tone::Warning);
        QCOMPARE(stock.summary, (QList<std::pair<QString, QString>>{{u"Items"_s, u"3"_s}}));
        QCOMPARE(stock.count, 0);
    }

    // Each of these fails the whole report, unlike a wrong element inside a list, which is just
    // skipped. The top-level count must be a number, although the count within a top row may be
    // text.
    void malformedReport_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("count as text") << R"({"count": "12"})"_ba;
        QTest::newRow("summary not a list") << R"({"summary": {"label": "x"}})"_ba;
        QTest::newRow("rows not a list") << R"({"rows": "none"})"_ba;
        QTest::newRow("a movement's number as text")
            << R"({"row_type": "movement", "rows": [{"quantity_changed": "5"}]})"_ba;
    }
    void malformedReport() {
        QFETCH(QByteArray, reply);
        QVERIFY_THROWS_EXCEPTION(std::exception, InventoryReport::fromJson(Json::parse(reply.constData())));
    }

    void documentGroupOrder() {
        const auto doc = [](const char* name, const char* audience) {
            return ProprietorDocument{QString::fromUtf8(name), QString::fromUtf8(audience)};
        };
        // The input is deliberately mixed. Public, staff and reports come first in that fixed
        // order, whatever the input order; other audiences follow in order of first appearance, so
        // board precedes audit, with the audience itself as heading. b2 arrives last but joins b1
        // in the existing board group.
        const QList<DocumentGroup> groups =
            documentGroups({doc("r1", "reports"), doc("s1", "staff"), doc("b1", "board"), doc("p1", "public"),
                            doc("a1", "audit"), doc("s2", "staff"), doc("b2", "board")});
        QStringList headings;
        QStringList names;
        for (const DocumentGroup& group : groups) {
            headings.append(group.heading);
            for (const ProprietorDocument& document : group.documents) {
                names.append(document.name);
            }
        }
        QCOMPARE(headings, QStringList({u"School documents"_s, u"Staff only"_s, u"Reports"_s, u"board"_s, u"audit"_s}));
        QCOMPARE(names, QStringList({u"p1"_s, u"s1"_s, u"s2"_s, u"r1"_s, u"b1"_s, u"b2"_s, u"a1"_s}));
    }
};

QTEST_MAIN(TstProprietorInventory)
#include "tst_proprietor_inventory.moc"
