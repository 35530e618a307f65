// The proprietor workspace's frame: the destination table, the shell's selection through the drawer, the
// drawer's header and session entries, against the fake backend through the real client.

#include <QtTest>

#include "core/auth/router/router.h"
#include "core/ui/list_tile.h"
#include "core/ui/page_scaffold.h"
#include "shells/proprietor/data/proprietor_providers.h"
#include "shells/proprietor/screens/proprietor_destinations.h"
#include "shells/proprietor/screens/proprietor_shell_scaffold.h"
#include "shells/proprietor/widgets/proprietor_drawer.h"
#include "shells/shared/widgets/brand_drawer_header.h"
#include "shells/shared/widgets/shell_switcher_tile.h"
#include "tests/shells/proprietor/screens/proprietor_screen_rig.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;

namespace zorvi::test {

namespace {

// Binds the router at the workspace's home location before the shell is shown, so the shell never
// runs without one. The password test later reads its location from the same router.
ProprietorShellScaffold* showProprietorShell(ProprietorScreenRig& rig) {
    rig.f.bindRouter(u"/proprietor/home"_s);
    return rig.show<ProprietorShellScaffold>();
}

}  // namespace

class TstProprietorShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Opens on Home; a drawer tile closes the drawer, then titles the page and highlights the tile and shows the
    // destination's screen.
    void drawerSelectsDestinations() {
        ProprietorScreenRig rig;
        ProprietorShellScaffold* shell = showProprietorShell(rig);
        ProprietorDrawer* drawer = shell->drawer();
        QStringList labels;
        // Walks the ids in the drawer's own order, so the comparison checks the order of the tiles
        // as well as their titles.
        for (const QString& id : drawer->itemIds()) {
            labels.append(drawer->item(id)->title());
        }
        QCOMPARE(labels, QStringList({u"Home"_s, u"People"_s, u"Money"_s, u"Academics"_s, u"Operations"_s}));
        QCOMPARE(shell->scaffold()->title(), u"Home"_s);
        QCOMPARE(drawer->selectedId(), u"home"_s);
        QCOMPARE(shell->body()->objectName(), u"ProprietorHomeScreen"_s);

        drawer->open();
        QTest::mouseClick(drawer->item(u"operations"_s), Qt::LeftButton);
        // The selection changes some time after the click, so the key is polled. The drawer closes
        // first, which is why the next line can check it without waiting.
        QTRY_COMPARE(shell->currentKey(), u"operations"_s);
        QVERIFY(!drawer->isOpen());
        QCOMPARE(shell->scaffold()->title(), u"Operations"_s);
        QCOMPARE(shell->body()->objectName(), u"ProprietorOperationsScreen"_s);
        drawer->open();
        QCOMPARE(drawer->selectedId(), u"operations"_s);
        saveScreenshot(&rig.f.window, u"proprietor_drawer_open"_s);

        // The selected tile closes the drawer and changes nothing.
        QWidget* operations = shell->body();
        QTest::mouseClick(drawer->item(u"operations"_s), Qt::LeftButton);
        QTRY_VERIFY(!drawer->isOpen());
        // Compares the widget itself: a rebuilt operations screen would have the same object name
        // but a different address.
        QCOMPARE(shell->body(), operations);

        // Calling select() directly skips the drawer and takes effect at once, so the body is
        // compared without polling.
        shell->select(u"money"_s);
        QCOMPARE(shell->body()->objectName(), u"ProprietorMoneyScreen"_s);
        shell->select(u"people"_s);
        QCOMPARE(shell->body()->objectName(), u"ProprietorPeopleScreen"_s);
        shell->select(u"academics"_s);
        QCOMPARE(shell->body()->objectName(), u"ProprietorAcademicsScreen"_s);
        // An unknown key falls back to Home; it does not leave the academics screen in place.
        shell->select(u"nowhere"_s);
        QCOMPARE(shell->currentKey(), u"home"_s);
        QCOMPARE(shell->scaffold()->title(), u"Home"_s);
        // The shell is already back on Home here, yet both summaries must have been requested
        // once. The counts are polled because requests may still be on their way.
        QTRY_VERIFY(rig.count(u"/admin/proprietor/fees-summary"_s) == 1);
        QTRY_VERIFY(rig.count(u"/admin/proprietor/results-summary"_s) == 1);
    }

    // The header shows the session's phone, or "Proprietor" alone without one.
    void drawerHeader_data() {
        QTest::addColumn<QString>("phone");
        QTest::newRow("with a phone") << u"08030000004"_s;
        // The empty phone is also the expected second line, while the role line stays "Proprietor"
        // in both rows.
        QTest::newRow("without a phone") << u""_s;
    }
    void drawerHeader() {
        QFETCH(QString, phone);
        ProprietorScreenRig rig(phone);
        ProprietorShellScaffold* shell = showProprietorShell(rig);
        QCOMPARE(shell->drawer()->brandHeader()->roleLine(), u"Proprietor"_s);
        QCOMPARE(shell->drawer()->brandHeader()->secondLine(), phone);
        // isHidden() looks at the tile's own state. A check for not being visible could pass
        // merely because a parent is not shown.
        QVERIFY(shell->drawer()->shellSwitcher()->isHidden());
        QCOMPARE(shell->drawer()->logOutTile()->title(), u"Log out"_s);
    }

    // "Change password" closes the drawer and replaces the location; a new workspace page starts on Home.
    void changePasswordLeavesAndComesBackHome() {
        ProprietorScreenRig rig;
        ProprietorShellScaffold* shell = showProprietorShell(rig);
        // Leaves Home first; otherwise the later check that a new page starts there would prove
        // nothing.
        shell->select(u"money"_s);
        shell->drawer()->open();
        QTest::mouseClick(shell->drawer()->changePasswordTile(), Qt::LeftButton);
        QTRY_VERIFY(!shell->drawer()->isOpen());
        QCOMPARE(rig.f.router->location(), u"/change-password"_s);
        // Nothing to pop means the location was replaced. A push would have kept the workspace
        // underneath.
        QVERIFY(!rig.f.router->canPop());

        // Uses the same rig, so a selection stored outside the shell would still be "money" and
        // show up here.
        ProprietorShellScaffold* again = rig.show<ProprietorShellScaffold>();
        QCOMPARE(again->currentKey(), u"home"_s);
        QCOMPARE(again->scaffold()->title(), u"Home"_s);
        QCOMPARE(again->drawer()->selectedId(), u"home"_s);
        // Lets the dashboard load finish before the rig goes out of scope.
        QTRY_VERIFY(!rig.container().read(proprietorDashboardProvider).isLoading());
    }
};

}  // namespace zorvi::test

QTEST_MAIN(zorvi::test::TstProprietorShell)
#include "tst_proprietor_shell.moc"
