// What the inventory decides without a screen: how the create form and the stock sheet read what was typed (and
// what they refuse), what a stock change whose reply never came leads to, the export files' layouts and bytes, and
// the history file's name.

#include <QtTest>
#include <chrono>
#include <memory>

#include "core/api/api_client.h"
#include "core/auth/auth_providers.h"
#include "core/providers/provider_container.h"
#include "shells/staff/data/admin/inventory_rules.h"
#include "shells/staff/data/staff_loaders.h"
#include "tests/support/fake_backend.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// Decodes a literal as UTF-8 explicitly, for the rows with characters outside ASCII, such as "Adé"
// in the history file and "€ ñ." in the file name.
QString inventoryRulesText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A sent change as one line: item, quantity, performer and reason ("-" for none).
QString describeChange(const StockChange& change) {
    // A value that is present but empty would print as nothing between the slashes, so "3/2/-/-"
    // proves that a blank performer and reason became no value at all and not empty strings.
    return QString::number(change.itemId) + u'/' + QString::number(change.quantity) + u'/' +
           change.performedBy.value_or(u"-"_s) + u'/' + change.reason.value_or(u"-"_s);
}

// The file's text after its header row, with the byte-order mark checked and taken off.
QString inventoryRows(const CsvWriter& csv) {
    const QByteArray bytes = csv.toUtf8();
    // The wrong start is returned as text, not asserted here, so the caller's comparison fails and
    // shows this message in place of the expected rows.
    if (!bytes.startsWith("\xEF\xBB\xBF")) {
        return u"(no byte-order mark)"_s;
    }
    // The mark is three bytes in UTF-8, so it is cut from the bytes before they are decoded.
    const QString text = QString::fromUtf8(bytes.mid(3));
    // Only the first line feed ends the header, so line feeds inside quoted fields stay in the
    // result. With no line feed at all, indexOf gives -1 and the whole text comes back.
    return text.mid(text.indexOf(u'\n') + 1);
}

// The 3 in these paths is the item id that the stock change and the history provider are given
// below; the three must agree or the fake backend's replies and request counts no longer match.
const QString kStockItem = u"/admin/inventory/3"_s;
const QString kStockHistory = u"/admin/inventory/history/3"_s;
const QString kAddStock = u"/admin/inventory/add-stock"_s;

// A container whose client talks to a fake backend and gives up waiting for a reply after two seconds (connecting
// and sending keep the usual time: a loaded machine can be slow to connect).
struct StockChangeRig {
    // Declared before the container, so it is destroyed after it: the client inside the container
    // never outlives the backend it talks to.
    FakeBackend backend;
    std::unique_ptr<ProviderContainer> container;

    StockChangeRig() {
        using namespace std::chrono_literals;
        // The backend is started before its base URL is read for the client.
        backend.start();
        ApiClient::Options options;
        options.connectTimeout = 20s;
        options.sendTimeout = 20s;
        // This is the limit a held POST runs into. It is short because the timed out rows have to
        // wait it out in full.
        options.receiveTimeout = 2s;
        // Putting the client in by override makes whatever reads apiClientProvider in this
        // container reach the fake backend. The unauthorized handler and the token reader are
        // passed empty.
        container = std::make_unique<ProviderContainer>(
            std::vector<Override>{apiClientProvider.overrideWithValue(std::make_shared<ApiClient>(
                backend.baseUrl(), ApiClient::UnauthorizedHandler{}, ApiClient::TokenReader{}, options))});
    }
    // Runs also when a failed check returns early from a test, so replies may still be held here.
    // In the row with the backend down, stop has already been called once by the test.
    ~StockChangeRig() {
        backend.releaseHeld();
        backend.stop();
    }
};

}  // namespace

// Each test function runs once for every row of the _data function named after it; fileBytes has
// no rows and runs once. Nothing is shared between rows: the form, sheet and file tests call plain
// functions, and the stock change test builds a new rig each time.
class TstInventoryRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createFormReading_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<QString>("unit");
        // A row fills either this column or the next. An empty refusal tells the test to expect an
        // accepted form and compare its JSON.
        QTest::addColumn<QString>("refusal");  // "<field>: <message>"
        QTest::addColumn<QByteArray>("sent");
        // Empty numbers are read as 0, while an empty category or unit is sent as null. The JSON
        // is compared byte for byte, so the order of its keys counts too.
        QTest::newRow("only a name") << u"Chalk"_s << QString() << QString() << QString() << QString() << QString()
                                     << QByteArray(R"({"item_name":"Chalk","category":null,"quantity":0,)"
                                                   R"("minimum_threshold":0,"unit":null})");
        QTest::newRow("trimmed, blanks as null")
            << u"  Chalk  "_s << u"   "_s << u" 20 "_s << u"5"_s << u" boxes "_s << QString()
            << QByteArray(R"({"item_name":"Chalk","category":null,"quantity":20,"minimum_threshold":5,)"
                          R"("unit":"boxes"})");
        // 2147483647 is 2^31 - 1, the largest signed 32-bit value. Together with the row for
        // 2147483648 it fixes the limit from both sides.
        QTest::newRow("largest the server keeps")
            << u"Pens"_s << u"Stationery"_s << u"2147483647"_s << u"2147483647"_s << QString() << QString()
            << QByteArray(R"({"item_name":"Pens","category":"Stationery",)"
                          R"("quantity":2147483647,"minimum_threshold":2147483647,)"
                          R"("unit":null})");
        QTest::newRow("blank name") << u"   "_s << u"Stationery"_s << u"4"_s << u"1"_s << QString()
                                    << u"name: Item name is required."_s << QByteArray();
        // Both fields are wrong here, and the name's message is the one expected: the name is
        // judged before the numbers.
        QTest::newRow("blank name before a long number")
            << QString() << QString() << u"99999999999999999999"_s << u"0"_s << QString()
            << u"name: Item name is required."_s << QByteArray();
        QTest::newRow("quantity one above the server's integer")
            << u"Chalk"_s << QString() << u"2147483648"_s << u"0"_s << QString()
            << u"quantity: Opening quantity is too large."_s << QByteArray();
        QTest::newRow("quantity of eleven digits") << u"Chalk"_s << QString() << u"99999999999"_s << u"0"_s << QString()
                                                   << u"quantity: Opening quantity is too large."_s << QByteArray();
        // Twenty digits do not fit a 64-bit integer, so a plain conversion fails just as it does
        // for letters. The answer must still be that the number is too large, not that it is no
        // whole number.
        QTest::newRow("quantity beyond 64 bits")
            << u"Chalk"_s << QString() << u"99999999999999999999"_s << u"0"_s << QString()
            << u"quantity: Opening quantity is too large."_s << QByteArray();
        QTest::newRow("quantity with a point")
            << u"Chalk"_s << QString() << u"1.5"_s << u"0"_s << QString()
            << u"quantity: Opening quantity must be a whole number."_s << QByteArray();
        // 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds.
        QTest::newRow("minimum beyond 64 bits")
            << u"Chalk"_s << QString() << u"3"_s << u"9223372036854775808"_s << QString()
            << u"minimum: Minimum threshold is too large."_s << QByteArray();
        // This one fits 64 bits but not 32. Cut down to 32 bits it would become 705032704, a
        // believable count, so the range has to be checked before any narrowing.
        QTest::newRow("minimum above the server's integer")
            << u"Chalk"_s << QString() << u"3"_s << u"5000000000"_s << QString()
            << u"minimum: Minimum threshold is too large."_s << QByteArray();
        // A reader of decimals would take "2." as 2; here the point alone is enough to refuse it.
        QTest::newRow("minimum ending in a point")
            << u"Chalk"_s << QString() << u"3"_s << u"2."_s << QString()
            << u"minimum: Minimum threshold must be a whole number."_s << QByteArray();
    }
    void createFormReading() {
        QFETCH(QString, name);
        QFETCH(QString, category);
        QFETCH(QString, quantity);
        QFETCH(QString, minimum);
        QFETCH(QString, unit);
        QFETCH(QString, refusal);
        QFETCH(QByteArray, sent);
        // The five texts are matched by position and have the same type, so swapping two of them
        // would still compile.
        const auto read = inventoryInputFrom({name, category, quantity, minimum, unit});
        if (!refusal.isEmpty()) {
            // The kind of result is checked first because std::get throws when the variant holds
            // the other type.
            QVERIFY(std::holds_alternative<InventoryFormRefusal>(read));
            const InventoryFormRefusal& refused = std::get<InventoryFormRefusal>(read);
            // Any field other than the name and the quantity is shown as "minimum".
            const QString field = refused.field == InventoryFormField::ItemName   ? u"name"_s
                                  : refused.field == InventoryFormField::Quantity ? u"quantity"_s
                                                                                  : u"minimum"_s;
            QCOMPARE(field + u": "_s + refused.message, refusal);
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
        // Holds either the accepted change as describeChange writes it or the refusal's words; the
        // test does not ask which it is before comparing.
        QTest::addColumn<QString>("expected");
        const QString notAbove0 = u"Quantity must be greater than 0."_s;
        QTest::newRow("empty") << false << qint64(4) << QString() << u"Ada"_s << QString() << notAbove0;
        // Zeros in front are read as a number, so "000" is a zero and gets the same words as an
        // empty field.
        QTest::newRow("zero") << false << qint64(4) << u"000"_s << u"Ada"_s << QString() << notAbove0;
        const QString notWhole = u"Quantity must be a whole number."_s;
        const QString tooLarge = u"Quantity is too large."_s;
        QTest::newRow("a point") << false << qint64(4) << u"1.5"_s << u"Ada"_s << QString() << notWhole;
        QTest::newRow("a point, removing") << true << qint64(40) << u"1.5"_s << u"Ada"_s << QString() << notWhole;
        QTest::newRow("only a point") << false << qint64(4) << u"."_s << u"Ada"_s << QString() << notWhole;
        // 9999999999999999999 is above the signed 64-bit limit but would still fit an unsigned
        // one; the twenty digits of the next row fit neither.
        QTest::newRow("19 digits") << false << qint64(4) << u"9999999999999999999"_s << u"Ada"_s << QString()
                                   << tooLarge;
        QTest::newRow("too long to read")
            << false << qint64(4) << u"99999999999999999999"_s << u"Ada"_s << QString() << tooLarge;
        QTest::newRow("eleven digits") << false << qint64(4) << u"99999999999"_s << u"Ada"_s << QString() << tooLarge;
        QTest::newRow("one above the server's integer")
            << false << qint64(4) << u"2147483648"_s << u"Ada"_s << QString() << tooLarge;
        // Only 4 are shown, so this could also be refused as insufficient stock. The size of the
        // number is judged first, and its message wins.
        QTest::newRow("too large to remove either")
            << true << qint64(4) << u"99999999999"_s << u"Ada"_s << QString() << tooLarge;
        QTest::newRow("largest the server keeps")
            << false << qint64(4) << u"2147483647"_s << u"Ada"_s << QString() << u"3/2147483647/Ada/-"_s;
        // The shown count is the limit for a removal: 5 from 4 is refused, and the message repeats
        // the count the sheet was given.
        QTest::newRow("remove more than shown")
            << true << qint64(4) << u"5"_s << u"Ada"_s << QString() << u"Insufficient stock. Available: 4."_s;
        QTest::newRow("remove from nothing")
            << true << qint64(0) << u"1"_s << u"Ada"_s << QString() << u"Insufficient stock. Available: 0."_s;
        // Removing exactly what is shown is allowed, so the comparison with the count is not
        // strict. The performer loses the outer blanks and keeps the one between the names.
        QTest::newRow("remove all that is shown")
            << true << qint64(4) << u"4"_s << u" Ada Obi "_s << u"Broken"_s << u"3/4/Ada Obi/Broken"_s;
        // The shown count does not matter when adding: 500 onto 0 passes. The 32-bit limit in the
        // rows above still holds.
        QTest::newRow("add has no limit")
            << false << qint64(0) << u"500"_s << u"Ada"_s << QString() << u"3/500/Ada/-"_s;
        // A line feed counts as blank too, so a reason of only white space is sent as none.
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
        // Matched by position: the mode, the item id 3, the count on the sheet, then the three
        // typed texts.
        const auto read =
            stockChangeFrom({remove ? StockMode::Remove : StockMode::Add, 3, current, quantity, performer, reason});
        QCOMPARE(std::holds_alternative<StockChange>(read) ? describeChange(std::get<StockChange>(read))
                                                           : std::get<QString>(read),
                 expected);
    }

    // A change that may have been made without a reply saying so (none came, or the server or a gateway failed) is
    // read again before the outcome is given, and the outcome says so and carries the server's count. A refusal of
    // the change itself may come from a stale count: it is read again too and keeps its words. A 503 (not served),
    // a refusal of the session or the permission, or a request that never left is a plain refusal and reads nothing.
    void stockChangeWhoseReplyNeverCame_data() {
        QTest::addColumn<FakeReply>("post");
        QTest::addColumn<bool>("backendDown");
        QTest::addColumn<FakeReply>("item");  // the item as read again
        QTest::addColumn<bool>("readsAgain");
        // Written as "<kind> <count>: <message>", with "-" when no count was read. A text that
        // ends in ": " gives only the start of the outcome.
        QTest::addColumn<QString>("outcome");
        // The count of 58 differs from the 50 being added, so finding it in an outcome proves it
        // came from the item as read again and not from the change.
        const FakeReply item = FakeReply::json(
            R"({"status":"success","data":{"id":3,"item_name":"Marker pens","quantity":58,"minimum_threshold":10}})");
        const FakeReply unreadable = FakeReply::json(500, R"({"status":"error","message":"Database is busy."})");
        const QString mayHave = u"The change may have been made. Check the item's count before trying again."_s;
        // Held back, this reply lets the client's two seconds run out although the backend did
        // receive the request.
        FakeReply stalled = FakeReply::json(R"({"status":"success"})");
        stalled.held = true;
        // The reply breaks off inside its body, so its success cannot be relied on and the change
        // counts as one with an unknown outcome.
        FakeReply cut = FakeReply::json(R"({"status":"success","message":"Stock updated."})");
        cut.drop = FakeReply::Drop::MidBody;
        QTest::newRow("timed out") << stalled << false << item << true
                                   << u"unknown 58: The server took too long to respond. "_s + mayHave;
        QTest::newRow("reply cut short") << cut << false << item << true << u"unknown 58: "_s;
        // When the second read fails as well, its own message is put into the outcome, which then
        // carries no count and names the button that reads the item again.
        QTest::newRow("timed out, count unreadable")
            << stalled << false << unreadable << true
            << u"unknown -: The server took too long to respond. The change may have been made. The item's count "
               u"could not be read: Database is busy. Press Add stock to read it before trying again."_s;
        // A server failure may come after the change was made (a gateway's answer, above all).
        QTest::newRow("server failed") << FakeReply::json(500, R"({"status":"error","message":"Internal error."})")
                                       << false << item << true << u"unknown 58: Internal error. "_s + mayHave;
        // The body is a web page and not the server's JSON, so there is no message to take from it
        // and a general one is given.
        QTest::newRow("bad gateway") << FakeReply::bytes("<html>Bad Gateway</html>", "text/html", 502) << false << item
                                     << true << u"unknown 58: The server is temporarily unavailable. "_s + mayHave;
        QTest::newRow("gateway timed out")
            << FakeReply::bytes("<html>Gateway Timeout</html>", "text/html", 504) << false << item << true
            << u"unknown 58: The server is temporarily unavailable. "_s + mayHave;
        QTest::newRow("not served") << FakeReply::json(503, R"({"status":"error","message":"Nothing was changed."})")
                                    << false << item << false << u"refused -: Nothing was changed."_s;
        // The words say 2 while the item read again says 58: the new count is passed on beside the
        // message and does not change it.
        QTest::newRow("refused") << FakeReply::json(400, R"({"status":"error","message":"Only 2 in stock."})") << false
                                 << item << true << u"refused 58: Only 2 in stock."_s;
        // Here the refusal is only in the body's status field, so the HTTP status alone cannot
        // decide whether a change was made.
        QTest::newRow("refused in a success reply")
            << FakeReply::json(R"({"status":"error","message":"Only 2 in stock."})") << false << item << true
            << u"refused 58: Only 2 in stock."_s;
        // Unlike the unknown outcome, a refusal says nothing of the failed second read; only the
        // count is left out.
        QTest::newRow("refused, count unreadable")
            << FakeReply::json(409, R"({"status":"error","message":"Stock is being counted."})") << false << unreadable
            << true << u"refused -: Stock is being counted."_s;
        QTest::newRow("not allowed") << FakeReply::json(403, R"({"status":"error","message":"Access denied"})") << false
                                     << item << false << u"refused -: Access denied"_s;
        // The backend is stopped before the change is sent, so the held reply given here is never
        // used.
        QTest::newRow("never sent") << stalled << true << item << false << u"refused -: Cannot reach the server."_s;
    }
    void stockChangeWhoseReplyNeverCame() {
        QFETCH(FakeReply, post);
        QFETCH(bool, backendDown);
        QFETCH(FakeReply, item);
        QFETCH(bool, readsAgain);
        QFETCH(QString, outcome);
        StockChangeRig rig;
        rig.backend.on("POST", kAddStock, post);
        // The item's reply is held so that the test can look at the change while it is still
        // waiting for the count.
        item.held = true;
        rig.backend.on("GET", kStockItem, item);
        rig.backend.on("GET", kStockHistory, FakeReply::json(R"({"status":"success","data":[]})"));
        // The history is on screen, so it is read again too.
        Subscription history = rig.container->listen(
            inventoryHistoryProvider(3), [](const AsyncValue<QList<InventoryMovement>>&) {}, true);
        // The first history load must be over before the change starts, as the last checks count
        // the requests and take this one as the first of two.
        QTRY_VERIFY(rig.container->read(inventoryHistoryProvider(3)).hasValue());
        if (backendDown) {
            // Stopped only after the history has loaded, so the change itself is what meets a
            // missing server.
            rig.backend.stop();
        }
        auto changing =
            changeInventoryStock(rig.container.get(), StockMode::Add, StockChange{3, 50, u"Ada"_s, std::nullopt});
        if (readsAgain) {
            // Nothing is given before the server's count has come.
            QTRY_COMPARE_WITH_TIMEOUT(rig.backend.requests("GET", kStockItem).size(), 1, 10000);
            // The item has been asked for but not answered, so a result at this point would have
            // been given without the server's count.
            QVERIFY(!changing.isReady());
            // Lets go of the item's reply, and in the timed out rows also of the POST reply the
            // client has already given up on.
            rig.backend.releaseHeld();
        }
        const StockChangeOutcome ended = QCoro::waitFor(std::move(changing));
        const QString kind = ended.kind == StockChangeOutcome::Kind::Done      ? u"done"_s
                             : ended.kind == StockChangeOutcome::Kind::Refused ? u"refused"_s
                                                                               : u"unknown"_s;
        // The test is on whether a count is present, not on its value, so a count of 0 would be
        // written as "0" and not as "-".
        const QString got = kind + u' ' + (ended.serverQuantity ? QString::number(*ended.serverQuantity) : u"-"_s) +
                            u": "_s + ended.message;
        if (outcome.endsWith(u": "_s)) {
            // The words of a cut connection are the network layer's: only what follows them is ours.
            QVERIFY2(got.startsWith(outcome) && got.endsWith(u"The change may have been made. Check the item's "
                                                             u"count before trying again."_s),
                     qPrintable(got));
        } else {
            QCOMPARE(got, outcome);
        }
        // A change is sent once and never repeated by itself: after a timeout the first one may
        // have been made, and a second would add another 50.
        QCOMPARE(rig.backend.requests("POST", kAddStock).size(), backendDown ? 0 : 1);
        // Two history requests are the first load and the one after the change. The second may
        // still be on its way when the outcome is given, so it is waited for.
        if (readsAgain) {
            QTRY_COMPARE(rig.backend.requests("GET", kStockHistory).size(), 2);
        } else if (!backendDown) {
            QCOMPARE(rig.backend.requests("GET", kStockItem).size(), 0);
        }
    }

    void itemFileLayout_data() {
        QTest::addColumn<QByteArray>("item");
        // The last field is worked out from the two numbers: "yes" when the quantity is at or
        // below the minimum, as in 5 of 5, and "no" for 40 of 20.
        QTest::addColumn<QString>("row");
        QTest::newRow("every field") << QByteArray(R"({"id":3,"item_name":"Chalk","category":"Stationery",
            "quantity":40,"minimum_threshold":20,"unit":"boxes","created_at":"2025-09-01T09:00:00"})")
                                     << u"3,Chalk,Stationery,40,20,boxes,2025-09-01T09:00:00,no\n"_s;
        QTest::newRow("nothing optional, 0 of 0 is low")
            << QByteArray(R"({"id":9,"item_name":"Spare keys","quantity":0,"minimum_threshold":0})")
            << u"9,Spare keys,,0,0,,,yes\n"_s;
        // A field with a comma or a quote is put in quotes, and each quote inside it is doubled;
        // the plain fields beside it stay bare.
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
        // The item comes from JSON as the server would send it, so the row also shows what missing
        // fields turn into.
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
        // A removal's quantity_changed has no minus sign: 4 taken from 4 is written as 4,4,0, and
        // the direction is told by the type alone.
        QTest::newRow("nothing optional") << QByteArray(R"({"movement_type":"STOCK_OUT","previous_quantity":4,
            "quantity_changed":4,"new_quantity":0})")
                                          << u"STOCK_OUT,4,4,0,,,\n"_s;
        // The \n is a JSON escape that becomes a real line feed, which is kept inside the quoted
        // field. The numbers missing from the JSON are written as 0.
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
        // An empty list still gives a file with the mark and the header row.
        QCOMPARE(
            inventoryItemsCsv({}).toUtf8(),
            QByteArray("\xEF\xBB\xBFid,item_name,category,quantity,minimum_threshold,unit,created_at,low_stock\n"));
        // The same movement is written twice to show that equal rows are both kept. The é has to
        // come out as its two UTF-8 bytes, C3 A9.
        const InventoryMovement move{u"STOCK_IN"_s, 0, 2, 2, std::nullopt, inventoryRulesText("Adé"), std::nullopt};
        QCOMPARE(inventoryHistoryCsv({move, move}).toUtf8(),
                 QByteArray("\xEF\xBB\xBFmovement_type,previous_quantity,quantity_changed,new_quantity,reason,"
                            "performed_by,created_at\nSTOCK_IN,0,2,2,,Ad\xC3\xA9,\nSTOCK_IN,0,2,2,,Ad\xC3\xA9,\n"));
    }

    void historyFileName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        // Each character that is not allowed becomes its own underscore and runs are not merged:
        // blank, slash, blank gives three.
        QTest::newRow("slash and blanks") << u"Chalk / White"_s << u"inventory_history_Chalk___White.csv"_s;
        QTest::newRow("kept as it is") << u"Lab-beakers_250ml"_s << u"inventory_history_Lab-beakers_250ml.csv"_s;
        // Four characters give four underscores after the one that ends the prefix. The ñ is
        // replaced although it is a letter, so letters outside ASCII are not kept.
        QTest::newRow("nothing allowed") << inventoryRulesText("€ ñ.") << u"inventory_history_____.csv"_s;
        // An empty name would leave nothing after the prefix, so "item" takes its place.
        QTest::newRow("empty") << QString() << u"inventory_history_item.csv"_s;
    }
    void historyFileName() {
        QFETCH(QString, name);
        QTEST(inventoryHistoryFileName(name), "file");
    }
};

// Starts an application without a GUI. Its event loop is still needed, because the waits in the
// stock change test run on it.
QTEST_GUILESS_MAIN(TstInventoryRules)
#include "tst_inventory_rules.moc"
