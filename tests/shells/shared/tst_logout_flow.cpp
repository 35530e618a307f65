/*
 * Checks the question asked before signing out and what each answer does. A replaced
 * pendingCountProvider supplies the number of unsent items as ready, still loading or failed, and
 * DrawerPage sets up a signed-in page with an open drawer. Each test starts confirmAndLogout from
 * the drawer's entry, answers the dialog, and only then waits for the flow, which cannot end
 * before the answer. Afterwards the drawer, the stored token and the login state show whether the
 * sign-out took place.
 */
#include <QCoroSignal>
#include <QtTest>

#include "core/sync/sync_providers.h"
#include "core/ui/list_tile.h"
#include "core/ui/navigation_drawer.h"
#include "core/ui/page_scaffold.h"
#include "shells/shared/utils/logout_flow.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"

using namespace Qt::StringLiterals;

namespace zorvi::test {

namespace {

// Expected for a count of zero and also for one that is loading or has failed: an unknown count
// must neither delay the question nor put an error in it.
const QString kNothingPending =
    u"You will need your phone number and password to sign in again. School announcements will still reach this "
    u"phone, but personal alerts about your children stop until you sign in."_s;

// Holds a count back until the test lets it go, so that it reads as still loading.
class Gate : public QObject {
    Q_OBJECT
public:
    Q_SIGNAL void opened();
};
// Global because countWhenOpened is passed as a plain function and can capture nothing. It exists
// from initTestCase to cleanupTestCase.
Gate* gate = nullptr;

// Suspends until the signal is emitted. The 5 appears in no expected text, so a question that
// waited for the count would be noticed.
QCoro::Task<int> countWhenOpened(Ref&) {
    auto opened = qCoro(gate, &Gate::opened);
    co_await opened;
    co_return 5;
}

QCoro::Task<int> countFails(Ref&) {
    throw std::runtime_error("database is locked");
    // Never reached, but the co_return makes this function a coroutine, so the exception is stored
    // in the task instead of leaving the call itself.
    co_return 0;
}

enum class Count { Zero, Three, Loading, Failed };

Override pendingOverride(Count count) {
    switch (count) {
        case Count::Zero:
            return pendingCountProvider.overrideWith([](Ref&) { return readyTask(0); });
        case Count::Three:
            return pendingCountProvider.overrideWith([](Ref&) { return readyTask(3); });
        case Count::Loading:
            return pendingCountProvider.overrideWith(&countWhenOpened);
        case Count::Failed:
            return pendingCountProvider.overrideWith(&countFails);
    }
    return pendingCountProvider.overrideWith([](Ref&) { return readyTask(0); });
}

// A workspace page with its drawer open and the drawer's "Log out" entry.
struct DrawerPage {
    // The session is stored before the page is shown, so the drawer belongs to a signed-in user
    // from the start. logOut must be in the drawer, since it is the widget the flow is started
    // from.
    explicit DrawerPage(AuthScreenFixture& f) {
        TokenStore::Session session;
        session.token = u"h.p.s"_s;
        session.shell = u"parent"_s;
        session.phone = u"08030000003"_s;
        f.storeSession(session);
        scaffold = new PageScaffold(u"Home"_s);
        f.showPage(scaffold);
        drawer = new NavigationDrawer(scaffold);
        logOut = new ListTile(u"Log out"_s);
        drawer->addWidget(logOut);
        scaffold->setDrawer(drawer);
        scaffold->openDrawer();
    }
    PageScaffold* scaffold = nullptr;
    NavigationDrawer* drawer = nullptr;
    ListTile* logOut = nullptr;
};

}  // namespace

class TestLogoutFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { gate = new Gate; }
    void cleanupTestCase() { delete gate; }

    void questionText_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing pending") << int(Count::Zero) << kNothingPending;
        QTest::newRow("three pending")
            << int(Count::Three)
            << u"3 item(s) have not been sent yet. They stay safely on this phone and are sent the next time you "
               u"sign in with an internet connection."_s;
        QTest::newRow("count still loading") << int(Count::Loading) << kNothingPending;
        QTest::newRow("count failed") << int(Count::Failed) << kNothingPending;
    }

    void questionText() {
        // The enum travels as an int because it is not registered as a metatype, and is cast back
        // here.
        QFETCH(int, count);
        QFETCH(QString, text);
        AuthScreenFixture f({pendingOverride(Count(count))});
        DrawerPage page(f);
        // A count that has settled by the time the drawer is used.
        if (Count(count) == Count::Three || Count(count) == Count::Failed) {
            // The first read starts the provider and the loop waits for its result. Loading is
            // left out because it would not settle before the gate opens, and Zero because its
            // text is the same either way.
            f.container->read(pendingCountProvider);
            QTRY_VERIFY(f.container->read(pendingCountProvider).isSettled());
        }
        QCoro::Task<> flow = confirmAndLogout(page.logOut, f.container.get());
        AlertDialog* dialog = f.openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), u"Log out?"_s);
        QCOMPARE(dialog->text(), text);
        QVERIFY(dialog->action(u"Cancel"_s));
        QVERIFY(dialog->action(u"Log out"_s));
        dialog->reject();
        QCoro::waitFor(flow);
        // Releases a count still waiting at the gate, so that its coroutine does not outlive the
        // row suspended. In the other rows nothing is listening.
        Q_EMIT gate->opened();
    }

    void cancelKeepsEverything() {
        AuthScreenFixture f({pendingOverride(Count::Zero)});
        DrawerPage page(f);
        QCoro::Task<> flow = confirmAndLogout(page.logOut, f.container.get());
        AlertDialog* dialog = f.openDialog();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->action(u"Cancel"_s), Qt::LeftButton);
        QCoro::waitFor(flow);
        // Cancelling returns the user to the open drawer, with the session untouched.
        QVERIFY(page.drawer->isOpen());
        QCOMPARE(f.storage->entry(TokenStore::kToken), std::optional(u"h.p.s"_s));
        QVERIFY(f.settle().isLoggedIn());
    }

    void confirmClosesTheDrawerAndSignsOut() {
        // Three unsent items change the question but do not prevent the sign-out.
        AuthScreenFixture f({pendingOverride(Count::Three)});
        DrawerPage page(f);
        QCoro::Task<> flow = confirmAndLogout(page.logOut, f.container.get());
        AlertDialog* dialog = f.openDialog();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->action(u"Log out"_s), Qt::LeftButton);
        QCoro::waitFor(flow);
        QVERIFY(!page.drawer->isOpen());
        QVERIFY(!f.storage->contains(TokenStore::kToken));
        QVERIFY(!f.settle().isLoggedIn());
        QCOMPARE(f.container->read(appModeProvider), AppMode::None);
    }
};

}  // namespace zorvi::test

QTEST_MAIN(zorvi::test::TestLogoutFlow)
#include "tst_logout_flow.moc"
