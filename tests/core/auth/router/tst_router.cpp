// The router: redirects on navigation and refresh, the page stack, the view and the navigator.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include "core/auth/router/router.h"
#include "core/auth/router/router_view.h"
#include "core/providers/provider_container.h"
#include "core/ui/list_tile.h"
#include "core/ui/modal_overlay.h"
#include "core/ui/navigation_drawer.h"
#include "core/ui/page_scaffold.h"

using namespace Qt::StringLiterals;
using zorvi::Navigator;
using zorvi::Route;
using zorvi::Router;
using zorvi::RouterView;
using zorvi::RouteState;

namespace {

// Drives a Router and a RouterView over a small route table and checks what a user would end up
// seeing. Tests move with go, push, pushPage, pop or refresh, then read back location(), entries()
// and the object name of the page shown; labelPage uses a page's text as that name so the two can
// be compared. The Fixture's redirect reads signedIn on each call, so a test signs out by flipping
// it and calling refresh(). The two focus tests build their own Router and show it through
// showActive, because a focus widget exists only in an active window.
QLabel* labelPage(const QString& text) {
    auto* page = new QLabel(text);
    page->setObjectName(text);
    return page;
}

// Routes "/a", "/b", "/essay" (showing its examId), and a redirect from "/" and "/old" to "/a" that
// also sends everything to "/login" while `signedIn` is false.
// Shows the router's view alone in window, as the active window; false when the window never became active.
[[nodiscard]] bool showActive(QWidget& window, Router& router, zorvi::ProviderContainer& container,
                              RouterView** view = nullptr) {
    // The window owns both the layout and the view, so callers declare the router and container
    // before the window: locals die in reverse order, and the view must go before what it refers
    // to.
    auto* layout = new QVBoxLayout(&window);
    auto* shown = new RouterView(router, container, &window);
    layout->addWidget(shown);
    // Handed out before the wait, so the caller has the view even when the result is false.
    if (view) {
        *view = shown;
    }
    window.resize(600, 400);
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// Member order matters: the redirect and the page builders capture this and use signedIn and
// builds, so those are declared, and thus initialised, before router. The captured pointer also
// means a Fixture must stay where it was built and not be copied or moved.
struct Fixture {
    zorvi::ProviderContainer container;
    bool signedIn = true;
    int builds = 0;
    Router router{
        {
            Route{u"/a"_s,
                  [this](zorvi::ProviderContainer&, const RouteState&) {
                      // Counted for "/a" and "/b" so that a test can tell a page that was kept
                      // from one that was built again.
                      ++builds;
                      return labelPage(u"a"_s);
                  }},
            Route{u"/b"_s,
                  [this](zorvi::ProviderContainer&, const RouteState&) {
                      ++builds;
                      return labelPage(u"b"_s);
                  }},
            Route{u"/login"_s, [](zorvi::ProviderContainer&, const RouteState&) { return labelPage(u"login"_s); }},
            Route{u"/essay"_s,
                  [](zorvi::ProviderContainer&, const RouteState& s) {
                      return labelPage(u"essay "_s + QString::number(s.intParameter(u"examId"_s)));
                  }},
        },
        [this](const RouteState& s) -> std::optional<QString> {
            // "/login" must answer nullopt here, or it would redirect to itself without end.
            // Signed out, "/b" gives "/login", which then stands.
            if (!signedIn) {
                return s.path == u"/login"_s ? std::nullopt : std::optional(u"/login"_s);
            }
            if (s.path == u"/"_s || s.path == u"/old"_s || s.path == u"/login"_s) {
                return u"/a"_s;
            }
            // "/loop1" and "/loop2" name each other, so following the redirect from either one
            // never settles.
            if (s.path == u"/loop1"_s) {
                return u"/loop2"_s;
            }
            if (s.path == u"/loop2"_s) {
                return u"/loop1"_s;
            }
            // No redirect: the location stands, even one with no route such as "/nowhere".
            return std::nullopt;
        }};
};

// A view without a page gives a null string, so a comparison fails with a message instead of
// dereferencing null.
QString shownName(RouterView& view) {
    return view.currentPage() ? view.currentPage()->objectName() : QString();
}

}  // namespace

class TstRouter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Nothing navigates here: the router has already applied the redirect when first asked, and a
    // view made afterwards picks up the current location.
    void startLocationIsRedirected() {
        Fixture f;
        QCOMPARE(f.router.location(), u"/a"_s);
        RouterView view(f.router, f.container);
        QCOMPARE(shownName(view), u"a"_s);
    }

    void queryParameters_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("page");
        QTest::newRow("number") << u"/essay?examId=42"_s << u"essay 42"_s;
        QTest::newRow("letters") << u"/essay?examId=abc"_s << u"essay 0"_s;
        QTest::newRow("missing") << u"/essay"_s << u"essay 0"_s;
        QTest::newRow("empty") << u"/essay?examId="_s << u"essay 0"_s;
        // "%2B7" decodes to "+7", which reads as the number 7. The neighbours x=1 and the
        // valueless y must not disturb it.
        QTest::newRow("among others") << u"/essay?x=1&examId=%2B7&y"_s << u"essay 7"_s;
        // Twenty digits exceed even an unsigned 64-bit integer, so the value counts as unreadable
        // and gives 0, like letters or a missing parameter.
        QTest::newRow("too large") << u"/essay?examId=99999999999999999999"_s << u"essay 0"_s;
    }
    void queryParameters() {
        QFETCH(QString, location);
        QFETCH(QString, page);
        Fixture f;
        RouterView view(f.router, f.container);
        f.router.go(location);
        // The location keeps its query exactly as given, still percent-encoded; decoding shows
        // only in the page built from it.
        QCOMPARE(f.router.location(), location);
        QCOMPARE(shownName(view), page);
    }

    void redirectRunsOnEveryNavigation() {
        Fixture f;
        f.router.go(u"/b"_s);
        QCOMPARE(f.router.location(), u"/b"_s);
        f.router.go(u"/old"_s);
        QCOMPARE(f.router.location(), u"/a"_s);
        // A push is redirected as well, and its result is stacked even when it equals the entry
        // below: "/old" becomes a second "/a", hence two entries.
        f.router.push(u"/old"_s);
        QCOMPARE(f.router.location(), u"/a"_s);
        QCOMPARE(f.router.entries().size(), 2);
    }

    void redirectLoopIsRefused() {
        Fixture f;
        // Moves off the start location first, so that staying on "/b" can be told apart from
        // falling back to "/a".
        f.router.go(u"/b"_s);
        f.router.go(u"/loop1"_s);
        QCOMPARE(f.router.location(), u"/b"_s);
    }

    void refreshFollowsTheRedirectAndDropsPushedEntries() {
        Fixture f;
        RouterView view(f.router, f.container);
        f.router.push(u"/b"_s);
        // The spy is attached after the push, so its count covers the refreshes alone.
        QSignalSpy changed(&f.router, &Router::locationChanged);
        f.router.refresh();  // nothing changed: stays
        QCOMPARE(changed.count(), 0);
        f.signedIn = false;
        f.router.refresh();
        QCOMPARE(f.router.location(), u"/login"_s);
        // The redirected refresh replaces the whole stack: "/a" and "/b" become the single entry
        // "/login", announced by one signal.
        QCOMPARE(f.router.entries().size(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(shownName(view), u"login"_s);
    }

    void pushKeepsThePageUnderneathAlive() {
        Fixture f;
        RouterView view(f.router, f.container);
        QPointer<QWidget> a = view.currentPage();
        f.router.push(u"/b"_s);
        QCOMPARE(shownName(view), u"b"_s);
        // The view is never shown in this test, so isVisible() would be false for any page.
        // isVisibleTo asks whether the page itself is hidden within the view.
        QVERIFY(a && !a->isVisibleTo(&view));
        QVERIFY(f.router.canPop());
        f.router.pop();
        QCOMPARE(view.currentPage(), a.data());
        // One build for "/a" and one for "/b". Building "/a" again on the way back would make it
        // 3.
        QCOMPARE(f.builds, 2);
        QVERIFY(!f.router.canPop());
        f.router.pop();  // the last entry stays
        QCOMPARE(f.router.location(), u"/a"_s);
    }

    void goingToTheBottomLocationKeepsItsPage() {
        Fixture f;
        RouterView view(f.router, f.container);
        QPointer<QWidget> a = view.currentPage();
        f.router.push(u"/b"_s);
        QPointer<QWidget> b = view.currentPage();
        // With "/a" below "/b", going to "/a" drops what lies above and reuses the bottom page, as
        // the pointer comparison shows.
        f.router.go(u"/a"_s);
        QCOMPARE(view.currentPage(), a.data());
        QCOMPARE(f.router.entries().size(), 1);
        QTRY_VERIFY(!b);  // deleted later, not at once
    }

    void replacedPageIsDeletedOnlyAfterItsHandlerReturns() {
        Fixture f;
        RouterView view(f.router, f.container);
        // A button on the page that navigates away: its page must survive its own click handler.
        auto* button = new QPushButton(u"Go"_s, view.currentPage());
        QPointer<QWidget> page = view.currentPage();
        bool pageAliveAfterGo = false;
        // The handler runs inside click(), with the button on the call stack. Deleting the page at
        // once would delete its child button in the middle of its own signal.
        QObject::connect(button, &QPushButton::clicked, button, [&] {
            f.router.go(u"/b"_s);
            pageAliveAfterGo = !page.isNull();
        });
        button->click();
        QVERIFY(pageAliveAfterGo);
        QCOMPARE(shownName(view), u"b"_s);
        // Waiting runs the event loop, where the postponed deletion takes place and clears the
        // pointer.
        QTRY_VERIFY(!page);
    }

    void unknownPathShowsAnEmptyPage() {
        Fixture f;
        RouterView view(f.router, f.container);
        // The redirect lets the path through and no route matches, so the view supplies a page of
        // its own while the location keeps the unknown path.
        f.router.go(u"/nowhere"_s);
        QCOMPARE(f.router.location(), u"/nowhere"_s);
        QCOMPARE(shownName(view), u"emptyPage"_s);
    }

    void navigatorClosesEverythingAboveThePage() {
        Fixture f;
        QWidget window;
        auto* view = new RouterView(f.router, f.container, &window);
        window.show();
        f.router.pushPage(labelPage(u"pushed"_s));
        QCOMPARE(view->currentPage()->objectName(), u"pushed"_s);

        auto* tracked = new QDialog(&window);
        // Closing then also deletes the dialog, so the guard turning null proves that it was
        // closed.
        tracked->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QDialog> trackedGuard(tracked);
        f.router.navigator().track(tracked);
        tracked->show();
        QCOMPARE(f.router.navigator().openPieces().size(), 1);

        // A modal dialog nobody tracked, still running its own event loop when the navigator closes it.
        int result = -1;
        // The zero timer fires once exec() below is running its event loop, so closeAll() is
        // called from inside that nested loop.
        QTimer::singleShot(0, &window, [&] {
            QVERIFY(QApplication::activeModalWidget());
            f.router.navigator().closeAll();
        });
        QDialog modal(&window);
        result = modal.exec();

        // closeAll() has to end the nested loop by rejecting the dialog; otherwise exec() would
        // not return.
        QCOMPARE(result, int(QDialog::Rejected));
        QTRY_VERIFY(!trackedGuard);
        QVERIFY(f.router.navigator().openPieces().isEmpty());
        QCOMPARE(view->currentPage()->objectName(), u"a"_s);
        QCOMPARE(f.router.entries().size(), 1);
    }

    void routePagesPushedAboveStayWhenClosing() {
        Fixture f;
        RouterView view(f.router, f.container);
        // The stack is "/a", "/b", then a page without a route. closeAll() removes the last and
        // stops at the topmost route page, leaving two entries.
        f.router.push(u"/b"_s);
        f.router.pushPage(labelPage(u"pushed"_s));
        f.router.navigator().closeAll();
        QCOMPARE(shownName(view), u"b"_s);
        QCOMPARE(f.router.entries().size(), 2);
    }

    void hiddenPiecesAreNoLongerTracked() {
        Fixture f;
        QWidget window;
        window.show();
        QDialog dialog(&window);
        f.router.navigator().track(&dialog);
        // Tracking the same dialog twice must still list it once.
        f.router.navigator().track(&dialog);
        dialog.show();
        QCOMPARE(f.router.navigator().openPieces().size(), 1);
        dialog.hide();
        QVERIFY(f.router.navigator().openPieces().isEmpty());
    }

    // A page replaced or covered while its drawer is open takes the drawer with it, and the page now shown takes the
    // focus the drawer held, as it would with no drawer open.
    void drawerGoesWithItsPage_data() {
        QTest::addColumn<bool>("push");
        QTest::newRow("replaced") << false;
        QTest::newRow("covered") << true;
    }
    void drawerGoesWithItsPage() {
        QFETCH(bool, push);
        zorvi::ProviderContainer container;
        // Filled in when the route's builder runs. The drawer is a child of the page, so this
        // turns null if the page is deleted.
        QPointer<zorvi::NavigationDrawer> drawer;
        // A workspace: its scaffold and drawer inside the page, as the shells have them.
        const auto shell = [&drawer](zorvi::ProviderContainer&, const RouteState&) {
            auto* page = new QWidget;
            auto* scaffold = new zorvi::PageScaffold(u"Home"_s, page);
            (new QVBoxLayout(page))->addWidget(scaffold);
            drawer = new zorvi::NavigationDrawer(page);
            drawer->addItem(u"home"_s, u"home"_s, u"Home"_s);
            drawer->setSelectedId(u"home"_s);
            scaffold->setDrawer(drawer);
            return page;
        };
        // The empty redirect leaves locations alone, and the last argument sets the start
        // location.
        Router router({Route{u"/shell"_s, shell},
                       Route{u"/b"_s, [](zorvi::ProviderContainer&, const RouteState&) { return labelPage(u"b"_s); }}},
                      {}, u"/shell"_s);
        QWidget window;
        RouterView* view = nullptr;
        QVERIFY(showActive(window, router, container, &view));
        view->currentPage()->findChild<zorvi::PageScaffold*>()->openDrawer();
        QVERIFY(drawer && drawer->isOpen());
        // The open drawer puts the focus on its selected item, which is why the builder selects
        // "home".
        QCOMPARE(QApplication::focusWidget(), drawer->item(u"home"_s));

        if (push) {
            router.push(u"/b"_s);
        } else {
            router.go(u"/b"_s);
        }
        // A replaced page may already have taken the drawer with it, while a covered page lives
        // on, so there the drawer itself must have closed.
        QVERIFY(!drawer || !drawer->isOpen());
        QCOMPARE(QApplication::focusWidget(), view->currentPage());
        // Nothing that ends later (the old page going, the drawer with it) takes the focus away again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), view->currentPage());
        QVERIFY(!zorvi::ModalOverlay::hasOpen(&window));
    }

    // A pushed page that closes while it holds the focus (a form saved, its button pressed by keyboard) gives the focus
    // back where it was on the page shown again, not to whatever Qt hands it on to as the closed page hides (the app
    // bar's first control).
    void closedPageGivesTheFocusBackWhereItWas() {
        zorvi::ProviderContainer container;
        QPointer<QPushButton> add;
        const auto list = [&add](zorvi::ProviderContainer&, const RouteState&) {
            auto* page = new QWidget;
            auto* column = new QVBoxLayout(page);
            column->addWidget(new QPushButton(u"Open navigation menu"_s));
            column->addWidget(new QLineEdit);
            // Placed last, behind two other controls that take focus, so that getting the focus
            // back cannot be mistaken for Qt choosing the first one.
            add = new QPushButton(u"New entry"_s);
            column->addWidget(add);
            return page;
        };
        Router router({Route{u"/list"_s, list}}, {}, u"/list"_s);
        QWidget window;
        QVERIFY(showActive(window, router, container));
        add->setFocus(Qt::TabFocusReason);

        auto* form = new QWidget;
        auto* column = new QVBoxLayout(form);
        auto* field = new QLineEdit;
        column->addWidget(field);
        auto* save = new QPushButton(u"Save"_s);
        column->addWidget(save);
        router.pushPage(form);
        // The pushed form's first field has the focus without the test asking for it.
        QCOMPARE(QApplication::focusWidget(), field);
        save->setFocus(Qt::TabFocusReason);
        router.pop();
        QCOMPARE(QApplication::focusWidget(), add.data());
        // processEvents() alone does not carry out deleteLater() requests here, so they are sent
        // explicitly. The second check then covers the closed form's actual destruction.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), add.data());
    }
};

// These tests create widgets, so they need the full application object that QTEST_MAIN sets up.
QTEST_MAIN(TstRouter)
#include "tst_router.moc"
