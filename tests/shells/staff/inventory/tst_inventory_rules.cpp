// What the inventory decides without a screen: how the create form and the stock sheet read what was typed (and
// what they refuse), the export files' layouts and bytes, and the history file's name.

#include <QtTest>

#include "shells/staff/data/admin/inventory_rules.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace zorvi;

namespace {

QString inventoryRulesText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A sent change as one line: item, quantity, performer and reason ("-" for none).
QString describeChange(const StockChange& change) {
    return QString::number(change.itemId) + u'/' + QString::number(change.quantity) + u'/' +
           change.performedBy.value_or(u"-"_s) + u'/' + change.reason.value_or(u"-"_s);
}

// The file's text after its header row, with the byte-order mark checked and taken off.
QString inventoryRows(const CsvWriter& csv) {
    const QByteArray bytes = csv.toUtf8();
    if (!bytes.startsWith("\xEF\xBB\xBF")) {
        return u"(no byte-order mark)"_s;
    }
    const QString text = QString::fromUtf8(bytes.mid(3));
    return text.mid(text.indexOf(u'\n') + 1);
}

}  // namespace

class TstInventoryRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createFormReading_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("only a name") << u"Chalk"_s << QString() << QString() << QString() << QString() << QString()
                                     << QByteArray(R"({"item_name":"Chalk","category":null,"quantity":0,)"
                                                   R"("minimum_threshold":0,"unit":null})");
        QTest::newRow("trimmed, blanks as null")
            << u"  Chalk  "_s << u"   "_s << u" 20 "_s << u"5"_s << u" boxes "_s << QString()
            << QByteArray(R"({"item_name":"Chalk","category":null,"quantity":20,"minimum_threshold":5,)"
                          R"("unit":"boxes"})");
        QTest::newRow("largest quantity")
            << u"Pens"_s << u"Stationery"_s << u"9223372036854775807"_s << u"0"_s << QString() << QString()
            << QByteArray(R"({"item_name":"Pens","category":"Stationery",)"
                          R"("quantity":9223372036854775807,"minimum_threshold":0,)"
                          R"("unit":null})");
        QTest::newRow("blank name") << u"   "_s << u"Stationery"_s << u"4"_s << u"1"_s << QString()
                                    << u"Item name is required."_s << QByteArray();
        QTest::newRow("blank name before a long number")
            << QString() << QString() << u"99999999999999999999"_s << u"0"_s << QString() << u"Item name is required."_s
            << QByteArray();
        QTest::newRow("quantity beyond 64 bits") << u"Chalk"_s << QString() << u"99999999999999999999"_s << u"0"_s
                                                 << QString() << u"Opening quantity is too large."_s << QByteArray();
        QTest::newRow("minimum beyond 64 bits") << u"Chalk"_s << QString() << u"3"_s << u"9223372036854775808"_s
                                                << QString() << u"Minimum threshold is too large."_s << QByteArray();
    }
    void createFormReading() {
        QFETCH(QString, name);
        QFETCH(QString, category);
        QFETCH(QString, quantity);
        QFETCH(QString, minimum);
        QFETCH(QString, unit);
        QFETCH(QString, refusal);
        QFETCH(QByteArray, sent);
        const auto read = inventoryInputFrom({name, category, quantity, minimum, unit});
        if (!refusal.isEmpty()) {
            QCOMPARE(std::get<QString>(read), refusal);
            return;
        }
        QVERIFY(std::holds_alternative<InventoryInput>(read));
        QCOMPARE(QByteArray::fromStdString(std::get<InventoryInput>(read).toJson().dump()), sent);
    }

    void stockSheetReading_data() {
        QTest::addColumn<bool>("remove");
        QTest::addColumn<qint64>("current");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("performer");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("expected");
        const QString notAbove0 = u"Quantity must be greater than 0."_s;
        QTest::newRow("empty") << false << qint64(4) << QString() << u"Ada"_s << QString() << notAbove0;
        QTest::newRow("zero") << false << qint64(4) << u"000"_s << u"Ada"_s << QString() << notAbove0;
        QTest::newRow("too long to read")
            << false << qint64(4) << u"99999999999999999999"_s << u"Ada"_s << QString() << notAbove0;
        QTest::newRow("remove more than shown")
            << true << qint64(4) << u"5"_s << u"Ada"_s << QString() << u"Insufficient stock. Available: 4."_s;
        QTest::newRow("remove from nothing")
            << true << qint64(0) << u"1"_s << u"Ada"_s << QString() << u"Insufficient stock. Available: 0."_s;
        QTest::newRow("remove all that is shown")
            << true << qint64(4) << u"4"_s << u" Ada Obi "_s << u"Broken"_s << u"3/4/Ada Obi/Broken"_s;
        QTest::newRow("add has no limit")
            << false << qint64(0) << u"500"_s << u"Ada"_s << QString() << u"3/500/Ada/-"_s;
        QTest::newRow("blank performer and reason as none")
            << false << qint64(4) << u"2"_s << u"   "_s << u" \n "_s << u"3/2/-/-"_s;
    }
    void stockSheetReading() {
        QFETCH(bool, remove);
        QFETCH(qint64, current);
        QFETCH(QString, quantity);
        QFETCH(QString, performer);
        QFETCH(QString, reason);
        QFETCH(QString, expected);
        const auto read =
            stockChangeFrom({remove ? StockMode::Remove : StockMode::Add, 3, current, quantity, performer, reason});
        QCOMPARE(std::holds_alternative<StockChange>(read) ? describeChange(std::get<StockChange>(read))
                                                           : std::get<QString>(read),
                 expected);
    }

    void itemFileLayout_data() {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("row");
        QTest::newRow("every field") << QByteArray(R"({"id":3,"item_name":"Chalk","category":"Stationery",
            "quantity":40,"minimum_threshold":20,"unit":"boxes","created_at":"2025-09-01T09:00:00"})")
                                     << u"3,Chalk,Stationery,40,20,boxes,2025-09-01T09:00:00,no\n"_s;
        QTest::newRow("nothing optional, 0 of 0 is low")
            << QByteArray(R"({"id":9,"item_name":"Spare keys","quantity":0,"minimum_threshold":0})")
            << u"9,Spare keys,,0,0,,,yes\n"_s;
        QTest::newRow("a comma, a quote")
            << QByteArray(
                   "{\"id\":4,\"item_name\":\"Chalk \\\"white\\\"\",\"category\":\"Blue, black\","
                   "\"quantity\":5,\"minimum_threshold\":5,\"unit\":\"pcs\"}")
            << u"4,\"Chalk \"\"white\"\"\",\"Blue, black\",5,5,pcs,,yes\n"_s;
        QTest::newRow("listed as low, but above its minimum")
            << QByteArray(R"({"id":5,"item_name":"Pens","quantity":6,"minimum_threshold":5})")
            << u"5,Pens,,6,5,,,no\n"_s;
    }
    void itemFileLayout() {
        QFETCH(QByteArray, item);
        QFETCH(QString, row);
        const InventoryItem parsed = InventoryItem::fromJson(Json::parse(item.toStdString()));
        QCOMPARE(inventoryRows(inventoryItemsCsv({parsed})), row);
    }

    void historyFileLayout_data() {
        QTest::addColumn<QByteArray>("movement");
        QTest::addColumn<QString>("row");
        QTest::newRow("stock in") << QByteArray(R"({"movement_type":"STOCK_IN","previous_quantity":12,
            "quantity_changed":5,"new_quantity":17,"reason":"Delivery","performed_by":"Ada",
            "created_at":"2026-01-13T11:30:00"})")
                                  << u"STOCK_IN,12,5,17,Delivery,Ada,2026-01-13T11:30:00\n"_s;
        QTest::newRow("nothing optional") << QByteArray(R"({"movement_type":"STOCK_OUT","previous_quantity":4,
            "quantity_changed":4,"new_quantity":0})")
                                          << u"STOCK_OUT,4,4,0,,,\n"_s;
        QTest::newRow("a reason over two lines")
            << QByteArray(R"({"movement_type":"STOCK_OUT","reason":"Broken\nin class"})")
            << u"STOCK_OUT,0,0,0,\"Broken\nin class\",,\n"_s;
    }
    void historyFileLayout() {
        QFETCH(QByteArray, movement);
        QFETCH(QString, row);
        const InventoryMovement parsed = InventoryMovement::fromJson(Json::parse(movement.toStdString()));
        QCOMPARE(inventoryRows(inventoryHistoryCsv({parsed})), row);
    }

    // The whole files: the byte-order mark, one header row, a line feed after every line.
    void fileBytes() {
        QCOMPARE(
            inventoryItemsCsv({}).toUtf8(),
            QByteArray("\xEF\xBB\xBFid,item_name,category,quantity,minimum_threshold,unit,created_at,low_stock\n"));
        const InventoryMovement move{u"STOCK_IN"_s, 0, 2, 2, std::nullopt, inventoryRulesText("Adé"), std::nullopt};
        QCOMPARE(inventoryHistoryCsv({move, move}).toUtf8(),
                 QByteArray("\xEF\xBB\xBFmovement_type,previous_quantity,quantity_changed,new_quantity,reason,"
                            "performed_by,created_at\nSTOCK_IN,0,2,2,,Ad\xC3\xA9,\nSTOCK_IN,0,2,2,,Ad\xC3\xA9,\n"));
    }

    void historyFileName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("slash and blanks") << u"Chalk / White"_s << u"inventory_history_Chalk___White.csv"_s;
        QTest::newRow("kept as it is") << u"Lab-beakers_250ml"_s << u"inventory_history_Lab-beakers_250ml.csv"_s;
        QTest::newRow("nothing allowed") << inventoryRulesText("€ ñ.") << u"inventory_history_____.csv"_s;
        QTest::newRow("empty") << QString() << u"inventory_history_item.csv"_s;
    }
    void historyFileName() {
        QFETCH(QString, name);
        QTEST(inventoryHistoryFileName(name), "file");
    }
};

QTEST_GUILESS_MAIN(TstInventoryRules)
#include "tst_inventory_rules.moc"
