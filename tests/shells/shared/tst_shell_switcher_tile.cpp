/*
 * Checks the tile that lets a user with several roles move between shells. A stored session names
 * the active shell and the accessible ones, and from these the tile works out its subtitle, its
 * entries and whether it shows at all. Choosing an entry posts to /switch-shell; the reply becomes
 * the new session, and the tile follows it. The session and the replies take effect through the
 * event loop, so most results are waited for and not read at once.
 */
#include <QtTest>

#include "core/ui/list_tile.h"
#include "core/ui/navigation_drawer.h"
#include "shells/shared/widgets/shell_switcher_tile.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"

using namespace Qt::StringLiterals;

namespace zorvi::test {

namespace {

// Only the shells vary between tests. The fixed token lets the refused switch check that the old
// session is still the stored one.
TokenStore::Session sessionOf(const QString& shell, const QStringList& accessible) {
    TokenStore::Session session;
    session.token = u"h.p.s"_s;
    session.shell = shell;
    session.phone = u"08030000002"_s;
    session.accessibleShells = accessible;
    return session;
}

// Keeps the order of the entries, so comparing the result checks their order as well as their
// text.
QStringList labelsOf(const ShellSwitcherTile& tile) {
    QStringList labels;
    for (const ListTile* entry : tile.entries()) {
        labels << entry->title();
    }
    return labels;
}

// Carries a token different from the one in sessionOf and lists both shells again, so after the
// switch the tile still has a way back to staff.
const QByteArray kParentSession =
    R"({"success":true,"token":"h2.p2.s2","shell":"parent","user_id":2,"role":"teacher",
        "accessible_shells":["staff","parent"],"children":[{"id":14,"name":"Zainab Bello","class_name":"JSS 1A"}]})";

}  // namespace

class TestShellSwitcherTile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void offer_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QStringList>("accessible");
        QTest::addColumn<QString>("subtitle");  // empty: the tile is hidden
        QTest::addColumn<QStringList>("labels");
        // The active shell is left out of the entries: of staff and parent, only parent remains to
        // be offered.
        QTest::newRow("staff who is a parent") << true << u"staff"_s << QStringList{u"staff"_s, u"parent"_s}
                                               << u"Currently: staff"_s << QStringList{u"My children (parent view)"_s};
        // Leaving out the active shell empties the list, and a tile without entries is hidden.
        QTest::newRow("only the active shell")
            << true << u"staff"_s << QStringList{u"staff"_s} << QString() << QStringList();
        // With no active shell there is nothing to leave out, so both are offered and the subtitle
        // says "unknown".
        QTest::newRow("no active shell") << true << QString() << QStringList{u"staff"_s, u"parent"_s}
                                         << u"Currently: unknown"_s
                                         << QStringList{u"My work (staff view)"_s, u"My children (parent view)"_s};
        // Parent is active and drops out; the other three keep the order they were given in.
        // "admin" has no label of its own and appears under its plain name.
        QTest::newRow("every label, server order")
            << true << u"parent"_s << QStringList{u"proprietor"_s, u"parent"_s, u"student"_s, u"admin"_s}
            << u"Currently: parent"_s << QStringList{u"School (proprietor view)"_s, u"Student view"_s, u"admin"_s};
        QTest::newRow("signed out") << false << QString() << QStringList() << QString() << QStringList();
    }

    void offer() {
        QFETCH(bool, signedIn);
        QFETCH(QString, shell);
        QFETCH(QStringList, accessible);
        QFETCH(QString, subtitle);
        QFETCH(QStringList, labels);
        AuthScreenFixture f;
        if (signedIn) {
            f.storeSession(sessionOf(shell, accessible));
        } else {
            f.settle();
        }
        auto* tile = f.show<ShellSwitcherTile>();
        QTRY_COMPARE(tile->isVisible(), !subtitle.isEmpty());
        if (subtitle.isEmpty()) {
            // A hidden tile has no entries to look at, and first() on an empty list is not
            // allowed.
            return;
        }
        QCOMPARE(tile->headerTile()->title(), u"Switch view"_s);
        QCOMPARE(tile->headerTile()->subtitle(), subtitle);
        QCOMPARE(labelsOf(*tile), labels);

        // Collapsed until the header is chosen.
        QVERIFY(!tile->entries().first()->isVisible());
        QTest::mouseClick(tile->headerTile(), Qt::LeftButton);
        QVERIFY(tile->isExpanded());
        QVERIFY(tile->entries().first()->isVisible());
        // A second click on the header must fold the entries away again.
        QTest::mouseClick(tile->headerTile(), Qt::LeftButton);
        QVERIFY(!tile->entries().first()->isVisible());
    }

    // Drawers build their entries first and add them afterwards, as the kit's own drawer does.
    void madeWithoutAParent_data() {
        QTest::addColumn<QStringList>("accessible");
        QTest::addColumn<bool>("shown");
        QTest::newRow("something to offer") << QStringList{u"staff"_s, u"parent"_s} << true;
        QTest::newRow("nothing to offer") << QStringList{u"staff"_s} << false;
    }

    void madeWithoutAParent() {
        QFETCH(QStringList, accessible);
        QFETCH(bool, shown);
        AuthScreenFixture f;
        f.storeSession(sessionOf(u"staff"_s, accessible));
        // The window is on screen before the tile is made, so the tile is later added to a layout
        // that is already visible.
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));

        auto* tile = new ShellSwitcherTile(*f.container);
        // Never a window of its own, not even for a moment.
        QVERIFY(!tile->isVisible());
        // Qt sets this attribute once a widget has been given its window. It would therefore also
        // reveal a tile that was shown and hidden again, which isVisible() alone would miss.
        QVERIFY(!tile->testAttribute(Qt::WA_WState_Created));
        // Adding it to the layout gives the tile its parent. Only from then on may it show itself,
        // and only if it has something to offer.
        f.window.layout()->addWidget(tile);
        QTRY_COMPARE(tile->isVisible(), shown);
        QVERIFY(!tile->isWindow());
    }

    void switchMovesToTheOtherShell() {
        AuthScreenFixture f;
        f.backend.on("POST", u"/switch-shell"_s, FakeReply::json(kParentSession));
        f.storeSession(sessionOf(u"staff"_s, {u"staff"_s, u"parent"_s}));
        auto* tile = f.show<ShellSwitcherTile>();
        tile->setExpanded(true);
        QTest::mouseClick(tile->entries().first(), Qt::LeftButton);

        QTRY_COMPARE(f.storage->entry(TokenStore::kShell), std::optional(u"parent"_s));
        const auto sent = f.backend.requests("POST", u"/switch-shell"_s);
        QCOMPARE(sent.size(), 1);
        // Compared as parsed JSON, so spacing in the body does not matter.
        QVERIFY(Json::parse(sent.first().body.toStdString()) == Json({{"target_shell", "parent"}}));
        QTRY_COMPARE(tile->headerTile()->subtitle(), u"Currently: parent"_s);
        // The roles have changed places: parent is now active, so staff is the one entry left.
        QCOMPARE(labelsOf(*tile), QStringList{u"My work (staff view)"_s});
        QVERIFY(!f.snacks->isShowing());
    }

    // In a drawer, choosing an entry closes the drawer before the switch is asked for, as the drawer's other entries
    // do: the page beneath is about to be replaced.
    void choosingAnEntryClosesItsDrawerFirst() {
        AuthScreenFixture f;
        FakeReply reply = FakeReply::json(kParentSession);
        // Holding the reply keeps the switch unfinished, which makes the state between the choice
        // and the answer visible.
        reply.held = true;
        f.backend.on("POST", u"/switch-shell"_s, reply);
        f.storeSession(sessionOf(u"staff"_s, {u"staff"_s, u"parent"_s}));
        auto* page = new QWidget;
        f.showPage(page);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        auto* drawer = new NavigationDrawer(page);
        auto* tile = new ShellSwitcherTile(*f.container);
        drawer->addWidget(tile);
        drawer->open();
        tile->setExpanded(true);
        QTRY_VERIFY(!tile->entries().isEmpty() && tile->entries().first()->isVisible());
        // The entry is chosen from the keyboard here, so it needs the focus before Return is sent
        // to it.
        tile->entries().first()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tile->entries().first(), Qt::Key_Return);

        // Checked without waiting: the drawer has to be closed as soon as the key press has been
        // handled, before the reply can arrive.
        QVERIFY(!drawer->isOpen());
        QTRY_COMPARE(f.backend.heldCount(), 1);
        // Still the old shell, since nothing may be stored until the server has agreed.
        QCOMPARE(f.storage->entry(TokenStore::kShell), std::optional(u"staff"_s));
        f.backend.releaseHeld();
        QTRY_COMPARE(f.storage->entry(TokenStore::kShell), std::optional(u"parent"_s));
    }

    void refusedSwitchShowsTheMessage() {
        AuthScreenFixture f;
        f.backend.on("POST", u"/switch-shell"_s,
                     FakeReply::json(403, R"({"success":false,"message":"You cannot use the parent view."})"));
        f.storeSession(sessionOf(u"staff"_s, {u"staff"_s, u"parent"_s}));
        auto* tile = f.show<ShellSwitcherTile>();
        tile->setExpanded(true);
        QTest::mouseClick(tile->entries().first(), Qt::LeftButton);
        // The text is the server's own message. Waiting for it also means that the reply has been
        // handled before the checks that nothing changed.
        QTRY_COMPARE(f.snacks->currentText(), u"You cannot use the parent view."_s);
        QCOMPARE(f.storage->entry(TokenStore::kShell), std::optional(u"staff"_s));
        // A 403 on the switch refuses only the other shell; the user stays signed in with the old
        // token.
        QCOMPARE(f.storage->entry(TokenStore::kToken), std::optional(u"h.p.s"_s));
        QCOMPARE(tile->headerTile()->subtitle(), u"Currently: staff"_s);
    }
};

}  // namespace zorvi::test

QTEST_MAIN(zorvi::test::TestShellSwitcherTile)
#include "tst_shell_switcher_tile.moc"
