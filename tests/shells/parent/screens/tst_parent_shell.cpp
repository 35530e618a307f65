// The parent workspace's frame: the destination table, the shell's selection, back action and navigation
// requests (also one left before the shell existed), the drawer, and the child selector with no, one and two
// children; against the fake backend through the real client.

#include <QComboBox>
#include <QLabel>
#include <QtTest>

#include "core/ui/list_tile.h"
#include "core/ui/page_scaffold.h"
#include "shells/parent/data/parent_providers.h"
#include "shells/parent/screens/parent_destinations.h"
#include "shells/parent/screens/parent_shell_scaffold.h"
#include "shells/parent/widgets/child_selector.h"
#include "shells/parent/widgets/parent_drawer.h"
#include "shells/shared/widgets/brand_drawer_header.h"
#include "shells/shared/widgets/shell_switcher_tile.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/test_token.h"

using namespace Qt::StringLiterals;

namespace zorvi::test {

namespace {

// Each child gets the same class name, so the tests can tell children apart only by id and name.
Json childJson(qint64 id, const char* name) {
    return Json{{"id", id}, {"name", name}, {"class_name", "JSS 1A"}};
}

// Only one workspace is accessible here, which is what the hidden shell switcher in
// drawerHeaderAndSessionEntries depends on. The phone number is the text that test expects on the
// drawer header's second line.
TokenStore::Session parentSession(QList<Json> children) {
    TokenStore::Session session;
    session.token = tokenForUser(3);
    session.shell = u"parent"_s;
    session.phone = u"08030000003"_s;
    session.accessibleShells = {u"parent"_s};
    session.children = std::move(children);
    return session;
}

// The order matters: the rig selects the first entry, so child 5 is the starting selection
// wherever a test passes no list, and childSelector cuts its shorter lists from the front.
const QList<Json> kTwoChildren = {childJson(5, "Chidi Eze"), childJson(6, "Ada Eze")};

// The parent workspace over the fake backend with a stored session; the selected child as the session
// effect would set it.
struct ParentRig {
    // Holds the container, backend, router and window the tests reach through the rig, so a
    // reference from container() is good only while the rig lives.
    AuthScreenFixture f;

    // Session, selection and route are in place before a shell exists. A test can therefore still
    // put something into the container, such as a navigation request, between building the rig and
    // calling showShell.
    explicit ParentRig(QList<Json> children = kTwoChildren) {
        f.backend.setFallback(FakeReply::ok());
        f.storeSession(parentSession(children));
        // An empty list has no first() to read, so without children the selection is left as the
        // container starts it.
        if (!children.isEmpty()) {
            select(children.first()["id"].get<qint64>());
        }
        f.bindRouter(u"/parent/home"_s);
    }

    ProviderContainer& container() { return *f.container; }
    // Writes straight to the provider without touching the child selector, so it also serves as a
    // selection made elsewhere in the app.
    void select(std::optional<qint64> id) { container().read(selectedChildIdProvider.controller())->set(id); }
    std::optional<qint64> selected() { return container().read(selectedChildIdProvider); }
    // Needs only the container, so it works before showShell as well as after it. A child of
    // nullopt means that the request names no child.
    void request(std::optional<qint64> child, const QString& tab) {
        container().read(parentNavRequestProvider.controller())->set(ParentNavRequest{child, tab});
    }

    // The tests call this once per rig and use the returned pointer without deleting it. The wait
    // lets the window appear, since isVisible() is true only when every ancestor is shown too. Its
    // result is dropped, so a timeout does not fail here but in the checks that follow.
    ParentShellScaffold* showShell() {
        auto* shell = new ParentShellScaffold(container());
        f.showPage(shell);
        static_cast<void>(QTest::qWaitForWindowExposed(&f.window));
        return shell;
    }
};

// Titles are read in the order of itemIds(), so one list comparison checks both the wording and
// the order of the rows.
QStringList drawerLabels(ParentDrawer* drawer) {
    QStringList labels;
    for (const QString& id : drawer->itemIds()) {
        labels.append(drawer->item(id)->title());
    }
    return labels;
}

}  // namespace

// Each test builds its own ParentRig, so no selection, route or pending request carries over from
// one test or data row to the next.
class TstParentShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Test mode points the standard writable locations at separate test directories, so a run
    // leaves the user's own application data alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The drawer lists the table in its order; every row opens its screen under
    // its label, highlighted in the drawer.
    void everyDestinationOpensUnderItsLabel() {
        ParentRig rig;
        ParentShellScaffold* shell = rig.showShell();
        // The labels are written out instead of being taken from parentDestinations(), so a row
        // that is renamed, moved, added or dropped in the table fails here. The loop below uses
        // the table itself and could not notice that.
        QCOMPARE(drawerLabels(shell->drawer()),
                 QStringList({u"Home"_s, u"Attendance"_s, u"Results"_s, u"Gate QR code"_s, u"Class teacher"_s,
                              u"Fees"_s, u"Communication book"_s, u"Announcements"_s, u"Resources"_s}));
        QCOMPARE(shell->scaffold()->title(), u"Home"_s);
        for (const ParentDestination& destination : parentDestinations()) {
            // Opened again in every pass, because choosing a row closes the drawer, as the end of
            // the pass checks.
            shell->drawer()->open();
            QTest::mouseClick(shell->drawer()->item(destination.key), Qt::LeftButton);
            // Only the key is waited for. Title, highlight and drawer are compared at once
            // afterwards, so they must already have changed by the time the new key is seen.
            QTRY_COMPARE(shell->currentKey(), destination.key);
            QCOMPARE(shell->scaffold()->title(), destination.label);
            QCOMPARE(shell->drawer()->selectedId(), destination.key);
            QVERIFY(!shell->drawer()->isOpen());
            // Every destination has its screen (each tested on its own), none the stand-in any more.
            QVERIFY(shell->body()->objectName().startsWith(u"Parent"_s));
            QVERIFY(shell->body()->objectName() != u"ParentStandInScreen"_s);
        }
        QCOMPARE(shell->scaffold()->title(), u"Resources"_s);
        // What the screens asked for has arrived before the test ends.
        QTRY_VERIFY(!rig.container().read(allClassTeachersProvider).isLoading());
        // Child 5 is the one the rig selected, so the per-child providers are waited for under
        // that id.
        QTRY_VERIFY(!rig.container().read(childCommunicationsProvider(5)).isLoading());
        QTRY_VERIFY(!rig.container().read(childQrProvider(5)).isLoading());
        QTRY_VERIFY(!rig.container().read(allAnnouncementsProvider).isLoading());
        QTRY_VERIFY(!rig.container().read(parentDocumentsProvider).isLoading());
        // The loop ended on the last destination, so landing on home shows that an unknown key
        // falls back to it and does not keep the current screen.
        shell->select(u"nowhere"_s);
        QCOMPARE(shell->currentKey(), u"home"_s);
        QCOMPARE(shell->scaffold()->title(), u"Home"_s);
    }

    // The return value of handleBack() tells the two cases apart: false when the shell used the
    // action itself to go home, true when it was already on home and had nothing to go back to.
    void backReturnsHomeFromElsewhere() {
        ParentRig rig;
        ParentShellScaffold* shell = rig.showShell();
        shell->select(u"results"_s);
        // Kept only to compare addresses after going back; the old screen may be gone by then, so
        // the pointer must not be dereferenced.
        QWidget* results = shell->body();
        QVERIFY(!shell->handleBack());
        QCOMPARE(shell->currentKey(), u"home"_s);
        QVERIFY(shell->body() != results);
        QVERIFY(shell->handleBack());
        QCOMPARE(shell->currentKey(), u"home"_s);

        shell->select(u"fees"_s);
        shell->body()->setFocus();
        // Sends the platform's own key binding for Back to the focused screen, so this covers the
        // path from the keyboard, where the calls above went to handleBack() directly.
        QTest::keySequence(shell->body(), QKeySequence::Back);
        QCOMPARE(shell->currentKey(), u"home"_s);
    }

    // A request selects its destination and, when listed, its child; it is applied once and cleared. One left
    // before the shell existed is applied after its first frame.
    void navigationRequests_data() {
        QTest::addColumn<bool>("beforeShell");
        QTest::addColumn<std::optional<qint64>>("child");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<qint64>("selected");
        QTest::newRow("fees of the second child")
            << false << std::optional<qint64>(6) << u"fees"_s << u"fees"_s << qint64(6);
        QTest::newRow("left before the shell")
            << true << std::optional<qint64>(6) << u"fees"_s << u"fees"_s << qint64(6);
        // Child 99 is not in the session, so the selection stays at 5 while the tab is still
        // applied.
        QTest::newRow("a child of none keeps the child")
            << false << std::optional<qint64>(99) << u"fees"_s << u"fees"_s << qint64(5);
        QTest::newRow("no child keeps the child")
            << false << std::optional<qint64>() << u"qr"_s << u"qr"_s << qint64(5);
        // The two halves of a request are independent: "payments" is no destination key, so the
        // shell stays on home, yet the child still changes from 5 to 6.
        QTest::newRow("an unknown tab changes only the child")
            << false << std::optional<qint64>(6) << u"payments"_s << u"home"_s << qint64(6);
    }
    void navigationRequests() {
        QFETCH(bool, beforeShell);
        QFETCH(std::optional<qint64>, child);
        QFETCH(QString, tab);
        QFETCH(QString, destination);
        QFETCH(qint64, selected);
        ParentRig rig;
        // The request waits in its provider until a shell is built to pick it up.
        if (beforeShell) {
            rig.request(child, tab);
        }
        ParentShellScaffold* shell = rig.showShell();
        if (!beforeShell) {
            rig.request(child, tab);
        }
        // The provider becoming empty is the sign that the shell has handled the request;
        // comparing earlier could still see the starting state.
        QTRY_VERIFY(!rig.container().read(parentNavRequestProvider));
        QCOMPARE(shell->currentKey(), destination);
        QCOMPARE(rig.selected(), std::optional<qint64>(selected));
        // The id alone could point at nobody, so this also checks that it resolves to a child in
        // the session's list.
        QCOMPARE(rig.container().read(selectedChildProvider)->id, selected);
        // What the screens shown on the way asked for has arrived before the test ends.
        for (const qint64 id : {qint64(5), selected}) {
            QTRY_VERIFY(!rig.container().read(childFeeBalanceProvider(id)).isLoading());
        }
        if (destination == u"qr"_s) {
            QTRY_VERIFY(!rig.container().read(childQrProvider(selected)).isLoading());
        }
    }

    void drawerHeaderAndSessionEntries() {
        ParentRig rig;
        ParentShellScaffold* shell = rig.showShell();
        ParentDrawer* drawer = shell->drawer();
        QCOMPARE(drawer->brandHeader()->roleLine(), u"Parent"_s);
        QCOMPARE(drawer->brandHeader()->secondLine(), u"08030000003"_s);
        QCOMPARE(drawer->changePasswordTile()->title(), u"Change password"_s);
        QCOMPARE(drawer->logOutTile()->title(), u"Log out"_s);
        // Nothing to switch to with one workspace.
        QVERIFY(drawer->shellSwitcher()->isHidden());

        // The row can be clicked only while the drawer is open. The route is compared once the
        // drawer has closed, so navigation must have happened by then.
        drawer->open();
        QTest::mouseClick(drawer->changePasswordTile(), Qt::LeftButton);
        QTRY_VERIFY(!drawer->isOpen());
        QCOMPARE(rig.f.router->location(), u"/change-password"_s);
    }

    // No children: nothing; one: the name, nothing to pick; two: a picker of the names whose choice selects
    // the child.
    void childSelector_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("items");
        // The name is checked only for a single child and the items for every row, so "one" also
        // demands that the hidden picker holds no entry.
        QTest::newRow("none") << 0 << QString() << QStringList();
        QTest::newRow("one") << 1 << u"Chidi Eze"_s << QStringList();
        QTest::newRow("two") << 2 << QString() << QStringList({u"Chidi Eze"_s, u"Ada Eze"_s});
    }
    void childSelector() {
        QFETCH(int, count);
        QFETCH(QString, name);
        QFETCH(QStringList, items);
        // Takes the first count children: 0 gives an empty list, 1 gives Chidi Eze alone, 2 gives
        // both.
        const QList<Json> children = kTwoChildren.mid(0, count);
        const bool shown = count > 0;
        ParentRig rig(children);
        ParentShellScaffold* shell = rig.showShell();
        ChildSelector* selector = shell->childSelector();
        QCOMPARE(selector->isVisible(), shown);
        QCOMPARE(selector->nameLabel()->isVisible(), children.size() == 1);
        QCOMPARE(selector->comboBox()->isVisible(), children.size() > 1);
        if (children.size() == 1) {
            QCOMPARE(selector->nameLabel()->text(), name);
        }
        QStringList listed;
        for (int i = 0; i < selector->comboBox()->count(); ++i) {
            listed.append(selector->comboBox()->itemText(i));
        }
        QCOMPARE(listed, items);
        if (children.size() > 1) {
            saveScreenshot(&rig.f.window, u"parent_shell_two_children"_s);
            QCOMPARE(selector->comboBox()->currentText(), u"Chidi Eze"_s);
            selector->comboBox()->setCurrentIndex(1);
            // QComboBox sends activated only for a choice made by the user, not for
            // setCurrentIndex, so the signal is emitted by hand to complete the pick.
            Q_EMIT selector->comboBox()->activated(1);
            QCOMPARE(rig.selected(), std::optional<qint64>(6));
            QCOMPARE(rig.container().read(selectedChildProvider)->name, u"Ada Eze"_s);
            // Selected elsewhere (a notification): the picker follows.
            rig.select(5);
            // Waited for, because the picker follows the provider and may catch up only after
            // events have run.
            QTRY_COMPARE(selector->comboBox()->currentText(), u"Chidi Eze"_s);
        }
    }

    void drawerPicture() {
        ParentRig rig;
        ParentShellScaffold* shell = rig.showShell();
        // Chosen before the drawer opens, so the picture shows a highlighted row other than home.
        shell->select(u"documents"_s);
        shell->drawer()->open();
        QTRY_VERIFY(shell->drawer()->isOpen());
        saveScreenshot(&rig.f.window, u"parent_shell_drawer"_s);
        QCOMPARE(shell->drawer()->item(u"documents"_s)->isSelected(), true);
        QTRY_VERIFY(!rig.container().read(parentDocumentsProvider).isLoading());
    }
};

}  // namespace zorvi::test

// Provides main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(zorvi::test::TstParentShell)
#include "tst_parent_shell.moc"
