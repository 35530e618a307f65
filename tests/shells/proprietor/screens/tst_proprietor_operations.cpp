// The proprietor's operations destination over the fake backend: the segments and their icons, the statement
// and document lists and what each row opens, the inventory tab (counters, search and filter, the item
// history sheet, a segment left and come back to) and the inventory reports (the query, one request at a
// time, the report sheet, failed and unreadable replies).

#include <QUrlQuery>
#include <QtTest>

#include "core/ui/async_pager.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/chip.h"
#include "core/ui/drop_down.h"
#include "core/ui/error_pane.h"
#include "core/ui/letter_avatar.h"
#include "core/ui/list_tile.h"
#include "core/ui/modal_overlay.h"
#include "core/ui/segmented_button.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_field.h"
#include "shells/proprietor/data/proprietor_inventory_providers.h"
#include "shells/proprietor/screens/operations/proprietor_document_tabs.h"
#include "shells/proprietor/screens/operations/proprietor_inventory_sheets.h"
#include "shells/proprietor/screens/operations/proprietor_inventory_tab.h"
#include "shells/proprietor/screens/operations/proprietor_operations_screen.h"
#include "shells/proprietor/widgets/proprietor_kit.h"
#include "shells/proprietor/widgets/proprietor_report_view.h"
#include "tests/shells/proprietor/screens/proprietor_screen_rig.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;

namespace zorvi::test {

namespace {

// Items, filters and reports belong to the inventory segment, the next two lists to the statements
// and documents segments.
const QString kOpsItems = u"/admin/inventory/all"_s;
const QString kOpsFilters = u"/admin/inventory/filters"_s;
const QString kOpsReport = u"/admin/inventory/report"_s;
const QString kOpsStatements = u"/admin/proprietor/statements/list"_s;
const QString kOpsDocuments = u"/admin/proprietor/documents/list"_s;
// The parent-student documents are listed here and opened under the same path with /view/ and the
// file name.
const QString kOpsPublicDocuments = u"/admin/settings/documents/parent-students"_s;

// Builds one stock row as the server sends it. The texts go in unchanged, so a caller can pass an
// empty category or a unit with blanks around it.
Json opsItem(int id, const char* name, const char* category, int quantity, int minimum, const char* unit) {
    return Json{{"id", id},
                {"item_name", name},
                {"category", category},
                {"quantity", quantity},
                {"minimum_threshold", minimum},
                {"unit", unit}};
}

// One item for each stock state: chalk is low (4 with a minimum of 20), footballs and pencils are
// above their minimum, and toner is out at 0. Toner also has neither category nor unit, and the
// pencils' unit has blanks on both sides. The counters, texts and filters checked below depend on
// these numbers.
FakeReply opsItems() {
    return proprietorJson(Json{
        {"data", Json::array({opsItem(1, "Chalk (white)", "Stationery", 4, 20, "boxes"),
                              opsItem(2, "Footballs", "Sports", 6, 2, "pcs"), opsItem(3, "Printer toner", "", 0, 2, ""),
                              opsItem(4, "Pencils", "Stationery", 300, 50, " pcs ")})}});
}

// "Stationery" is sent twice on purpose; the category picker must offer it once.
FakeReply opsFilters() {
    return proprietorJson(Json{{"categories", Json::array({"Stationery", "Sports", "Stationery"})},
                               {"people", Json::array({"Musa Bello", "Ibrahim Yusuf"})}});
}

// A "top" report, whose rows are ranked items with totals. The second row has no unit, so its
// amount has to stand alone.
FakeReply opsTopReport() {
    return proprietorJson(
        Json{{"title", "Most used items"},
             {"count", 2},
             {"summary", Json::array({{{"label", "Items"}, {"value", 2}}})},
             {"row_type", "top"},
             {"rows", Json::array({{{"item_name", "Chalk (white)"}, {"count", 3}, {"total", 30}, {"unit", "boxes"}},
                                   {{"item_name", "Pencils"}, {"count", 1}, {"total", 12}}})}});
}

// The screen opens on the inventory segment, so even a test about statements or documents needs
// replies for the items; the constructor registers those and the filters. A test may register the
// same path again afterwards, before showing the screen, to have its own replies used instead.
struct OpsRig : ProprietorScreenRig {
    OpsRig() {
        f.backend.on("GET", kOpsItems, opsItems());
        f.backend.on("GET", kOpsFilters, opsFilters());
    }

    ProprietorOperationsScreen* showScreen() { return show<ProprietorOperationsScreen>(); }

    // The inventory tab once its items are on screen; none when they never come.
    static ProprietorInventoryTab* inventoryTab(ProprietorOperationsScreen* screen) {
        // The body is the widget of the chosen segment, so the cast gives null while another
        // segment is showing. In that case the wait is skipped.
        auto* tab = qobject_cast<ProprietorInventoryTab*>(screen->body());
        // qWaitFor keeps the event loop running until the condition holds and gives false when its
        // time is up. A test that expects the failure page must not come through here: it would
        // wait for the full time and get null.
        const bool shown =
            tab && QTest::qWaitFor([tab] { return tab->reportView()->pager()->page() == AsyncPager::Page::Content; });
        return shown ? tab : nullptr;
    }

    // The query of the last report request, decoded ("+" is a blank).
    QList<std::pair<QString, QString>> lastReportQuery() const {
        const QList<RecordedRequest> sent = f.backend.requests("GET", kOpsReport);
        // Without a report request there is no last entry to read, and an empty list then fails
        // the caller's comparison.
        if (sent.isEmpty()) {
            return {};
        }
        QByteArray query = sent.last().rawQuery;
        // QUrlQuery leaves "+" as it is, so it is turned into %20 before parsing: "Musa+Bello"
        // becomes "Musa%20Bello" and decodes to "Musa Bello". A real plus travels as %2B and is
        // not touched. The pairs keep the order in which they were sent.
        query.replace('+', "%20");
        return QUrlQuery(QString::fromUtf8(query)).queryItems(QUrl::FullyDecoded);
    }

    template <typename Sheet>
    Sheet* openSheet() const {
        // Null both when nothing is open and when the first open dialog is of another type, so
        // callers can poll on the result until their sheet is there.
        const QList<QDialog*> open = ModalOverlay::openDialogs(&f.window);
        return open.isEmpty() ? nullptr : qobject_cast<Sheet*>(open.first());
    }
};

// Labels that are hidden, or lie in a hidden part, are skipped. isVisibleTo asks whether a label
// would show along with its window, so the answer does not depend on the window itself being on
// screen.
QStringList opsTexts(const QWidget* root, const QString& name) {
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>(name)) {
        if (label->isVisibleTo(root->window())) {
            texts.append(label->text());
        }
    }
    return texts;
}

// Goes through the tab's own tile list, so the texts follow the tiles as the search and the filter
// leave them. Each tile must have a label of the given name, as the result of the lookup is used
// at once.
QStringList opsTileTexts(ProprietorInventoryTab* tab, const QString& name) {
    QStringList texts;
    for (QWidget* tile : tab->itemTiles()) {
        texts.append(tile->findChild<QLabel*>(name)->text());
    }
    return texts;
}

}  // namespace

// Each test creates an OpsRig, adds the replies it needs, shows the screen and drives it with
// clicks, typed text and picker choices. Checks that wait on a reply poll; checks on state that
// changes within the click or the keystroke itself compare at once. Widgets of a segment are
// looked up again after the segment has been left, as coming back puts a new body in place.
class TstProprietorOperations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Icons from a control 380 wide and up to a text scale of 1.15; the text alone otherwise.
    void segmentIcons_data() {
        // The first two rows move the width across the limit at the normal 14 pixels; the other
        // two keep a generous width and move the font size.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("fontPixels");
        QTest::addColumn<bool>("icons");
        QTest::newRow("380 wide") << 380 << 14 << true;
        QTest::newRow("379 wide") << 379 << 14 << false;
        // 16 / 14 = 1.14 is within the limit of 1.15, while 17 / 14 = 1.21 in the next row is over
        // it. No whole pixel size meets the limit exactly.
        QTest::newRow("scale 1.14") << 600 << 16 << true;
        QTest::newRow("scale 1.21") << 600 << 17 << false;
    }
    void segmentIcons() {
        QFETCH(int, width);
        QFETCH(int, fontPixels);
        OpsRig rig;
        ProprietorOperationsScreen* screen = rig.showScreen();
        // The size is changed on a copy of the screen's own font, which keeps the family and
        // passes the new size down to the child widgets.
        QFont font = screen->font();
        font.setPixelSize(fontPixels);
        screen->setFont(font);
        screen->segments()->setFixedWidth(width);
        // The layout applies the fixed width later, so the icons are read once the control really
        // has it.
        QTRY_COMPARE(screen->segments()->width(), width);
        SegmentedButton* segments = screen->segments();
        QCOMPARE(segments->count(), 3);
        QCOMPARE(segments->label(0), u"Inventory"_s);
        QCOMPARE(segments->label(1), u"Statements"_s);
        QCOMPARE(segments->label(2), u"Documents"_s);
        QFETCH(bool, icons);
        // The labels above are the same in all rows; only the icon names change, to an empty text
        // when the control is too narrow or the text too large.
        QCOMPARE(segments->segmentIcon(0), icons ? u"inventory_2"_s : QString());
        QCOMPARE(segments->segmentIcon(1), icons ? u"receipt_long"_s : QString());
        QCOMPARE(segments->segmentIcon(2), icons ? u"folder"_s : QString());
        // The changes of font and width must not load the items again: one request in all.
        QTRY_COMPARE(rig.count(kOpsItems), 1);
    }

    // Rows in the list's order with "kind · size"; a row downloads its statement into statements_<kind>; the
    // list stays cached when the segment is left and chosen again.
    void statementsOpenTheirFile() {
        OpsRig rig;
        rig.f.backend.on(
            "GET", kOpsStatements,
            proprietorJson(
                Json{{"statements",
                      Json::array({{{"name", "fees jan.pdf"}, {"kind", "fees"}, {"size_formatted", "47.1 KB"}},
                                   {{"name", "expenses.pdf"}, {"kind", "expenses"}, {"size_formatted", "5.0 KB"}}})}}));
        // The path is made of the kind and the file name, with the blank in the name sent as %20.
        rig.f.backend.on("GET", u"/admin/proprietor/statements/download/fees/fees%20jan.pdf"_s,
                         FakeReply::bytes("%PDF-1.4 statement", "application/pdf"));
        ProprietorOperationsScreen* screen = rig.showScreen();
        QTest::mouseClick(screen->segments()->segment(1), Qt::LeftButton);
        // The tab changes within the click, so this needs no polling; the rows below wait for the
        // reply.
        QCOMPARE(screen->currentTab(), ProprietorOperationsScreen::OpsTab::Statements);
        QTRY_VERIFY(screen->body()->findChild<ListTile*>(u"opsFileRow"_s));
        QList<ListTile*> rows = screen->body()->findChildren<ListTile*>(u"opsFileRow"_s);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0]->title(), u"fees jan.pdf"_s);
        QCOMPARE(rows[0]->subtitle(), u"fees · 47.1 KB"_s);
        QCOMPARE(rows[1]->subtitle(), u"expenses · 5.0 KB"_s);
        saveScreenshot(&rig.f.window, u"proprietor_operations_statements"_s);

        QTest::mouseClick(rows[0], Qt::LeftButton);
        // The rig's opener records the paths it is asked to open, so an entry here means the
        // download has finished and the file was handed over.
        QTRY_COMPARE(rig.opener->opened.size(), 1);
        // On disk the name has its blank back, and the folder carries the kind: "fees" gives
        // statements_fees.
        QVERIFY2(rig.opener->opened[0].endsWith(u"/zorvi_docs/statements_fees/fees jan.pdf"_s),
                 qPrintable(rig.opener->opened[0]));
        QCOMPARE(rig.count(u"/admin/proprietor/statements/download/fees/fees%20jan.pdf"_s), 1);
        // "%PDF-1.4 statement" is 18 bytes, so the file was written whole. QFile gives the size by
        // name without opening the file.
        QCOMPARE(QFile(rig.opener->opened[0]).size(), qint64(18));

        // Goes to the documents and straight back. The rows must then reappear from the kept list,
        // with the request count still at one.
        QTest::mouseClick(screen->segments()->segment(2), Qt::LeftButton);
        QTest::mouseClick(screen->segments()->segment(1), Qt::LeftButton);
        QTRY_VERIFY(screen->body()->findChild<ListTile*>(u"opsFileRow"_s));
        QCOMPARE(rig.count(kOpsStatements), 1);
    }

    void emptyLists_data() {
        // The number is both the position of the segment and the value of its OpsTab, which is
        // what allows the conversion in the test.
        QTest::addColumn<int>("segment");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("statements") << 1 << kOpsStatements << u"No statements generated yet."_s;
        QTest::newRow("documents") << 2 << kOpsDocuments << u"No documents available."_s;
    }
    // An empty list says so, and the refresh loads it again.
    void emptyLists() {
        QFETCH(int, segment);
        QFETCH(QString, path);
        OpsRig rig;
        // The reply has no list at all, and this must read as empty and not as an error.
        rig.f.backend.on("GET", path, proprietorJson(Json::object()));
        ProprietorOperationsScreen* screen = rig.showScreen();
        screen->select(ProprietorOperationsScreen::OpsTab(segment));
        QFETCH(QString, message);
        QTRY_COMPARE(opsTexts(screen->body(), u"opsEmptyMessage"_s), QStringList({message}));
        QCoro::waitFor(screen->refresh());
        // One request from choosing the segment and one from the refresh.
        QCOMPARE(rig.count(path), 2);
    }

    // Groups by audience rank, the others in the order met; a "public" document always from the parent-student
    // path, any other from the proprietor's under proprietor_<audience>.
    void documentsByAudience() {
        OpsRig rig;
        // The audiences are sent as reports, staff, board, public, while the headings expected
        // below run public, staff, reports, board.
        rig.f.backend.on("GET", kOpsDocuments,
                         proprietorJson(Json{{"audiences",
                                              {{"reports", Json::array({{{"name", "Term report.pdf"}}})},
                                               {"staff", Json::array({{{"name", "Handbook.pdf"}}})},
                                               {"board", Json::array({{{"name", "Minutes.pdf"}}})},
                                               {"public", Json::array({{{"name", "Calendar.pdf"}}})}}}}));
        // A second source for the public group: its "Uniform guide.pdf" joins "Calendar.pdf" from
        // the proprietor's list under one heading.
        rig.f.backend.on("GET", kOpsPublicDocuments,
                         proprietorJson(Json{{"data", Json::array({{{"name", "Uniform guide.pdf"}}})}}));
        // The two replies differ in their paths: a public file is viewed under the parent-student
        // path, a staff file is downloaded by audience and name.
        rig.f.backend.on("GET", u"/admin/settings/documents/parent-students/view/Uniform%20guide.pdf"_s,
                         FakeReply::bytes("%PDF-1.4 guide", "application/pdf"));
        rig.f.backend.on("GET", u"/admin/proprietor/documents/download/staff/Handbook.pdf"_s,
                         FakeReply::bytes("%PDF-1.4 handbook", "application/pdf"));
        ProprietorOperationsScreen* screen = rig.showScreen();
        screen->select(ProprietorOperationsScreen::OpsTab::Documents);
        QTRY_VERIFY(screen->body()->findChild<ListTile*>(u"opsFileRow"_s));
        QCOMPARE(opsTexts(screen->body(), u"SectionLabel"_s),
                 QStringList({u"SCHOOL DOCUMENTS"_s, u"STAFF ONLY"_s, u"REPORTS"_s, u"BOARD"_s}));
        QStringList names;
        for (const ListTile* row : screen->body()->findChildren<ListTile*>(u"opsFileRow"_s)) {
            names.append(row->title());
        }
        // Five files under four headings. In the public group the file from the proprietor's list
        // comes before the one from the parent-student list.
        QCOMPARE(names, QStringList({u"Calendar.pdf"_s, u"Uniform guide.pdf"_s, u"Handbook.pdf"_s, u"Term report.pdf"_s,
                                     u"Minutes.pdf"_s}));
        saveScreenshot(&rig.f.window, u"proprietor_operations_documents"_s);

        const QList<ListTile*> rows = screen->body()->findChildren<ListTile*>(u"opsFileRow"_s);
        // Row 1 is "Uniform guide.pdf", a public file, so it is saved below documents_public.
        QTest::mouseClick(rows[1], Qt::LeftButton);
        QTRY_COMPARE(rig.opener->opened.size(), 1);
        QVERIFY(rig.opener->opened[0].endsWith(u"/zorvi_docs/documents_public/Uniform guide.pdf"_s));
        // An open modal could take the next click in place of the row, so the test waits until
        // none is left.
        QTRY_VERIFY(!ModalOverlay::hasOpen(&rig.f.window));
        // Row 2 is "Handbook.pdf", the staff file, which goes to a folder named after its
        // audience.
        QTest::mouseClick(rows[2], Qt::LeftButton);
        QTRY_COMPARE(rig.opener->opened.size(), 2);
        QVERIFY(rig.opener->opened[1].endsWith(u"/zorvi_docs/proprietor_staff/Handbook.pdf"_s));
        QCOMPARE(rig.f.backend.requests("GET", u"/admin/proprietor/documents/download/public/Calendar.pdf"_s).size(),
                 0);
    }

    // Counters over the whole list, tiles in the reply's order with their status colours, the search and the
    // stock filter narrowing the list and its heading.
    void inventoryListSearchAndFilter() {
        OpsRig rig;
        ProprietorOperationsScreen* screen = rig.showScreen();
        ProprietorInventoryTab* tab = rig.inventoryTab(screen);
        QVERIFY(tab);
        // Four items, one low and one out. Toner at 0 is below its minimum of 2 as well, but
        // counts as out and not as low.
        QCOMPARE(opsTexts(tab, u"itemsCount"_s), QStringList({u"4"_s}));
        QCOMPARE(opsTexts(tab, u"lowCount"_s), QStringList({u"1"_s}));
        QCOMPARE(opsTexts(tab, u"outCount"_s), QStringList({u"1"_s}));
        // Toner has no unit and shows a bare "0"; the blanks around the pencils' unit are trimmed
        // away.
        QCOMPARE(opsTileTexts(tab, u"itemStock"_s), QStringList({u"4 boxes"_s, u"6 pcs"_s, u"0"_s, u"300 pcs"_s}));
        QCOMPARE(opsTileTexts(tab, u"itemDetail"_s),
                 QStringList({u"Stationery · min 20"_s, u"Sports · min 2"_s, u"Uncategorised · min 2"_s,
                              u"Stationery · min 50"_s}));
        // Tile 2 is the toner, which is out of stock. The colour is read from a property the bar
        // carries, so the test needs no pixels.
        QCOMPARE(tab->itemTiles()[2]->findChild<QFrame*>(u"statusBar"_s)->property("statusColor").value<QColor>(),
                 QColor(proprietor::ProprietorColors::kBad));
        QCOMPARE(opsTexts(tab, u"stockHeading"_s), QStringList({u"STOCK (4)"_s}));
        saveScreenshot(&rig.f.window, u"proprietor_operations_inventory"_s);

        // The leading blank and the capitals are ignored, and the text is matched against the
        // category too: neither "Chalk (white)" nor "Pencils" contains "station", but both are
        // Stationery.
        typeInto(tab->searchField(), u" STATION"_s);
        QCOMPARE(opsTileTexts(tab, u"itemName"_s), QStringList({u"Chalk (white)"_s, u"Pencils"_s}));
        // The filter works on top of the search. Of the two items left, chalk (4 of 20) is low and
        // the pencils (300 of 50) are not.
        QTest::mouseClick(tab->filterChips()[1], Qt::LeftButton);
        QCOMPARE(tab->filter(), proprietor::InventoryFilter::Low);
        QCOMPARE(opsTileTexts(tab, u"itemName"_s), QStringList({u"Chalk (white)"_s}));
        QCOMPARE(opsTexts(tab, u"stockHeading"_s), QStringList({u"STOCK (1)"_s}));
        // The toner is out of stock, but it has no category and its name lacks "station", so
        // search and filter together leave nothing and the empty box takes the place of the tiles.
        QTest::mouseClick(tab->filterChips()[2], Qt::LeftButton);
        QVERIFY(tab->itemTiles().isEmpty());
        QCOMPARE(opsTexts(tab, u"stockHeading"_s), QStringList({u"STOCK (0)"_s}));
        QVERIFY(tab->findChild<QWidget*>(u"EmptyBox"_s));
        // The counters ignore the search and the filter.
        QCOMPARE(opsTexts(tab, u"itemsCount"_s), QStringList({u"4"_s}));
    }

    // Leaving the segment discards its search, filter and report choices and releases its loaders; coming
    // back loads the items again.
    void leavingTheSegmentStartsItAfresh() {
        OpsRig rig;
        ProprietorOperationsScreen* screen = rig.showScreen();
        ProprietorInventoryTab* tab = rig.inventoryTab(screen);
        // All three choices are moved off their defaults, so that each can be seen to return to
        // its default later.
        typeInto(tab->searchField(), u"chalk"_s);
        tab->setFilter(proprietor::InventoryFilter::Low);
        pick(tab->kindPicker(), u"Low stock"_s);
        // The filters load separately from the items. Waiting for their request makes sure both
        // loaders exist before the segment is left; otherwise the checks on their release would
        // prove nothing.
        QTRY_COMPARE(rig.count(kOpsFilters), 1);
        QTest::mouseClick(screen->segments()->segment(1), Qt::LeftButton);
        // Nothing reads the loader any more once the tab is gone, and the container drops it a
        // little later, hence the polling.
        QTRY_VERIFY(!rig.container().exists(proprietorInventoryProvider));
        QTRY_VERIFY(!rig.container().exists(proprietorInventoryFiltersProvider));

        QTest::mouseClick(screen->segments()->segment(0), Qt::LeftButton);
        // The tab from before belongs to the body that was left, so the pointer is replaced before
        // anything is read.
        tab = rig.inventoryTab(screen);
        QCOMPARE(tab->searchField()->text(), QString());
        QCOMPARE(tab->filter(), proprietor::InventoryFilter::All);
        QCOMPARE(tab->kindPicker()->currentText(), u"All activity"_s);
        QCOMPARE(tab->choices(), proprietor::InventoryReportChoices());
        // Unlike the statements, the items are requested a second time. The helper has already
        // waited for them, so this count is final, while that of the filters is still polled.
        QCOMPARE(rig.count(kOpsItems), 2);
        QTRY_COMPARE(rig.count(kOpsFilters), 2);
    }

    // A number key holding text fails the whole list with the unreadable-data message; "Try again" loads it
    // again.
    void unreadableItemListFails() {
        OpsRig rig;
        // The first item is sound, the second has the text "12" where a number belongs. This one
        // row is enough to fail the list. The second reply of the sequence, for the retry, is the
        // usual four items.
        rig.f.backend.onSequence(
            "GET", kOpsItems,
            {proprietorJson(Json{{"data", Json::array({opsItem(1, "Chalk", "", 4, 20, ""), {{"quantity", "12"}}})}}),
             opsItems()});
        ProprietorOperationsScreen* screen = rig.showScreen();
        // Taken from the body directly, since the rig's helper waits for the content page, which
        // does not come here.
        auto* tab = qobject_cast<ProprietorInventoryTab*>(screen->body());
        QTRY_COMPARE(tab->reportView()->pager()->page(), AsyncPager::Page::Failure);
        QCOMPARE(tab->reportView()->errorPane()->title(), u"The server sent data the app could not read."_s);
        // The report section belongs to the content, so there is no button while the list has
        // failed.
        QVERIFY(!tab->showReportButton());
        QTest::mouseClick(tab->reportView()->errorPane()->actionButton(), Qt::LeftButton);
        QTRY_COMPARE(tab->reportView()->pager()->page(), AsyncPager::Page::Content);
        QCOMPARE(tab->itemTiles().size(), 4);
    }

    // The sheet names the item and its stock from the list, then its movements in order; a failed history
    // shows an inline error whose "Retry" loads it again; closing the sheet releases the history.
    void historySheet() {
        OpsRig rig;
        FakeReply failed = proprietorFailure("History is resting.");
        // Three replies for three loads: two movements, a failure, an empty list. The first
        // movement has no "is_in" and counts as incoming by its type. The second has "is_in" as
        // the text "true", which is not taken for a yes, so STOCK_OUT decides. The plain text at
        // the end is not a movement and is skipped.
        rig.f.backend.onSequence("GET", u"/admin/inventory/history/1"_s,
                                 {proprietorJson(Json{{"data", Json::array({{{"movement_type", "STOCK_IN"},
                                                                             {"quantity_changed", 5},
                                                                             {"previous_quantity", 10},
                                                                             {"new_quantity", 15},
                                                                             {"performed_by", "Musa Bello"},
                                                                             {"reason", "Restock"},
                                                                             {"created_at", "2026-03-05T13:07:00Z"}},
                                                                            {{"movement_type", "STOCK_OUT"},
                                                                             {"is_in", "true"},
                                                                             {"quantity_changed", 11},
                                                                             {"previous_quantity", 15},
                                                                             {"new_quantity", 4}},
                                                                            "not a movement"})}}),
                                  failed, proprietorJson(Json{{"data", Json::array()}})});
        ProprietorOperationsScreen* screen = rig.showScreen();
        ProprietorInventoryTab* tab = rig.inventoryTab(screen);
        QTest::mouseClick(tab->itemTiles()[0], Qt::LeftButton);
        QTRY_VERIFY(rig.openSheet<InventoryHistorySheet>());
        auto* sheet = rig.openSheet<InventoryHistorySheet>();
        // Name and stock come from the tapped item, so they can be compared at once; the history
        // lines arrive with the reply and are polled.
        QCOMPARE(opsTexts(sheet, u"sheetTitle"_s), QStringList({u"Chalk (white)"_s}));
        QCOMPARE(opsTexts(sheet, u"stockNow"_s), QStringList({u"Now: 4 boxes"_s}));
        // The sign comes from the direction and the bracket from the stock before and after: +5
        // takes 10 to 15, -11 takes 15 to 4.
        QTRY_COMPARE(opsTexts(sheet, u"lineTitle"_s), QStringList({u"+5  (10 → 15)"_s, u"-11  (15 → 4)"_s}));
        // Person, reason and time are joined, the day before the month, with 13:07 UTC shown an
        // hour later as 2:07 PM. The second movement has none of the three and so shows no detail
        // line.
        QCOMPARE(opsTexts(sheet, u"lineDetail"_s), QStringList({u"Musa Bello · Restock · 5/3/2026  2:07 PM"_s}));
        saveScreenshot(&rig.f.window, u"proprietor_operations_history"_s);
        sheet->reject();
        // The history is kept per item, here the one with id 1. It has to be gone before the item
        // is opened again, so that the next sheet makes a new request and meets the failure.
        QTRY_VERIFY(!rig.container().exists(proprietorInventoryHistoryProvider(1)));

        QTest::mouseClick(tab->itemTiles()[0], Qt::LeftButton);
        QTRY_VERIFY(rig.openSheet<InventoryHistorySheet>());
        // A new sheet is opened each time, so the earlier pointer must not be used again.
        sheet = rig.openSheet<InventoryHistorySheet>();
        QTRY_VERIFY(sheet->findChild<Banner*>(u"InlineError"_s));
        auto* error = sheet->findChild<Banner*>(u"InlineError"_s);
        QCOMPARE(error->text(), u"History is resting."_s);
        // The banner's button is found by its type alone. It repeats the request within the same
        // sheet, which now gets the empty list.
        QTest::mouseClick(error->findChild<Button*>(), Qt::LeftButton);
        QTRY_VERIFY(sheet->findChild<QWidget*>(u"EmptyBox"_s));
        QCOMPARE(sheet->findChild<QWidget*>(u"EmptyBox"_s)->findChild<QLabel*>()->text(), u"No movements recorded."_s);
        // The first opening, the second opening that failed, and the retry.
        QCOMPARE(rig.count(u"/admin/inventory/history/1"_s), 3);
    }

    // A quick report keeps the chosen category and person, sends its own kind and period and shows them in the
    // pickers; the sheet draws the rows by their type.
    void quickReportKeepsCategoryAndPerson() {
        OpsRig rig;
        rig.f.backend.on("GET", kOpsReport, opsTopReport());
        ProprietorOperationsScreen* screen = rig.showScreen();
        ProprietorInventoryTab* tab = rig.inventoryTab(screen);
        // The filters may arrive after the items, so the first picker is polled. The people come
        // in the same reply and can then be compared directly. "Any" and "Anyone" are put in front
        // of what the server sends.
        QTRY_COMPARE(tab->categoryPicker()->items(), QStringList({u"Any"_s, u"Stationery"_s, u"Sports"_s}));
        QCOMPARE(tab->personPicker()->items(), QStringList({u"Anyone"_s, u"Musa Bello"_s, u"Ibrahim Yusuf"_s}));
        pick(tab->categoryPicker(), u"Stationery"_s);
        pick(tab->personPicker(), u"Musa Bello"_s);
        QCOMPARE(tab->quickReportChips()[3]->text(), u"Most used"_s);
        // The chip brings its own kind and period, and the category and the person picked just
        // above must survive the click.
        QTest::mouseClick(tab->quickReportChips()[3], Qt::LeftButton);
        QTRY_VERIFY(rig.openSheet<InventoryReportSheet>());
        using Query = QList<std::pair<QString, QString>>;
        // The lists are compared whole, so the order of the parameters counts as well as their
        // values.
        QCOMPARE(rig.lastReportQuery(), Query({{u"kind"_s, u"top_used"_s},
                                               {u"period"_s, u"last_30_days"_s},
                                               {u"category"_s, u"Stationery"_s},
                                               {u"performed_by"_s, u"Musa Bello"_s}}));
        // The chip's kind and period are taken over as the tab's choices, not just used once; the
        // second report below relies on that.
        QCOMPARE(tab->kindPicker()->currentText(), u"Most used items"_s);
        QCOMPARE(tab->periodPicker()->currentText(), u"Last 30 days"_s);

        auto* sheet = rig.openSheet<InventoryReportSheet>();
        QCOMPARE(opsTexts(sheet, u"sheetTitle"_s), QStringList({u"Most used items"_s}));
        QCOMPARE(opsTexts(sheet, u"lineTitle"_s), QStringList({u"Chalk (white)"_s, u"Pencils"_s}));
        // Total and unit: "30 boxes", and a plain "12" for the row without a unit.
        QCOMPARE(opsTexts(sheet, u"lineAmount"_s), QStringList({u"30 boxes"_s, u"12"_s}));
        // The badge holds the place in the list, counted from 1.
        QCOMPARE(sheet->findChildren<LetterAvatar*>(u"rankBadge"_s).first()->letters(), u"1"_s);
        // The count of 2 equals the number of rows sent, so there is nothing left out to tell
        // about.
        QVERIFY(!sheet->findChild<QLabel*>(u"latestNote"_s));
        saveScreenshot(&rig.f.window, u"proprietor_operations_report"_s);

        // Back to "Any" and "Anyone": only the kind and the period go.
        sheet->reject();
        QTRY_VERIFY(!ModalOverlay::hasOpen(&rig.f.window));
        pick(tab->categoryPicker(), u"Any"_s);
        pick(tab->personPicker(), u"Anyone"_s);
        QTest::mouseClick(tab->showReportButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.openSheet<InventoryReportSheet>());
        // This report is started with the button, and the kind and the period are still those of
        // the quick report. "Any" and "Anyone" drop their parameters instead of sending empty
        // ones.
        QCOMPARE(rig.lastReportQuery(), Query({{u"kind"_s, u"top_used"_s}, {u"period"_s, u"last_30_days"_s}}));
    }

    // While a report is under way the chips and the button are disabled and a second request is not sent.
    void oneReportAtATime() {
        OpsRig rig;
        // The count of 120 against a single row gives the note about the latest ones checked at
        // the end. The reply is held, so the tab stays busy until the test lets it go.
        FakeReply held = proprietorJson(Json{
            {"title", "All activity"},
            {"count", 120},
            {"row_type", "movement"},
            {"rows",
             Json::array({{{"item_name", "Chalk"}, {"is_in", true}, {"quantity_changed", 20}, {"unit", "boxes"}}})}});
        held.held = true;
        rig.f.backend.on("GET", kOpsReport, held);
        ProprietorOperationsScreen* screen = rig.showScreen();
        ProprietorInventoryTab* tab = rig.inventoryTab(screen);
        QTest::mouseClick(tab->showReportButton(), Qt::LeftButton);
        // The busy state begins within the click itself, so all four checks can be made without
        // waiting.
        QVERIFY(tab->isBusy());
        QVERIFY(!tab->showReportButton()->isEnabled());
        QVERIFY(tab->showReportButton()->isBusy());
        QVERIFY(!tab->quickReportChips()[0]->isEnabled());
        // Both calls go round the disabled controls and reach the tab directly. They must return
        // at once while a report is under way: had either sent a request, it would be waiting for
        // a held reply that is released only further down.
        QCoro::waitFor(tab->run());
        QCoro::waitFor(tab->preset(u"low"_s, u"all"_s));
        // As one request must have arrived before the release, the number is polled first.
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        rig.f.backend.releaseHeld();
        QTRY_VERIFY(rig.openSheet<InventoryReportSheet>());
        QVERIFY(!tab->isBusy());
        QVERIFY(tab->showReportButton()->isEnabled());
        // The button's request is the only one; neither run nor preset added another.
        QCOMPARE(rig.f.backend.requests("GET", kOpsReport).size(), 1);
        auto* sheet = rig.openSheet<InventoryReportSheet>();
        // A "movement" row puts the change and its unit after the name, with the sign taken from
        // "is_in", here a real true.
        QCOMPARE(opsTexts(sheet, u"lineTitle"_s), QStringList({u"Chalk  +20 boxes"_s}));
        QCOMPARE(opsTexts(sheet, u"latestNote"_s), QStringList({u"Showing the latest 1 of 120."_s}));
    }

    // A refused request and an unreadable reply open no sheet and end the busy state with a message.
    void failedReportsOpenNoSheet_data() {
        // Each row carries a whole reply. The first is refused by the server with its own message;
        // the other two arrive normally but cannot be read.
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << proprietorFailure("Reports are paused.") << u"Reports are paused."_s;
        // A number sent as text is not converted, even when it would parse.
        QTest::newRow("count as text") << proprietorJson(Json{{"count", "12"}})
                                       << u"The server sent data the app could not read."_s;
        // An object in place of the list fails the reply; it is not taken for a report without
        // rows.
        QTest::newRow("rows not a list") << proprietorJson(Json{{"rows", Json::object()}})
                                         << u"The server sent data the app could not read."_s;
    }
    void failedReportsOpenNoSheet() {
        QFETCH(FakeReply, reply);
        OpsRig rig;
        rig.f.backend.on("GET", kOpsReport, reply);
        ProprietorOperationsScreen* screen = rig.showScreen();
        ProprietorInventoryTab* tab = rig.inventoryTab(screen);
        QTest::mouseClick(tab->showReportButton(), Qt::LeftButton);
        // The click sets the busy state before it returns, so this cannot pass too early; it ends
        // once the reply has been dealt with.
        QTRY_VERIFY(!tab->isBusy());
        // QTEST fetches the "message" column by name and compares it with the text in the snack
        // bar.
        QTEST(rig.f.snacks->currentText(), "message");
        QVERIFY(!ModalOverlay::hasOpen(&rig.f.window));
        // After a failure the button must be usable again, so that the report can be asked for
        // once more.
        QVERIFY(tab->showReportButton()->isEnabled());
    }
};

}  // namespace zorvi::test

// Gives the program its main() with a widget application; the moc file follows because the test
// class is declared in this source file.
QTEST_MAIN(zorvi::test::TstProprietorOperations)
#include "tst_proprietor_operations.moc"
