// The staff workspace's frame: which destinations a session reaches, the shell's selection with its fallback
// and navigation requests, the app bar's log-out, the drawer with its counters and general actions, and the
// home screen; all against the fake backend through the real client and a real outbox.

#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

#include "core/auth/router/router.h"

#include "core/db/db_providers.h"
#include "core/platform/database_location.h"
#include "core/sync/outbox_repository.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_providers.h"
#include "core/ui/card.h"
#include "core/ui/count_badge.h"
#include "core/ui/empty_state.h"
#include "core/ui/icon_button.h"
#include "core/ui/list_tile.h"
#include "core/ui/page_scaffold.h"
#include "shells/shared/widgets/brand_drawer_header.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/staff_destinations.h"
#include "shells/staff/screens/staff_home_screen.h"
#include "shells/staff/screens/staff_shell_scaffold.h"
#include "shells/staff/widgets/staff_drawer.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/test_token.h"
#include "tests/support/text_fit.h"

using namespace Qt::StringLiterals;

// Every rig-based test takes the same path: it stores a session, builds the shell on the rig's
// container, then changes the session, a provider or a server reply and reads the effect from
// widgets, storage or the requests the server received. Only the two tests of the destination list
// work on a bare container. Much of the effect arrives through the event loop, so a plain check
// marks what must hold at once and a QTRY one what may come later. The optionals are registered
// here, outside any namespace, because they serve as data columns.
Q_DECLARE_METATYPE(std::optional<zorvi::AuthSession>)
Q_DECLARE_METATYPE(std::optional<zorvi::StaffNavRequest>)
Q_DECLARE_METATYPE(std::optional<zorvi::LessonPlanOpenRequest>)

namespace zorvi::test {

namespace {

// The order counts as much as the content: the list is compared as a whole with the provider's
// result and with the drawer's entries.
const QStringList kAllIds = {u"home"_s,
                             u"attendance"_s,
                             u"results"_s,
                             u"communication"_s,
                             u"lesson_plans"_s,
                             u"documents"_s,
                             u"appraisal"_s,
                             u"inventory"_s,
                             u"broadcast"_s,
                             u"announcements"_s,
                             u"motivational"_s,
                             u"accounts"_s,
                             u"fees"_s,
                             u"report_card"_s,
                             u"exams"_s,
                             u"school_settings"_s,
                             u"academic_settings"_s,
                             u"school_data"_s,
                             u"user_permissions"_s,
                             u"lesson_plans_bulk_download"_s,
                             u"qr_management"_s,
                             u"activity_log"_s};
// Expected in every row, whatever the session. Rows append a gated id to it, which gives the right
// order only because the ids added that way come after "appraisal" in kAllIds.
const QStringList kUngated = {u"home"_s, u"documents"_s, u"appraisal"_s};
// The demo school's teacher: teaching codes, a report-card stage, exams and the subject editor's code.
const QStringList kTeacherCodes = {u"attendance.manage"_s, u"communication.create"_s, u"result.edit"_s,
                                   u"report_card.stage1"_s, u"cbt.manage"_s};
// Kept in the order of kAllIds, so "documents" and "appraisal" stand between the gated entries and
// the list cannot be written as kUngated plus a tail.
const QStringList kTeacherIds = {u"home"_s,         u"attendance"_s,       u"results"_s,   u"communication"_s,
                                 u"lesson_plans"_s, u"documents"_s,        u"appraisal"_s, u"report_card"_s,
                                 u"exams"_s,        u"academic_settings"_s};

// Reduces destinations to ids and keeps their order, so a failed comparison names the entry that
// differs.
QStringList idsOf(const QList<StaffDestination>& destinations) {
    QStringList ids;
    for (const StaffDestination& d : destinations) {
        ids.append(d.id);
    }
    return ids;
}

// With the defaults this is a staff member with no codes, who reaches only kUngated. The token
// belongs to user 1, which matches the outbox owner "user:1" that the rig sets.
TokenStore::Session staffSession(QStringList permissions, bool fullAccess = false, QString shell = u"staff"_s) {
    TokenStore::Session session;
    session.token = tokenForUser(1);
    session.shell = std::move(shell);
    session.phone = u"08030000001"_s;
    session.name = u"Adaeze Okafor"_s;
    // Reads the field and not the parameter, which was moved from above.
    session.accessibleShells = {session.shell};
    session.permissions = std::move(permissions);
    session.fullAccess = fullAccess;
    return session;
}

// The argument must be a whole JSON object, since it is pasted in unquoted; "{}" stands for a
// school that has set nothing.
QByteArray settingsReply(const QByteArray& settings) {
    return R"({"success":true,"settings":)" + settings + "}";
}

// The staff workspace over the fake backend: stored session, a real outbox in a folder of the test, the
// outbox scope and owner set as the root view's session effect sets them.
struct StaffRig {
    // Declared before the fixture, so it is destroyed after it: the folder with the database must
    // outlive the container that has it open.
    QTemporaryDir dataFolder;
    std::unique_ptr<AuthScreenFixture> f;

    // The order matters. Overrides go in before the container exists, replies before anything can
    // ask for them, and the session, owner and scope before a page is shown. A test that needs
    // another reply sets it after this constructor and before showShell().
    explicit StaffRig(const TokenStore::Session& session, std::vector<Override> extra = {}) {
        extra.push_back(databaseLocationProvider.overrideWithValue(
            std::shared_ptr<DatabaseLocation>(std::make_shared<AppDataDatabaseLocation>(dataFolder.path()))));
        extra.push_back(reachabilityProvider.overrideWithValue(
            std::shared_ptr<Reachability>(std::make_shared<FakeReachability>())));
        f = std::make_unique<AuthScreenFixture>(std::move(extra));
        // Lets a test name only the replies it cares about; other requests get a plain success.
        f->backend.setFallback(FakeReply::ok());
        // The period that homePictures() waits for. The term banner and refresh tests replace this
        // reply by registering the same path again.
        f->backend.on(
            "GET", u"/results/admin/settings/all"_s,
            FakeReply::json(settingsReply(R"({"current_term":"Second Term","current_session":"2024/2025"})")));
        f->storeSession(session);
        // Read for its effect, not its value: the engine exists before the owner and the scope are
        // set.
        f->container->read(syncEngineProvider);
        // Owner and scope must equal the ones queueUnsent() writes into its rows, or those rows
        // would belong to someone else's outbox.
        f->container->read(outboxOwnerProvider.controller())->set(u"user:1"_s);
        f->container->read(currentShellScopeProvider.controller())->set(u"staff"_s);
        f->bindRouter(u"/staff/home"_s);
    }
    // Teardown runs in steps: clear the scope, wait for a send in progress to end, drop the
    // fixture, then deliver what its objects left in the event queue.
    ~StaffRig() {
        // Nothing may be sent while the server goes away.
        f->container->read(currentShellScopeProvider.controller())->set(std::nullopt);
        QTRY_VERIFY(!engine().isDraining());
        // Reset by hand and not left to the member's own destruction, so that the two lines below
        // run after the container and the window are gone.
        f.reset();
        QCoreApplication::processEvents();
        // processEvents() does not deliver deleteLater() requests when no event loop is running
        // around it, so they are sent explicitly. Otherwise widgets of one row could linger into
        // the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ProviderContainer& container() { return *f->container; }
    // The reference is good only as long as the fixture lives; the destructor uses it for the last
    // time before the reset.
    SyncEngine& engine() { return *f->container->read(syncEngineProvider); }

    // Shows the shell as a page of the fixture's window. Callers work with the returned pointer
    // but do not delete it.
    StaffShellScaffold* showShell() {
        auto* shell = new StaffShellScaffold(container());
        f->showPage(shell);
        // The result is dropped on purpose: a window that is not exposed in time does not fail the
        // test here, the checks that follow decide.
        static_cast<void>(QTest::qWaitForWindowExposed(&f->window));
        return shell;
    }

    // Stores another session under a running shell. The shell learns of it through the providers,
    // so callers wait with QTRY before they check the effect.
    void changeSession(const TokenStore::Session& session) { f->storeSession(session); }

    // Queues rows that the server answers 503 until told otherwise; returns once they are counted.
    void queueUnsent(int rows) {
        // The 503 keeps the rows in the outbox after the attempt. A test lets them through later
        // by registering a success for the same pattern.
        f->backend.on("POST", u"/w/*"_s, FakeReply::json(503, R"({"success":false,"message":"Busy"})"));
        // Counting from 1 gives each row its own path: three rows go to /w/1, /w/2 and /w/3, so a
        // test can count the attempts of a single row.
        for (int n = 1; n <= rows; ++n) {
            // Waits for each insert before the next one starts, so the rows are stored in the
            // order of their numbers.
            const auto queued = QCoro::waitFor(container()
                                                   .read(outboxRepositoryProvider)
                                                   ->enqueue({}, u"/w/"_s + QString::number(n), true, u"w"_s,
                                                             Json{{"n", n}}, u"staff"_s, u"user:1"_s));
            // A check that fails in here leaves only this helper; the calling test goes on with
            // fewer rows and fails at its own checks.
            QVERIFY(!queued.clientRequestId.isEmpty());
        }
        // Makes the first, refused attempt happen now. Without it the attempt could fall into the
        // test's own steps and upset its request counts.
        engine().requestFlush();
        QTRY_VERIFY(!engine().isDraining());
        // Compares the whole count and not the increase, so the outbox must be empty before the
        // call: a second call with 2 after a first with 2 would see 4.
        QTRY_COMPARE(pendingCount(), rows);
    }

    // Gives -1 while the count is loading or has failed. A wait for 0 therefore ends only on a
    // real count of nothing and not on one that is still missing.
    int pendingCount() {
        const AsyncValue<int> value = container().read(pendingCountProvider);
        return value.isSettled() && value.hasValue() ? value.value() : -1;
    }

    // Counts what reached the server, so a value served from a provider's cache does not raise it.
    int gets(const QString& path) const { return int(f->backend.requests("GET", path).size()); }
};

// Null when another screen is shown, which lets tests use it both to reach the home screen and to
// check that it is there.
StaffHomeScreen* homeOf(StaffShellScaffold* shell) {
    return qobject_cast<StaffHomeScreen*>(shell->body());
}

// Asks each entry itself and returns all that are selected, so two highlighted entries, or none,
// show up as clearly as the wrong one.
QStringList highlighted(NavigationDrawer* drawer) {
    QStringList ids;
    for (const QString& id : drawer->itemIds()) {
        if (drawer->item(id)->isSelected()) {
            ids.append(id);
        }
    }
    return ids;
}

}  // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". Each row builds its own rig or container, so sessions and queued rows do not carry
// over.
class TstStaffShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Sends the standard paths to test locations, so a run does not touch the data of the user
        // who starts it.
        QStandardPaths::setTestModeEnabled(true);
        applyThemeOnce();
    }

    // --- which destinations a session reaches -------------------------------------------------------------

    void visibleDestinations_data() {
        QTest::addColumn<std::optional<AuthSession>>("session");
        QTest::addColumn<QStringList>("ids");
        // Wraps the session in an optional because the value streamed into a row must have exactly
        // the column's type.
        const auto session = [](const QString& shell, QStringList codes, bool full = false) {
            return std::optional<AuthSession>(makeSession(shell, std::move(codes), full, 1));
        };
        QTest::newRow("teacher") << session(u"staff"_s, kTeacherCodes) << kTeacherIds;
        QTest::newRow("admin with full access") << session(u"staff"_s, {}, true) << kAllIds;
        QTest::newRow("proprietor with full access") << session(u"proprietor"_s, {}, true) << kAllIds;
        // The proprietor's shell opens nothing by itself; the row above owes its full list to the
        // full access flag.
        QTest::newRow("proprietor without codes") << session(u"proprietor"_s, {}) << kUngated;
        QTest::newRow("only qr.manage") << session(u"staff"_s, {u"qr.manage"_s})
                                        << kUngated + QStringList{u"qr_management"_s};
        QTest::newRow("only attendance.manage: teaching, no report card or exams")
            << session(u"staff"_s, {u"attendance.manage"_s})
            << QStringList{u"home"_s,         u"attendance"_s, u"results"_s,  u"communication"_s,
                           u"lesson_plans"_s, u"documents"_s,  u"appraisal"_s};
        QTest::newRow("only cbt.edit: teaching and exams")
            << session(u"staff"_s, {u"cbt.edit"_s})
            << QStringList{u"home"_s,         u"attendance"_s, u"results"_s,   u"communication"_s,
                           u"lesson_plans"_s, u"documents"_s,  u"appraisal"_s, u"exams"_s};
        // The shell is written with blanks and a capital. "fee.manage" still opens the fees, while
        // the stage code brings neither the report cards nor the teaching entries.
        QTest::newRow("report_card.stage2 without teaching shell")
            << session(u" Staff "_s, {u"report_card.stage2"_s, u"fee.manage"_s}) << kUngated + QStringList{u"fees"_s};
        // Full access counts only together with a staff or proprietor shell; for a parent it adds
        // nothing.
        QTest::newRow("parent with full access") << session(u"parent"_s, {}, true) << kUngated;
        QTest::newRow("session still loading") << std::optional<AuthSession>() << kUngated;
    }
    void visibleDestinations() {
        QFETCH(std::optional<AuthSession>, session);
        QFETCH(QStringList, ids);
        // Declared before the container that uses it, so it is still there while the container is
        // destroyed.
        SessionHold hold;
        ProviderContainer container({sessionFromTest(&hold)});
        setTestSession(container, session);
        // Without a session the restore is held back until hold.open(), so waiting here would not
        // end. That row reads the list while the session is still loading.
        if (session) {
            QCoro::waitFor(container.readFuture(authSessionProvider));
        }
        QCOMPARE(idsOf(container.read(visibleStaffDestinationsProvider)), ids);
        // A restore still pending ends before the container goes.
        hold.open();
        QCoro::waitFor(container.readFuture(authSessionProvider));
    }

    // A change of codes for the same user must reach listeners as one new list, without a new
    // container or sign-in.
    void destinationsFollowThePermissions() {
        SessionHold hold;
        ProviderContainer container({sessionFromTest(&hold)});
        setTestSession(container, makeSession(u"staff"_s, {}, false, 1));
        QCoro::waitFor(container.readFuture(authSessionProvider));
        QList<QStringList> seen;
        // The subscription is kept in a variable because listening ends with it. It does not
        // report the value present at the start, so the first entry in "seen" is already the
        // change.
        Subscription watch =
            container.listen(visibleStaffDestinationsProvider,
                             [&seen](const QList<StaffDestination>& next) { seen.append(idsOf(next)); });
        setTestSession(container, makeSession(u"staff"_s, {u"activity_log.read"_s}, false, 1));
        QTRY_COMPARE(seen.size(), 1);
        QCOMPARE(seen.last(), kUngated + QStringList{u"activity_log"_s});
        hold.open();
    }

    // --- the shell ----------------------------------------------------------------------------------------

    void everyDestinationShowsItsScreen() {
        StaffRig rig(staffSession({}, true));
        StaffShellScaffold* shell = rig.showShell();
        // Nothing has been selected yet, so this is the shell's own starting point.
        QCOMPARE(shell->currentId(), u"home"_s);
        QCOMPARE(shell->scaffold()->title(), u"Home"_s);
        QVERIFY(homeOf(shell));
        QVERIFY(shell->scaffold()->refreshButton()->isVisible());

        const QList<StaffDestination> all = rig.container().read(visibleStaffDestinationsProvider);
        QCOMPARE(all.size(), 22);
        // Skips the first entry, home, which was checked above. The checks follow select() without
        // a wait: id, title and body must change within the call.
        for (const StaffDestination& destination : all.mid(1)) {
            shell->select(destination.id);
            QCOMPARE(shell->currentId(), destination.id);
            // The bulk download page names itself apart from its drawer entry, "Bulk Download".
            const bool ownTitle = destination.id == u"lesson_plans_bulk_download"_s;
            QCOMPARE(shell->scaffold()->title(), ownTitle ? u"Bulk download"_s : destination.label);
            // Each destination has its own screen; none shows a bare empty state in place of one.
            QVERIFY2(shell->body() && !qobject_cast<EmptyState*>(shell->body()), qPrintable(destination.id));
        }
        // An id outside the list yields a bare widget with no children and not a null pointer. It
        // is built without a parent, so the test owns it.
        std::unique_ptr<QWidget> unknown(buildStaffDestination(rig.container(), u"timetable"_s, {}));
        QVERIFY(unknown && !qobject_cast<EmptyState*>(unknown.get()) && unknown->children().isEmpty());
    }

    // The shell keeps two ids: selectedId() is what the user chose, currentId() is what is shown.
    // Losing the permission changes only the second, so the choice comes back when the permission
    // does.
    void hiddenDestinationShowsHomeUntilItReturns() {
        StaffRig rig(staffSession({u"fee.manage"_s}));
        StaffShellScaffold* shell = rig.showShell();
        shell->select(u"fees"_s);
        QCOMPARE(shell->scaffold()->title(), u"Fees"_s);

        rig.changeSession(staffSession({}));
        QTRY_COMPARE(shell->currentId(), u"home"_s);
        QCOMPARE(shell->selectedId(), u"fees"_s);
        QCOMPARE(shell->scaffold()->title(), u"Home"_s);
        QVERIFY(homeOf(shell));
        shell->scaffold()->openDrawer();
        // The drawer marks the choice and not the fallback. "fees" is no longer listed and home
        // was not chosen, so no entry is marked.
        QCOMPARE(highlighted(shell->drawer()), QStringList());
        shell->drawer()->reject();

        rig.changeSession(staffSession({u"fee.manage"_s}));
        QTRY_COMPARE(shell->currentId(), u"fees"_s);
        QCOMPARE(shell->scaffold()->title(), u"Fees"_s);
    }

    void navigationRequestSelectsADestination_data() {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<bool>("beforeTheShell");
        QTest::addColumn<std::optional<StaffNavRequest>>("request");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<std::optional<LessonPlanOpenRequest>>("planRequest");
        // The parameters are ordered for short rows, with the tab first; the struct takes the
        // plan, the review flag and then the tab.
        const auto request = [](const QString& tab, std::optional<qint64> plan = {}, bool review = false) {
            return std::optional(StaffNavRequest{plan, review, tab});
        };
        const std::optional<LessonPlanOpenRequest> noPlan;
        QTest::newRow("documents") << QStringList() << false << request(u"documents"_s) << u"documents"_s << noPlan;
        QTest::newRow("left before the shell was built")
            << QStringList() << true << request(u"appraisal"_s) << u"appraisal"_s << noPlan;
        QTest::newRow("a lesson plan for review") << kTeacherCodes << false << request(u"lesson_plans"_s, 7, true)
                                                  << u"lesson_plans"_s << std::optional(LessonPlanOpenRequest{7, true});
        QTest::newRow("teaching tab without teaching")
            << QStringList() << false << request(u"attendance"_s) << u"home"_s << noPlan;
        // The teacher does reach the report cards, as kTeacherIds shows, so it is the request that
        // is refused here and not the destination.
        QTest::newRow("report card is never selected")
            << kTeacherCodes << false << request(u"report_card"_s) << u"home"_s << noPlan;
        // The same holds for a gated entry: the code opens the fees in the drawer, yet a request
        // for them leaves the home screen in place.
        QTest::newRow("a gated destination is never selected")
            << QStringList{u"fee.manage"_s} << false << request(u"fees"_s) << u"home"_s << noPlan;
        QTest::newRow("an unknown tab") << QStringList() << false << request(u"timetable"_s) << u"home"_s << noPlan;
    }
    void navigationRequestSelectsADestination() {
        QFETCH(QStringList, codes);
        QFETCH(bool, beforeTheShell);
        QFETCH(std::optional<StaffNavRequest>, request);
        QFETCH(QString, shown);
        QFETCH(std::optional<LessonPlanOpenRequest>, planRequest);
        StaffRig rig(staffSession(codes));
        // The lesson plan page takes the request as soon as it is shown: what the shell handed over is recorded.
        std::optional<LessonPlanOpenRequest> handedOver;
        const Subscription handing = rig.container().listen(
            lessonPlanOpenRequestProvider,
            [&handedOver](const std::optional<LessonPlanOpenRequest>& next) {
                // Empty values are skipped, or the page would wipe the record when it takes the
                // request and clears the provider.
                if (next) {
                    handedOver = next;
                }
            },
            true);
        const auto setRequest = [&] { rig.container().read(staffNavRequestProvider.controller())->set(request); };
        // Covers both ways a request can arrive: already waiting when the shell is built, or set
        // while it is on screen.
        if (beforeTheShell) {
            setRequest();
        }
        StaffShellScaffold* shell = rig.showShell();
        if (!beforeTheShell) {
            QTRY_VERIFY(shell->isVisible());
            setRequest();
        }
        // The shell clears a request once it has dealt with it, including one it refuses. For the
        // rows that expect "home" this wait is what gives the next check its meaning, since home
        // was shown before the request too.
        QTRY_COMPARE(rig.container().read(staffNavRequestProvider), std::optional<StaffNavRequest>());
        QCOMPARE(shell->currentId(), shown);
        QCOMPARE(handedOver, planRequest);
        // Only a view owns pushed pages; this rig has none.
        if (Navigator* navigator = rootNavigatorKey.currentNavigator()) {
            for (const Router::Entry& entry : navigator->router()->entries()) {
                delete entry.page.data();
            }
        }
    }

    // The dialog depends on the count of unsent rows, here 2. Cancel must leave the stored token
    // alone; only the second round, confirmed, removes it.
    void appBarLogOutAsksOnlyWithUnsentChanges() {
        StaffRig rig(staffSession({}));
        StaffShellScaffold* shell = rig.showShell();
        rig.queueUnsent(2);
        QTest::mouseClick(shell->logOutButton(), Qt::LeftButton);
        AlertDialog* dialog = rig.f->openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), u"Unsent changes"_s);
        QCOMPARE(dialog->text(),
                 u"2 item(s) have not reached the server yet. They stay on this phone and are sent "
                 u"the next time you sign in."_s);
        QTest::mouseClick(dialog->action(u"Cancel"_s), Qt::LeftButton);
        QTRY_VERIFY(!rig.f->openDialog());
        QVERIFY(rig.f->storage->contains(TokenStore::kToken));

        QTest::mouseClick(shell->logOutButton(), Qt::LeftButton);
        dialog = rig.f->openDialog();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->action(u"Log out"_s), Qt::LeftButton);
        // Signing out runs on after the click, so the token's removal is waited for.
        QTRY_VERIFY(!rig.f->storage->contains(TokenStore::kToken));
    }

    void appBarLogOutWithNothingPendingSignsOutAtOnce() {
        StaffRig rig(staffSession({}));
        StaffShellScaffold* shell = rig.showShell();
        // Waits until the count is known to be 0. Until then it reads -1, and the click would test
        // a shell that does not yet know whether something is unsent.
        QTRY_COMPARE(rig.pendingCount(), 0);
        QTest::mouseClick(shell->logOutButton(), Qt::LeftButton);
        QVERIFY(!rig.f->openDialog());
        QTRY_VERIFY(!rig.f->storage->contains(TokenStore::kToken));
    }

    // --- the drawer ---------------------------------------------------------------------------------------

    void drawerHeaderNamesTheWorkspace_data() {
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("role");
        QTest::newRow("staff") << u"staff"_s << u"Staff"_s;
        // Only the staff role has a label with a capital; the proprietor's line shows the shell's
        // name as stored.
        QTest::newRow("proprietor") << u"proprietor"_s << u"proprietor"_s;
    }
    void drawerHeaderNamesTheWorkspace() {
        QFETCH(QString, shell);
        QFETCH(QString, role);
        StaffRig rig(staffSession({}, false, shell));
        StaffShellScaffold* staffShell = rig.showShell();
        staffShell->scaffold()->openDrawer();
        BrandDrawerHeader* header = staffShell->drawer()->brandHeader();
        QVERIFY(header);
        QCOMPARE(header->color(), QColor(0x1A, 0x73, 0xE8));
        QCOMPARE(header->roleLine(), role);
        QCOMPARE(header->secondLine(), u"08030000001"_s);
        // Without a session value the line falls back to "Staff" and does not stay blank.
        QCOMPARE(StaffDrawer::roleLineFor(AsyncValue<AuthSession>()), u"Staff"_s);
    }

    // Follows the counters from three sources: unsent rows on the home entry, low stock on the
    // inventory and pending cards on the report cards. The replies hold two items and one card,
    // hence the 2 and 1 below.
    void drawerCountsAndSyncsNow() {
        StaffRig rig(staffSession({}, true));
        rig.f->backend.on("GET", u"/admin/inventory/low-stock/all"_s, FakeReply::json(R"({"status":"success","data":[
                              {"id":1,"item_name":"Chalk","quantity":1,"minimum_threshold":5},
                              {"id":2,"item_name":"Markers","quantity":0,"minimum_threshold":3}]})"));
        rig.f->backend.on("GET", u"/results/report-card/pending"_s,
                          FakeReply::json(R"({"success":true,"data":[{"id":4,"student_id":9,"term":"First Term",
                              "session":"2024/2025","student_name":"Chidi Eze","class_name":"JS2"}]})"));
        StaffShellScaffold* shell = rig.showShell();
        rig.queueUnsent(3);
        // Closed, the drawer asks for nothing.
        QCOMPARE(rig.gets(u"/admin/inventory/low-stock/all"_s), 0);
        QCOMPARE(rig.gets(u"/results/report-card/pending"_s), 0);

        shell->scaffold()->openDrawer();
        StaffDrawer* drawer = shell->drawer();
        QCOMPARE(drawer->itemIds(), kAllIds);
        QCOMPARE(highlighted(drawer), QStringList{u"home"_s});
        // Needs no wait, unlike the next two: queueUnsent() has already waited for this count,
        // while the others are requested only when the drawer opens.
        QCOMPARE(drawer->itemCount(u"home"_s), 3);
        QTRY_COMPARE(drawer->itemCount(u"inventory"_s), 2);
        QTRY_COMPARE(drawer->itemCount(u"report_card"_s), 1);
        QCOMPARE(drawer->itemCount(u"fees"_s), 0);
        QCOMPARE(drawer->syncNowTile()->subtitle(), u"3 waiting"_s);
        QVERIFY(drawer->syncNowTile()->isEnabled());
        saveScreenshot(&rig.f->window, u"staff_drawer_admin"_s);

        // From here on the server accepts the rows, so the click on the tile can empty the outbox.
        rig.f->backend.on("POST", u"/w/*"_s, FakeReply::ok());
        QTest::mouseClick(drawer->syncNowTile(), Qt::LeftButton);
        QTRY_COMPARE(rig.f->snacks->currentText(), u"Sync triggered."_s);
        // Syncing leaves the drawer open so that its counters can be seen to fall; choosing a
        // destination closes it.
        QVERIFY(drawer->isOpen());
        QTRY_COMPARE(drawer->itemCount(u"home"_s), 0);
        QCOMPARE(drawer->syncNowTile()->subtitle(), u"All changes saved"_s);
        QVERIFY(!drawer->syncNowTile()->isEnabled());
        // One refused attempt from queueUnsent() and one accepted after the click. A third would
        // mean the row was sent again after it had been accepted.
        QCOMPARE(rig.f->backend.requests("POST", u"/w/3"_s).size(), 2);
    }

    void drawerAsksForCountsOnlyOfListedDestinations() {
        StaffRig rig(staffSession(kTeacherCodes));
        StaffShellScaffold* shell = rig.showShell();
        shell->scaffold()->openDrawer();
        QCOMPARE(shell->drawer()->itemIds(), kTeacherIds);
        // Waiting for the request that is expected gives an unwanted inventory request time to
        // show up before the next line rules it out.
        QTRY_COMPARE(rig.gets(u"/results/report-card/pending"_s), 1);
        QCOMPARE(rig.gets(u"/admin/inventory/low-stock/all"_s), 0);
        QCOMPARE(shell->drawer()->syncNowTile()->subtitle(), u"All changes saved"_s);
        saveScreenshot(&rig.f->window, u"staff_drawer_teacher"_s);
    }

    // Uses one drawer pointer throughout: opening and closing reuse the same widget, so its
    // entries stay valid between the steps.
    void drawerEntriesCloseItAndAct() {
        StaffRig rig(staffSession({u"inventory.item.list"_s}));
        StaffShellScaffold* shell = rig.showShell();
        StaffDrawer* drawer = shell->drawer();

        shell->scaffold()->openDrawer();
        QTest::mouseClick(drawer->item(u"inventory"_s), Qt::LeftButton);
        QVERIFY(!drawer->isOpen());
        QCOMPARE(shell->currentId(), u"inventory"_s);
        QCOMPARE(shell->scaffold()->title(), u"Inventory"_s);
        shell->scaffold()->openDrawer();
        QCOMPARE(highlighted(drawer), QStringList{u"inventory"_s});

        // Keyboard: Enter on the focused entry.
        drawer->item(u"documents"_s)->setFocus();
        QTest::keyClick(drawer->item(u"documents"_s), Qt::Key_Return);
        QVERIFY(!drawer->isOpen());
        QCOMPARE(shell->currentId(), u"documents"_s);

        shell->scaffold()->openDrawer();
        // Unlike the app bar's button, this entry asks even when nothing is unsent, and Cancel
        // returns to the drawer, which is still open.
        QTest::mouseClick(drawer->logOutTile(), Qt::LeftButton);
        AlertDialog* dialog = rig.f->openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), u"Log out?"_s);
        QTest::mouseClick(dialog->action(u"Cancel"_s), Qt::LeftButton);
        QTRY_VERIFY(!rig.f->openDialog());
        QVERIFY(drawer->isOpen());

        QTest::mouseClick(drawer->changePasswordTile(), Qt::LeftButton);
        QVERIFY(!drawer->isOpen());
        QCOMPARE(rig.f->router->location(), u"/change-password"_s);
    }

    // --- the home screen ----------------------------------------------------------------------------------

    void greetingFollowsTheHourAndTheSession_data() {
        // The rows sit on both sides of each limit: morning runs from 0:00 to 11:59, afternoon
        // from 12:00 to 16:59, and evening starts at 17:00. The second line takes the name, else
        // the phone number, else a fixed welcome.
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("line");
        QTest::newRow("11:59") << QTime(11, 59) << u"Ada"_s << u"0803"_s << u"Good morning"_s << u"Ada"_s;
        QTest::newRow("12:00, no name") << QTime(12, 0) << QString() << u"0803"_s << u"Good afternoon"_s << u"0803"_s;
        QTest::newRow("16:59") << QTime(16, 59) << u"Ada"_s << QString() << u"Good afternoon"_s << u"Ada"_s;
        QTest::newRow("17:00, neither") << QTime(17, 0) << QString() << QString() << u"Good evening"_s
                                        << u"Welcome back."_s;
        QTest::newRow("midnight") << QTime(0, 0) << u"Ada"_s << u"0803"_s << u"Good morning"_s << u"Ada"_s;
    }
    void greetingFollowsTheHourAndTheSession() {
        QFETCH(QTime, time);
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, headline);
        QFETCH(QString, line);
        // Changed before the rig is built, because the rig stores the session in its constructor.
        TokenStore::Session session = staffSession({});
        session.name = name;
        session.phone = phone;
        StaffRig rig(session);
        // Set before the shell exists, so the greeting is right from the first moment and can be
        // checked without waiting.
        rig.f->clock->setNow(QDateTime(QDate(2025, 1, 6), time));
        StaffShellScaffold* shell = rig.showShell();
        StaffHomeScreen* home = homeOf(shell);
        QVERIFY(home);
        QCOMPARE(home->headline(), headline);
        QCOMPARE(home->greetingLine(), line);
    }

    void termBannerShowsThePeriod_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("line");
        QTest::newRow("term and session")
            << FakeReply::json(settingsReply(R"({"current_term":"Second Term","current_session":"2024/2025"})"))
            << u"Second Term \u00B7 2024/2025"_s;
        // With no session the separating dot goes as well; the line must not end in it.
        QTest::newRow("no current session")
            << FakeReply::json(settingsReply(R"({"current_term":"Third Term"})")) << u"Third Term"_s;
        // An empty answer is not an error: the banner then assumes the first term, while a failed
        // request gets the retry text.
        QTest::newRow("nothing set") << FakeReply::json(settingsReply("{}")) << u"First Term"_s;
        QTest::newRow("failed") << FakeReply::json(500, R"({"success":false,"message":"Down"})")
                                << u"Term not loaded \u00B7 Pull to retry"_s;
    }
    void termBannerShowsThePeriod() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, line);
        StaffRig rig(staffSession({}));
        // Replaces the rig's default before the home screen is built, so its first load already
        // gets this row's reply.
        rig.f->backend.on("GET", u"/results/admin/settings/all"_s, reply);
        StaffHomeScreen* home = homeOf(rig.showShell());
        QTRY_COMPARE(home->termLine(), line);
    }

    // Starts from a failed banner and one unsent row, then checks that a single refresh repairs
    // both and also drops reference data the home screen does not show itself.
    void refreshReloadsReferenceDataAndPushesTheOutbox() {
        StaffRig rig(staffSession({}));
        rig.f->backend.on("GET", u"/results/admin/settings/all"_s,
                          FakeReply::json(500, R"({"success":false,"message":"Down"})"));
        StaffShellScaffold* shell = rig.showShell();
        StaffHomeScreen* home = homeOf(shell);
        QTRY_COMPARE(home->termLine(), u"Term not loaded \u00B7 Pull to retry"_s);
        rig.queueUnsent(1);
        QCOMPARE(home->syncText(), u"1 item(s) waiting to sync"_s);
        QVERIFY(home->syncCardIsAmber());
        // Reference data other screens have read.
        rig.container().read(staffClassesProvider);
        rig.container().read(staffSubjectsProvider);
        QTRY_COMPARE(rig.gets(u"/attendance/classes"_s), 1);
        QTRY_COMPARE(rig.gets(u"/results/admin/subjects"_s), 1);

        rig.f->backend.on("GET", u"/results/admin/settings/all"_s,
                          FakeReply::json(settingsReply(R"({"current_term":"Second Term"})")));
        rig.f->backend.on("POST", u"/w/*"_s, FakeReply::ok());
        // The refresh is started from the keyboard, with the key sent to the home screen and not
        // to the scaffold, and must be under way when the key event returns.
        QTest::keyClick(home, Qt::Key_F5);
        QVERIFY(shell->scaffold()->isRefreshing());
        QTRY_VERIFY(!shell->scaffold()->isRefreshing());
        QTRY_COMPARE(home->termLine(), u"Second Term"_s);
        QTRY_COMPARE(home->syncText(), u"All changes saved"_s);
        QVERIFY(!home->syncCardIsAmber());
        // Reading again tells fresh data from cached: had the refresh left the old values in
        // place, these reads would cause no request and the counts would stay at 1.
        rig.container().read(staffClassesProvider);
        rig.container().read(staffSubjectsProvider);
        QTRY_COMPARE(rig.gets(u"/attendance/classes"_s), 2);
        QTRY_COMPARE(rig.gets(u"/results/admin/subjects"_s), 2);
    }

    void actionGridOffersTheOtherDestinations_data() {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("no gates: one row of two") << QStringList() << QStringList{u"documents"_s, u"appraisal"_s};
        QTest::newRow("three: the second row half empty")
            << QStringList{u"broadcast.send"_s} << QStringList{u"documents"_s, u"appraisal"_s, u"broadcast"_s};
    }
    void actionGridOffersTheOtherDestinations() {
        QFETCH(QStringList, codes);
        QFETCH(QStringList, ids);
        StaffRig rig(staffSession(codes));
        StaffShellScaffold* shell = rig.showShell();
        StaffHomeScreen* home = homeOf(shell);
        QCOMPARE(home->actionIds(), ids);
        // The cards stand in the order of the ids, which the end of the test relies on when it
        // takes the last of both. Each row must offer at least two.
        const QList<Card*> cards = home->actionCards();
        // The cards have no size until the layout has run, and comparing positions before that
        // would compare zeros.
        QTRY_VERIFY(cards[0]->width() > 0);
        QCOMPARE(cards[0]->y(), cards[1]->y());
        QCOMPARE(cards[0]->size(), cards[1]->size());
        QVERIFY(cards[0]->height() >= 88);
        // A third card starts a second row under the first one and keeps its width; it must not
        // stretch over the empty half.
        if (cards.size() == 3) {
            QVERIFY(cards[2]->y() > cards[0]->y());
            QCOMPARE(cards[2]->x(), cards[0]->x());
            QCOMPARE(cards[2]->width(), cards[0]->width());
        }
        // Copied before the click, which puts another screen in place of the one the card belongs
        // to.
        const QString label = cards.last()->accessibleName();
        QTest::mouseClick(cards.last(), Qt::LeftButton);
        QCOMPARE(shell->currentId(), ids.last());
        QCOMPARE(shell->scaffold()->title(), label);
    }

    // Also at the window's smallest size: the app bar's title and actions, the banners and the cards' labels are
    // whole or end in "…".
    void homePictures_data() {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<bool>("fullAccess");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("name");
        QTest::newRow("admin") << QStringList() << true << QSize(1000, 720) << u"staff_home_admin"_s;
        QTest::newRow("teacher") << kTeacherCodes << false << QSize(1000, 720) << u"staff_home_teacher"_s;
        QTest::newRow("admin, narrow") << QStringList() << true << QSize(360, 520) << u"staff_home_admin_narrow"_s;
        QTest::newRow("teacher, narrow") << kTeacherCodes << false << QSize(360, 520) << u"staff_home_teacher_narrow"_s;
    }
    void homePictures() {
        QFETCH(QStringList, codes);
        QFETCH(bool, fullAccess);
        QFETCH(QSize, size);
        QFETCH(QString, name);
        StaffRig rig(staffSession(codes, fullAccess));
        // A fixed morning keeps the greeting in the pictures the same on each run.
        rig.f->clock->setNow(QDateTime(QDate(2025, 1, 6), QTime(9, 30)));
        // Resized before the shell is built, so the narrow rows lay out at 360 by 520 from the
        // start.
        rig.f->window.resize(size);
        StaffHomeScreen* home = homeOf(rig.showShell());
        // Waits for the loaded term, or the picture could catch the banner before its text has
        // arrived.
        QTRY_COMPARE(home->termLine(), u"Second Term \u00B7 2024/2025"_s);
        QVERIFY(!saveScreenshot(&rig.f->window, name).isNull());
        // Collects the texts that are cut off with no ellipsis, so a failure lists all of them at
        // once.
        const QStringList cut = textsCutWithoutEllipsis(&rig.f->window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }
};

}  // namespace zorvi::test

// Supplies main() with the application object that the widgets need. The include after it is
// required because the class with Q_OBJECT is defined in a source file, so its generated code has
// to be compiled in here.
QTEST_MAIN(zorvi::test::TstStaffShell)
#include "tst_staff_shell.moc"
