// The bell, the list page and the detail sheet, driven as a person would against the fake backend.

#include <QFile>
#include <QtTest>

#include "core/auth/router/router_view.h"
#include "core/desktop/desktop_providers.h"
#include "core/notifications/notification_providers.h"
#include "core/notifications/widgets/notification_attachments.h"
#include "core/notifications/widgets/notification_bell.h"
#include "core/notifications/widgets/notification_detail_sheet.h"
#include "core/notifications/widgets/notification_report_button.h"
#include "core/notifications/widgets/notification_style.h"
#include "core/notifications/widgets/notification_tile.h"
#include "core/notifications/widgets/notifications_screen.h"
#include "core/ui/count_badge.h"
#include "core/ui/error_pane.h"
#include "core/ui/page_scaffold.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"
#include "tests/support/fake_platform.h"
#include "tests/support/text_fit.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// Each test except styles() builds a Fixture, scripts backend replies by method and path, then
// clicks or presses keys and checks the widgets, the router, the snack bar or the request log. A
// reply can be scripted again in mid-test, and the new one answers the next request, so the order
// is script, trigger, wait. Replies arrive through the event loop: results that depend on one are
// polled with the QTRY macros, while plain comparisons right after a click check what must happen
// at once. Some replies are delayed on purpose so that the state in between can be seen.
const QString kList = u"/admin/push/notifications"_s;
const QString kCount = u"/admin/push/notifications/unread-count"_s;

// Takes the rows as a JSON array, so Json::array() gives the empty list. The malformed list
// further down is written out by hand instead of going through here.
QByteArray listReply(const Json& items) {
    return QByteArray::fromStdString(Json{{"success", true}, {"data", items}}.dump());
}

// The body is built from the title, so "Fee reminder" gets "Fee reminder in full.", and the
// creation time is fixed at 08:30. Tests compare with both: the tile's "30 min ago" and the
// sheet's "8:30 AM" come from that time. The defaults give a notification without a link or extra
// data.
Json item(int id, const std::string& title, const std::string& category, bool read, const std::string& route = "",
          Json payload = Json::object()) {
    return Json{{"id", id},
                {"title", title},
                {"body", title + " in full."},
                {"category", category},
                {"route", route},
                {"created_at", "2026-01-05T08:30:00+01:00"},
                {"is_read", read},
                {"payload", std::move(payload)}};
}

// A signed-in session, a router over the list page and stand-in workspaces bound as the root navigator, and
// the document folders and file opener as doubles.
struct Fixture {
    // Both doubles are declared before f because f's initializer copies them into the provider
    // overrides. Members are initialised in the order of declaration, so moving these two below f
    // would hand over pointers that are not built yet.
    std::shared_ptr<TestFolders> folders = std::make_shared<TestFolders>();
    std::shared_ptr<FakeFileOpener> opener = std::make_shared<FakeFileOpener>();
    // The fixture keeps the concrete types and the container gets the same objects as interfaces.
    // A test can therefore read opener->opened or set opener->result on the very opener that the
    // widgets use.
    AuthScreenFixture f{{foldersProvider.overrideWithValue(std::shared_ptr<Folders>(folders)),
                         fileOpenerProvider.overrideWithValue(std::shared_ptr<FileOpener>(opener))}};
    std::unique_ptr<Router> router;
    // Built on the router and handed to f.showPage(). It is torn down through f.page in the
    // destructor, not through this pointer.
    RouterView* view = nullptr;
    // One entry for each lesson plan page built: the plan's id and the review flag. Comparing the
    // whole list shows both the arguments and that the page was built once.
    QList<std::pair<qint64, bool>> lessonPlansOpened;

    // The shell name is stored with the session and also picks the start page: "parent" leads to
    // /parent/home. Only the parent and staff homes have routes below, so another name would have
    // no page to start on.
    explicit Fixture(const QString& shell = u"parent"_s) {
        f.storage->setEntry(TokenStore::kToken, u"h.eyJ1c2VyX2lkIjozfQ.s"_s);
        f.storage->setEntry(TokenStore::kShell, shell);
        // Stamped from the fixture's own clock, not the system's, so the session has been idle for
        // no time at all when the test begins. The three entries are in storage before settle()
        // lets start-up work run.
        f.storage->setEntry(TokenStore::kLastActive, TokenStore::formatLastActive(f.clock->now()));
        f.settle();
        // Defaults for requests that a test may cause without caring about them. A test overrides
        // them by scripting the exact path, as the refused "read-all" does against the wildcard
        // here.
        f.backend.on("GET", kCount, FakeReply::json(R"({"success": true, "count": 0})"));
        f.backend.on("POST", u"/admin/push/notifications/*"_s, FakeReply::ok());

        // The route builders capture this and run whenever a page is needed, so the fixture must
        // stay where it was built for as long as the router lives.
        QList<Route> routes{{u"/notifications"_s, [this](ProviderContainer& c, const RouteState&) -> QWidget* {
                                 return new NotificationsScreen(c,
                                                                [this](ProviderContainer&, qint64 plan, bool review) {
                                                                    lessonPlansOpened.append({plan, review});
                                                                    auto* page = new QWidget;
                                                                    page->setObjectName(u"lessonPlanPage"_s);
                                                                    return page;
                                                                });
                             }}};
        for (const QString& path : {u"/staff/home"_s, u"/parent/home"_s}) {
            // path is captured by value because the builder runs after the loop variable is gone.
            // The page carries its path as object name.
            routes.append({path, [path](ProviderContainer&, const RouteState&) -> QWidget* {
                               auto* page = new QWidget;
                               page->setObjectName(path);
                               return page;
                           }});
        }
        // The callback answers with no location for every state, so navigation ends where the test
        // or the widget sends it.
        router = std::make_unique<Router>(routes, [](const RouteState&) { return std::optional<QString>(); });
        // The home page is put in place before a test pushes the list, so the list has something
        // beneath it: Back has a page to return to and canPop() is true.
        router->go(u"/"_s + shell + u"/home"_s);
        // The key lives outside the fixture, so each fixture binds its own navigator and the
        // destructor takes it away again before the router dies. Otherwise the key would be left
        // pointing at a destroyed navigator.
        rootNavigatorKey.bind(&router->navigator());
        view = new RouterView(*router, *f.container);
        f.window.resize(480, 720);
        f.showPage(view);
    }
    // The order matters. Open sheets go first, also for tests that end with one open, then the
    // page, which was built on the router, and then the key while the navigator still exists.
    // f.page is cleared so that nothing reaches the deleted page through it. The router itself
    // goes afterwards, with the members.
    ~Fixture() {
        ModalOverlay::closeAll(&f.window);
        delete f.page;
        f.page = nullptr;
        rootNavigatorKey.unbind(&router->navigator());
    }

    // Opens the list page as the bell does.
    NotificationsScreen* openList() {
        // Pushes instead of going, which keeps the home page underneath. The page is there as soon
        // as push() returns, so callers can check its Loading state; the result is null if the
        // current page is of another type.
        router->push(u"/notifications"_s);
        return qobject_cast<NotificationsScreen*>(view->currentPage());
    }
    // value(0) yields null for an empty list, so this is null when no dialog is open and also when
    // the first one is not a detail sheet. That lets tests poll it for opening and closing alike.
    NotificationDetailSheet* sheet() const {
        return qobject_cast<NotificationDetailSheet*>(ModalOverlay::openDialogs(&f.window).value(0));
    }
    // The button is found by its tooltip, so a change of that text makes this return null.
    static IconButton* backButton(NotificationsScreen* screen) {
        for (IconButton* button : screen->findChildren<IconButton*>()) {
            if (button->toolTip() == u"Back"_s) {
                return button;
            }
        }
        return nullptr;
    }
    // Empty while nothing is showing, so a test can poll for a message before the snack bar has
    // appeared.
    QString snack() const { return f.snacks->isShowing() ? f.snacks->currentText() : QString(); }
    int requests(const QByteArray& method, const QString& path) { return int(f.backend.requests(method, path).size()); }
    // A file that cannot be opened reads as empty, just like an empty file. The expected contents
    // in the tests are therefore never empty, or a missing file would pass.
    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

}  // namespace

class TstNotificationScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Points the standard locations at Qt's test directories before the first test, so that code
    // using them stays away from the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void styles_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("icon");
        // Colours are written in lower case with six digits because that is how QColor::name()
        // spells them in the comparison.
        QTest::addColumn<QString>("color");
        QTest::newRow("fee, any case") << u"Fee"_s << u"account_balance_wallet"_s << u"#ef6c00"_s;
        QTest::newRow("attendance") << u"attendance"_s << u"checklist"_s << u"#2e7d32"_s;
        QTest::newRow("result") << u"result"_s << u"grade"_s << u"#1a73e8"_s;
        QTest::newRow("announcement") << u"announcement"_s << u"campaign"_s << u"#6a1b9a"_s;
        QTest::newRow("appraisal") << u"appraisal"_s << u"badge"_s << u"#00897b"_s;
        QTest::newRow("communication") << u"communication"_s << u"menu_book"_s << u"#0277bd"_s;
        QTest::newRow("qr") << u"qr"_s << u"qr_code_2"_s << u"#1a73e8"_s;
        QTest::newRow("lesson plan") << u"lesson_plan"_s << u"menu_book"_s << u"#2e7d32"_s;
        QTest::newRow("inventory") << u"inventory"_s << u"inventory_2"_s << u"#5e35b1"_s;
        QTest::newRow("low stock") << u"inventory_low"_s << u"warning"_s << u"#c62828"_s;
        QTest::newRow("broadcast") << u"broadcast"_s << u"campaign"_s << u"#5e35b1"_s;
        QTest::newRow("appraisal report") << u"appraisal_report"_s << u"picture_as_pdf"_s << u"#00897b"_s;
        QTest::newRow("other") << u"weather"_s << u"notifications"_s << u"#607d8b"_s;
        // A null string stands for a notification without a category. It must end in the same
        // fallback as the unknown "weather" above.
        QTest::newRow("none") << QString() << u"notifications"_s << u"#607d8b"_s;
    }
    void styles() {
        QFETCH(QString, category);
        QFETCH(QString, icon);
        QFETCH(QString, color);
        // Tests isNull() and not isEmpty(): only the null row becomes nullopt, while a category
        // that is merely empty would be passed on as a string.
        const auto style =
            zorvi::notificationStyleFor(category.isNull() ? std::nullopt : std::optional<QString>(category));
        QCOMPARE(style.iconName, icon);
        QCOMPARE(style.color.name(), color);
        // name() leaves the alpha channel out, so a half-transparent colour would pass the line
        // above. Opacity needs its own check.
        QCOMPARE(style.color.alpha(), 255);
    }

    // Each step scripts a new count and invalidates the provider, which makes the bell read again:
    // 99, 100, an unreadable value that leaves 100 standing, then a server error that brings it to
    // 0.
    void theBellShowsTheLastCountItRead() {
        Fixture t;
        t.f.backend.on("GET", kCount, FakeReply::json(R"({"success": true, "count": 99})"));
        auto* bell = new NotificationBell(*t.f.container, &t.f.window);
        bell->show();
        QCOMPARE(bell->toolTip(), u"Notifications"_s);
        QCOMPARE(bell->iconName(), u"notifications_none"_s);
        QTRY_COMPARE(bell->badgeCount(), 99);

        t.f.backend.on("GET", kCount, FakeReply::json(R"({"success": true, "count": 100})"));
        t.f.container->invalidate(notificationUnreadCountProvider);
        QTRY_COMPARE(bell->badgeCount(), 100);
        // badgeCount() keeps the true number and only the text is capped, so 100 is held as 100
        // and written "99+".
        QCOMPARE(CountBadge::textFor(bell->badgeCount()), u"99+"_s);

        // An unreadable count keeps the last one; a failed request counts as none.
        t.f.backend.on("GET", kCount, FakeReply::json(R"({"success": true, "count": "many"})"));
        t.f.container->invalidate(notificationUnreadCountProvider);
        // Waits until the unreadable reply has been taken in. Without this the next line would
        // pass merely because the badge already read 100 before the reply came.
        QTRY_VERIFY(t.f.container->read(notificationUnreadCountProvider).hasError());
        QCOMPARE(bell->badgeCount(), 100);
        t.f.backend.on("GET", kCount, FakeReply::json(500, R"({"success": false})"));
        t.f.container->invalidate(notificationUnreadCountProvider);
        QTRY_COMPARE(bell->badgeCount(), 0);

        QTest::mouseClick(bell, Qt::LeftButton);
        QCOMPARE(t.router->location(), u"/notifications"_s);
        // Being able to pop shows that the bell pushed the list on top of the home page and did
        // not replace it.
        QVERIFY(t.router->canPop());
    }

    void theListShowsLoadingThenItsTiles() {
        Fixture t;
        FakeReply slow = FakeReply::json(listReply(
            Json::array({item(5, "Fee reminder", "fee", false), item(3, "Mid-term break", "announcement", true)})));
        // Holds the reply back so that the Loading checks after openList() meet a page that is
        // still waiting. They are plain comparisons and do not poll.
        slow.delayMs = 200;
        t.f.backend.on("GET", kList, slow);
        NotificationsScreen* screen = t.openList();
        QVERIFY(screen);
        QCOMPARE(screen->scaffold()->title(), u"Notifications"_s);
        QCOMPARE(screen->state(), NotificationsScreen::State::Loading);
        QVERIFY(screen->markAllReadButton()->isHidden());
        QTRY_COMPARE(screen->state(), NotificationsScreen::State::Listed);

        const QList<NotificationTile*> tiles = screen->tiles();
        QCOMPARE(tiles.size(), 2);
        QCOMPARE(tiles[0]->title(), u"Fee reminder"_s);
        QCOMPARE(tiles[0]->subtitle(), u"Fee reminder in full."_s);
        QCOMPARE(tiles[0]->caption(), u"30 min ago"_s);  // the test clock reads 09:00
        QVERIFY(tiles[0]->showsUnread());
        QVERIFY(!tiles[1]->showsUnread());
        QVERIFY(screen->markAllReadButton()->isVisible());
        // The fee tile's icon in its category colour.
        const QImage list = zorvi::test::saveScreenshot(&t.f.window, u"notifications_list"_s);
        QVERIFY(!list.isNull());
        // This is the fee colour from styles_data, now looked for in the drawn pixels of the
        // tile's leading widget. A style that is chosen but never painted fails here.
        QVERIFY(zorvi::test::showsColor(list, &t.f.window, tiles[0]->leadingWidget(), QColor(0xEF6C00)));

        QTest::mouseClick(Fixture::backButton(screen), Qt::LeftButton);
        QCOMPARE(t.router->location(), u"/parent/home"_s);
    }

    // At the window's smallest size the app bar keeps its title and "Mark all read", a long title ends in "…" and a
    // long body wraps to its two lines; nothing is cut without an ellipsis.
    void theListReadsWellInANarrowWindow() {
        Fixture t;
        Json longOne = item(7, "Second term examination timetable for every class of the junior school", "result",
                            false);
        // Replaces the short body that item() made from the title, since only a text longer than
        // two lines can show how the tile shortens it.
        longOne["body"] = "The timetable for the second term examinations is attached. Examinations begin on Monday "
                          "and end the following Friday; students should arrive by 7:30.";
        t.f.backend.on("GET", kList,
                       FakeReply::json(listReply(Json::array({longOne, item(5, "Fee reminder", "fee", false),
                                                              item(3, "Mid-term break", "announcement", true)}))));
        // Shrinks the window before the list opens, so the page is laid out at this size from the
        // start.
        t.f.window.resize(360, 520);
        NotificationsScreen* screen = t.openList();
        QTRY_COMPARE(screen->state(), NotificationsScreen::State::Listed);
        QVERIFY(screen->markAllReadButton()->isVisible());
        const QImage picture = zorvi::test::saveScreenshot(&t.f.window, u"notifications_list_narrow"_s);
        QVERIFY(!picture.isNull());
        // The helper returns the offending texts themselves, and the failure message prints them
        // one to a line.
        const QStringList cut = zorvi::test::textsCutWithoutEllipsis(&t.f.window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
        NotificationTile* tile = screen->tiles().first();
        // A title too long for the window must be shortened inside the tile. If it stretched the
        // tile instead, nothing would be cut and the check above would pass.
        QVERIFY(tile->width() <= t.f.window.width());
    }

    void emptyAndUnreadableListsHaveTheirOwnPages() {
        Fixture t;
        t.f.backend.on("GET", kList, FakeReply::json(listReply(Json::array())));
        NotificationsScreen* screen = t.openList();
        QTRY_COMPARE(screen->state(), NotificationsScreen::State::Empty);
        QCOMPARE(screen->emptyState()->title(), u"No notifications yet."_s);
        QCOMPARE(screen->emptyState()->message(),
                 u"Fee alerts, absence notices and school announcements will appear here."_s);

        // The reply claims success, but the id is a word where a number belongs. One such row
        // fails the whole list, and the page shows an error instead of an empty list.
        t.f.backend.on("GET", kList, FakeReply::json(R"({"success": true, "data": [{"id": "seven"}]})"));
        screen->scaffold()->refresh();
        QTRY_COMPARE(screen->state(), NotificationsScreen::State::Failed);
        QVERIFY(screen->errorPane()->title().contains(u"could not be read"_s));
        QVERIFY(screen->markAllReadButton()->isHidden());

        t.f.backend.on("GET", kList, FakeReply::json(listReply(Json::array({item(1, "Back", "fee", true)}))));
        // The good reply is scripted before the click, because retrying sends the request straight
        // away.
        QTest::mouseClick(screen->errorPane()->actionButton(), Qt::LeftButton);  // "Try again"
        QTRY_COMPARE(screen->state(), NotificationsScreen::State::Listed);
        QVERIFY(screen->markAllReadButton()->isHidden());  // nothing unread
    }

    void refreshReadsTheListAndTheCountAgain() {
        Fixture t;
        t.f.backend.on("GET", kList, FakeReply::json(listReply(Json::array({item(1, "One", "fee", false)}))));
        NotificationsScreen* screen = t.openList();
        // Declared after the fixture, so it is destroyed before the container that it listens to.
        const NotificationBell bell(*t.f.container);  // keeps the count read, as the workspace's bell does
        QTRY_COMPARE(screen->tiles().size(), 1);
        // The first count request has to be logged before its number is kept. If it came in later,
        // it could be mistaken for the one that the refresh causes.
        QTRY_COMPARE(t.requests("GET", kCount), 1);
        const int counts = t.requests("GET", kCount);
        t.f.backend.on(
            "GET", kList,
            FakeReply::json(listReply(Json::array({item(2, "Two", "result", false), item(1, "One", "fee", false)}))));
        QTest::mouseClick(screen->scaffold()->refreshButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->tiles().size(), 2);
        QCOMPARE(screen->tiles()[0]->title(), u"Two"_s);
        // Asks only for an increase, so the test does not fix how many count requests one refresh
        // may cause.
        QTRY_VERIFY(t.requests("GET", kCount) > counts);
    }

    void tappingMarksReadAndOpensTheSheetAtOnce() {
        Fixture t;
        t.f.backend.on("GET", kList, FakeReply::json(listReply(Json::array({item(5, "Fee reminder", "fee", false)}))));
        FakeReply slowMark = FakeReply::ok();
        // The delay leaves a gap between the tap and the server's answer, in which the sheet must
        // already be open and the tile still unread.
        slowMark.delayMs = 300;
        t.f.backend.on("POST", u"/admin/push/notifications/5/read"_s, slowMark);
        NotificationsScreen* screen = t.openList();
        QTRY_COMPARE(screen->tiles().size(), 1);

        // From here on the backend lists the item as read, so a reload after marking agrees with
        // what was marked.
        t.f.backend.on("GET", kList, FakeReply::json(listReply(Json::array({item(5, "Fee reminder", "fee", true)}))));
        QTest::mouseClick(screen->tiles()[0], Qt::LeftButton);
        QVERIFY(t.sheet());
        QCOMPARE(t.sheet()->titleText(), u"Fee reminder"_s);
        // The day comes first: 2026-01-05 is written 5/1/2026.
        QCOMPARE(t.sheet()->timeText(), u"5/1/2026  8:30 AM"_s);
        QCOMPARE(t.sheet()->bodyText(), u"Fee reminder in full."_s);
        // The tile does not change ahead of the answer. It still shows unread right after the tap
        // and changes only once the delayed reply is in.
        QVERIFY(screen->tiles()[0]->showsUnread());
        QTRY_VERIFY(!screen->tiles()[0]->showsUnread());
        QCOMPARE(t.requests("POST", u"/admin/push/notifications/5/read"_s), 1);

        QTest::mouseClick(t.sheet()->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!t.sheet());

        // A read notification is not marked again.
        QTest::keyClick(screen->tiles()[0], Qt::Key_Return);
        QTRY_VERIFY(t.sheet());
        // Still the one request from the first tap. The Return key opened the sheet just as a
        // click does, without a second mark.
        QCOMPARE(t.requests("POST", u"/admin/push/notifications/5/read"_s), 1);
    }

    void markAllReadSaysHowItWent_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("accepted") << 200 << u"All marked as read."_s;
        QTest::newRow("refused") << 500 << u"Could not mark as read. Try again."_s;
    }
    void markAllReadSaysHowItWent() {
        QFETCH(int, status);
        QFETCH(QString, message);
        Fixture t;
        t.f.backend.on("GET", kList, FakeReply::json(listReply(Json::array({item(5, "Fee", "fee", false)}))));
        t.f.backend.on("POST", u"/admin/push/notifications/read-all"_s,
                       FakeReply::json(status, status == 200 ? R"({"success": true})" : R"({"success": false})"));
        NotificationsScreen* screen = t.openList();
        // The button stays hidden until a list with an unread item has arrived, so the click has
        // to wait for it.
        QTRY_VERIFY(screen->markAllReadButton()->isVisible());
        QTest::mouseClick(screen->markAllReadButton(), Qt::LeftButton);
        QTRY_COMPARE(t.snack(), message);
        QCOMPARE(t.requests("POST", u"/admin/push/notifications/read-all"_s), 1);
    }

    void aParentLinkOpensTheTabOfTheChild() {
        Fixture t(u"parent"_s);
        t.f.backend.on("GET", kList,
                       FakeReply::json(listReply(
                           Json::array({item(5, "Fee reminder", "fee", true, "/parent/home?tab=fees&child=12")}))));
        NotificationsScreen* screen = t.openList();
        QTRY_COMPARE(screen->tiles().size(), 1);
        QTest::mouseClick(screen->tiles()[0], Qt::LeftButton);
        QVERIFY(t.sheet()->actionButton());
        QCOMPARE(t.sheet()->actionButton()->text(), u"Open fees"_s);
        QTest::mouseClick(t.sheet()->actionButton(), Qt::LeftButton);
        QTRY_COMPARE(t.router->location(), u"/parent/home"_s);
        // Nothing can be popped, so the link went back to the home page and did not push a second
        // one over the list.
        QVERIFY(!t.router->canPop());
        // The tab and the child do not travel in the location, which is the bare /parent/home.
        // "tab=fees&child=12" becomes a request in this provider, with child 12 and tab "fees".
        QCOMPARE(t.f.container->read(parentNavRequestProvider), std::optional(ParentNavRequest{12, u"fees"_s}));
    }

    void staffLinksOpenALessonPlanOrReturnToTheWorkspace() {
        Fixture t(u"staff"_s);
        t.f.backend.on(
            "GET", kList,
            FakeReply::json(listReply(Json::array(
                {item(7, "Plan to review", "lesson_plan", true, "/staff/home?tab=lesson_plans&plan=7&review=1"),
                 item(8, "Plans", "lesson_plan", true, "/staff/home?tab=lesson_plans"),
                 item(9, "Staff meeting", "broadcast", true, "/staff/home?tab=attendance")}))));
        NotificationsScreen* screen = t.openList();
        QTRY_COMPARE(screen->tiles().size(), 3);

        QTest::mouseClick(screen->tiles()[2], Qt::LeftButton);
        QVERIFY(t.sheet());
        // A route alone does not earn a button: this link names the attendance tab, and the sheet
        // offers no action for it.
        QVERIFY(!t.sheet()->actionButton());
        QTest::keyClick(t.sheet(), Qt::Key_Escape);
        QTRY_VERIFY(!t.sheet());

        QTest::mouseClick(screen->tiles()[0], Qt::LeftButton);
        QCOMPARE(t.sheet()->actionButton()->text(), u"Open lesson plan"_s);
        QTest::mouseClick(t.sheet()->actionButton(), Qt::LeftButton);
        QTRY_COMPARE(t.view->currentPage()->objectName(), u"lessonPlanPage"_s);
        // "plan=7&review=1" arrives as plan 7 with review set, and the single entry shows that the
        // page was built once.
        QCOMPARE(t.lessonPlansOpened, (QList<std::pair<qint64, bool>>{{7, true}}));
        // The list was kept beneath the lesson plan page, so screen and its tiles are still valid
        // for the next click.
        t.router->pop();

        QTest::mouseClick(screen->tiles()[1], Qt::LeftButton);
        QTest::mouseClick(t.sheet()->actionButton(), Qt::LeftButton);
        QTRY_COMPARE(t.router->location(), u"/staff/home"_s);
        // Without a plan in the link there is no page to push. The workspace gets a request with
        // no plan, no review and only the tab to show.
        QCOMPARE(t.f.container->read(staffNavRequestProvider),
                 std::optional(StaffNavRequest{std::nullopt, false, u"lesson_plans"_s}));
    }

    void anEmptyNotificationSaysSo() {
        Fixture t;
        AppNotification empty;
        empty.id = 4;
        // The task starts running at the call, so the sheet is already open on the next line. The
        // task ends when the sheet is closed, which is why it is kept and awaited only at the end.
        QCoro::Task<> shown = showNotificationDetail(&t.f.window, t.f.container.get(), empty);
        QVERIFY(t.sheet());
        QCOMPARE(t.sheet()->titleText(), u"Notification"_s);
        QCOMPARE(t.sheet()->bodyText(), u"No further details."_s);
        QVERIFY(t.sheet()->timeText().isEmpty());
        // Each optional part of the sheet is null when the notification has no use for it, so
        // absence is tested by the pointer.
        QVERIFY(!t.sheet()->attachments() && !t.sheet()->reportButton() && !t.sheet()->actionButton());
        QTest::mouseClick(t.sheet()->closeButton(), Qt::LeftButton);
        // Must follow the click on the close button. Waiting while the sheet is open would not
        // return, as nothing else closes it.
        QCoro::waitFor(std::move(shown));
    }

    void attachmentsDownloadAndOpen() {
        Fixture t;
        // The names and sizes are picked for their edge cases: a name with a space and a slash, a
        // size of exactly one megabyte, and a program without a size.
        t.f.backend.on("GET", u"/admin/broadcast/7/media"_s, FakeReply::json(R"({"success": true, "data": [
            {"id": 4, "media_type": "image", "file_name": "Sports day/1.png", "size_bytes": 2048},
            {"id": 5, "media_type": "document", "file_name": "calendar.pdf", "size_bytes": 1048576},
            {"id": 6, "media_type": "document", "file_name": "update.exe"}]})"));
        FakeReply slowFile = FakeReply::bytes("PNG", "image/png");
        // Keeps the first download running while the second click lands on the same row and the
        // spinner is checked.
        slowFile.delayMs = 200;
        t.f.backend.on("GET", u"/admin/broadcast/media/4/file"_s, slowFile);
        t.f.backend.on("GET", u"/admin/broadcast/media/5/file"_s, FakeReply::bytes("%PDF", "application/pdf"));
        t.f.backend.on("GET", u"/admin/broadcast/media/6/file"_s, FakeReply::bytes("MZ", "application/octet-stream"));
        // A media_count above zero is what brings up the attachments section. The rows themselves
        // come from the media request.
        AppNotification broadcast = AppNotification::fromJson(
            item(3, "Sports day", "broadcast", true, "", Json{{"broadcast_id", 7}, {"media_count", 3}}));
        QCoro::Task<> shown = showNotificationDetail(&t.f.window, t.f.container.get(), broadcast);
        NotificationAttachments* attachments = t.sheet()->attachments();
        QVERIFY(attachments);
        QCOMPARE(attachments->state(), NotificationAttachments::State::Loading);
        QTRY_COMPARE(attachments->state(), NotificationAttachments::State::Listed);
        const QList<ListTile*> rows = attachments->rows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0]->title(), u"Sports day/1.png"_s);
        // Sizes count in steps of 1024: 2048 bytes make 2 KB and 1048576 make 1.0 MB. The third
        // file has no size and so gets no subtitle.
        QCOMPARE(rows[0]->subtitle(), u"2 KB"_s);
        QCOMPARE(rows[1]->subtitle(), u"1.0 MB"_s);
        QCOMPARE(rows[2]->subtitle(), QString());
        const QImage sheetShot = zorvi::test::saveScreenshot(&t.f.window, u"notification_sheet"_s);
        QVERIFY(!sheetShot.isNull());
        // The broadcast icon of the header in its category colour.
        QVERIFY(zorvi::test::showsColor(sheetShot, &t.f.window, t.sheet(), QColor(0x5E35B1)));

        // Two at once; the same one twice starts one download.
        QTest::mouseClick(rows[0], Qt::LeftButton);
        QTest::mouseClick(rows[0], Qt::LeftButton);
        QTest::mouseClick(rows[1], Qt::LeftButton);
        QVERIFY(attachments->isOpening(4));
        QCOMPARE(rows[0]->trailingWidget()->objectName(), u"openingSpinner"_s);
        const QString folder = t.folders->documentsFolder() + u"/broadcast_files/"_s;
        QTRY_COMPARE(t.opener->opened.size(), 2);
        // Found by contains() because the order of opening is not fixed: file 5 is answered at
        // once, file 4 after 200 ms. The id goes in front, and the space and slash become
        // underscores, so "Sports day/1.png" is saved as 4_Sports_day_1.png and the slash cannot
        // name a subfolder.
        QVERIFY(t.opener->opened.contains(folder + u"4_Sports_day_1.png"_s));
        QVERIFY(t.opener->opened.contains(folder + u"5_calendar.pdf"_s));
        QCOMPARE(Fixture::contents(folder + u"4_Sports_day_1.png"_s), QByteArray("PNG"));
        // Two clicks on the row but one request, as the second click came while file 4 was still
        // being opened.
        QCOMPARE(t.requests("GET", u"/admin/broadcast/media/4/file"_s), 1);
        QTRY_VERIFY(!attachments->isOpening(4));
        QCOMPARE(rows[0]->trailingWidget()->objectName(), u"openIcon"_s);

        // A program is saved, never opened.
        QTest::mouseClick(rows[2], Qt::LeftButton);
        QTRY_COMPARE(t.snack(), u"Saved to "_s + QDir::toNativeSeparators(folder + u"6_update.exe"_s));
        QCOMPARE(Fixture::contents(folder + u"6_update.exe"_s), QByteArray("MZ"));
        QCOMPARE(t.opener->opened.size(), 2);

        // The opener now reports failure. The file has been saved all the same, so the message
        // tells where it lies.
        t.opener->result = false;
        QTest::mouseClick(rows[1], Qt::LeftButton);
        QTRY_COMPARE(t.snack(), u"Saved to "_s + QDir::toNativeSeparators(folder + u"5_calendar.pdf"_s));

        t.f.backend.on("GET", u"/admin/broadcast/media/5/file"_s,
                       FakeReply::json(404, R"({"success": false, "detail": "Gone."})"));
        // The file is already on disk from before, yet the click asks the backend again. That is
        // how the 404 comes through, and its detail text becomes the message.
        QTest::mouseClick(rows[1], Qt::LeftButton);
        QTRY_COMPARE(t.snack(), u"Gone."_s);

        QTest::mouseClick(t.sheet()->closeButton(), Qt::LeftButton);
        QCoro::waitFor(std::move(shown));
    }

    void attachmentListsThatFailCanBeRetried() {
        Fixture t;
        t.f.backend.on("GET", u"/admin/broadcast/7/media"_s, FakeReply::json(500, R"({"success": false})"));
        AppNotification broadcast = AppNotification::fromJson(
            item(3, "Sports day", "broadcast", true, "", Json{{"broadcast_id", 7}, {"media_count", 1}}));
        QCoro::Task<> shown = showNotificationDetail(&t.f.window, t.f.container.get(), broadcast);
        NotificationAttachments* attachments = t.sheet()->attachments();
        QTRY_COMPARE(attachments->state(), NotificationAttachments::State::Failed);
        // The payload still promises one file, but the reply lists none. The section goes by the
        // reply and turns to Empty.
        t.f.backend.on("GET", u"/admin/broadcast/7/media"_s, FakeReply::json(R"({"success": true, "data": []})"));
        QTest::mouseClick(attachments->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(attachments->state(), NotificationAttachments::State::Empty);
        QTest::mouseClick(t.sheet()->closeButton(), Qt::LeftButton);
        QCoro::waitFor(std::move(shown));

        // No files, no section, even with a broadcast id.
        broadcast.payload = Json{{"broadcast_id", 7}, {"media_count", 0}};
        QCoro::Task<> again = showNotificationDetail(&t.f.window, t.f.container.get(), broadcast);
        QVERIFY(!t.sheet()->attachments());
        QTest::mouseClick(t.sheet()->closeButton(), Qt::LeftButton);
        QCoro::waitFor(std::move(again));
    }

    void theReportOpensUnderItsFileName() {
        Fixture t(u"staff"_s);
        FakeReply slowReport = FakeReply::bytes("%PDF report", "application/pdf");
        // The delay keeps the button in its disabled "Opening…" state long enough to be checked
        // right after the click.
        slowReport.delayMs = 200;
        t.f.backend.on("GET", u"/admin/push/notifications/12/report"_s, slowReport);
        AppNotification report = AppNotification::fromJson(
            item(12, "Appraisal report ready", "appraisal_report", true, "", Json{{"report_file", "first term.pdf"}}));
        QCoro::Task<> shown = showNotificationDetail(&t.f.window, t.f.container.get(), report);
        NotificationReportButton* button = t.sheet()->reportButton();
        QVERIFY(button);
        QCOMPARE(button->text(), u"Open appraisal report"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(button->text(), u"Opening…"_s);
        QVERIFY(!button->isEnabled());
        QTRY_COMPARE(t.opener->opened.size(), 1);
        // Reports go to the private temporary folder, not to the documents folder as attachments
        // do, and the name from the payload is kept as it is, space included.
        const QString path = *t.folders->privateTempFolder() + u"/first term.pdf"_s;
        QCOMPARE(t.opener->opened[0], path);
        QCOMPARE(Fixture::contents(path), QByteArray("%PDF report"));
        QTRY_VERIFY(button->isEnabled());
        QCOMPARE(button->text(), u"Open appraisal report"_s);

        t.f.backend.on("GET", u"/admin/push/notifications/12/report"_s,
                       FakeReply::json(403, R"({"success": false, "detail": "Not yours."})"));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(t.snack(), u"Not yours."_s);
        QTest::mouseClick(t.sheet()->closeButton(), Qt::LeftButton);
        QCoro::waitFor(std::move(shown));

        report.payload = Json{{"report_file", ""}};
        QCoro::Task<> again = showNotificationDetail(&t.f.window, t.f.container.get(), report);
        // The category still says appraisal report, but an empty file name is enough to leave the
        // button out.
        QVERIFY(!t.sheet()->reportButton());
        QTest::mouseClick(t.sheet()->closeButton(), Qt::LeftButton);
        QCoro::waitFor(std::move(again));
    }
};

// Widgets need the QApplication that this macro creates. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstNotificationScreens)
#include "tst_notification_screens.moc"
