// The inventory destination over the fake backend through the real client: the permission, the two item tabs
// with the low-stock count, the exports and their messages, the create page, the detail page with its stock
// sheet and what a change reloads, and the history tab.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QtTest>
#include <algorithm>

#include "core/desktop/desktop_providers.h"
#include "core/ui/async_pager.h"
#include "core/ui/banner.h"
#include "core/ui/drop_down.h"
#include "core/ui/icon_button.h"
#include "core/ui/modal_overlay.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/tab_view.h"
#include "core/ui/text_area.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "core/ui/write_warning.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/screens/inventory/inventory_history_screen.h"
#include "shells/staff/screens/inventory/inventory_home_screen.h"
#include "shells/staff/screens/inventory/inventory_item_lists.h"
#include "shells/staff/screens/inventory/inventory_item_screens.h"
#include "shells/staff/screens/inventory/inventory_stock_sheet.h"
#include "shells/staff/widgets/staff_button.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/fake_platform.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/text_fit.h"
#include "tests/support/widget_helpers.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// These paths are both the keys under which the fake backend's replies are registered and the keys
// by which requests are counted, so a test stubs and counts with the same constant. The marker
// pens' two paths carry the id 3, the item the detail, stock and history tests work on.
const QString kAll = u"/admin/inventory/all"_s;
const QString kLow = u"/admin/inventory/low-stock/all"_s;
const QString kMarkers = u"/admin/inventory/3"_s;
const QString kMarkersHistory = u"/admin/inventory/history/3"_s;
const QString kCreate = u"/admin/inventory/create"_s;
const QString kRemove = u"/admin/inventory/remove-stock"_s;

// The item that is not low, 40 against a minimum of 20. Of the three samples it is the one with a
// creation time and a category with text in it, so it covers the "every field" case of the detail
// page.
const char* const kChalk = R"({"id":1,"item_name":"Chalk, white","category":"Stationery","quantity":40,
    "minimum_threshold":20,"unit":"boxes","created_at":"2025-09-01T09:00:00"})";
// Low at 8 of 10. Its category is an empty string rather than absent, and the two are told apart:
// the detail page is expected to show an empty text here, but "—" for the spare keys, which have
// no category at all.
const char* const kMarkerPens = R"({"id":3,"item_name":"Marker pens","category":"","quantity":8,
    "minimum_threshold":10,"unit":"pcs"})";
// The boundary case: 0 against a minimum of 0 is expected to count as low, so an item is low at
// its minimum and not just below it. Category, unit and creation time are left out to cover absent
// fields.
const char* const kSpareKeys = R"({"id":9,"item_name":"Spare keys","quantity":0,"minimum_threshold":0})";

// Wraps the item texts, unparsed, in the reply the list paths give. With no items the result holds
// "data":[], a successful but empty list, which the tests keep apart from a failed load.
QByteArray inventoryList(std::initializer_list<const char*> items) {
    QByteArray body = R"({"status":"success","data":[)";
    bool first = true;
    for (const char* item : items) {
        // The comma goes before every item but the first, so one item gives no comma and three
        // give two. A trailing comma would make the JSON invalid and turn a list test into a
        // failure test.
        body += (first ? "" : ",") + QByteArray(item);
        first = false;
    }
    return body + "]}";
}

// The detail path answers with a single object under "data", where the lists have an array. The
// item's text goes in as it stands, so a test can pass one with fields missing.
QByteArray inventoryItem(const char* item) {
    return R"({"status":"success","data":)" + QByteArray(item) + "}";
}

// Two movements whose balances join up, newest first: 0 + 18 = 18, then 18 - 10 = 8, the quantity
// the marker pens have now. The older one lacks a reason and a performer and has an empty time, so
// its row must leave those lines out.
const QByteArray kMarkerMovements = R"({"status":"success","data":[
    {"movement_type":"STOCK_OUT","previous_quantity":18,"quantity_changed":10,"new_quantity":8,
     "reason":"Issued to JS1","performed_by":"Musa Bello","created_at":"2026-01-13T11:30:00"},
    {"movement_type":"STOCK_IN","previous_quantity":0,"quantity_changed":18,"new_quantity":18,"created_at":""}]})";

// The inventory's world: a storekeeper allowed to list items (Ada Obi), three items of which two are low, the
// marker pens' detail and history; 09:05:40 on 3 October 2024 on the test clock.
struct InventoryRig {
    // The order of these members matters. They are initialised from top to bottom, and the
    // fixture's overrides in the constructor use the hold, the opener and the folders, so these
    // three must stand before the fixture. Destruction runs the other way, so they also outlive
    // it.
    SessionHold hold;
    std::shared_ptr<FakeFileOpener> opener = std::make_shared<FakeFileOpener>();
    std::shared_ptr<TestFolders> folders = std::make_shared<TestFolders>();
    AuthScreenFixture f;
    // Pages taken off the router by top(), to be deleted with the rig. They are guarded pointers
    // because a test may delete such a page itself, as createReplyAfterClosing does; the entry
    // then turns null instead of dangling.
    QList<QPointer<QWidget>> pushed;

    // The opener and the folders are passed on as pointers to their interfaces, while the rig
    // keeps the fakes' own types. Both point at the same objects, so a test can set the opener's
    // result or read which files were opened.
    explicit InventoryRig(QStringList permissions = {u"inventory.item.list"_s})
        : f({sessionFromTest(&hold), fileOpenerProvider.overrideWithValue(std::shared_ptr<FileOpener>(opener)),
             foldersProvider.overrideWithValue(std::shared_ptr<Folders>(folders))}) {
        // Export file names start with this time, so 3 October 2024, 09:05:40 gives
        // "20241003090540". A test that compares a whole file name relies on the clock standing
        // still here.
        f.clock->setNow(QDateTime(QDate(2024, 10, 3), QTime(9, 5, 40)));
        // With false as the third argument the access comes from the permission list.
        // homeFollowsThePermission passes true with an empty list and gets the tabs all the same.
        AuthSession session = makeSession(u"staff"_s, std::move(permissions), false, 3);
        // The stock sheet fills in its performer field from this name, which
        // stockRemovalReloadsEverything checks before it clears the field.
        session.name = u"Ada Obi"_s;
        setTestSession(*f.container, session);
        // Waits until the session provider has its value, so that a page built after the
        // constructor starts from a settled session and not from one still loading.
        QCoro::waitFor(f.container->readFuture(authSessionProvider));
        f.window.resize(900, 800);
        // Default replies, registered before any page exists. A test that needs others registers
        // them for the same path after building the rig and before showing the page, since the
        // page's first load would otherwise already have taken these.
        f.backend.on("GET", kAll, FakeReply::json(inventoryList({kChalk, kMarkerPens, kSpareKeys})));
        f.backend.on("GET", kLow, FakeReply::json(inventoryList({kMarkerPens, kSpareKeys})));
        f.backend.on("GET", kMarkers, FakeReply::json(inventoryItem(kMarkerPens)));
        f.backend.on("GET", kMarkersHistory, FakeReply::json(kMarkerMovements));
    }
    ~InventoryRig() {
        // Teardown goes from what is still waiting to what it would reach: the hold and the held
        // replies are let go first, then the open sheets are closed, then the pushed pages are
        // deleted. All of it happens in the destructor's body, while the container the pages were
        // built on still exists.
        hold.open();
        f.backend.releaseHeld();
        ModalOverlay::closeAll(&f.window);
        for (const QPointer<QWidget>& page : pushed) {
            // A page the test has deleted reads as null here, and deleting null does nothing.
            delete page.data();
        }
    }

    // Builds the home page on the rig's container and shows it, which starts its loads. Replies,
    // permissions and window size that a test wants from the start must therefore be set before
    // this call.
    InventoryHomeScreen* home() {
        auto* screen = new InventoryHomeScreen(*f.container);
        f.showPage(screen);
        return screen;
    }
    // The page last pushed on the router, shown over the window as the root view would.
    template <typename Page>
    Page* top(Router& router) {
        // Gives null when the newest page is of another type, so callers check the result before
        // using it. Such a page is neither shown nor added to the list for deletion.
        auto* page = qobject_cast<Page*>(router.entries().last().page.data());
        if (page) {
            pushed.append(page);
            // Giving a widget a new parent hides it, so show() must come after setParent().
            // raise() then puts it over the home page, which stays in the window beneath it.
            page->setParent(&f.window);
            page->setGeometry(f.window.rect());
            page->show();
            page->raise();
        }
        return page;
    }
    // Null both when no dialog is open and when the first open one is not a stock sheet. Tests use
    // it in both directions, to wait for the sheet to open and to wait for it to be gone.
    InventoryStockSheet* sheet() const {
        const QList<QDialog*> open = ModalOverlay::openDialogs(&f.window);
        return open.isEmpty() ? nullptr : qobject_cast<InventoryStockSheet*>(open.first());
    }
    // A toast that is no longer showing reads as an empty text, so comparing with QString() checks
    // that no message is on screen.
    QString snack() const { return f.snacks->isShowing() ? f.snacks->currentText() : QString(); }
    // The count runs over the rig's whole life and is not reset. A list that loaded once and was
    // read again after a change therefore stands at 2, and the tests compare such totals.
    int sent(const QByteArray& method, const QString& path) const {
        return int(f.backend.requests(method, path).size());
    }
    // Takes the last POST to the path, so at least one must have been recorded: last() on an empty
    // list is an error. The tests wait for sent() to reach its number, or for the sheet to close,
    // before calling this.
    Json body(const QString& path) const { return bodyOf(f.backend.requests("POST", path).last()); }
    // Just names the folder and does not create it. The "unwritable" export case uses this to put
    // a plain file where the folder would have to go.
    QDir exports() const { return QDir(folders->documentsFolder() + u"/inventory_exports"_s); }
};

// A tile as "name | subtitle | quantity unit | low, pill".
QString describeTile(const InventoryTile* tile) {
    // Values that are absent become "-", so the spare keys read "Spare keys | - | 0 - | low,
    // pill". Whether the item is low and whether the tile shows its pill are written apart,
    // because the Low Stock tab's tiles are low without a pill.
    const InventoryTile::Values& v = tile->values();
    return v.name + u" | "_s + v.subtitle.value_or(u"-"_s) + u" | "_s + v.quantity + u' ' + v.unit.value_or(u"-"_s) +
           u" | "_s + (v.low ? u"low"_s : u"ok"_s) + (tile->showsLowPill() ? u", pill"_s : QString());
}

// A list of count items named "Item <n>" in the "Cleaning supplies and equipment" category, every third one low.
QByteArray manyInventoryItems(int count) {
    QByteArray body = R"({"status":"success","data":[)";
    for (int n = 1; n <= count; ++n) {
        // The first arg() fills both places marked %1, the id and the name, and the second fills
        // the quantity. Items 3, 6, 9 and so on get 2 against a minimum of 5 and are low; the
        // others get 40. Any count from 3 up therefore has rows of both kinds.
        body +=
            (n > 1 ? "," : "") + QStringLiteral(R"({"id":%1,"item_name":"Item %1","category":"Cleaning supplies )"
                                                R"(and equipment","quantity":%2,"minimum_threshold":5,"unit":"pcs"})")
                                     .arg(n)
                                     .arg(n % 3 == 0 ? 2 : 40)
                                     .toUtf8();
    }
    return body + "]}";
}

// The greatest height a window has while it is shown.
struct PopupHeights : QObject {
    // Starts at 0 and can just grow, so one look at the end tells whether the window was too tall
    // at some moment, even if it shrank again before the test could measure it.
    int largest = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The cast is unchecked, so the filter may be installed on widgets only.
        auto* window = static_cast<QWidget*>(watched);
        // A resize while the window is still hidden is not counted, because nobody sees it. The
        // show event itself is counted, which catches the height the window first appears with.
        if ((event->type() == QEvent::Show || event->type() == QEvent::Resize) && window->isVisible()) {
            largest = std::max(largest, window->height());
        }
        // Returning false passes the event on, so watching the window does not change how it
        // behaves.
        return false;
    }
};

InventoryItemList* inventoryTab(InventoryHomeScreen* home) {
    // Null when the home page has no page, as without the permission, or when the History tab is
    // in front. The result belongs to the tab now shown, so it is fetched after setTab() and not
    // kept across a change of tab.
    return qobject_cast<InventoryItemList*>(home->page());
}

}  // namespace

class TstInventoryScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests. Qt's standard locations then point to separate test folders, so
    // nothing a test writes there mixes with the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Without the right only the notice shows; with it the three tabs, "Items" first.
    void homeFollowsThePermission() {
        // Starts with a permission from another area, which must not open the inventory. An
        // account with some rights is a stronger check than one with none.
        InventoryRig rig({u"attendance.manage"_s});
        InventoryHomeScreen* home = rig.home();
        QVERIFY(home->deniedText()->isVisible());
        QCOMPARE(home->deniedText()->text(), u"Inventory is not available for this account."_s);
        QVERIFY(!home->page());
        // The session changes under a page that is already on screen. The same home page must swap
        // its notice for the tabs, without being built again.
        setTestSession(*rig.f.container, makeSession(u"staff"_s, {}, true, 3));
        // Retried because the page learns of the new session through the container, not from a
        // direct call.
        QTRY_VERIFY(home->tabs()->isVisible());
        QStringList labels;
        for (int i = 0; i < home->tabs()->count(); ++i) {
            labels << home->tabs()->pageLabel(i);
        }
        // The order counts as well as the texts: inventoryPictures turns the Tab value for Low
        // Stock into an index in the tab bar.
        QCOMPARE(labels, (QStringList{u"Items"_s, u"Low Stock"_s, u"History"_s}));
        QVERIFY(inventoryTab(home));
        QCOMPARE(inventoryTab(home)->kind(), InventoryItemList::Kind::Items);
    }

    // No count before the list first loads, its size once loaded, the last count through a failed reload, none
    // for an empty list.
    void lowStockCountFollowsTheList() {
        InventoryRig rig;
        FakeReply first = FakeReply::json(inventoryList({kMarkerPens, kSpareKeys}));
        // Keeps the first reply back, so there is a moment with the request sent and no answer, in
        // which the missing count can be seen.
        first.held = true;
        // Replies are taken in order, one for each request: the held list for the first load, the
        // failure for the first invalidate, and the empty list for the second.
        rig.f.backend.onSequence(
            "GET", kLow,
            {first, FakeReply::json(500, R"({"message":"Store offline."})"), FakeReply::json(inventoryList({}))});
        InventoryHomeScreen* home = rig.home();
        // Waiting for the held request proves that the load has started. Without it the next check
        // could pass simply because nothing had happened yet.
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        QVERIFY(!home->lowStockCount()->isVisible());
        rig.f.backend.releaseHeld();
        QTRY_VERIFY(home->lowStockCount()->isVisible());
        QCOMPARE(home->lowStockCount()->text(), u"2"_s);
        saveScreenshot(&rig.f.window, u"inventory_items_tab"_s);

        rig.f.container->invalidate(inventoryLowStockProvider);
        // The failure must have arrived before the count is checked. Checked earlier, the "2"
        // could still be the one from before the reload and would prove nothing.
        QTRY_VERIFY(rig.f.container->read(inventoryLowStockProvider).hasError());
        QVERIFY(home->lowStockCount()->isVisible());
        QCOMPARE(home->lowStockCount()->text(), u"2"_s);

        // The third reply is an empty list. The count is expected to go away rather than show "0".
        rig.f.container->invalidate(inventoryLowStockProvider);
        QTRY_VERIFY(!home->lowStockCount()->isVisible());
    }

    void tabsListTheirItems_data() {
        QTest::addColumn<bool>("lowStock");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("tiles");
        // The same marker pens read differently on the two tabs. Under Items the second line is
        // the category, with "-" for the empty one, and a low tile has the pill; under Low Stock
        // it is "Minimum 10", and no pill is shown because every row there is low.
        QTest::newRow("items") << false << u"3 ITEMS"_s
                               << QStringList{u"Chalk, white | Stationery | 40 boxes | ok"_s,
                                              u"Marker pens | - | 8 pcs | low, pill"_s,
                                              u"Spare keys | - | 0 - | low, pill"_s};
        QTest::newRow("low stock") << true << u"2 LOW STOCK ITEMS"_s
                                   << QStringList{u"Marker pens | Minimum 10 | 8 pcs | low"_s,
                                                  u"Spare keys | Minimum 0 | 0 - | low"_s};
    }
    void tabsListTheirItems() {
        QFETCH(bool, lowStock);
        InventoryRig rig;
        InventoryHomeScreen* home = rig.home();
        home->setTab(lowStock ? InventoryHomeScreen::Tab::LowStock : InventoryHomeScreen::Tab::Items);
        // Fetched after the tab is set, because each tab has its own list. Asking earlier would
        // give the list of the tab that was in front before.
        InventoryItemList* list = inventoryTab(home);
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Content);
        QTEST(list->header()->title(), "header");
        QStringList tiles;
        for (const InventoryTile* tile : list->tiles()) {
            tiles << describeTile(tile);
        }
        QTEST(tiles, "tiles");
        QVERIFY(list->exportButton());
        // An item can be created from the Items tab only. On the Low Stock tab the button does not
        // exist, so the pointer is null and not merely a hidden widget.
        QCOMPARE(bool(list->newItemButton()), !lowStock);
        if (lowStock) {
            saveScreenshot(&rig.f.window, u"inventory_low_stock_tab"_s);
        }
    }

    void headerCountsTheItems_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("header");
        // Three forms are checked: none, the singular for exactly one, and the plural from two on.
        QTest::newRow("none") << inventoryList({}) << u"NO ITEMS"_s;
        QTest::newRow("one") << inventoryList({kChalk}) << u"1 ITEM"_s;
        QTest::newRow("two") << inventoryList({kChalk, kSpareKeys}) << u"2 ITEMS"_s;
    }
    void headerCountsTheItems() {
        QFETCH(QByteArray, reply);
        InventoryRig rig;
        rig.f.backend.on("GET", kAll, FakeReply::json(reply));
        InventoryItemList* list = inventoryTab(rig.home());
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Content);
        QTEST(list->header()->title(), "header");
        const bool empty = list->tiles().isEmpty();
        // An empty list has nothing to export, so its header carries no export button at all. The
        // empty text stands in for the tiles, while "New item" stays, as it is the way out of this
        // state.
        QCOMPARE(list->exportButton() != nullptr, !empty);
        QCOMPARE(list->emptyState()->isVisible(), empty);
        if (empty) {
            QCOMPARE(list->emptyState()->message(), u"No inventory items yet.\nTap “New item” to add the first one."_s);
        }
        QVERIFY(list->newItemButton()->isVisible());
    }

    // A failed load shows its text and "Retry"; the retry loads the list, and a reload keeps the last list shown.
    void failedLoadIsRetried() {
        InventoryRig rig;
        // The first load takes the 500 reply and the retry takes the list with one item. The error
        // text expected on the page is the message from the failed reply's body.
        rig.f.backend.onSequence(
            "GET", kAll,
            {FakeReply::json(500, R"({"message":"Store offline."})"), FakeReply::json(inventoryList({kChalk}))});
        InventoryItemList* list = inventoryTab(rig.home());
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Failure);
        QCOMPARE(list->errorText(), u"Store offline."_s);
        QTest::mouseClick(list->findChild<QPushButton*>(u"inventoryRetry"_s), Qt::LeftButton);
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Content);
        QCOMPARE(list->tiles().size(), 1);
        // A reload whose reply is kept back. The empty list differs from the one on screen, so a
        // page that cleared itself too early and one that took the new list can both be told from
        // the right one.
        FakeReply held = FakeReply::json(inventoryList({}));
        held.held = true;
        rig.f.backend.on("GET", kAll, held);
        // The task is kept and not waited for here, because its reply is still held: waiting
        // before the release would not come to an end. The checks in between see the page while
        // the reload is on its way.
        QCoro::Task<> refreshing = list->refresh();
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        QCOMPARE(list->pager()->page(), AsyncPager::Page::Content);
        QCOMPARE(list->tiles().size(), 1);
        rig.f.backend.releaseHeld();
        // Once the refresh has finished, the new list must already be on the page, so the header
        // is compared without a retry.
        QCoro::waitFor(std::move(refreshing));
        QCOMPARE(list->header()->title(), u"NO ITEMS"_s);
    }

    void exportMessages_data() {
        QTest::addColumn<bool>("lowStock");
        QTest::addColumn<QString>("state");  // loading, empty, opened, unopened, unwritable
        QTest::addColumn<QString>("message");
        QTest::newRow("items loading") << false << u"loading"_s << u"Items are still loading. Try again in a moment."_s;
        QTest::newRow("low stock loading")
            << true << u"loading"_s << u"Low stock items are still loading. Try again in a moment."_s;
        QTest::newRow("nothing") << false << u"empty"_s << u"Nothing to export."_s;
        QTest::newRow("items opened") << false << u"opened"_s << u"Items exported."_s;
        QTest::newRow("low stock opened") << true << u"opened"_s << u"Low stock items exported."_s;
        // Just the start of the message fits in the table, because the rest is the file's path,
        // known once the test runs. The full text is compared further down.
        QTest::newRow("no program opens it") << false << u"unopened"_s << u"Saved to "_s;
        QTest::newRow("folder cannot be made")
            << true << u"unwritable"_s << u"Export failed: the documents folder cannot be written."_s;
    }
    void exportMessages() {
        QFETCH(bool, lowStock);
        QFETCH(QString, state);
        QFETCH(QString, message);
        InventoryRig rig;
        const QString path = lowStock ? kLow : kAll;
        if (state == u"loading"_s) {
            FakeReply held = FakeReply::json(inventoryList({kMarkerPens}));
            // With the reply kept back the list stays in its loading state for as long as the test
            // looks at it.
            held.held = true;
            rig.f.backend.on("GET", path, held);
        } else if (state == u"empty"_s) {
            rig.f.backend.on("GET", path, FakeReply::json(inventoryList({})));
        }
        // Any state but "unopened" lets the fake opener report success. Writing the file and
        // opening it are separate steps: when no program takes the file, it is still saved, and
        // the message gives its path instead.
        rig.opener->result = state != u"unopened"_s;
        if (state == u"unwritable"_s) {
            // The documents folder has to exist first, or the blocking file could not be created
            // inside it.
            QVERIFY(QDir().mkpath(rig.folders->documentsFolder()));
            // A plain file takes the name of the export folder. Creating a folder of that name
            // then fails, which brings about the write error without depending on access rights.
            QFile blocker(rig.exports().path());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        InventoryHomeScreen* home = rig.home();
        home->setTab(lowStock ? InventoryHomeScreen::Tab::LowStock : InventoryHomeScreen::Tab::Items);
        InventoryItemList* list = inventoryTab(home);
        if (state == u"loading"_s || state == u"empty"_s) {
            if (state == u"empty"_s) {
                QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Content);
            }
            // exportList() is called directly, since an empty list has no button to click. It
            // hands back the message as its result, so these two cases look at the returned text
            // and not at a toast.
            QCOMPARE(QCoro::waitFor(list->exportList()), std::optional<QString>(message));
            return;
        }
        QTRY_VERIFY(list->exportButton());
        QTest::mouseClick(list->exportButton()->button(), Qt::LeftButton);
        QTRY_VERIFY(rig.snack().startsWith(message));
        // Once the message is up the button must be ready again, also after a failed export. A
        // button left busy would block the next attempt.
        QVERIFY(!list->exportButton()->isBusy());
        if (state == u"unwritable"_s) {
            return;
        }
        // The rig's clock gives the first part, "20241003090540-", and the tab decides the rest of
        // the name.
        const QString file = rig.exports().filePath(
            u"20241003090540-"_s + (lowStock ? u"inventory_low_stock.csv"_s : u"inventory_items.csv"_s));
        QCOMPARE(rig.opener->opened, QStringList{file});
        if (state == u"unopened"_s) {
            QCOMPARE(rig.snack(), u"Saved to "_s + QDir::toNativeSeparators(file));
        }
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        // The file must start with the UTF-8 byte order mark, by which spreadsheet programs
        // recognise the encoding. In C++ a hex escape takes in every hex digit that follows, and
        // this literal works because the "i" after \xBF is not one.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBFid,item_name,"));
        // The marker pens are in both lists, so one row serves both exports. The empty category
        // leaves two commas side by side, and the row of an item at 8 of 10 ends in "yes".
        QVERIFY(bytes.contains("\n3,Marker pens,,8,10,pcs,,yes\n"));
    }

    void createIsCheckedAndSent_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QByteArray>("sent");
        const FakeReply ok = FakeReply::json(R"({"status":"success","message":"Item created.","id":31})");
        // The name goes out without the spaces around it, an empty quantity becomes 0, and the
        // empty category and unit are sent as null instead of as empty strings.
        QTest::newRow("only a name")
            << u"  Chalk  "_s << QString() << ok << QString()
            << QByteArray(R"({"item_name":"Chalk","category":null,"quantity":0,"minimum_threshold":0,"unit":null})");
        // An empty last column means that no request may go out: the form has to refuse by itself.
        // The reply in such a row is never used.
        QTest::newRow("blank name") << u"   "_s << u"5"_s << ok << u"Item name is required."_s << QByteArray();
        // 21 digits are more than a 64-bit integer can hold, as its largest value has 19. The form
        // must notice this and not send a number that has wrapped round or fallen to 0.
        QTest::newRow("quantity too large")
            << u"Chalk"_s << u"123456789012345678901"_s << ok << u"Opening quantity is too large."_s << QByteArray();
        QTest::newRow("refused") << u"Chalk"_s << u"5"_s
                                 << FakeReply::json(400, R"({"status":"error","message":"Name taken."})")
                                 << u"Name taken."_s
                                 << QByteArray(R"({"item_name":"Chalk","category":null,"quantity":5,)"
                                               R"("minimum_threshold":0,"unit":null})");
        // What makes a reply a success is "status":"success". This one says "success":true
        // instead, so it counts as refused, and without a message of its own the form falls back
        // to its fixed text.
        QTest::newRow("refused without a message")
            << u"Chalk"_s << u"5"_s << FakeReply::json(R"({"success":true})") << u"Could not create the item."_s
            << QByteArray(R"({"item_name":"Chalk","category":null,"quantity":5,"minimum_threshold":0,"unit":null})");
    }
    void createIsCheckedAndSent() {
        QFETCH(QString, name);
        QFETCH(QString, quantity);
        QFETCH(FakeReply, reply);
        QFETCH(QString, banner);
        QFETCH(QByteArray, sent);
        InventoryRig rig;
        rig.f.backend.on("POST", kCreate, reply);
        Router& router = rig.f.bindRouter(u"/staff/home"_s);
        InventoryItemList* list = inventoryTab(rig.home());
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Content);
        // Both lists must have loaded once before the form opens. Otherwise a late first load
        // could be taken for the reload that the end of the test counts.
        QTRY_COMPARE(rig.sent("GET", kLow), 1);
        QTest::mouseClick(list->newItemButton(), Qt::LeftButton);
        auto* form = rig.top<InventoryCreateScreen>(router);
        QVERIFY(form);
        typeInto(form->nameField(), name);
        // Clears whatever the field starts with, so that afterwards it holds what was typed and
        // nothing else.
        form->quantityField()->setText(QString());
        // The letter and the comma are dropped, so "5x," leaves "5". A decimal point is not
        // dropped, as createRefusalKeepsTheFocus shows with "1.5".
        typeInto(form->quantityField(), quantity + u"x,"_s);  // only digits are taken
        QCOMPARE(form->quantityField()->text(), quantity);
        QTest::mouseClick(form->createButton(), Qt::LeftButton);
        if (sent.isEmpty()) {
            // Compared at once, with no retry: the form's own check answers within the click.
            QCOMPARE(form->errorBanner()->text(), banner);
            QVERIFY(form->errorBanner()->isVisible());
            QCOMPARE(rig.sent("POST", kCreate), 0);
            return;
        }
        QTRY_COMPARE(rig.sent("POST", kCreate), 1);
        // The body is compared as text, so the order of the keys and the written-out nulls are
        // part of the check.
        QCOMPARE(QByteArray::fromStdString(rig.body(kCreate).dump()), sent);
        if (!banner.isEmpty()) {
            QTRY_VERIFY(form->errorBanner()->isVisible());
            QCOMPARE(form->errorBanner()->text(), banner);
            QVERIFY(form->createButton()->isEnabled());
            // After a refusal the form still holds what was typed, and two router entries mean
            // that its page is still open. The person can correct the entry and send it again.
            QCOMPARE(form->nameField()->text(), name);
            QCOMPARE(router.entries().size(), 2);
            return;
        }
        QTRY_COMPARE(router.entries().size(), 1);
        QCOMPARE(rig.snack(), u"Item 'Chalk' created."_s);
        // The first load plus one reload. The low-stock list is read again too, because a new item
        // may itself be low: with quantity 0 and minimum 0 it is.
        QTRY_COMPARE(rig.sent("GET", kAll), 2);
        QTRY_COMPARE(rig.sent("GET", kLow), 2);
    }

    // A refused "Create item", by the form or by the server, leaves the keyboard in the form: on the field the
    // message names, or where the person sent it from (the button, or "Unit" after Enter); keys then act there.
    void createRefusalKeepsTheFocus_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<bool>("fromUnit");  // Enter in "Unit" rather than Space on the button
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QString>("focused");  // name, quantity, minimum, unit, button
        const QString taken = u"Name taken."_s;
        QTest::newRow("blank name") << QString() << u"5"_s << u"1"_s << false << u"Item name is required."_s
                                    << u"name"_s;
        QTest::newRow("blank name, Enter in Unit")
            << u"  "_s << u"5"_s << u"1"_s << true << u"Item name is required."_s << u"name"_s;
        // The point has to survive in the field for this check to work. Were it dropped while
        // typing, "1.5" would turn into 15 and be sent as a valid quantity.
        QTest::newRow("quantity with a point") << u"Chalk"_s << u"1.5"_s << u"1"_s << false
                                               << u"Opening quantity must be a whole number."_s << u"quantity"_s;
        // Eleven digits fit easily in 64 bits but not in 32, where the limit is 2147483647. The
        // refusal therefore shows that the form's own limit lies below 99999999999 and is not just
        // a failed conversion.
        QTest::newRow("minimum too large")
            << u"Chalk"_s << u"5"_s << u"99999999999"_s << true << u"Minimum threshold is too large."_s << u"minimum"_s;
        QTest::newRow("server refusal") << u"Chalk"_s << u"5"_s << u"1"_s << false << taken << u"button"_s;
        QTest::newRow("server refusal, Enter in Unit") << u"Chalk"_s << u"5"_s << u"1"_s << true << taken << u"unit"_s;
    }
    void createRefusalKeepsTheFocus() {
        QFETCH(QString, name);
        QFETCH(QString, quantity);
        QFETCH(QString, minimum);
        QFETCH(bool, fromUnit);
        QFETCH(QString, banner);
        QFETCH(QString, focused);
        InventoryRig rig;
        rig.f.backend.on("POST", kCreate, FakeReply::json(400, R"({"status":"error","message":"Name taken."})"));
        // The form is shown directly and no router is bound. The server refuses every create in
        // this test, so the page has no success to close on.
        auto* form = new InventoryCreateScreen(*rig.f.container);
        rig.f.showPage(form);
        rig.f.window.activateWindow();
        // The application has a focused widget only while one of its windows is active, so every
        // focus check below depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        typeInto(form->nameField(), name);
        form->quantityField()->setText(QString());
        typeInto(form->quantityField(), quantity);
        QCOMPARE(form->quantityField()->text(), quantity);  // the point is kept, not dropped
        form->minimumField()->setText(minimum);
        // The rows are checked against this starting number, so they state how many requests the
        // one press added.
        const int postsBefore = rig.sent("POST", kCreate);
        if (fromUnit) {
            typeInto(form->unitField(), u"pcs"_s);
            QTest::keyClick(form->unitField()->lineEdit(), Qt::Key_Return);
        } else {
            form->createButton()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(form->createButton(), Qt::Key_Space);
        }
        QTRY_VERIFY(form->errorBanner()->isVisible());
        QCOMPARE(form->errorBanner()->text(), banner);
        // The button and "Unit" are the expected places only when the refusal came from the
        // server, because then the focus returns to where the form was sent from. The other three
        // names stand for the form's own checks, which send nothing.
        const bool fromServer = focused == u"button"_s || focused == u"unit"_s;
        QCOMPARE(rig.sent("POST", kCreate), postsBefore + (fromServer ? 1 : 0));
        QWidget* expected = focused == u"name"_s       ? form->nameField()->lineEdit()
                            : focused == u"quantity"_s ? form->quantityField()->lineEdit()
                            : focused == u"minimum"_s  ? form->minimumField()->lineEdit()
                            : focused == u"unit"_s     ? form->unitField()->lineEdit()
                                                       : static_cast<QWidget*>(form->createButton());
        // Retried because the button is disabled while a request is on its way, and a disabled
        // widget cannot keep the focus. It has to be given back once the reply is in.
        QTRY_COMPARE(QApplication::focusWidget(), expected);
        QVERIFY(expected->isVisible());
        QVERIFY(expected->isEnabled());
        // The keys reach it without a Tab first.
        if (focused == u"button"_s) {
            // Pressing Space again must send a second request, which proves that the button really
            // takes keys and does not just report the focus.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QTRY_COMPARE(rig.sent("POST", kCreate), postsBefore + 2);
        } else {
            auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(edit);
            // With everything selected the typed "7" replaces the old text, so the result is the
            // same whatever the field held.
            edit->selectAll();
            QTest::keyClicks(edit, u"7"_s);
            QCOMPARE(edit->text(), u"7"_s);
        }
    }

    // A reply that comes after the page closed shows nothing, yet the lists follow what the server now holds.
    void createReplyAfterClosing() {
        InventoryRig rig;
        FakeReply held = FakeReply::json(R"({"status":"success"})");
        held.held = true;
        rig.f.backend.on("POST", kCreate, held);
        Router& router = rig.f.bindRouter(u"/staff/home"_s);
        InventoryItemList* list = inventoryTab(rig.home());
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Content);
        QTRY_COMPARE(rig.sent("GET", kLow), 1);
        QTest::mouseClick(list->newItemButton(), Qt::LeftButton);
        QPointer<InventoryCreateScreen> form = rig.top<InventoryCreateScreen>(router);
        QVERIFY(form);
        typeInto(form->nameField(), u"Chalk"_s);
        QTest::mouseClick(form->createButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        // While the create is on its way its button is disabled, so the second click below does
        // nothing. The single POST counted at the end confirms it.
        QVERIFY(!form->createButton()->isEnabled());
        QTest::mouseClick(form->createButton(), Qt::LeftButton);
        router.pop();
        // The page is really gone before the reply arrives, so whatever handles the reply must not
        // touch the form. The rig's own pointer to the page turns null here, which keeps its
        // destructor from deleting it twice.
        delete form.data();
        rig.f.backend.releaseHeld();
        // The server accepted the item although nobody is looking at the form any more. Both lists
        // must still be read again, or they would lack an item that exists.
        QTRY_COMPARE(rig.sent("GET", kAll), 2);
        QTRY_COMPARE(rig.sent("GET", kLow), 2);
        QCOMPARE(rig.sent("POST", kCreate), 1);
        QCOMPARE(rig.snack(), QString());
    }

    void detailShowsTheItem_data() {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QStringList>("values");  // category, quantity, unit, created
        QTest::addColumn<bool>("low");
        QTest::newRow("every field") << QByteArray(kChalk)
                                     << QStringList{u"Stationery"_s, u"40 boxes"_s, u"boxes"_s,
                                                    u"2025-09-01T09:00:00"_s}
                                     << false;
        // An empty category is shown as an empty text, whereas the missing creation time becomes
        // "—". The row keeps the two cases apart.
        QTest::newRow("empty category, below the minimum")
            << QByteArray(kMarkerPens) << QStringList{QString(), u"8 pcs"_s, u"pcs"_s, u"—"_s} << true;
        // Without a unit the quantity is the bare number, with no space or dash after it. The
        // warning shows here as well, since 0 of 0 counts as low.
        QTest::newRow("nothing optional, 0 of 0")
            << QByteArray(kSpareKeys) << QStringList{u"—"_s, u"0"_s, u"—"_s, u"—"_s} << true;
    }
    void detailShowsTheItem() {
        QFETCH(QByteArray, item);
        QFETCH(bool, low);
        InventoryRig rig;
        // The reply stands under the path of item 3 whatever id the item in it has. The page asks
        // by the id it was given, so one path serves all three samples.
        rig.f.backend.on("GET", kMarkers, FakeReply::json(inventoryItem(item.constData())));
        auto* detail = new InventoryItemDetailScreen(*rig.f.container, 3);
        rig.f.showPage(detail);
        QTRY_COMPARE(detail->pager()->page(), AsyncPager::Page::Content);
        const QStringList values{detail->value(u"Category"_s), detail->value(u"Quantity"_s), detail->value(u"Unit"_s),
                                 detail->value(u"Created"_s)};
        QTEST(values, "values");
        QCOMPARE(detail->lowBanner()->isVisible(), low);
        QVERIFY(detail->addButton()->isEnabled());
        QVERIFY(detail->removeButton()->isEnabled());
        if (QByteArray(QTest::currentDataTag()) == "empty category, below the minimum") {
            saveScreenshot(&rig.f.window, u"inventory_item_detail_low"_s);
        }
    }

    void detailLoadFailureIsRetried() {
        InventoryRig rig;
        // A reply can report success and still carry no item. The page must treat "data":null as a
        // failed load with a text of its own, not as an item with empty fields.
        rig.f.backend.onSequence(
            "GET", kMarkers,
            {FakeReply::json(R"({"status":"success","data":null})"), FakeReply::json(inventoryItem(kMarkerPens))});
        auto* detail = new InventoryItemDetailScreen(*rig.f.container, 3);
        rig.f.showPage(detail);
        QTRY_COMPARE(detail->pager()->page(), AsyncPager::Page::Failure);
        QCOMPARE(detail->errorText(), u"Server returned an empty item."_s);
        QTest::mouseClick(detail->findChild<QPushButton*>(u"inventoryRetry"_s), Qt::LeftButton);
        QTRY_COMPARE(detail->pager()->page(), AsyncPager::Page::Content);
        QCOMPARE(detail->title(), u"Marker pens"_s);
    }

    // A removal is checked against the quantity shown, then sent; afterwards the item, both lists and the item's
    // history load again, and the detail page says so. A refusal by the server may come from a stale count: the
    // item is read again, and the sheet and the page show the server's count.
    void stockRemovalReloadsEverything() {
        InventoryRig rig;
        // These two replies answer the two removals that get past the sheet's own check. The
        // attempts to take 9 of 8 and later 8 of 7 are stopped in the sheet and use up none of
        // them.
        rig.f.backend.onSequence("POST", kRemove,
                                 {FakeReply::json(400, R"({"status":"error","message":"Only 7 in stock."})"),
                                  FakeReply::json(R"({"status":"success","new_quantity":4})")});
        // The first read gives 8 and the next gives 7, as if someone else had taken one in the
        // meantime. That is what makes the server refuse a removal the sheet thought possible.
        rig.f.backend.onSequence("GET", kMarkers,
                                 {FakeReply::json(inventoryItem(kMarkerPens)),
                                  FakeReply::json(inventoryItem(R"({"id":3,"item_name":"Marker pens","quantity":7,
                                      "minimum_threshold":10,"unit":"pcs"})"))});
        Router& router = rig.f.bindRouter(u"/staff/home"_s);
        InventoryHomeScreen* home = rig.home();
        InventoryItemList* list = inventoryTab(home);
        QTRY_COMPARE(list->tiles().size(), 3);
        QTRY_COMPARE(rig.sent("GET", kLow), 1);
        // A listener on the history of item 3 makes it load and load again although the History
        // tab is never opened. The subscription has to be kept in a variable for as long as the
        // reloads are counted; what the callback does is of no interest.
        Subscription history = rig.f.container->listen(
            inventoryHistoryProvider(3), [](const AsyncValue<QList<InventoryMovement>>&) {}, true);
        QTRY_COMPARE(rig.sent("GET", kMarkersHistory), 1);
        // Index 1 is the marker pens, the second of the three items, which the itemId() check
        // below confirms.
        QTest::mouseClick(list->tiles().at(1), Qt::LeftButton);
        auto* detail = rig.top<InventoryItemDetailScreen>(router);
        QVERIFY(detail);
        QCOMPARE(detail->itemId(), qint64(3));
        QTRY_COMPARE(detail->pager()->page(), AsyncPager::Page::Content);
        QTest::mouseClick(detail->removeButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.sheet());
        InventoryStockSheet* sheet = rig.sheet();
        QCOMPARE(sheet->currentLine()->text(), u"Current: 8 pcs"_s);
        QCOMPARE(sheet->performerField()->text(), u"Ada Obi"_s);
        QCOMPARE(sheet->submitButton()->text(), u"Remove stock"_s);
        QTest::keyClicks(sheet->quantityField()->lineEdit(), u"9"_s);
        QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
        // 9 is more than the 8 on show, so the sheet refuses within the click and no request goes
        // out.
        QCOMPARE(sheet->errorBanner()->text(), u"Insufficient stock. Available: 8."_s);
        QCOMPARE(rig.sent("POST", kRemove), 0);
        // The sheet grows with its banner and still shows its button.
        QTRY_VERIFY(!sheet->submitButton()->visibleRegion().isEmpty());
        saveScreenshot(&rig.f.window, u"inventory_stock_sheet"_s);

        sheet->quantityField()->setText(u"3"_s);
        // A reason made up of spaces must count as no reason. The body compared further down has
        // null there.
        sheet->reasonField()->setText(u"  "_s);
        QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet->errorBanner()->text(), u"Only 7 in stock."_s);
        QVERIFY(sheet->submitButton()->isEnabled());
        QCOMPARE(sheet->quantityField()->text(), u"3"_s);
        QCOMPARE(rig.snack(), QString());
        // Compared without a retry: by the time the server's message is up, the item has already
        // been read again. The sheet can then show the new count together with the refusal, not
        // some time after it.
        QCOMPARE(rig.sent("GET", kMarkers), 2);
        QCOMPARE(sheet->currentLine()->text(), u"Current: 7 pcs"_s);
        QTRY_COMPARE(detail->value(u"Quantity"_s), u"7 pcs"_s);
        // The next check is against the server's count.
        sheet->quantityField()->setText(u"8"_s);
        QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
        QCOMPARE(sheet->errorBanner()->text(), u"Insufficient stock. Available: 7."_s);
        QCOMPARE(rig.sent("POST", kRemove), 1);

        sheet->quantityField()->setText(u"3"_s);
        // The name filled in from the session may be cleared. It is then sent as null, not as an
        // empty string.
        sheet->performerField()->setText(QString());
        QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!rig.sheet());
        QCOMPARE(rig.body(kRemove), Json::parse(R"({"item_id":3,"quantity":3,"performed_by":null,"reason":null})"));
        QTRY_COMPARE(rig.snack(), u"Stock removed."_s);
        // Three reads: the first load, one after the refusal and one after the removal. The lists
        // and the history below come to the same number, so a refusal refreshes them as well.
        QTRY_COMPARE(rig.sent("GET", kMarkers), 3);
        QTRY_COMPARE(rig.sent("GET", kAll), 3);
        QTRY_COMPARE(rig.sent("GET", kLow), 3);
        QTRY_COMPARE(rig.sent("GET", kMarkersHistory), 3);
        // Lets the last reload settle before the count on the tab is looked at.
        QTRY_VERIFY(!rig.f.container->read(inventoryLowStockProvider).isLoading());
        QTRY_VERIFY(!home->lowStockCount()->text().isEmpty());
    }

    // A change is sent once: while it is on its way the sheet stays open (Escape, a click above it and a drag of
    // its handle leave it be, a second press sends nothing) and the page's stock buttons are disabled. A sheet
    // closed for the person meanwhile (the window's modals closed) still has its reply shown on the page: a change
    // that may have been made as a warning over the page, past a toast's time, until the next change is sent.
    void stockChangeIsSentOnce_data() {
        QTest::addColumn<QString>("dismiss");  // escape, above, drag, closed
        QTest::addColumn<QString>("ending");   // done, refused, cut
        QTest::newRow("escape") << u"escape"_s << u"done"_s;
        QTest::newRow("click above the sheet") << u"above"_s << u"done"_s;
        QTest::newRow("handle dragged down") << u"drag"_s << u"done"_s;
        QTest::newRow("closed with the window's modals") << u"closed"_s << u"done"_s;
        QTest::newRow("closed, then refused") << u"closed"_s << u"refused"_s;
        QTest::newRow("closed, then the reply cut") << u"closed"_s << u"cut"_s;
    }
    void stockChangeIsSentOnce() {
        QFETCH(QString, dismiss);
        QFETCH(QString, ending);
        const bool refused = ending == u"refused"_s;
        InventoryRig rig;
        const QString add = u"/admin/inventory/add-stock"_s;
        FakeReply reply = refused ? FakeReply::json(400, R"({"status":"error","message":"Stock is being counted."})")
                                  : FakeReply::json(R"({"status":"success"})");
        // For "cut" the connection ends without a reply, so the page cannot know whether the stock
        // was changed. The other endings get a whole reply.
        reply.drop = ending == u"cut"_s ? FakeReply::Drop::BeforeReply : FakeReply::Drop::None;
        // Holding the reply keeps the change on its way while the test tries to get rid of the
        // sheet.
        reply.held = true;
        rig.f.backend.on("POST", add, reply);
        // The second read gives 58, which is 8 + 50. The refused case gets the same number, where
        // it stands for a server count that differs from the one on the page.
        rig.f.backend.onSequence("GET", kMarkers,
                                 {FakeReply::json(inventoryItem(kMarkerPens)),
                                  FakeReply::json(inventoryItem(R"({"id":3,"item_name":"Marker pens","quantity":58,
                                      "minimum_threshold":10,"unit":"pcs"})"))});
        auto* detail = new InventoryItemDetailScreen(*rig.f.container, 3);
        rig.f.showPage(detail);
        QTRY_COMPARE(detail->pager()->page(), AsyncPager::Page::Content);
        QTest::mouseClick(detail->addButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.sheet());
        // A guarded pointer, because in the "closed" rows the sheet goes away while the test still
        // runs.
        QPointer<InventoryStockSheet> sheet = rig.sheet();
        QTest::keyClicks(sheet->quantityField()->lineEdit(), u"50"_s);
        QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        QVERIFY(sheet->isBusy());

        if (dismiss == u"escape"_s) {
            QTest::keyClick(sheet, Qt::Key_Escape);
        } else if (dismiss == u"above"_s) {
            // The sheet's widget reaches above its panel, so a point 10 pixels from its top,
            // halfway across, falls outside the panel.
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(sheet->width() / 2, 10));
        } else if (dismiss == u"drag"_s) {
            QWidget* handle = sheet->dragHandle();
            const QPoint start = handle->rect().center();
            // Three quarters of the panel's height is a long pull, so a sheet that stays open does
            // so because it is busy and not because the drag was too short.
            const QPoint end = start + QPoint(0, sheet->panel()->height() * 3 / 4);
            QTest::mousePress(handle, Qt::LeftButton, {}, start);
            QTest::mouseMove(handle, end);
            QTest::mouseRelease(handle, Qt::LeftButton, {}, end);
        } else {
            // Closing the window's modals goes past the sheet's refusal to be dismissed while
            // busy. The returned number shows that exactly one was open.
            QCOMPARE(ModalOverlay::closeAll(&rig.f.window), 1);
        }
        const bool closed = dismiss == u"closed"_s;
        QCOMPARE(rig.sheet() != nullptr, !closed);
        // The page's buttons stay disabled even when the sheet is gone, because it is the change
        // on its way that locks them and not the open sheet. A second sheet could otherwise send a
        // second change.
        QVERIFY(!detail->addButton()->isEnabled());
        QVERIFY(!detail->removeButton()->isEnabled());
        if (closed) {
            QTest::mouseClick(detail->addButton(), Qt::LeftButton);
            QVERIFY(!rig.sheet());
        } else {
            QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
        }

        rig.f.backend.releaseHeld();
        // The buttons come back when the reply has been dealt with, so this wait marks the end of
        // the change for all the rows.
        QTRY_VERIFY(detail->addButton()->isEnabled());
        QVERIFY(detail->removeButton()->isEnabled());
        QCOMPARE(rig.sent("POST", add), 1);
        if (refused) {
            // The refusal may come from a stale count: the page shows the server's.
            QTRY_COMPARE(rig.snack(), u"Stock is being counted."_s);
            QVERIFY(rig.f.snacks->isErrorShown());
            QCOMPARE(rig.sent("GET", kMarkers), 2);
            QTRY_COMPARE(detail->value(u"Quantity"_s), u"58 pcs"_s);
            // A refusal is a definite answer: nothing was changed, so the standing warning would
            // be wrong here.
            QVERIFY(!detail->writeWarning()->isVisible());
            return;
        }
        if (ending == u"cut"_s) {
            WriteWarning* warning = detail->writeWarning();
            QVERIFY(warning->isVisible());
            QCOMPARE(warning->text(),
                     u"The server closed the connection before the reply was complete. The change may "
                     u"have been made. Check the item's count before trying again."_s);
            QCOMPARE(rig.snack(), QString());
            QCOMPARE(rig.sent("GET", kMarkers), 2);
            QTRY_COMPARE(detail->value(u"Quantity"_s), u"58 pcs"_s);
            using namespace std::chrono_literals;
            // Moves the test clock on by 6 seconds, past the time a toast stays. The warning has
            // to outlast it, because the person must not miss that the change may have gone
            // through.
            rig.f.clock->advance(6s);
            QVERIFY(warning->isVisible());
            saveScreenshot(&rig.f.window, u"inventory_stock_may_have_been_made"_s);

            // Replaces the held and cut reply, so the next change is answered at once.
            rig.f.backend.on("POST", add, FakeReply::json(R"({"status":"success"})"));
            QTest::mouseClick(detail->addButton(), Qt::LeftButton);
            QTRY_VERIFY(rig.sheet());
            // Opening the sheet again does not remove the warning. It goes when the next change is
            // sent, which the check right after the click sees before any wait for the reply.
            QVERIFY(warning->isVisible());
            QTest::keyClicks(rig.sheet()->quantityField()->lineEdit(), u"2"_s);
            QTest::mouseClick(rig.sheet()->submitButton(), Qt::LeftButton);
            QVERIFY(!warning->isVisible());
            QTRY_COMPARE(rig.snack(), u"Stock added."_s);
            QVERIFY(!warning->isVisible());
            return;
        }
        QTRY_VERIFY(!rig.sheet());
        QTRY_COMPARE(detail->value(u"Quantity"_s), u"58 pcs"_s);
        QCOMPARE(rig.snack(), u"Stock added."_s);
    }

    // After a refusal, its own or the server's, the focus is still in the sheet (its own: in the quantity; the
    // server's: back on the button that sent it, once the sheet is no longer busy), Tab stays there and Escape closes
    // it; the next removal is then sent as any other.
    void stockSheetKeepsTheFocusAfterARefusal() {
        InventoryRig rig;
        // One refusal and one success are enough. The attempts to take 50 of 8 are stopped in the
        // sheet, so the two requests counted at the end are the refused 3 and the accepted 3.
        rig.f.backend.onSequence("POST", kRemove,
                                 {FakeReply::json(400, R"({"status":"error","message":"Only 7 in stock."})"),
                                  FakeReply::json(R"({"status":"success","new_quantity":5})")});
        auto* detail = new InventoryItemDetailScreen(*rig.f.container, 3);
        rig.f.showPage(detail);
        rig.f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        QTRY_COMPARE(detail->pager()->page(), AsyncPager::Page::Content);
        QTest::mouseClick(detail->removeButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.sheet());
        QPointer<InventoryStockSheet> sheet = rig.sheet();
        // The sheet opens with the focus in the quantity, so the person can type straight away.
        QTRY_COMPARE(QApplication::focusWidget(), sheet->quantityField()->lineEdit());
        QTest::keyClicks(sheet->quantityField()->lineEdit(), u"50"_s);
        QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
        QCOMPARE(sheet->errorBanner()->text(), u"Insufficient stock. Available: 8."_s);
        QTRY_COMPARE(QApplication::focusWidget(), sheet->quantityField()->lineEdit());
        // Its own refusal pressed by keyboard takes the focus from the button to the quantity.
        pressWithKeyboard(sheet->submitButton());
        QCOMPARE(sheet->errorBanner()->text(), u"Insufficient stock. Available: 8."_s);
        QTRY_COMPARE(QApplication::focusWidget(), sheet->quantityField()->lineEdit());

        sheet->quantityField()->setText(u"3"_s);
        sheet->submitButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(sheet->submitButton(), Qt::Key_Space);
        QTRY_COMPARE(sheet->errorBanner()->text(), u"Only 7 in stock."_s);
        // The button was disabled while the sheet was busy and lost the focus then. It must get it
        // back, or the next key would go to nothing or to the page below.
        QTRY_COMPARE(QApplication::focusWidget(), sheet->submitButton());
        // Several Tabs in a row, with a check after each, show that the focus goes round inside
        // the sheet and does not slip out to the page behind it.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
        }
        // Escape works again because the sheet is no longer busy. stockChangeIsSentOnce shows the
        // opposite, a busy sheet that stays.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!rig.sheet());
        QVERIFY(detail->isVisible());

        QTest::mouseClick(detail->removeButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.sheet());
        // This is a new sheet. The pointer to the first one is of no use after Escape has closed
        // it.
        sheet = rig.sheet();
        QTest::keyClicks(sheet->quantityField()->lineEdit(), u"3"_s);
        QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!rig.sheet());
        QCOMPARE(rig.sent("POST", kRemove), 2);
        QTRY_COMPARE(rig.snack(), u"Stock removed."_s);
    }

    // A change whose reply never came is not shown as a refusal: the sheet stays busy (a second press sends
    // nothing) until the item has been read again, then shows the server's count and says the change may have been
    // made. When that count cannot be read, the next press reads it instead of sending. Only then can the person
    // send again, or close the sheet with Escape.
    void stockChangeWhoseReplyNeverCame_data() {
        QTest::addColumn<bool>("countReadAtOnce");
        QTest::newRow("count read at once") << true;
        QTest::newRow("count unreadable at first") << false;
    }
    void stockChangeWhoseReplyNeverCame() {
        QFETCH(bool, countReadAtOnce);
        InventoryRig rig;
        const QString add = u"/admin/inventory/add-stock"_s;
        // Cut after the status line: the change reached the server, its reply did not come back whole.
        FakeReply cut = FakeReply::json(R"({"status":"success","message":"Stock updated."})");
        cut.drop = FakeReply::Drop::MidBody;
        rig.f.backend.onSequence("POST", add, {cut, FakeReply::json(R"({"status":"success"})")});
        const FakeReply applied = FakeReply::json(inventoryItem(R"({"id":3,"item_name":"Marker pens","quantity":58,
            "minimum_threshold":10,"unit":"pcs"})"));
        FakeReply reread =
            countReadAtOnce ? applied : FakeReply::json(500, R"({"status":"error","message":"Database is busy."})");
        // Holding the second read shows the time between the lost reply and the new count, in
        // which the sheet must stay locked.
        reread.held = true;
        // The first reply opens the page and the second answers the read after the lost reply. The
        // third is needed only when that second read failed, and gives 58, that is 8 + 50.
        rig.f.backend.onSequence("GET", kMarkers, {FakeReply::json(inventoryItem(kMarkerPens)), reread, applied});
        auto* detail = new InventoryItemDetailScreen(*rig.f.container, 3);
        rig.f.showPage(detail);
        rig.f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        QTRY_COMPARE(detail->pager()->page(), AsyncPager::Page::Content);
        QTest::mouseClick(detail->addButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.sheet());
        QPointer<InventoryStockSheet> sheet = rig.sheet();
        QTest::keyClicks(sheet->quantityField()->lineEdit(), u"50"_s);
        sheet->submitButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(sheet->submitButton(), Qt::Key_Space);

        // The reply is lost; the item is being read again: nothing can be sent meanwhile.
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        QVERIFY(sheet->isBusy());
        QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
        QVERIFY(!detail->addButton()->isEnabled());
        rig.f.backend.releaseHeld();
        QTRY_VERIFY(!sheet->isBusy());
        QCOMPARE(rig.sent("POST", add), 1);
        QVERIFY(sheet->errorBanner()->isVisible());
        QVERIFY2(sheet->errorBanner()->text().contains(u"The change may have been made."_s),
                 qPrintable(sheet->errorBanner()->text()));
        // Back on the button pressed, once the busy state that disabled it has ended.
        QTRY_COMPARE(QApplication::focusWidget(), sheet->submitButton());
        if (!countReadAtOnce) {
            // The page's read failed too: its failure takes the item's place, and the warning stays over it.
            QCOMPARE(detail->pager()->page(), AsyncPager::Page::Failure);
            QVERIFY(detail->writeWarning()->isVisible());
            // As long as the count is unknown the button reads the item instead of sending.
            // Sending blind could add the same 50 twice.
            QVERIFY(!sheet->knowsTheCount());
            QVERIFY2(sheet->errorBanner()->text().endsWith(u"The item's count could not be read: Database is busy. "
                                                           u"Press Add stock to read it before trying again."_s),
                     qPrintable(sheet->errorBanner()->text()));
            // The button has the focus, so Space presses it. The read count goes to 3 while the
            // POSTs stay at 1, which proves that this press read the item and sent nothing.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QTRY_COMPARE(rig.sent("GET", kMarkers), 3);
            QTRY_VERIFY(!sheet->isBusy());
            QCOMPARE(rig.sent("POST", add), 1);
        }
        QVERIFY(sheet->knowsTheCount());
        QCOMPARE(sheet->currentLine()->text(), u"Current: 58 pcs"_s);
        QCOMPARE(sheet->errorBanner()->text().endsWith(
                     u"The change may have been made. Check the item's count before trying again."_s),
                 true);
        QTRY_COMPARE(detail->value(u"Quantity"_s), u"58 pcs"_s);
        // The typed 50 is still there, so the person can repeat the change once the count shows
        // whether that is needed.
        QCOMPARE(sheet->quantityField()->text(), u"50"_s);
        saveScreenshot(&rig.f.window, u"inventory_stock_reply_lost"_s);

        if (countReadAtOnce) {
            // Seen the count, the person may send the change again.
            sheet->submitButton()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(sheet->submitButton(), Qt::Key_Space);
            QTRY_VERIFY(!rig.sheet());
            // The second POST is the person's own choice after seeing 58. The program does not
            // repeat a change by itself.
            QCOMPARE(rig.sent("POST", add), 2);
            QTRY_COMPARE(rig.snack(), u"Stock added."_s);
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!rig.sheet());
            QCOMPARE(rig.sent("POST", add), 1);
            QVERIFY(detail->addButton()->isEnabled());
        }
    }

    // A detail page that goes away takes its stock sheet with it, busy or not: nothing is left spinning over the
    // next page, and the window takes input again.
    void stockSheetClosesWithItsPage_data() {
        QTest::addColumn<bool>("busy");
        QTest::newRow("idle") << false;
        QTest::newRow("busy") << true;
    }
    void stockSheetClosesWithItsPage() {
        QFETCH(bool, busy);
        InventoryRig rig;
        FakeReply held = FakeReply::json(R"({"status":"success","new_quantity":5})");
        // The same reply serves both rows: held back for the busy one, given at once for the idle
        // one.
        held.held = busy;
        rig.f.backend.on("POST", kRemove, held);
        auto* detail = new InventoryItemDetailScreen(*rig.f.container, 3);
        rig.f.showPage(detail);
        QTRY_COMPARE(detail->pager()->page(), AsyncPager::Page::Content);
        QTest::mouseClick(detail->removeButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.sheet());
        InventoryStockSheet* sheet = rig.sheet();
        QTest::keyClicks(sheet->quantityField()->lineEdit(), u"3"_s);
        if (busy) {
            QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
            QTRY_COMPARE(rig.f.backend.heldCount(), 1);
            QVERIFY(sheet->isBusy());
        }
        // Gone as the router removes a page: later.
        rig.f.page = nullptr;
        detail->deleteLater();
        // Retried because deleteLater() does its work when the event loop runs, and the sheet goes
        // together with the page.
        QTRY_VERIFY(!ModalOverlay::hasOpen(&rig.f.window));
        // In the busy row the reply arrives now, with page and sheet both gone, and must do no
        // harm.
        rig.f.backend.releaseHeld();

        auto* next = new InventoryItemDetailScreen(*rig.f.container, 3);
        rig.f.showPage(next);
        QTRY_COMPARE(next->pager()->page(), AsyncPager::Page::Content);
        QTRY_VERIFY(next->removeButton()->isEnabled());
        QTest::mouseClick(next->removeButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.sheet());
        QTest::keyClicks(rig.sheet()->quantityField()->lineEdit(), u"2"_s);
        QTest::mouseClick(rig.sheet()->submitButton(), Qt::LeftButton);
        // The busy row sent one removal from the first page and one from this one, making 2. In
        // the idle row the first sheet sent nothing, so it is 1.
        QTRY_COMPARE(rig.sent("POST", kRemove), busy ? 2 : 1);
        // The busy row's reply is still registered as held, so the second removal waits as well
        // and has to be let go separately.
        if (busy) {
            QTRY_COMPARE(rig.f.backend.heldCount(), 1);
            rig.f.backend.releaseHeld();
        }
        QTRY_VERIFY(!rig.sheet());
        QTRY_COMPARE(rig.snack(), u"Stock removed."_s);
    }

    // At the window's largest and smallest sizes every text is whole or ends in "…", the low-stock count sits
    // right after its label, and the history's item list opens at most 360 high however many items it holds,
    // with its scroll arrows off its rows.
    void inventoryPictures_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("400x600") << QSize(400, 600);
    }
    void inventoryPictures() {
        QFETCH(QSize, size);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        InventoryRig rig;
        rig.f.backend.on("GET", kAll, FakeReply::json(manyInventoryItems(30)));
        // Replaces the rig's 900 by 800 before the page is built, so the page is laid out at the
        // tested size from the start.
        rig.f.window.resize(size);
        InventoryHomeScreen* home = rig.home();
        QTRY_VERIFY(home->lowStockCount()->isVisible());
        QTRY_COMPARE(inventoryTab(home)->tiles().size(), 30);
        // The count follows the label, the two centred in the tab together.
        QTabBar* bar = home->tabs()->tabBar();
        const QRect tab = bar->tabRect(int(InventoryHomeScreen::Tab::LowStock));
        const QRect pill(home->lowStockCount()->mapTo(bar, QPoint(0, 0)), home->lowStockCount()->size());
        // If label (w), gap (g) and count (p) are centred together, the count starts (w + g - p) /
        // 2 right of the tab's centre. With w 60, g 6 and p 20 that is 23 pixels. The limit of w /
        // 2 + 12 would be 42 here, so a count pushed to the tab's far edge fails.
        const int label = bar->fontMetrics().horizontalAdvance(u"Low Stock"_s);
        QVERIFY2(pill.left() > tab.center().x() && pill.left() <= tab.center().x() + label / 2 + 12,
                 qPrintable(u"count at %1 in a tab from %2 to %3"_s.arg(pill.left()).arg(tab.left()).arg(tab.right())));
        QVERIFY(tab.contains(pill));
        QVERIFY(!saveScreenshot(&rig.f.window, u"inventory_tabs_"_s + tag).isNull());
        QStringList cut = textsCutWithoutEllipsis(&rig.f.window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));

        home->setTab(InventoryHomeScreen::Tab::History);
        auto* history = qobject_cast<InventoryHistoryScreen*>(home->page());
        QVERIFY(history);
        QTRY_COMPARE(history->pager()->page(), AsyncPager::Page::Content);
        // Index 2 is the third item, the one with id 3, whose history the rig has a reply for.
        // Another row would ask for a path this test has not set up.
        history->picker()->setCurrentIndex(2);
        // Setting the index from code does not count as a choice by the person, so the signal the
        // screen acts on is sent by hand.
        Q_EMIT history->picker()->activated(2, history->picker()->items().at(2));
        QTRY_COMPARE(history->list()->pager()->page(), AsyncPager::Page::Content);
        QVERIFY(!saveScreenshot(&rig.f.window, u"inventory_history_"_s + tag).isNull());
        cut = textsCutWithoutEllipsis(&rig.f.window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));

        QComboBox* box = history->picker()->comboBox();
        // The drop-down's list lives in a window of its own. Its height and place are those of
        // that window, not of the view inside it.
        QWidget* popup = box->view()->window();
        PopupHeights heights;
        // Installed before the popup opens, since the first height it appears with is the one in
        // question.
        popup->installEventFilter(&heights);
        box->showPopup();
        QTRY_VERIFY(popup->isVisible());
        runPendingLayouts();
        const QRect picker(history->picker()->mapToGlobal(QPoint(0, 0)), history->picker()->size());
        // The lower limit matters too: with 30 items a list under 300 would show far fewer rows
        // than it has room for.
        QVERIFY2(popup->height() <= 360 && popup->height() >= 300, qPrintable(QString::number(popup->height())));
        // Never drawn taller first: the scroll arrow of a taller list would show over the page below.
        QVERIFY2(heights.largest <= 360, qPrintable(QString::number(heights.largest)));
        // Both rectangles are in screen coordinates. The list may open below the picker or, where
        // there is no room, above it, but must not cover it.
        QVERIFY(popup->geometry().top() > picker.bottom() || popup->geometry().bottom() < picker.top());
        // The chosen row has to be in view when the list opens, without scrolling to find it.
        QVERIFY(box->view()->visualRect(box->view()->currentIndex()).intersects(box->view()->viewport()->rect()));
        // The list's scroll arrows sit in strips of their own inside it, off the rows, on the list's own colour: a
        // strip the list window leaves to the page's colour shows, on a desktop, the page under it with the arrow
        // on top.
        const QImage painted = popup->grab().toImage();
        int arrows = 0;
        for (const QWidget* child : popup->findChildren<QWidget*>()) {
            // findChildren() goes down through all levels, so this keeps only the popup's direct,
            // visible children other than the view. What remains are the strips with the scroll
            // arrows.
            if (child->parentWidget() != popup || child == box->view() || !child->isVisible()) {
                continue;
            }
            ++arrows;
            QVERIFY(!child->geometry().isEmpty());
            QVERIFY(popup->rect().contains(child->geometry()));
            QVERIFY(!child->geometry().intersects(box->view()->geometry()));
            QVERIFY(!showsColor(painted, popup, child, Theme::colors().surface));
        }
        // Without this the loop would pass just as well if it had found no strip to check.
        QVERIFY(arrows > 0);
        box->hidePopup();
    }

    // Rows with and without the "Low stock" pill put their category at one height, and scrolled to the end the
    // floating "New item" leaves the last row's quantity clear, for a list longer than the page and one that fits.
    void itemRowsLineUp_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("count");
        QTest::newRow("1280x800, 30 items") << QSize(1280, 800) << 30;
        // Six items at the large size and four at the small one are the lists that fit the page;
        // the 30 items are longer than it.
        QTest::newRow("1280x800, 6 items") << QSize(1280, 800) << 6;
        QTest::newRow("400x600, 30 items") << QSize(400, 600) << 30;
        QTest::newRow("400x600, 4 items") << QSize(400, 600) << 4;
    }
    void itemRowsLineUp() {
        QFETCH(QSize, size);
        QFETCH(int, count);
        InventoryRig rig;
        rig.f.backend.on("GET", kAll, FakeReply::json(manyInventoryItems(count)));
        rig.f.window.resize(size);
        InventoryHomeScreen* home = rig.home();
        InventoryItemList* list = inventoryTab(home);
        QTRY_COMPARE(list->tiles().size(), count);
        runPendingLayouts();
        QMap<bool, int> categoryAt;  // by whether the row shows the pill
        for (const InventoryTile* tile : list->tiles()) {
            const auto* category = tile->findChild<QLabel*>(u"tileSubtitle"_s);
            QVERIFY(category);
            const int y = category->mapTo(tile, QPoint(0, 0)).y();
            // For the first row of each kind the default value is its own height, so the
            // comparison passes and the height is stored. Later rows of that kind must then match
            // it.
            QCOMPARE(categoryAt.value(tile->showsLowPill(), y), y);
            categoryAt[tile->showsLowPill()] = y;
        }
        // Makes sure that rows with and without the pill were both seen. Even the shortest list of
        // four has one low item, number 3.
        QCOMPARE(categoryAt.size(), 2);
        QCOMPARE(categoryAt.value(true), categoryAt.value(false));

        // Scrolled to the end, and brought into view by Tab as the root view does for the focused widget.
        keepFocusInView(&rig.f.window);
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        // From the tile the steps go up through the content widget and the viewport to the scroll
        // area. One more layer around the tiles would break this chain, which the check below
        // reports.
        auto* scroll = qobject_cast<QScrollArea*>(list->tiles().last()->parentWidget()->parentWidget()->parentWidget());
        QVERIFY(scroll);
        QScrollBar* bar = scroll->verticalScrollBar();
        for (const bool byTab : {false, true}) {
            // The second round starts from the top, so the last row can come into view only
            // through the focus moving to it.
            bar->setValue(byTab ? 0 : bar->maximum());
            if (byTab) {
                // The focus starts on the row before the last, so that a single Tab reaches the
                // last one.
                list->tiles().at(count - 2)->setFocus(Qt::TabFocusReason);
                QTest::keyClick(list->tiles().at(count - 2), Qt::Key_Tab);
                QVERIFY(list->tiles().last()->hasFocus());
            }
            runPendingLayouts();
            QCoreApplication::processEvents();
            const auto* quantity = list->tiles().last()->findChild<QLabel*>(u"tileQuantity"_s);
            // The quantity is mapped into the list's coordinates, while the button's geometry is
            // in those of its parent. The two can be compared as long as the button is a direct
            // child of the list.
            const QRect shown(quantity->mapTo(list, QPoint(0, 0)), quantity->size());
            const QRect button = list->newItemButton()->geometry();
            QVERIFY2(list->rect().contains(shown) && !button.intersects(shown),
                     qPrintable(u"%1: the quantity at y %2 to %3, the button from y %4"_s
                                    .arg(byTab ? u"by Tab"_s : u"at the end"_s)
                                    .arg(shown.top())
                                    .arg(shown.bottom())
                                    .arg(button.top())));
        }
    }

    // Nothing chosen at first; a chosen item shows its stock, its movements and their export; an item that leaves
    // the list is let go, and chosen again when it comes back.
    void historyFollowsTheChosenItem() {
        InventoryRig rig;
        InventoryHomeScreen* home = rig.home();
        home->setTab(InventoryHomeScreen::Tab::History);
        auto* tab = qobject_cast<InventoryHistoryScreen*>(home->page());
        QVERIFY(tab);
        QTRY_COMPARE(tab->pager()->page(), AsyncPager::Page::Content);
        QCOMPARE(tab->picker()->currentText(), QString());
        QVERIFY(!tab->stockCard()->isVisible());
        QCOMPARE(tab->placeholder()->message(), u"Select an item to view its history."_s);
        // An entry carries name and id, and the category only if it has one: both the empty one of
        // the marker pens and the missing one of the spare keys leave the ending off.
        QCOMPARE(tab->picker()->items(), (QStringList{u"Chalk, white (ID: 1) - Stationery"_s, u"Marker pens (ID: 3)"_s,
                                                      u"Spare keys (ID: 9)"_s}));
        tab->picker()->setCurrentIndex(1);
        Q_EMIT tab->picker()->activated(1, tab->picker()->items().at(1));
        // Compared at once, before the movements have loaded: the stock comes from the item
        // already in the list and not from the history request.
        QCOMPARE(tab->stockText(), u"8 pcs"_s);
        QVERIFY(tab->lowPill()->isVisible());
        InventoryHistoryList* list = tab->list();
        QVERIFY(list);
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Content);
        QCOMPARE(list->header()->title(), u"2 MOVEMENTS"_s);
        const QList<InventoryMovementRow*> rows = list->rows();
        QCOMPARE(rows.size(), 2);
        // The balance line runs from the old quantity to the new one, 18 to 8, while the second
        // line shows the size of the change, 10, without a sign. The direction is told by the
        // words "Stock removed".
        QCOMPARE(rows[0]->lines(),
                 (QStringList{u"Stock removed"_s, u"10"_s, u"2026-01-13T11:30:00"_s, u"Balance  18  →  8"_s,
                              u"By: Musa Bello"_s, u"Reason: Issued to JS1"_s}));
        // Three lines instead of six: the empty time, the missing performer and the missing reason
        // leave no blank or half-filled line behind.
        QCOMPARE(rows[1]->lines(), (QStringList{u"Stock added"_s, u"18"_s, u"Balance  0  →  18"_s}));
        saveScreenshot(&rig.f.window, u"inventory_history_tab"_s);

        QTest::mouseClick(list->exportButton()->button(), Qt::LeftButton);
        QTRY_COMPARE(rig.snack(), u"History exported."_s);
        // The item's name becomes part of the file name, with its space turned into an underscore.
        const QString file = rig.exports().filePath(u"20241003090540-inventory_history_Marker_pens.csv"_s);
        QCOMPARE(rig.opener->opened, QStringList{file});
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The whole file is compared, including the line end after the last row. The older
        // movement's three empty values show as the commas at its end.
        QCOMPARE(written.readAll(),
                 QByteArray("\xEF\xBB\xBFmovement_type,previous_quantity,quantity_changed,new_quantity,reason,"
                            "performed_by,created_at\nSTOCK_OUT,18,10,8,Issued to JS1,Musa Bello,2026-01-13T11:30:00\n"
                            "STOCK_IN,0,18,18,,,\n"));

        // Item 3 is missing from the new list, so a history left on screen would belong to an item
        // that can no longer be picked.
        rig.f.backend.on("GET", kAll, FakeReply::json(inventoryList({kChalk})));
        rig.f.container->invalidate(inventoryItemsProvider);
        QTRY_VERIFY(tab->placeholder()->isVisible());
        QVERIFY(!tab->list());
        QCOMPARE(tab->picker()->currentText(), QString());
        // Nothing is clicked after this. The tab must have kept the earlier choice and take it up
        // again as soon as item 3 is back.
        rig.f.backend.on("GET", kAll, FakeReply::json(inventoryList({kChalk, kMarkerPens})));
        rig.f.container->invalidate(inventoryItemsProvider);
        QTRY_VERIFY(tab->list());
        QCOMPARE(tab->picker()->currentText(), u"Marker pens (ID: 3)"_s);
    }

    void historyCountsTheMovements_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("header");
        QTest::newRow("none") << QByteArray(R"({"status":"success","data":[]})") << u"NO MOVEMENTS"_s;
        // The type is in small letters on purpose, and the balance is below zero. Such a movement
        // must still be shown and counted, not dropped or treated as an error.
        QTest::newRow("one") << QByteArray(R"({"status":"success","data":[{"movement_type":"stock_in",
            "previous_quantity":1,"quantity_changed":2,"new_quantity":-1}]})")
                             << u"1 MOVEMENT"_s;
    }
    void historyCountsTheMovements() {
        QFETCH(QByteArray, reply);
        InventoryRig rig;
        rig.f.backend.on("GET", kMarkersHistory, FakeReply::json(reply));
        // The list is used on its own, with the id and name the History tab would give it, so the
        // picker plays no part in this test.
        auto* list = new InventoryHistoryList(*rig.f.container, 3, u"Marker pens"_s);
        rig.f.showPage(list);
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Content);
        QTEST(list->header()->title(), "header");
        const bool empty = list->rows().isEmpty();
        // As with the item lists, the export button exists only when there is something to export.
        QCOMPARE(list->exportButton() != nullptr, !empty);
        QCOMPARE(list->emptyState()->isVisible(), empty);
        if (!empty) {
            // Only the exact "STOCK_IN" adds stock.
            QCOMPARE(list->rows().first()->lines().first(), u"Stock removed"_s);
            QVERIFY(list->rows().first()->findChild<QWidget*>(u"arrowOut"_s));
        }
    }
};

// Provides the main function, with a QApplication because the tests use widgets. The include after
// it is needed since the Q_OBJECT class is defined in this .cpp file, so its generated code has to
// be compiled here too.
QTEST_MAIN(TstInventoryScreens)
#include "tst_inventory_screens.moc"
