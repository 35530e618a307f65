// The root view: start-up, pages inside the inactivity guard, the session effect and the lifecycle.

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "core/api/api_client.h"
#include "core/auth/auth_providers.h"
#include "core/auth/auth_repository.h"
#include "core/auth/inactivity_guard_model.h"
#include "core/auth/router/router.h"
#include "core/auth/router/router_redirect.h"
#include "core/auth/router/router_view.h"
#include "core/auth/screens/change_password_screen.h"
#include "core/auth/screens/inactivity_guard.h"
#include "core/auth/screens/inactivity_guard_overlay.h"
#include "core/auth/screens/login_screen.h"
#include "core/auth/token_store.h"
#include "core/desktop/desktop_providers.h"
#include "core/desktop/desktop_url_launcher.h"
#include "core/notifications/notification_providers.h"
#include "core/notifications/widgets/notification_bell.h"
#include "core/notifications/widgets/notification_detail_sheet.h"
#include "core/notifications/widgets/notification_report_button.h"
#include "core/notifications/widgets/notification_tile.h"
#include "core/notifications/widgets/notifications_screen.h"
#include "core/platform/native_services.h"
#include "core/platform/network_reachability.h"
#include "core/platform/platform_providers.h"
#include "core/sync/outbox_repository.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/async_pager.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/collapsible_card.h"
#include "core/ui/drop_down.h"
#include "core/ui/empty_state.h"
#include "core/ui/list_tile.h"
#include "core/ui/modal_overlay.h"
#include "core/ui/navigation_drawer.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/password_field.h"
#include "core/ui/segmented_button.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/tab_view.h"
#include "core/ui/text_area.h"
#include "core/ui/text_field.h"
#include "host/common/view_controller.h"
#include "host/common/window_geometry.h"
#include "host/linux/host_window.h"
#include "native_plugins.h"
#include "session_effect.h"
#include "shells/parent/data/parent_nav_request.h"
#include "shells/parent/data/parent_providers.h"
#include "shells/parent/data/selected_child_id_provider.h"
#include "shells/parent/screens/fees/parent_fees_screen.h"
#include "shells/parent/screens/parent_shell_scaffold.h"
#include "shells/parent/screens/results/parent_results_screen.h"
#include "shells/parent/widgets/parent_drawer.h"
#include "shells/proprietor/data/proprietor_providers.h"
#include "shells/proprietor/screens/operations/proprietor_operations_screen.h"
#include "shells/proprietor/screens/proprietor_shell_scaffold.h"
#include "shells/proprietor/widgets/proprietor_drawer.h"
#include "shells/shared/utils/logout_flow.h"
#include "shells/staff/screens/admin/activity_log/activity_log_screen.h"
#include "shells/staff/screens/admin/appraisal/appraisal_factors_screen.h"
#include "shells/staff/screens/admin/appraisal/appraisal_home_screen.h"
#include "shells/staff/screens/admin/permission_management_screen.h"
#include "shells/staff/screens/exams/exams_home_screen.h"
#include "shells/staff/screens/exams/question_upload_screen.h"
#include "shells/staff/screens/fees/create_fee_screen.h"
#include "shells/staff/screens/fees/fee_pieces.h"
#include "shells/staff/screens/fees/fees_home_screen.h"
#include "shells/staff/screens/inventory/inventory_home_screen.h"
#include "shells/staff/screens/inventory/inventory_item_lists.h"
#include "shells/staff/screens/inventory/inventory_item_screens.h"
#include "shells/staff/screens/inventory/inventory_stock_sheet.h"
#include "shells/staff/screens/records/class_student_choice.h"
#include "shells/staff/screens/records/parents_tab.h"
#include "shells/staff/screens/records/record_fields.h"
#include "shells/staff/screens/records/record_list.h"
#include "shells/staff/screens/records/school_data_screen.h"
#include "shells/staff/screens/records/students_tab.h"
#include "shells/staff/screens/report_card/report_card_home_screen.h"
#include "shells/staff/screens/report_card/report_card_teacher_screen.h"
#include "shells/staff/screens/staff_home_screen.h"
#include "shells/staff/screens/staff_shell_scaffold.h"
#include "shells/staff/widgets/picker_slot.h"
#include "shells/staff/widgets/staff_button.h"
#include "shells/staff/widgets/staff_drawer.h"
#include "shells/student/data/current_student_id_provider.h"
#include "shells/student/screens/exam_list_screen.h"
#include "shells/student/screens/exam_result_page.h"
#include "shells/student/screens/exam_taking_screen.h"
#include "shells/student/screens/student_login_screen.h"
#include "shells/student/widgets/option_tile.h"
#include "shells/student/widgets/start_tile.h"
#include "tests/core/db/db_test_util.h"
#include "tests/support/fake_backend.h"
#include "tests/support/fake_platform.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_clock.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/test_token.h"
#include "tests/support/widget_helpers.h"
#include "zorvi_school_app.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using zorvi::test::FakeBackend;
using zorvi::test::FakeReply;
using zorvi::test::MemorySecureStorage;
using zorvi::test::saveScreenshot;
using zorvi::test::TestClock;
using zorvi::test::tokenForUser;

// QTest keeps each cell of a data table in a QVariant, so the types used as columns by
// sessionEffect_data need a metatype. The macro specialises a Qt template and has to stand at
// global scope, which is why these two lines come before the unnamed namespace.
Q_DECLARE_METATYPE(zorvi::AsyncValue<zorvi::AuthSession>)
Q_DECLARE_METATYPE(std::optional<zorvi::SessionEffectUpdate>)

namespace {

// Builds an adult session as plain data, without a backend. Leaving `identity` empty models a
// token that names no user: the effect then falls back to the phone number set here, and the data
// table expects the owner "phone:08030000003" where identity 3 would give "user:3".
AuthSession session(const QString& shell, std::optional<qint64> identity, QList<Json> children = {}) {
    AuthSession s;
    s.token = u"t"_s;
    s.shell = shell;
    s.phone = u"08030000003"_s;
    s.identityId = identity;
    s.children = std::move(children);
    return s;
}

// Sends real key events to the inner line edit, so the field reacts as it does to a person typing.
// The keys are added to whatever the field already holds; a caller that fills the same field twice
// has to clear it in between.
void typeInto(TextField* field, const QString& text) {
    field->lineEdit()->setFocus();
    QTest::keyClicks(field->lineEdit(), text);
}

// The sign-in reply with the session of this user in one workspace.
Json sessionReply(int userId, const char* name, const QString& shell, Json permissions) {
    // The token is made for the same user as "user_id", because the outbox owner the tests expect
    // ("user:7" for user 7) comes from the identity in the session. Callers overwrite single keys
    // afterwards, so this body holds the plainest case: one workspace and no password change owed.
    return Json{{"success", true},
                {"token", tokenForUser(userId).toStdString()},
                {"shell", shell.toStdString()},
                {"user_id", userId},
                {"display_name", name},
                {"accessible_shells", {shell.toStdString()}},
                {"permissions", std::move(permissions)},
                {"must_change_password", false}};
}

// User 7 without permissions, as the raw body for the "/app-login" reply. Tests signing in through
// it therefore expect the owner "user:7", whichever workspace `shell` names. `children` matters
// for a parent and stays an empty list when it is not given.
QByteArray signedInAs(const QString& shell, bool mustChange, Json children = Json::array()) {
    Json body = sessionReply(7, "Ada Obi", shell, Json::array());
    body["must_change_password"] = mustChange;
    body["children"] = std::move(children);
    return QByteArray::fromStdString(body.dump());
}

// `id` is taken as Json, not as a number, so that a row can pass an id of the wrong kind:
// child("x") must be skipped by the session effect, and child(15.9) must count as 15.
Json child(Json id) {
    return Json{{"id", std::move(id)}, {"name", "A"}, {"class_name", "JSS 1"}};
}

// The host's window around the root view, as the host program makes it, with the fixture's view in place of the
// one data/app.so makes. The view stays the fixture's.
class FixtureViewController final : public host::ViewController, public host::Engine {
public:
    // The view is held through a QPointer, which turns null by itself when the widget is
    // destroyed. The controller therefore copes with either order of death: its own first, or the
    // view's.
    explicit FixtureViewController(QWidget* view) : m_view(view) {}
    // Takes the view out of the host's window before that window goes. A parent widget deletes its
    // children, and the Fixture still owns this one through its unique_ptr, so without the detach
    // it would be deleted twice.
    ~FixtureViewController() override {
        if (m_view) {
            m_view->setParent(nullptr);
        }
    }

    host::Engine* engine() override { return this; }
    host::NativeWindow viewWindow() override { return m_view.data(); }
    // The stored callback is taken out at once and run from the event loop, so it runs one time
    // per registration and never inside this call. A second forceRedraw() without a new callback
    // finds an empty function and does nothing. With the view as context object, the timer is
    // dropped if the view is destroyed before it fires.
    void forceRedraw() override {
        QTimer::singleShot(0, m_view, [callback = std::exchange(m_nextFrame, nullptr)] {
            if (callback) {
                callback();
            }
        });
    }
    std::optional<std::intptr_t> handleTopLevelMessage(host::NativeWindow, unsigned, std::uintptr_t,
                                                       std::intptr_t) override {
        return std::nullopt;
    }
    // Holds one callback: a second registration replaces the first. It waits here until the next
    // forceRedraw(), which moves it out.
    void setNextFrameCallback(std::function<void()> callback) override { m_nextFrame = std::move(callback); }
    void reloadSystemFonts() override {}
    host::PluginRegistrar registrarForPlugin(std::string_view) override { return nullptr; }

private:
    QPointer<QWidget> m_view;
    std::function<void()> m_nextFrame;
};

// The factory captures the bare pointer and the window calls it later, so the view has to be alive
// when create() runs. Width and height are ignored, since the view already exists and is not built
// to a size. The plug-in lookup answers null for each name, so no plug-in code is loaded from
// here.
std::unique_ptr<host::HostWindow> hostWindowAround(QWidget* view) {
    return std::make_unique<host::HostWindow>(
        host::EngineProject{},
        [view](int, int, const host::EngineProject&) { return std::make_unique<FixtureViewController>(view); },
        [](std::string_view) -> host::PluginEntry { return nullptr; });
}

// The root view in a container with memory storage, a test clock, a lifecycle driven by the test and the
// fake backend.
struct Fixture {
    // Members are destroyed in reverse order, so the backend and the data folder outlive the
    // container and the app that use them: requests still open have a server to end against, and
    // the database files are removed only after the container has gone.
    FakeBackend backend;
    QTemporaryDir dataFolder;
    // The test doubles are shared pointers because two sides hold them: the container hands them
    // to the program, and the test keeps its own handle to make storage fail, to move the clock or
    // to look at the files that were opened.
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::shared_ptr<AppLifecycle> lifecycle = std::make_shared<AppLifecycle>();
    std::shared_ptr<zorvi::test::TestFolders> folders = std::make_shared<zorvi::test::TestFolders>();
    std::shared_ptr<zorvi::test::FakeFileOpener> opener = std::make_shared<zorvi::test::FakeFileOpener>();
    // Both start empty. The container is built in the constructor body, after the backend has
    // started; the app is built by start(), or by the test itself, so that stored entries and
    // replies can be put in place before the program first reads them.
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<ZorviSchoolApp> app;

    Fixture() {
        // The backend starts before the overrides are built, because baseUrl() is read right there
        // and passed on as a plain value. A later change of the address would not reach the
        // container.
        backend.start();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            secureStorageProvider.overrideWithValue(std::shared_ptr<SecureStorage>(storage)),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)),
            appLifecycleProvider.overrideWithValue(lifecycle),
            baseUrlProvider.overrideWithValue(backend.baseUrl()),
            databaseLocationProvider.overrideWithValue(
                std::shared_ptr<DatabaseLocation>(std::make_shared<AppDataDatabaseLocation>(dataFolder.path()))),
            reachabilityProvider.overrideWithValue(
                std::shared_ptr<Reachability>(std::make_shared<zorvi::test::FakeReachability>())),
            foldersProvider.overrideWithValue(std::shared_ptr<Folders>(folders)),
            fileOpenerProvider.overrideWithValue(std::shared_ptr<FileOpener>(opener)),
        });
    }
    ~Fixture() {
        // The app goes first, since it was given a reference to the container and its widgets read
        // providers while they close. Relying on the member order alone would give the same
        // sequence, but would leave no moment to run the event loop while the backend is still
        // there.
        app.reset();
        container.reset();
        // Requests cut short by the teardown (the sign-in page's school-contact lookup) end on queued
        // calls: let them run, so their coroutine frames are freed before the next test or the exit.
        QCoreApplication::processEvents();
        // Objects passed to deleteLater() are not freed by processEvents(), so their delete events
        // are delivered by type here. Otherwise widgets of this test could still exist when the
        // next one looks for its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Writes the entries a kept sign-in leaves behind: user 3 in the parent workspace, with
    // `children` as JSON text. The last-active time is taken from the test clock, so the restored
    // session counts as just used and not as expired. Call it before start(); a test that wants
    // another workspace overwrites kShell afterwards.
    void storeParent(const QByteArray& children) {
        storage->setEntry(TokenStore::kToken, tokenForUser(3));
        storage->setEntry(TokenStore::kShell, u"parent"_s);
        storage->setEntry(TokenStore::kPhone, u"08030000003"_s);
        storage->setEntry(TokenStore::kChildren, QString::fromUtf8(children));
        storage->setEntry(TokenStore::kLastActive, TokenStore::formatLastActive(clock->now()));
    }
    // Returns as soon as the window is shown, while the stored session is still being read: the
    // location is "/splash" at that moment. Callers wait for the page they expect instead of
    // checking it directly after this call.
    void start() {
        app = std::make_unique<ZorviSchoolApp>(*container);
        app->resize(800, 500);
        app->show();
    }
    QString location() { return app->router().location(); }
    // Types the phone and password on the sign-in page and presses "Sign in".
    void signIn(const QString& phone, const QString& password) {
        // A QVERIFY inside a helper ends the helper and not the test that called it. Each caller
        // therefore waits afterwards for the page or message that the sign-in should lead to, and
        // that wait fails too if the page was not the sign-in page.
        auto* login = qobject_cast<LoginScreen*>(app->routerView()->currentPage());
        QVERIFY(login);
        typeInto(login->phoneField(), phone);
        typeInto(login->passwordField(), password);
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
    }
    // The backend answers the sign-in with a staff session of this user; `extra` adds keys (a role, full access).
    void replyWithStaffSession(int userId, const char* name, const Json& permissions,
                               const Json& extra = Json::object()) {
        // update() overwrites keys of the same name and adds new ones, so `extra` can also change
        // what sessionReply() has set. The default is an empty object, which leaves the body as it
        // is; {{"full_access", true}} adds one key.
        Json signedIn = sessionReply(userId, name, u"staff"_s, permissions);
        signedIn.update(extra);
        backend.on("POST", u"/app-login"_s, FakeReply::json(QByteArray::fromStdString(signedIn.dump())));
    }
    // Starts the app, signs in through the sign-in page and returns the workspace it lands on at `home` (null if
    // it does not get there).
    template <typename Shell>
    Shell* signInTo(const QString& phone, const QString& password, const QString& home) {
        // Starts the app itself, so stored entries and replies have to be registered before the
        // call, including those the home page asks for as it opens. Both waits give up after
        // QTest's usual time, and qobject_cast gives null for a page of another type; one QVERIFY
        // on the result covers each of these cases.
        start();
        if (!QTest::qWaitFor([this] { return location() == u"/login"_s; })) {
            return nullptr;
        }
        signIn(phone, password);
        if (!QTest::qWaitFor([this, &home] { return location() == home; })) {
            return nullptr;
        }
        return qobject_cast<Shell*>(app->routerView()->currentPage());
    }
    // Shorthand for the staff tests. replyWithStaffSession() comes first, because it decides what
    // "/app-login" answers once the sign-in button is pressed here.
    StaffShellScaffold* signInToStaff(const QString& phone, const QString& password) {
        return signInTo<StaffShellScaffold>(phone, password, u"/staff/home"_s);
    }
    // Starts the app and signs Zainab Bello (student 14) in through the student sign-in page; returns the exam
    // list it lands on (null if it does not get there). The backend must answer the student sign-in.
    ExamListScreen* signInToStudentExams() {
        // Goes the way a student goes: sign-in page, student button, form, exam list, with a wait
        // for each location. Each step needs the page of the step before, and a location that does
        // not come in time ends the walk with null instead of letting clicks land on the wrong
        // page.
        start();
        if (!QTest::qWaitFor([this] { return location() == u"/login"_s; })) {
            return nullptr;
        }
        QTest::mouseClick(app->routerView()->currentPage()->findChild<QPushButton*>(u"studentButton"_s),
                          Qt::LeftButton);
        if (!QTest::qWaitFor([this] { return location() == u"/student/login"_s; })) {
            return nullptr;
        }
        auto* login = qobject_cast<StudentLoginScreen*>(app->routerView()->currentPage());
        if (!login) {
            return nullptr;
        }
        typeInto(login->admissionField(), u"ZA/2024/14"_s);
        login->dateOfBirthField()->setText(u"2013-05-14"_s);
        QTest::mouseClick(login->submitButton(), Qt::LeftButton);
        if (!QTest::qWaitFor([this] { return location() == u"/student/exams"_s; })) {
            return nullptr;
        }
        return qobject_cast<ExamListScreen*>(app->routerView()->currentPage());
    }
    // These accessors read the container afresh on each call, so they can stand inside the QTRY_
    // macros, which evaluate their expression again until it holds. "Nothing" looks different by
    // type: an empty optional for child and scope, an empty string for the owner.
    std::optional<qint64> selectedChild() { return container->read(selectedChildIdProvider); }
    std::optional<QString> scope() { return container->read(currentShellScopeProvider); }
    QString owner() { return container->read(outboxOwnerProvider); }
    SyncEngine& engine() { return *container->read(syncEngineProvider); }
};

// A signed-in parent's home, shown in the host's window around the root view; null when it does not show.
std::unique_ptr<host::HostWindow> parentHomeInTheHostsWindow(Fixture& f) {
    // The child's id, 12, becomes the selected child once the session effect has run. The app is
    // built without start(), because here the host's window shows it and not the test; the size
    // comes from the rectangle given to create().
    f.storeParent(R"([{"id": 12, "name": "Chidi"}])");
    f.app = std::make_unique<ZorviSchoolApp>(*f.container);
    // The window holds the view while `f` owns it, so callers declare the window after the
    // fixture. It is then destroyed first, and FixtureViewController hands the view back before
    // the fixture deletes it.
    std::unique_ptr<host::HostWindow> window = hostWindowAround(f.app.get());
    // The conditions run from left to right and stop at the first that fails: a window that could
    // not be created is not waited for. Visibility is awaited separately from create(), and the
    // home page separately again, since the stored session is read while the window already
    // stands.
    if (!window->create(u"zorvi_school_app"_s, host::kMainWindowRect) ||
        !QTest::qWaitFor([&] { return window->isVisible(); }) ||
        !QTest::qWaitFor([&f] { return f.location() == u"/parent/home"_s; })) {
        return nullptr;
    }
    return window;
}

}  // namespace

// Runs the real root view against a fake backend and checks it from outside: what page is up, what
// the providers hold, what storage keeps and which requests were sent. Tests of the running
// program build their own Fixture, register replies, then start or sign in. Work ends on the event
// loop, so the QTRY_ macros wait for results, while a plain QCOMPARE claims that something already
// holds at that moment. QTest runs the slots in the order they are declared, which the last one
// depends on, because it installs services for the whole process.
class TstZorviSchoolApp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this once before the first test. In test mode QStandardPaths answers with
    // separate test folders, so a test that reaches a standard location does not touch the real
    // settings and data of the person running it.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Table for the pure function behind the session effect. Two outcomes look alike and are not:
    // an empty optional means "change nothing", while a SessionEffectUpdate with empty fields
    // means "clear scope, child and owner".
    void sessionEffect_data() {
        QTest::addColumn<bool>("studentMode");
        QTest::addColumn<AsyncValue<AuthSession>>("session");
        QTest::addColumn<std::optional<qint64>>("selected");
        QTest::addColumn<std::optional<SessionEffectUpdate>>("expected");

        using Update = std::optional<SessionEffectUpdate>;
        // Wraps a session as a finished read. A default AsyncValue stands for a read still
        // running, and AsyncValue::error for one that failed, so the rows cover the three states a
        // restore can be in.
        const auto data = [](AuthSession s) { return AsyncValue<AuthSession>::data(std::move(s)); };
        const std::optional<qint64> none;
        // The two lists share child 15 and differ in the rest: 12 and 15 against 15 and 20. A
        // selection of 15 therefore survives the change from one to the other, and a selection of
        // 12 does not.
        const auto parent = session(u"parent"_s, 3, {child(12), child(15)});
        const auto switched = session(u"parent"_s, 3, {child(15), child(20)});

        // While the first restore runs there is no answer yet, so no update is given. Clearing at
        // this point would drop a selection that the session about to arrive may confirm.
        QTest::newRow("first restore running") << false << AsyncValue<AuthSession>() << none << Update();
        QTest::newRow("signed out") << false << data(AuthSession()) << std::optional<qint64>(12)
                                    << Update(SessionEffectUpdate{});
        // A restore that failed counts as signed out: the expected update is the same empty one as
        // in the row before, so a keyring error leaves nobody's scope or owner in force.
        QTest::newRow("restore failed") << false << AsyncValue<AuthSession>::error(u"No keyring"_s) << none
                                        << Update(SessionEffectUpdate{});
        // Nothing is selected, so the first child in the list is taken: 12 out of 12 and 15. The
        // owner is built from the identity, 3, which gives "user:3".
        QTest::newRow("parent, nothing selected")
            << false << data(parent) << none << Update(SessionEffectUpdate{u"parent"_s, 12, u"user:3"_s});
        QTest::newRow("parent, selected child kept") << false << data(switched) << std::optional<qint64>(15)
                                                     << Update(SessionEffectUpdate{u"parent"_s, 15, u"user:3"_s});
        // 12 is no longer among 15 and 20, so the choice falls back to the first child of the new
        // list. The result is 15, the same as in the row before, but reached by the fallback and
        // not by keeping the selection.
        QTest::newRow("parent, selected child gone") << false << data(switched) << std::optional<qint64>(12)
                                                     << Update(SessionEffectUpdate{u"parent"_s, 15, u"user:3"_s});
        QTest::newRow("parent without children") << false << data(session(u"parent"_s, 3)) << std::optional<qint64>(12)
                                                 << Update(SessionEffectUpdate{u"parent"_s, std::nullopt, u"user:3"_s});
        // "x" is not a number and is passed over; 15.9 is cut to 15 and not rounded to 16. The
        // first usable id wins, so a bad entry at the front of the list does not leave the parent
        // without a child.
        QTest::newRow("child ids that are not numbers are skipped")
            << false << data(session(u"parent"_s, 3, {child("x"), child(15.9)})) << none
            << Update(SessionEffectUpdate{u"parent"_s, 15, u"user:3"_s});
        QTest::newRow("staff clears the child") << false << data(session(u"staff"_s, 1)) << std::optional<qint64>(12)
                                                << Update(SessionEffectUpdate{u"staff"_s, std::nullopt, u"user:1"_s});
        // Without an identity the owner is made from the phone number of the session, with the
        // prefix "phone:" where an identity gives "user:". The two kinds of owner can therefore
        // not be mistaken for each other.
        QTest::newRow("token without an id")
            << false << data(session(u"staff"_s, std::nullopt)) << none
            << Update(SessionEffectUpdate{u"staff"_s, std::nullopt, u"phone:08030000003"_s});
        // Student mode wins over the stored parent session: the scope is the student's and the
        // child is cleared. The call names no student, so the owner is empty even though the
        // parent's own id is known.
        QTest::newRow("student mode over a stored adult session")
            << true << data(parent) << std::optional<qint64>(12)
            << Update(SessionEffectUpdate{u"student"_s, std::nullopt, std::nullopt});
    }
    void sessionEffect() {
        QFETCH(bool, studentMode);
        QFETCH(AsyncValue<AuthSession>, session);
        QFETCH(std::optional<qint64>, selected);
        QFETCH(std::optional<SessionEffectUpdate>, expected);
        // Called with three arguments, so the student's id, the optional fourth parameter, keeps
        // its default in these rows. The next test passes it.
        QCOMPARE(sessionEffectUpdate(studentMode, session, selected), expected);
    }

    // Answers carry no credential: the student scope owns them, whichever student is signed in.
    void studentOwnerIsTheScope() {
        // The fourth argument is the student's id. 44 does not show up in the owner, which is the
        // plain word "student": another student on the same computer gets the same owner. The
        // adult session is left in its unread state, so the update does not wait for it in student
        // mode.
        const auto update = sessionEffectUpdate(true, AsyncValue<AuthSession>(), std::nullopt, 44);
        QVERIFY(update);
        QCOMPARE(update->outboxOwner, u"student"_s);
    }

    void startsSignedOutOnTheSignInPage() {
        Fixture f;
        f.start();
        QCOMPARE(f.app->windowTitle(), u"Zorvi Academy"_s);
        // Checked without waiting, directly after start(): the splash page stands until the stored
        // session has been read. If the router went to the sign-in page at once, a person with a
        // kept session would see that page flash up first.
        QCOMPARE(f.location(), u"/splash"_s);
        QCOMPARE(f.app->routerView()->currentPage()->objectName(), u"SplashScreen"_s);
        QTRY_COMPARE(f.location(), u"/login"_s);
        QCOMPARE(f.app->routerView()->currentPage()->objectName(), u"LoginScreen"_s);
        // The pages live inside the inactivity guard, so the guard covers whichever page the
        // router shows, and a new page needs no wiring of its own.
        QVERIFY(f.app->guard()->isAncestorOf(f.app->routerView()));
        // Signed out means that nothing is in force: no child, no scope, an empty owner and no
        // sync timer. With an empty owner the outbox refuses new entries, as
        // studentModeQueuesForTheSignedInStudentOnly shows.
        QVERIFY(!f.selectedChild());
        QVERIFY(!f.scope());
        QCOMPARE(f.owner(), QString());
        QVERIFY(!f.engine().isTimerRunning());
        const QImage frame = saveScreenshot(f.app.get(), u"root_view_login"_s);
        QVERIFY(!frame.isNull());
        // Samples one pixel close to the bottom left corner, two in from the side and two up from
        // the edge, where the page's background shows. A root view that left its own ground
        // unpainted would give another colour there.
        QCOMPARE(QColor(frame.pixel(2, frame.height() - 2)), QColor(0xF8, 0xF9, 0xFA));
        auto* login = qobject_cast<LoginScreen*>(f.app->routerView()->currentPage());
        QVERIFY(login && login->signInButton()->isVisible());
    }

    // A kept session skips the sign-in page, and the first of the two children is chosen, 12 and
    // not 15. The child is awaited after the location, because the session effect may apply its
    // update later than the router moves.
    void startsInTheStoredWorkspaceWithTheFirstChild() {
        Fixture f;
        f.storeParent(R"([{"id": 12, "name": "Chidi"}, {"id": 15, "name": "Amaka"}])");
        f.start();
        QTRY_COMPARE(f.location(), u"/parent/home"_s);
        QCOMPARE(f.app->routerView()->currentPage()->objectName(), u"ParentShellScaffold"_s);
        QTRY_COMPARE(f.selectedChild(), std::optional<qint64>(12));
        QCOMPARE(f.scope(), u"parent"_s);
        QCOMPARE(f.owner(), u"user:3"_s);
        // The sync timer and the inactivity guard run as long as an adult is signed in; in
        // startsSignedOutOnTheSignInPage the timer is off. The timer is awaited, while the guard
        // has to be running by the time the timer is.
        QTRY_VERIFY(f.engine().isTimerRunning());
        QVERIFY(f.app->guard()->model().isRunning());
    }

    // Student mode is switched on while the parent's session stays stored. The child has to be
    // cleared, since it belongs to the parent, and the guard has to stop, because the inactivity
    // limit applies to adult sessions and must not interrupt a student.
    void studentModeLeavesTheWorkspaceAndClearsTheChild() {
        Fixture f;
        f.storeParent(R"([{"id": 12}])");
        f.start();
        QTRY_COMPARE(f.selectedChild(), std::optional<qint64>(12));
        f.container->read(studentModeProvider.controller())->set(true);
        QTRY_COMPARE(f.location(), u"/student/exams"_s);
        QTRY_VERIFY(!f.selectedChild());
        QCOMPARE(f.scope(), u"student"_s);
        QVERIFY(!f.app->guard()->model().isRunning());
    }

    // In student mode the answers belong to the student scope; while no student is known no write can be
    // queued.
    void studentModeQueuesForTheSignedInStudentOnly() {
        Fixture f;
        f.storeParent(R"([{"id": 12}])");
        f.start();
        QTRY_COMPARE(f.owner(), u"user:3"_s);

        // Signing a student in replaces the parent's owner, although the parent's session is still
        // there. Otherwise the student's answers would be queued under "user:3".
        signInStudent(*f.container, Student{44, u"Ada"_s, {}, {}});
        QTRY_COMPARE(f.owner(), u"student"_s);
        QCOMPARE(f.scope(), u"student"_s);

        // Takes the student away but leaves student mode on. The scope stays "student" while the
        // owner turns empty, so the two are not changed together: who may queue depends on a known
        // student, and the workspace on the mode.
        f.container->read(currentStudentProvider.controller())->set(std::nullopt);
        QTRY_COMPARE(f.owner(), QString());
        QCOMPARE(f.scope(), u"student"_s);
        const auto outbox = f.container->read(outboxRepositoryProvider);
        // The last argument is the empty owner, and the outbox turns the entry down with an error
        // that names the missing key. An entry stored without an owner could not be counted or
        // sent for anybody.
        const auto refused = QCoro::waitFor(test::captureOutcome<EnqueueResult>(
            outbox->enqueue(u"attempt:5:q:1"_s, u"/x"_s, true, u"a"_s, Json::object(), u"student"_s, f.owner())));
        QVERIFY(refused.error.contains(u"outbox_entries.owner_key is required"_s));

        // Leaving student mode brings the owner back to "user:3" without a new sign-in, because
        // the parent's session was set aside and not removed.
        f.container->read(studentModeProvider.controller())->set(false);
        QTRY_COMPARE(f.owner(), u"user:3"_s);
        QCOMPARE(f.scope(), u"parent"_s);
    }

    // Signing a student in opens the exam list and queues for the student; signing out returns to the
    // sign-in page and leaves the queued answers alone.
    void studentSignInOpensTheExamList() {
        Fixture f;
        f.start();
        QTRY_COMPARE(f.location(), u"/login"_s);
        // signInStudent() writes the student into the container directly, without the student
        // sign-in page or a request. The router and the session effect have to react to that
        // change by themselves.
        signInStudent(*f.container, Student{44, u"Ada"_s, u"JSS 1"_s, u"ZA/044"_s});
        QTRY_COMPARE(f.location(), u"/student/exams"_s);
        QCOMPARE(f.app->routerView()->currentPage()->objectName(), u"ExamListScreen"_s);
        QTRY_COMPARE(f.owner(), u"student"_s);
        QCOMPARE(f.scope(), u"student"_s);
        const auto outbox = f.container->read(outboxRepositoryProvider);
        // Queued under f.owner() as it is now, "student". The entry is left in the outbox and
        // looked for again once the student has signed out.
        QVERIFY(test::await(outbox->enqueue(u"attempt:5:q:1"_s, u"/x"_s, true, u"attempt:5:q:1"_s, Json::object(),
                                            u"student"_s, f.owner()))
                    .ok());

        signOutStudent(*f.container);
        QTRY_COMPARE(f.location(), u"/login"_s);
        QTRY_VERIFY(!f.scope());
        QCOMPARE(f.owner(), QString());
        // Scope and owner are written out here, because f.owner() is empty after the sign-out. The
        // one entry is still counted under "student": signing out changes who is in force and
        // deletes nothing from the queue.
        QCOMPARE(*test::await(outbox->pendingCount(u"student"_s, u"student"_s)).value, 1);
    }

    // A student answers offline and signs out; the next student signed in on this computer sends those
    // answers once the connection is back.
    void answersLeftQueuedGoWithTheNextStudent() {
        Fixture f;
        // Cuts the connection before an answer goes out, which is how a lost network looks to the
        // client. The request arrives at the backend and is recorded, but the program cannot count
        // the entry as delivered and keeps it.
        FakeReply cut = FakeReply::ok();
        cut.drop = FakeReply::Drop::BeforeReply;
        f.backend.on("POST", u"/admin/cbt/attempts/5/answer"_s, cut);
        f.start();
        QTRY_COMPARE(f.location(), u"/login"_s);
        signInStudent(*f.container, Student{7, u"Ada"_s, u"JSS 1"_s, u"ZA/007"_s});
        QTRY_COMPARE(f.owner(), u"student"_s);
        const auto outbox = f.container->read(outboxRepositoryProvider);
        const Json answer{{"question_id", 1}, {"chosen_option", "B"}};
        QVERIFY(test::await(outbox->enqueue(u"attempt:5:q:1"_s, u"/admin/cbt/attempts/5/answer"_s, true,
                                            u"attempt:5:q:1"_s, answer, u"student"_s, f.owner()))
                    .ok());
        // Two waits follow the flush: one for the attempt to reach the backend and one for the
        // engine to finish with it. Signing out in the middle of an attempt would test a different
        // case.
        f.engine().requestFlush();
        QTRY_VERIFY(!f.backend.requests("POST", u"/admin/cbt/attempts/5/answer"_s).isEmpty());
        QTRY_VERIFY(!f.engine().isDraining());
        signOutStudent(*f.container);
        QTRY_VERIFY(!f.scope());

        // The reply is replaced before the next student signs in, and the recorded requests are
        // cleared, so the count of 1 checked further on covers the second delivery alone and not
        // the failed attempt.
        f.backend.on("POST", u"/admin/cbt/attempts/5/answer"_s, FakeReply::ok());
        f.backend.clearRequests();
        // Nothing here asks for a flush: signing student 8 in has to be enough for the waiting
        // answer to go out. It carries the choice "B" made by student 7, and the queue is empty
        // afterwards.
        signInStudent(*f.container, Student{8, u"Bola"_s, u"JSS 1"_s, u"ZA/008"_s});
        QTRY_COMPARE(f.scope(), u"student"_s);
        QTRY_COMPARE(f.backend.requests("POST", u"/admin/cbt/attempts/5/answer"_s).size(), 1);
        const Json sent =
            Json::parse(f.backend.requests("POST", u"/admin/cbt/attempts/5/answer"_s)[0].body.toStdString());
        QCOMPARE(sent.at("chosen_option").get<std::string>(), "B");
        QTRY_COMPARE(*test::await(outbox->pendingCount(u"student"_s, f.owner())).value, 0);
    }

    // From the sign-in page to the student sign-in, in with admission number and date of birth, to the exams
    // of the class.
    void aStudentSignsInAndSeesTheExams() {
        Fixture f;
        // Both replies are registered before signInToStudentExams(), since that call starts the
        // app and presses the button. The exam list asks for its data as soon as it opens.
        f.backend.on("POST", u"/admin/cbt/student/login"_s,
                     FakeReply::json(R"({"success": true, "student": {"id": 14, "name": "Zainab Bello",
                                         "class_name": "JS1", "admission_number": "ZA/2024/14"}})"));
        f.backend.on("GET", u"/admin/cbt/student/exams"_s,
                     FakeReply::json(R"({"success": true, "data": [{"id": 4, "subject": "Mathematics",
                                         "term": "Second Term", "session": "2025/2026", "cbt_question_count": 5}]})"));
        auto* exams = f.signInToStudentExams();
        QVERIFY(exams);
        QTRY_VERIFY(exams->tile(4));
        QCOMPARE(exams->tile(4)->title(), u"Mathematics"_s);
        QTRY_COMPARE(f.owner(), u"student"_s);
        const QList<test::RecordedRequest> sent = f.backend.requests("GET", u"/admin/cbt/student/exams"_s);
        // The id in the query is the 14 from the sign-in reply, not something typed on the form.
        // It shows that the student received from the server is the one the exam list asks for.
        QCOMPARE(sent.first().rawQuery, QByteArray("student_id=14"));
    }

    // A student sits an exam from the list and submits it; back on the list, the exam shows as the school now
    // reports it, without a refresh.
    void aSubmittedExamShowsOnTheList() {
        Fixture f;
        // Shared by two reply handlers, the list and the submit, each of which keeps its own copy
        // of the pointer. It is atomic so that the handlers may run on another thread than the
        // test.
        const auto submitted = std::make_shared<std::atomic<bool>>(false);
        f.backend.on("POST", u"/admin/cbt/student/login"_s,
                     FakeReply::json(R"({"success": true, "student": {"id": 14, "name": "Zainab Bello",
                                         "class_name": "JS1", "admission_number": "ZA/2024/14"}})"));
        // A handler builds this reply anew for each request. The session text changes from
        // "2025/2026" to "2025/2026 · Submitted" once the flag is set, so the tile on the list
        // tells whether it was drawn from an answer given before or after the submit.
        f.backend.on("GET", u"/admin/cbt/student/exams"_s, [submitted](const test::RecordedRequest&) {
            const Json exam{{"id", 4},
                            {"subject", "Mathematics"},
                            {"term", "Second Term"},
                            {"session", *submitted ? "2025/2026 · Submitted" : "2025/2026"},
                            {"cbt_question_count", 1}};
            return FakeReply::json(
                QByteArray::fromStdString(Json{{"success", true}, {"data", Json::array({exam})}}.dump()));
        });
        f.backend.on("POST", u"/admin/cbt/attempts/start"_s, FakeReply::json(R"({"success": true, "attempt_id": 12,
                                         "exam": {"id": 4, "subject": "Mathematics", "duration_minutes": 20}})"));
        f.backend.on("GET", u"/admin/cbt/attempts/12/questions"_s, FakeReply::json(R"({"success": true, "questions": [
                                         {"id": 101, "question_text": "2 + 2?", "options": {"a": "4", "b": "5"}}]})"));
        f.backend.on("POST", u"/admin/cbt/attempts/12/answer"_s, FakeReply::ok());
        f.backend.on("POST", u"/admin/cbt/attempts/12/sync"_s, FakeReply::ok());
        // Sets the flag before replying, so a list request that follows the submit's answer
        // already gets the new text.
        f.backend.on("POST", u"/admin/cbt/attempts/12/submit"_s, [submitted](const test::RecordedRequest&) {
            *submitted = true;
            return FakeReply::json(R"({"success": true, "cbt_correct": 1, "cbt_total": 1})");
        });
        auto* exams = f.signInToStudentExams();
        QVERIFY(exams);
        QTRY_VERIFY(exams->tile(4));
        // The subtitle joins term and session with a middle dot. This is the state before the
        // exam; the same tile is compared again at the end.
        QCOMPARE(exams->tile(4)->subtitle(), u"Second Term · 2025/2026"_s);

        // The click goes to a point close to the corner and not to the centre, so the tile itself
        // has to react and not a control placed inside it.
        QTest::mouseClick(exams->tile(4), Qt::LeftButton, {}, QPoint(8, 8));
        QTRY_COMPARE(f.location(), u"/student/attempt"_s);
        auto* sitting = qobject_cast<ExamTakingScreen*>(f.app->routerView()->currentPage());
        QVERIFY(sitting);
        QTRY_COMPARE(sitting->mode(), ExamTakingScreen::Mode::Taking);
        QTest::mouseClick(sitting->optionTiles().first(), Qt::LeftButton, {}, QPoint(4, 4));
        sitting->nextButton()->click();  // "Submit" on the only question
        AlertDialog* confirm = nullptr;
        // The assignment sits in its own parentheses inside the macro, which evaluates it again
        // and again until the dialog exists. `confirm` then holds the dialog that was found.
        QTRY_VERIFY((confirm = f.app->findChild<AlertDialog*>(u"submitExamDialog"_s)));
        confirm->action(u"Submit"_s)->click();
        // Twenty seconds instead of QTest's usual five: between the press on "Submit" and this
        // state lie several requests, for the answer, the sync and the submit itself.
        QTRY_COMPARE_WITH_TIMEOUT(sitting->mode(), ExamTakingScreen::Mode::Submitted, 20000);
        sitting->resultPage()->findChild<Button*>(u"backToExamsButton"_s)->click();
        QTRY_COMPARE(f.location(), u"/student/exams"_s);
        // The very same page object comes back, so it was kept beneath the exam and not built
        // anew. A kept page still holds its old data, and the next line therefore proves that it
        // asked the server again.
        QCOMPARE(f.app->routerView()->currentPage(), exams);
        QTRY_COMPARE(exams->tile(4)->subtitle(), u"Second Term · 2025/2026 · Submitted"_s);
    }

    // Every stand-in's "Log out" asks first; "Cancel" keeps the session, "Log out" ends it.
    void logOutAsksFirst_data() {
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("after");
        QTest::newRow("parent") << u"parent"_s << u"/parent/home"_s << logoutDialogText(0) << u"/login"_s;
        QTest::newRow("proprietor") << u"proprietor"_s << u"/proprietor/home"_s << logoutDialogText(0) << u"/login"_s;
        // The student leaves student mode; the adult session stored beside it stays.
        QTest::newRow("student") << u"student"_s << u"/student/exams"_s << studentLogoutDialogText(0)
                                 << u"/parent/home"_s;
    }
    // Runs the whole question twice: first "Cancel", which has to leave place and token alone,
    // then "Log out". The second round also shows that a cancelled question can be asked again.
    void logOutAsksFirst() {
        QFETCH(QString, shell);
        QFETCH(QString, home);
        QFETCH(QString, question);
        QFETCH(QString, after);
        const QString asked = question;
        Fixture f;
        f.storeParent(R"([])");
        // storeParent() wrote the parent workspace; for the proprietor row the entry is
        // overwritten before the start. The student row keeps the parent's entry, because a
        // student sits beside a stored adult session here.
        if (shell == u"proprietor"_s) {
            f.storage->setEntry(TokenStore::kShell, shell);
        }
        f.start();
        if (shell == u"student"_s) {
            // The adult home is awaited first, so that the restore has ended before student mode
            // is switched on. The log-out then has a restored session to return to.
            QTRY_COMPARE(f.location(), u"/parent/home"_s);
            f.container->read(studentModeProvider.controller())->set(true);
        }
        QTRY_COMPARE(f.location(), home);
        // A stand-in's button, or the workspace drawer's entry.
        const auto logOut = [&f] {
            // The page's own button is tried first. Without one, the drawer is opened and its tile
            // is searched from the app and not from the page, so it is found wherever the overlay
            // is placed. The tile exists before it can be clicked, hence the wait for it to become
            // visible.
            QWidget* page = f.app->routerView()->currentPage();
            if (auto* button = page->findChild<QAbstractButton*>(u"logOutButton"_s)) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
            page->findChild<PageScaffold*>()->openDrawer();
            auto* tile = f.app->findChild<QWidget*>(u"logOutTile"_s);
            QVERIFY(tile);
            QTRY_VERIFY(tile->isVisible());
            QTest::mouseClick(tile, Qt::LeftButton);
        };
        const auto dialog = [&f] {
            // value(0) gives null on an empty list, so no dialog and a dialog of another kind both
            // end as null. That matters after the drawer was used: an open drawer is listed among
            // the dialogs too, and the cast keeps it from being taken for the question.
            return qobject_cast<AlertDialog*>(ModalOverlay::openDialogs(f.app.get()).value(0));
        };

        logOut();
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->title(), u"Log out?"_s);
        QCOMPARE(dialog()->text(), asked);
        QTest::mouseClick(dialog()->action(u"Cancel"_s), Qt::LeftButton);
        QTRY_VERIFY(!dialog());
        QCOMPARE(f.location(), home);
        // The token is the proof that "Cancel" kept the session: the location alone would not show
        // a sign-out that had begun in storage.
        QVERIFY(f.storage->contains(TokenStore::kToken));

        logOut();
        QTRY_VERIFY(dialog());
        QTest::mouseClick(dialog()->action(u"Log out"_s), Qt::LeftButton);
        QTRY_COMPARE(f.location(), after);
        // The comparison is with a condition: for the student row the token must still be there,
        // for the others it must be gone. Logging a student out ends student mode and leaves the
        // adult's stored session alone.
        QCOMPARE(f.storage->contains(TokenStore::kToken), shell == u"student"_s);
        // Scope and owner are empty after an adult has logged out. In the student row they go back
        // to the parent, so the check does not apply there.
        if (shell != u"student"_s) {
            QTRY_VERIFY(!f.scope());
            QCOMPARE(f.owner(), QString());
        }
    }

    // However a person logs out, with the keyboard as much as with the mouse, the sign-in page comes up with the
    // cursor in the phone field, so typing straight away signs the next person in.
    void logOutLeavesTheCursorInThePhoneField_data() {
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("from");
        QTest::newRow("staff, app bar") << u"staff"_s << u"logOutButton"_s;
        QTest::newRow("staff, drawer") << u"staff"_s << u"logOutTile"_s;
        QTest::newRow("parent") << u"parent"_s << u"logOutTile"_s;
        QTest::newRow("proprietor") << u"proprietor"_s << u"logOutTile"_s;
        QTest::newRow("student") << u"student"_s << u"logOutButton"_s;
    }
    // Drives the log-out by keyboard alone, from the control named in `from`. The focus is the
    // point of the test: a control that vanishes while it holds the focus leaves it nowhere unless
    // the new page takes it.
    void logOutLeavesTheCursorInThePhoneField() {
        QFETCH(QString, shell);
        QFETCH(QString, from);
        Fixture f;
        f.backend.on("POST", u"/app-login"_s, FakeReply::json(signedInAs(shell, false)));
        f.start();
        // QApplication::focusWidget() is null while none of the program's windows is active, so
        // the window has to be active before any check of the focus can mean something.
        f.app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.app.get()));
        QTRY_COMPARE(f.location(), u"/login"_s);
        if (shell == u"student"_s) {
            signInStudent(*f.container, Student{44, u"Ada"_s, u"JSS 1"_s, u"ZA/044"_s});
            QTRY_COMPARE(f.location(), u"/student/exams"_s);
        } else {
            // The location to wait for is taken from the router's own rule for the workspace, so
            // the rows need no column for it.
            f.signIn(u"08031234567"_s, u"secret1"_s);
            QTRY_COMPARE(f.location(), RouterRedirect::homeFor(shell));
        }
        QWidget* page = f.app->routerView()->currentPage();
        if (from == u"logOutTile"_s) {
            page->findChild<PageScaffold*>()->openDrawer();
        }
        auto* logOut = f.app->findChild<QWidget*>(from);
        // In the drawer the tile becomes visible only once the drawer is opening, so both its
        // existence and its visibility are awaited. In an app bar the condition holds at once.
        QTRY_VERIFY(logOut && logOut->isVisible());
        logOut->setFocus(Qt::TabFocusReason);
        QTest::keyClick(logOut, Qt::Key_Return);
        // The staff app bar signs out at once when nothing waits to be sent; the others ask first.
        const auto dialog = [&f] {
            return qobject_cast<AlertDialog*>(ModalOverlay::openDialogs(f.app.get()).value(0));
        };
        // Two endings are possible: a question, or the sign-in page directly. Waiting for either
        // lets one test body serve the rows; the block that follows runs only if a question came
        // up.
        QTRY_VERIFY(dialog() || f.location() == u"/login"_s);
        if (AlertDialog* asked = dialog()) {
            // The question holds the keyboard alone (the drawer beneath takes nothing back) and the program idles.
            const int focusMoves = test::focusMovesWhileIdle(500);
            QVERIFY2(focusMoves <= 2, qPrintable(u"the focus moved %1 times while idle"_s.arg(focusMoves)));
            QVERIFY(asked->isAncestorOf(QApplication::focusWidget()));
            // Tab to "Log out" and press Return on whatever holds the focus, as a person would.
            for (int i = 0; i < 4 && QApplication::focusWidget() != asked->action(u"Log out"_s); ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), asked->action(u"Log out"_s));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }

        QTRY_COMPARE(f.location(), u"/login"_s);
        auto* login = qobject_cast<LoginScreen*>(f.app->routerView()->currentPage());
        QVERIFY(login);
        QTRY_COMPARE(QApplication::focusWidget(), login->phoneField()->lineEdit());
        // Nothing that ends later (the workspace going, its loaders, closing overlays) takes it away again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), login->phoneField()->lineEdit());
        QTest::keyClicks(QApplication::focusWidget(), u"0803"_s);
        QCOMPARE(login->phoneField()->text(), u"0803"_s);
    }

    // A page replaced under an open drawer takes the drawer with it, and the new page takes the focus as it does with
    // no drawer open: the server ending the session leads to the sign-in page with the cursor in Phone number; a
    // view switch from the drawer, there and back, to the other workspace with the focus in it.
    void aPageReplacedUnderTheDrawerTakesTheFocus_data() {
        QTest::addColumn<bool>("switchView");
        QTest::newRow("the server ends the session") << false;
        QTest::newRow("switch view there and back") << true;
    }
    void aPageReplacedUnderTheDrawerTakesTheFocus() {
        // The focus is put on a tile inside the open drawer before the page is replaced. This is
        // the hard case: the widget with the focus goes away together with the overlay that held
        // it, and the new page has to claim it.
        QFETCH(bool, switchView);
        Fixture f;
        // A teacher who is also a parent.
        const auto sessionIn = [](const std::string& shell) {
            Json body = sessionReply(2, "Ada Obi", QString::fromStdString(shell), Json::array());
            body["accessible_shells"] = {"staff", "parent"};
            body["children"] = Json::array({child(14)});
            return FakeReply::json(QByteArray::fromStdString(body.dump()));
        };
        f.backend.on("POST", u"/app-login"_s, sessionIn("staff"));
        f.backend.on("POST", u"/switch-shell"_s, [sessionIn](const test::RecordedRequest& request) {
            // Answers with a session for the workspace the request names, so the same handler
            // serves the way to the parent's home and the way back. A body without "target_shell"
            // gives an empty name, which matches no home page.
            return sessionIn(Json::parse(request.body.toStdString()).value("target_shell", ""));
        });
        f.start();
        f.app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.app.get()));
        QTRY_COMPARE(f.location(), u"/login"_s);
        f.signIn(u"08030000002"_s, u"teacher123"_s);
        QTRY_COMPARE(f.location(), u"/staff/home"_s);

        // Opens the drawer of the page that is up at that moment and returns it, or null if no
        // drawer opened. The page is looked up on each call, because the loop over the two
        // switches has a different one each time.
        const auto openDrawer = [&f] {
            f.app->routerView()->currentPage()->findChild<PageScaffold*>()->openDrawer();
            return qobject_cast<NavigationDrawer*>(ModalOverlay::openDialogs(f.app.get()).value(0));
        };
        // Moves to the drawer's tile with the arrow keys, as a keyboard user does.
        const auto arrowTo = [](NavigationDrawer* drawer, const QString& name) -> QWidget* {
            auto* tile = drawer ? drawer->findChild<QWidget*>(name) : nullptr;
            for (int i = 0; tile && i < 20 && QApplication::focusWidget() != tile; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            return tile && QApplication::focusWidget() == tile ? tile : nullptr;
        };
        // The new page holds the focus, and keeps it once what the old one left behind has gone.
        const auto focusedIn = [&f](QWidget* expected) {
            QWidget* page = f.app->routerView()->currentPage();
            const auto inPage = [&] {
                QWidget* focus = QApplication::focusWidget();
                return focus && focus->isVisible() && (focus == page || page->isAncestorOf(focus)) &&
                       (!expected || focus == expected);
            };
            if (!QTest::qWaitFor(inPage))
                return false;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            return test::focusMovesWhileIdle(200) == 0 && inPage() && !ModalOverlay::hasOpen(f.app.get());
        };

        if (!switchView) {
            QVERIFY(arrowTo(openDrawer(), u"logOutTile"_s));
            // The 401 is registered now and not earlier, so the sign-in went through undisturbed.
            // The request is made through the client directly: the session has to end whatever
            // part of the program asked, with no page taking part.
            f.backend.on("GET", u"/results/report-card/pending"_s,
                         FakeReply::json(401, R"({"success":false,"message":"Session expired"})"));
            auto read = f.container->read(apiClientProvider)->get(u"/results/report-card/pending"_s);
            QTRY_COMPARE(f.location(), u"/login"_s);
            auto* login = qobject_cast<LoginScreen*>(f.app->routerView()->currentPage());
            QVERIFY(login);
            QVERIFY(focusedIn(login->phoneField()->lineEdit()));
            QTest::keyClicks(QApplication::focusWidget(), u"0803"_s);
            QCOMPARE(login->phoneField()->text(), u"0803"_s);
            return;
        }
        // To the parent's home and back again in one test, since the second switch starts from a
        // page that was itself put up by a switch. A focus problem that the first one leaves
        // behind shows in the second.
        for (const auto& [entry, to] :
             {std::pair{u"switchTo_parent"_s, u"/parent/home"_s}, std::pair{u"switchTo_staff"_s, u"/staff/home"_s}}) {
            NavigationDrawer* drawer = openDrawer();
            // The entries for the other workspaces sit behind this tile. Return on it comes first,
            // and after that the arrow keys are used a second time to reach the entry itself.
            QWidget* header = arrowTo(drawer, u"switchViewTile"_s);
            QVERIFY2(header, qPrintable(entry));
            QTest::keyClick(header, Qt::Key_Return);
            QWidget* tile = arrowTo(drawer, entry);
            QVERIFY2(tile, qPrintable(entry));
            QTest::keyClick(tile, Qt::Key_Return);
            QTRY_COMPARE(f.location(), to);
            QVERIFY2(focusedIn(nullptr), qPrintable(to));
        }
    }

    // Without a working credential store the sign-in page still reaches the server (nothing needs a token there),
    // and a session that cannot be kept is refused in plain words.
    void unavailableSecureStorageSignsNobodyIn() {
        Fixture f;
        // From here on storage operations fail with this text, as on a desktop without a keyring.
        // It is set before start(), so the reading of the stored session at start-up already meets
        // the failure.
        f.storage->failWith(u"Secure storage is not available: Object does not exist at path"_s);
        f.backend.on("GET", u"/app/school-contact"_s, FakeReply::json(R"({"success":true,"school_phone":"0803"})"));
        f.backend.on("POST", u"/app-login"_s, FakeReply::json(signedInAs(u"parent"_s, false)));
        f.start();
        QTRY_COMPARE(f.location(), u"/login"_s);
        auto* login = qobject_cast<LoginScreen*>(f.app->routerView()->currentPage());
        QVERIFY(login);
        // The school's phone number comes from the server, so its arrival proves that requests go
        // out although no token could be read.
        QTRY_COMPARE(login->schoolPhone(), u"0803"_s);

        typeInto(login->phoneField(), u"08031234567"_s);
        typeInto(login->passwordField(), u"secret1"_s);
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        auto* error = login->findChild<Banner*>(u"errorBanner"_s);
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), AuthRepository::kSessionNotStored.toString());
        // The server accepted the sign-in and was asked once, so the refusal comes from the
        // program itself: the session could not be stored. The page stays, no token is kept, and
        // the request is not repeated.
        QCOMPARE(f.backend.requests("POST", u"/app-login"_s).size(), 1);
        QCOMPARE(f.location(), u"/login"_s);
        QVERIFY(!f.storage->contains(TokenStore::kToken));
    }

    // The window cannot be made smaller than the size every page is laid out for, and at that size the sign-in
    // page's texts and fields are whole.
    void minimumSizeKeepsTheSignInPageUsable() {
        Fixture f;
        f.start();
        QTRY_COMPARE(f.location(), u"/login"_s);
        // Asks for far less than allowed. Qt holds a resize to the widget's minimum size, so the
        // result must be exactly kMinimumSize in both directions.
        f.app->resize(200, 200);
        QCOMPARE(f.app->size(), ZorviSchoolApp::kMinimumSize);
        auto* login = qobject_cast<LoginScreen*>(f.app->routerView()->currentPage());
        QVERIFY(login);
        QCoreApplication::processEvents();
        for (const char* name : {"title", "subtitle", "phoneField", "passwordField", "signInButton", "studentButton"}) {
            auto* widget = login->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(widget, name);
            // The widget's corner is mapped to the root view, because its own coordinates are
            // relative to its parent. Left and right edges are compared with the window's width;
            // the vertical position is not checked.
            const QRect at(widget->mapTo(f.app.get(), QPoint(0, 0)), widget->size());
            QVERIFY2(at.left() >= 0 && at.right() < f.app->width(), name);
            QVERIFY2(widget->width() >= widget->minimumSizeHint().width(), name);
            // For a label that wraps its text, the height needed depends on the width it got.
            // Comparing with heightForWidth() at the present width finds a last line that is cut
            // off, which the plain size hint would not show.
            if (widget->hasHeightForWidth()) {
                QVERIFY2(widget->height() >= widget->heightForWidth(widget->width()), name);
            }
        }
        QCOMPARE(login->phoneField()->height(), login->passwordField()->height());
        QVERIFY(!saveScreenshot(f.app.get(), u"login_minimum_size"_s).isNull());
    }

    void signInLandsInTheWorkspace_data() {
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("page");
        QTest::newRow("staff") << u"staff"_s << u"/staff/home"_s << u"StaffShellScaffold"_s;
        QTest::newRow("parent") << u"parent"_s << u"/parent/home"_s << u"ParentShellScaffold"_s;
        QTest::newRow("proprietor") << u"proprietor"_s << u"/proprietor/home"_s << u"ProprietorShellScaffold"_s;
    }
    // The landing page follows from the "shell" of the reply alone, since the user, the phone and
    // the password are the same in each row. The scope takes the workspace's name and the owner
    // the user's id, 7.
    void signInLandsInTheWorkspace() {
        QFETCH(QString, shell);
        QFETCH(QString, home);
        QFETCH(QString, page);
        Fixture f;
        f.backend.on("POST", u"/app-login"_s, FakeReply::json(signedInAs(shell, false)));
        f.start();
        QTRY_COMPARE(f.location(), u"/login"_s);
        f.signIn(u"08031234567"_s, u"secret1"_s);
        QTRY_COMPARE(f.location(), home);
        QCOMPARE(f.app->routerView()->currentPage()->objectName(), page);
        QCOMPARE(f.scope(), shell);
        QCOMPARE(f.owner(), u"user:7"_s);
    }

    // The proprietor signs in and lands on the dashboard, painted from the server's report.
    void proprietorSignInShowsTheDashboard() {
        Fixture f;
        f.backend.on("POST", u"/app-login"_s, FakeReply::json(signedInAs(u"proprietor"_s, false)));
        // The attendance numbers are chosen so that the formulas differ. Present and late together
        // over the marked ones is (350 + 30) / 400 = 95%. Leaving the late ones out would give
        // 87.5%, and dividing by all 450 students about 84%.
        f.backend.on("GET", u"/admin/proprietor/dashboard"_s,
                     FakeReply::json(R"({"success": true, "term": "First Term", "session": "2025/2026",
                         "attendance": {"total_students": 450, "marked": 400, "present": 350, "late": 30},
                         "attention": [{"kind": "results_missing", "label": "Results missing for 4 subjects"}]})"));
        f.start();
        QTRY_COMPARE(f.location(), u"/login"_s);
        f.signIn(u"08030000004"_s, u"owner123"_s);
        QTRY_COMPARE(f.location(), u"/proprietor/home"_s);
        QWidget* page = f.app->routerView()->currentPage();
        QCOMPARE(page->objectName(), u"ProprietorShellScaffold"_s);
        QTRY_VERIFY(page->findChild<QLabel*>(u"attendanceHeadline"_s));
        QCOMPARE(page->findChild<QLabel*>(u"attendanceHeadline"_s)->text(), u"95%"_s);
        QCOMPARE(page->findChild<QLabel*>(u"attentionLabel"_s)->text(), u"Results missing for 4 subjects"_s);
        // One request in total: the page's parts share a single read of the dashboard and do not
        // each ask for their own.
        QCOMPARE(f.backend.requests("GET", u"/admin/proprietor/dashboard"_s).size(), 1);
    }

    // The proprietor opens the operations destination from the drawer, then a statement from its list.
    void theProprietorOpensAStatement() {
        Fixture f;
        f.backend.on("POST", u"/app-login"_s, FakeReply::json(signedInAs(u"proprietor"_s, false)));
        f.backend.on("GET", u"/admin/proprietor/statements/list"_s,
                     FakeReply::json(R"({"success": true, "statements": [{"name": "fees.pdf", "kind": "fees",)"
                                     R"( "size_formatted": "47.1 KB"}]})"));
        // The path of the download is made of the statement's kind and its file name,
        // "fees/fees.pdf", both taken from the list reply.
        f.backend.on("GET", u"/admin/proprietor/statements/download/fees/fees.pdf"_s,
                     FakeReply::bytes("%PDF-1.4 statement", "application/pdf"));
        auto* shell = f.signInTo<ProprietorShellScaffold>(u"08030000004"_s, u"owner123"_s, u"/proprietor/home"_s);
        QVERIFY(shell);
        shell->drawer()->open();
        QTest::mouseClick(shell->drawer()->item(u"operations"_s), Qt::LeftButton);
        QTRY_COMPARE(shell->currentKey(), u"operations"_s);
        auto* screen = qobject_cast<ProprietorOperationsScreen*>(shell->body());
        QVERIFY(screen);
        // The second segment shows the list of files. The row exists once the list has arrived, so
        // it is awaited before the click.
        QTest::mouseClick(screen->segments()->segment(1), Qt::LeftButton);
        QTRY_VERIFY(screen->body()->findChild<ListTile*>(u"opsFileRow"_s));
        QTest::mouseClick(screen->body()->findChild<ListTile*>(u"opsFileRow"_s), Qt::LeftButton);
        QTRY_COMPARE(f.opener->opened.size(), 1);
        // The file is stored in a folder named after the kind, "statements_fees", and that stored
        // copy is what gets opened. Statements of different kinds with the same file name
        // therefore do not overwrite each other.
        QVERIFY(f.opener->opened[0].endsWith(u"/zorvi_docs/statements_fees/fees.pdf"_s));
        // The dashboard was asked for when the home page opened, and its answer may still be on
        // the way. Waiting for it keeps a running request from being cut off by the teardown.
        QTRY_VERIFY(!f.container->read(proprietorDashboardProvider).isLoading());
    }

    // The account is held on the password page until the server has accepted a new password. The
    // first attempt is answered with 400 and must change nothing; the second succeeds and lets the
    // person through.
    void forcedChangeHoldsTheAccountUntilItSucceeds() {
        Fixture f;
        f.backend.on("POST", u"/app-login"_s, FakeReply::json(signedInAs(u"staff"_s, true)));
        f.backend.on("POST", u"/app/change-password"_s,
                     FakeReply::json(400, R"({"success":false,"message":"Current password is incorrect."})"));
        f.start();
        QTRY_COMPARE(f.location(), u"/login"_s);
        f.signIn(u"08031234567"_s, u"change1"_s);
        QTRY_COMPARE(f.location(), u"/change-password"_s);

        // Elsewhere is out of reach while the change is owed.
        f.app->router().go(u"/staff/home"_s);
        QCOMPARE(f.location(), u"/change-password"_s);

        // Fills the three fields and submits. Both uses need empty fields, since the typed keys
        // are added to the text that is there.
        const auto fill = [&](ChangePasswordScreen* screen) {
            typeInto(screen->currentField(), u"change1"_s);
            typeInto(screen->newField(), u"better-one"_s);
            typeInto(screen->confirmField(), u"better-one"_s);
            QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
        };
        auto* screen = qobject_cast<ChangePasswordScreen*>(f.app->routerView()->currentPage());
        QVERIFY(screen);
        fill(screen);
        // Waits for the refused request to end. Checking the location while it is still running
        // would pass whatever the answer is.
        QTRY_VERIFY(!screen->isBusy());
        QCOMPARE(f.location(), u"/change-password"_s);

        f.backend.on("POST", u"/app/change-password"_s,
                     FakeReply::json(R"({"success":true,"message":"Password changed."})"));
        // The fields keep their text after the refusal. Without clearing, the second round would
        // send "change1change1" as the current password.
        screen->currentField()->lineEdit()->clear();
        screen->newField()->lineEdit()->clear();
        screen->confirmField()->lineEdit()->clear();
        fill(screen);
        QTRY_COMPARE(f.location(), u"/staff/home"_s);
        QCOMPARE(f.app->routerView()->currentPage()->objectName(), u"StaffShellScaffold"_s);
        // Once the new session has settled, the router stays home: the demanded change is done.
        QTRY_VERIFY(f.container->read(authSessionProvider).isSettled());
        QCOMPARE(f.container->read(appModeProvider), AppMode::Adult);
        // Makes the router work out its redirect again. If the demand for a new password were
        // still noted somewhere, the person would be sent back to the password page at this point.
        f.app->router().refresh();
        QCOMPARE(f.location(), u"/staff/home"_s);
    }

    // "Sign out now" with a store that refuses to delete: the person is told, stays signed in, and the
    // guard keeps watching, so the sign-out happens once the store works again.
    void failedInactivitySignOutIsShownAndTheGuardKeepsWatching() {
        Fixture f;
        f.storeParent(R"([])");
        f.start();
        QTRY_COMPARE(f.location(), u"/parent/home"_s);
        QVERIFY(f.app->guard()->model().isRunning());
        // Removals fail from now on, while reading still works, so the parent is signed in
        // normally and only the sign-out meets the error.
        f.storage->failRemovalsWith(u"Secure storage is not available: access was denied"_s);

        // After 575 seconds without input the warning is up but the sign-out has not happened.
        // Another 25 seconds, added at the end of the test, make 600, and by then it has.
        f.clock->advance(std::chrono::seconds(575));
        QVERIFY(f.app->guard()->overlay()->isVisible());
        QTest::mouseClick(f.app->guard()->overlay()->signOutNowButton(), Qt::LeftButton);

        SnackBarHost* snackBars = SnackBarHost::of(f.app.get());
        QVERIFY(snackBars);
        // The message joins a fixed beginning, "Could not sign out.", with the reason given by the
        // store, so the person sees why nothing happened.
        QTRY_VERIFY(snackBars->isErrorShown());
        QCOMPARE(snackBars->currentText(), u"Could not sign out. Secure storage is not available: access was denied"_s);
        QTRY_VERIFY(f.app->guard()->model().isRunning());
        // After the failure the session is read again as a finished value and still counts as
        // signed in. The note "signed out for inactivity" is not set either, because it would tell
        // the next visitor of a sign-out that did not take place.
        QVERIFY(QCoro::waitFor(f.container->readFuture(authSessionProvider)).isLoggedIn());
        QCOMPARE(f.location(), u"/parent/home"_s);
        QVERIFY(!f.container->read(signedOutForInactivityProvider));

        // An empty text lifts the failure. Nobody presses a button this time: the clock alone has
        // to bring about the sign-out, which works only if the guard went on watching after the
        // failed attempt.
        f.storage->failRemovalsWith(QString());
        f.clock->advance(std::chrono::seconds(25));
        QTRY_COMPARE(f.location(), u"/login"_s);
        QVERIFY(f.container->read(signedOutForInactivityProvider));
        QVERIFY(!f.storage->contains(TokenStore::kToken));
    }

    // A job without a page of its own shows its message over whatever page is up; without the view it is skipped.
    void messagesWithoutAPageReachTheWindow() {
        Fixture f;
        // The messenger is held by the test and so exists before the window and after it. show()
        // tells through its result whether there was a window to show the message in; a job may
        // call it at any time without checking first.
        const std::shared_ptr<AppMessenger> messenger = f.container->read(bulkDownloadMessengerKey);
        QVERIFY(!messenger->show({.text = u"Too early"_s}));
        f.start();
        QTRY_VERIFY(SnackBarHost::of(f.app.get()));
        QVERIFY(messenger->show({.text = u"Lesson plans ZIP is ready."_s}));
        QCOMPARE(SnackBarHost::of(f.app.get())->currentText(), u"Lesson plans ZIP is ready."_s);
        // Destroys the root view while the messenger lives on. The messenger must notice that its
        // target has gone, and must not reach for the deleted view.
        f.app.reset();
        QVERIFY(!messenger->show({.text = u"Too late"_s}));
    }

    void resumingReadsTheNotificationCountAgain() {
        Fixture f;
        f.backend.on("GET", u"/admin/push/notifications/unread-count"_s,
                     FakeReply::json(R"({"success": true, "count": 3})"));
        f.storeParent(R"([])");
        f.start();
        QTRY_COMPARE(f.location(), u"/parent/home"_s);
        QCOMPARE(QCoro::waitFor(f.container->readFuture(notificationUnreadCountProvider)), 3);
        // Counts the requests recorded so far, so the test can tell a value read again from one
        // that was merely kept. The number itself, 3, is the same both times and would not show
        // the difference.
        const auto reads = [&] {
            return f.backend.requests("GET", u"/admin/push/notifications/unread-count"_s).size();
        };
        QCOMPARE(reads(), 1);
        QTRY_VERIFY(f.engine().isTimerRunning());
        // Minimising stops the sync timer at once, which is why it is checked without a wait, and
        // it asks for nothing: the count of reads stays at 1. Coming back starts the timer again
        // and leads to the second read.
        f.lifecycle->setWindowMinimized(true);
        QVERIFY(!f.engine().isTimerRunning());
        QCOMPARE(reads(), 1);
        f.lifecycle->setWindowMinimized(false);
        QVERIFY(f.engine().isTimerRunning());
        QCOMPARE(QCoro::waitFor(f.container->readFuture(notificationUnreadCountProvider)), 3);
        QCOMPARE(reads(), 2);
    }

    // The parent's notification opens the fees of the second child in the workspace, on the first child until then.
    void aSignedInPersonOpensANotificationFromTheBell_data() {
        QTest::addColumn<QString>("shell");
        QTest::newRow("staff: an appraisal report") << u"staff"_s;
        QTest::newRow("parent: a deep link to the second child's fees") << u"parent"_s;
    }
    // The staff row opens a file from the notification's payload and the parent row follows its
    // route. The way there is the same for both: bell, list, detail sheet, and the note to the
    // server that the notification was read.
    void aSignedInPersonOpensANotificationFromTheBell() {
        QFETCH(QString, shell);
        Fixture f;
        // Two children, so that the link to child 15 changes something: the workspace starts on
        // the first one, 12.
        const Json children = Json::array({child(12), Json{{"id", 15}, {"name", "Ada Eze"}, {"class_name", "JSS 2"}}});
        f.backend.on("POST", u"/app-login"_s, FakeReply::json(signedInAs(shell, false, children)));
        f.backend.on("GET", u"/admin/push/notifications/unread-count"_s,
                     FakeReply::json(R"({"success": true, "count": 1})"));
        const Json notification = shell == u"staff"_s ? Json{{"id", 21},
                                                             {"title", "Appraisal report ready"},
                                                             {"category", "appraisal_report"},
                                                             {"is_read", false},
                                                             {"payload", {{"report_file", "first_term.pdf"}}}}
                                                      : Json{{"id", 22},
                                                             {"title", "Fee reminder"},
                                                             {"category", "fee"},
                                                             {"is_read", false},
                                                             {"route", "/parent/home?tab=fees&child=15"}};
        f.backend.on("GET", u"/admin/push/notifications"_s,
                     FakeReply::json(QByteArray::fromStdString(
                         Json{{"success", true}, {"data", Json::array({notification})}}.dump())));
        // The pattern stands for the "read" request of either row, whose path holds the
        // notification's id, 21 or 22. Without a reply the marking would fail.
        f.backend.on("POST", u"/admin/push/notifications/*"_s, FakeReply::ok());
        f.backend.on("GET", u"/admin/push/notifications/21/report"_s, FakeReply::bytes("%PDF", "application/pdf"));
        f.start();
        QTRY_COMPARE(f.location(), u"/login"_s);
        f.signIn(u"08031234567"_s, u"secret1"_s);
        QTRY_COMPARE(f.location(), u"/"_s + shell + u"/home"_s);

        auto* bell = f.app->routerView()->currentPage()->findChild<NotificationBell*>();
        QVERIFY(bell);
        QTRY_COMPARE(bell->badgeCount(), 1);
        QTest::mouseClick(bell, Qt::LeftButton);
        // Compared without a wait: the press on the bell moves the router within the click itself.
        // The list's contents arrive later and are awaited.
        QCOMPARE(f.location(), u"/notifications"_s);
        auto* list = qobject_cast<NotificationsScreen*>(f.app->routerView()->currentPage());
        QVERIFY(list);
        QTRY_COMPARE(list->tiles().size(), 1);
        QTest::mouseClick(list->tiles()[0], Qt::LeftButton);
        auto* sheet = qobject_cast<NotificationDetailSheet*>(ModalOverlay::openDialogs(f.app.get()).value(0));
        QVERIFY(sheet);
        // Opening the sheet is what marks the notification as read, before any button on it is
        // pressed. The count of 1 also shows that it is not reported twice.
        QTRY_COMPARE(
            f.backend.requests("POST", u"/admin/push/notifications/%1/read"_s.arg(notification["id"].get<int>()))
                .size(),
            1);
        if (shell == u"staff"_s) {
            QTest::mouseClick(sheet->reportButton(), Qt::LeftButton);
            QTRY_COMPARE(f.opener->opened.size(), 1);
            QVERIFY(f.opener->opened[0].endsWith(u"/first_term.pdf"_s));
        } else {
            // Reading the notification must not switch the child by itself; the selection moves
            // from 12 to 15 only when the action button is pressed.
            QCOMPARE(f.selectedChild(), std::optional<qint64>(12));
            QTest::mouseClick(sheet->actionButton(), Qt::LeftButton);
            QTRY_COMPARE(f.location(), u"/parent/home"_s);
            auto* workspace = qobject_cast<ParentShellScaffold*>(f.app->routerView()->currentPage());
            QVERIFY(workspace);
            QTRY_COMPARE(workspace->currentKey(), u"fees"_s);
            QCOMPARE(workspace->scaffold()->title(), u"Fees"_s);
            QVERIFY(qobject_cast<ParentFeesScreen*>(workspace->body()));
            QCOMPARE(f.selectedChild(), std::optional<qint64>(15));
            QCOMPARE(f.container->read(selectedChildProvider)->name, u"Ada Eze"_s);
            // The request to go to a tab is used once and then cleared. If it stayed, the
            // workspace could jump to the fees again the next time it looks at it.
            QTRY_VERIFY(!f.container->read(parentNavRequestProvider));
            // The fees screen's first load ends before the test does.
            QTRY_VERIFY(!f.container->read(childFeeBalanceProvider(15)).isLoading());
            QTRY_VERIFY(!f.container->read(latestAnnouncementsProvider).isLoading());
        }
    }

    // A parent signs in, opens Results from the drawer and there a report card, which is saved in the child's
    // folder and opened.
    void aParentOpensAReportCardFromTheResults() {
        Fixture f;
        const Json children = Json::array({child(12), Json{{"id", 15}, {"name", "Ada Eze"}, {"class_name", "JSS 2"}}});
        f.backend.on("POST", u"/app-login"_s, FakeReply::json(signedInAs(u"parent"_s, false, children)));
        f.backend.on("GET", u"/results/admin/settings/all"_s,
                     FakeReply::json(R"({"success":true,"settings":{"current_term":"First Term",)"
                                     R"("current_session":"2025/2026"}})"));
        f.backend.on("GET", u"/results/student/12"_s,
                     FakeReply::json(R"({"success":true,"results":[{"subject":"Mathematics","final_score":78}]})"));
        f.backend.on("GET", u"/results/student/12/pdfs"_s,
                     FakeReply::json(R"({"success":true,"data":[{"name":"First term.pdf","modified":"2025-12-19"}]})"));
        // The space in "First term.pdf" travels as %20 in the path. The file saved at the end has
        // the plain space again, so the name is encoded for the request and not for the disk.
        f.backend.on("GET", u"/results/student/12/pdfs/First%20term.pdf"_s,
                     FakeReply::bytes("%PDF-1.4 report card", "application/pdf"));
        auto* shell = f.signInTo<ParentShellScaffold>(u"08030000003"_s, u"parent123"_s, u"/parent/home"_s);
        QVERIFY(shell);
        shell->drawer()->open();
        QTest::mouseClick(shell->drawer()->item(u"results"_s), Qt::LeftButton);
        QTRY_COMPARE(shell->currentKey(), u"results"_s);
        auto* results = qobject_cast<ParentResultsScreen*>(shell->body());
        QVERIFY(results);
        // Two things have to appear in turn: the page for the child, and in it the list of
        // results. The && keeps the second from being asked of a page that does not exist yet.
        QTRY_VERIFY(results->page() && results->page()->resultsList());
        QCOMPARE(results->page()->resultsList()->cards().size(), 1);
        ReportCardPanel* panel = results->page()->reportCards();
        QTRY_COMPARE(panel->entries().size(), 1);
        QTest::mouseClick(panel->entries()[0], Qt::LeftButton);
        QTRY_COMPARE(f.opener->opened.size(), 1);
        // The folder carries the student's id, "results_12", so report cards with the same file
        // name for two children of one parent stay apart.
        QVERIFY(f.opener->opened[0].endsWith(u"/zorvi_docs/results_12/First term.pdf"_s));
        QTRY_VERIFY(!f.container->read(latestAnnouncementsProvider).isLoading());
    }

    // A teacher lands on the staff home with the teaching destinations, and a notification's deep link opens
    // one of them in the shell underneath the list.
    void aTeacherSignsInToTheStaffHomeAndFollowsADeepLink() {
        Fixture f;
        f.replyWithStaffSession(2, "Musa Bello",
                                Json::array({"attendance.manage", "communication.create", "report_card.stage1"}));
        f.backend.on("GET", u"/results/admin/settings/all"_s,
                     FakeReply::json(R"({"success":true,"settings":{"current_term":"Second Term",
                                         "current_session":"2024/2025"}})"));
        // The notification is marked as read already, so this test concerns the link alone. The
        // route names the workspace and, behind "tab=", the destination to open in it.
        const Json notification = {{"id", 31},
                                   {"title", "Absence"},
                                   {"category", "attendance"},
                                   {"is_read", true},
                                   {"route", "/staff/home?tab=attendance"}};
        f.backend.on("GET", u"/admin/push/notifications"_s,
                     FakeReply::json(QByteArray::fromStdString(
                         Json{{"success", true}, {"data", Json::array({notification})}}.dump())));
        StaffShellScaffold* shell = f.signInToStaff(u"08030000002"_s, u"teacher123"_s);
        QVERIFY(shell);
        auto* home = qobject_cast<StaffHomeScreen*>(shell->body());
        QVERIFY(home);
        // The lists are compared with their order, so this pins down both which actions the
        // teacher gets and how they are arranged. Seven appear for three permissions, so not each
        // of them needs a permission of its own in this list.
        QCOMPARE(home->actionIds(), QStringList({u"attendance"_s, u"results"_s, u"communication"_s, u"lesson_plans"_s,
                                                 u"documents"_s, u"appraisal"_s, u"report_card"_s}));
        QCOMPARE(home->greetingLine(), u"Musa Bello"_s);
        // The name is there at once, since it came with the sign-in. The term line needs the
        // settings from the server and is awaited.
        QTRY_COMPARE(home->termLine(), u"Second Term \u00B7 2024/2025"_s);

        QTest::mouseClick(shell->findChild<NotificationBell*>(), Qt::LeftButton);
        auto* list = qobject_cast<NotificationsScreen*>(f.app->routerView()->currentPage());
        QVERIFY(list);
        QTRY_COMPARE(list->tiles().size(), 1);
        QTest::mouseClick(list->tiles()[0], Qt::LeftButton);
        auto* sheet = qobject_cast<NotificationDetailSheet*>(ModalOverlay::openDialogs(f.app.get()).value(0));
        QVERIFY(sheet);
        QTest::mouseClick(sheet->actionButton(), Qt::LeftButton);
        // The same workspace object as before: the notification list is taken away and the shell
        // beneath it switches its destination. A newly built shell would have lost its state.
        QTRY_COMPARE(f.app->routerView()->currentPage(), shell);
        QTRY_COMPARE(shell->currentId(), u"attendance"_s);
        QCOMPARE(shell->scaffold()->title(), u"Attendance"_s);
        QTRY_VERIFY(!f.container->read(staffNavRequestProvider));
    }

    // Signing out sends nothing: the closing workspace's loaders are not run again (without a token), so from
    // the click on "Log out" until the sign-in page has settled the only request is the sign-in page's own.
    void signingOutSendsNothing() {
        Fixture f;
        f.storeParent(R"([])");
        // Turns the stored parent into a staff session. The staff app bar is used here because it
        // signs out at once when nothing waits to be sent, with no dialog in between.
        f.storage->setEntry(TokenStore::kShell, u"staff"_s);
        f.backend.on("GET", u"/results/admin/settings/all"_s,
                     FakeReply::json(R"({"success":true,"settings":{"current_term":"Second Term",
                                         "current_session":"2024/2025"}})"));
        f.backend.on("GET", u"/app/school-contact"_s, FakeReply::json(R"({"success":true,"school_phone":"0803"})"));
        f.backend.on("GET", u"/after"_s, FakeReply::ok());
        f.start();
        QTRY_COMPARE(f.location(), u"/staff/home"_s);
        auto* shell = qobject_cast<StaffShellScaffold*>(f.app->routerView()->currentPage());
        QVERIFY(shell);
        auto* home = qobject_cast<StaffHomeScreen*>(shell->body());
        QVERIFY(home);
        // The home page's loaders have to be done before the record is cleared. A request still on
        // its way from the opening of the page would otherwise be counted as one sent by the
        // sign-out.
        QTRY_COMPARE(home->termLine(), u"Second Term \u00B7 2024/2025"_s);
        QTRY_VERIFY(f.container->read(notificationUnreadCountProvider).hasValue());
        QCoreApplication::processEvents();
        f.backend.clearRequests();

        auto* logOut = shell->findChild<QAbstractButton*>(u"logOutButton"_s);
        QVERIFY(logOut);
        QTest::mouseClick(logOut, Qt::LeftButton);
        QTRY_COMPARE(f.location(), u"/login"_s);
        QTRY_COMPARE(f.backend.requests("GET", u"/app/school-contact"_s).size(), 1);
        // Whatever was still to be sent goes before a request made now.
        QVERIFY(QCoro::waitFor(f.container->read(apiClientProvider)->get(u"/after"_s)).isSuccess());
        QStringList sent;
        for (const test::RecordedRequest& request : f.backend.requests()) {
            sent << QString::fromLatin1(request.method) + u' ' + request.path;
        }
        // The complete record, in order: anything sent in between would appear as an extra entry.
        // The extra parentheses keep the macro from splitting the braced list at its comma.
        QCOMPARE(sent, (QStringList{u"GET /app/school-contact"_s, u"GET /after"_s}));
    }

    // Goes through the report card form in the order the data allows: classes first, then the
    // students of the chosen class, then the student's figures, then the comment. Each step waits
    // for the reply that the next one needs.
    void aTeacherSubmitsAReportCardFromTheWorkspace() {
        Fixture f;
        f.replyWithStaffSession(2, "Musa Bello", Json::array({"report_card.stage1", "result.edit"}));
        f.backend.on("GET", u"/results/admin/settings/all"_s,
                     FakeReply::json(R"({"success":true,"settings":{"current_term":"First Term",
                                         "current_session":"2025/2026"}})"));
        f.backend.on("GET", u"/attendance/classes"_s, FakeReply::json(R"({"success":true,"classes":["JS1"]})"));
        f.backend.on("GET", u"/attendance/students"_s,
                     FakeReply::json(R"({"success":true,"students":[{"id":57,"name":"Kemi Bello"}]})"));
        f.backend.on("GET", u"/results/student/57"_s, FakeReply::json(R"({"success":true,"results":[]})"));
        f.backend.on("GET", u"/results/report-card/context/57"_s,
                     FakeReply::json(R"({"success":true,"data":{"number_in_class":30,"times_present":17,
                                         "times_school_opened":19}})"));
        f.backend.on("POST", u"/results/report-card/submit"_s, FakeReply::json(R"({"success":true})"));
        StaffShellScaffold* shell = f.signInToStaff(u"08030000002"_s, u"teacher123"_s);
        QVERIFY(shell);
        shell->select(u"report_card"_s);
        auto* home = qobject_cast<ReportCardHomeScreen*>(shell->body());
        QVERIFY(home);
        QCOMPARE(shell->scaffold()->title(), u"Report Card"_s);
        ReportCardTeacherScreen* form = home->teacherTab();
        // The form stands behind a pager that shows its content page once the first data is there.
        // Choosing a class before that would find no form to act on.
        QTRY_COMPARE(form->findChild<AsyncPager*>(u"teacherPages"_s)->page(), AsyncPager::Page::Content);
        form->chooseClass(u"JS1"_s);
        auto* students = form->findChild<DropDown*>(u"studentPicker"_s);
        QTRY_COMPARE(students->items(), QStringList{u"Kemi Bello"_s});
        form->chooseStudent(57);
        // Tells whether a student's data is in the form at this moment. It is used in both
        // directions: to wait for the load, and at the end to see that the form was emptied.
        const auto loaded = [&f] { return f.container->read(reportCardTeacherControllerProvider).loaded.has_value(); };
        QTest::mouseClick(form->findChild<QWidget*>(u"loadStudentButton"_s), Qt::LeftButton);
        QTRY_VERIFY(loaded());
        form->findChild<TextArea*>(u"commentField"_s)->setText(u"A careful worker."_s);
        QTest::mouseClick(form->findChild<QWidget*>(u"submitButton"_s), Qt::LeftButton);
        QTRY_COMPARE(f.backend.requests("POST", u"/results/report-card/submit"_s).size(), 1);
        const Json body =
            Json::parse(f.backend.requests("POST", u"/results/report-card/submit"_s)[0].body.toStdString());
        // The teacher's id goes out as text, "2", and not as a number. Id and name come from the
        // signed-in session; the test types neither.
        QCOMPARE(body["teacher_id"], "2");
        QCOMPARE(body["teacher_name"], "Musa Bello");
        // A successful submit clears the loaded student, so the same report card is not sitting
        // there ready to be sent a second time.
        QTRY_VERIFY(!loaded());
    }

    // The admin opens User Permissions in the workspace, picks a teacher, ticks a code and saves: the grant
    // reaches the server.
    void anAdminGrantsATeacherAPermission() {
        Fixture f;
        // The permission list is empty and full access is granted by its own key, so the page must
        // be open to somebody who has no single permission listed.
        f.replyWithStaffSession(1, "Adaeze Okafor", Json::array(), {{"full_access", true}});
        f.backend.on("GET", u"/admin/staff/permission/active-staff"_s,
                     FakeReply::json(R"({"status":"success","data":[{"id":1,"full_name":"Adaeze Okafor"},
                                         {"id":2,"full_name":"Musa Bello","role_title":"Class Teacher"}]})"));
        f.backend.on("GET", u"/admin/permissions/catalogue"_s,
                     FakeReply::json(R"({"success":true,"modules":[{"module":"inventory","permissions":[
                                         {"id":1,"name":"inventory.item.list","description":"See the inventory"}]}]})"));
        // The admin's own permissions are asked for as well as those of the chosen teacher, and
        // the rows stay locked until they have arrived. Hence the two replies, for staff 1 and
        // staff 2.
        f.backend.on("GET", u"/admin/permissions/staff/1"_s, FakeReply::json(R"({"success":true,"permissions":[]})"));
        f.backend.on("GET", u"/admin/permissions/staff/2"_s,
                     FakeReply::json(R"({"success":true,"permissions":["attendance.manage"]})"));
        f.backend.on("POST", u"/admin/permissions/grant"_s, FakeReply::json(R"({"success":true,"granted":1})"));
        StaffShellScaffold* shell = f.signInToStaff(u"08030000001"_s, u"admin123"_s);
        QVERIFY(shell);
        shell->select(u"user_permissions"_s);
        auto* screen = qobject_cast<PermissionManagementScreen*>(shell->body());
        QVERIFY(screen);
        QCOMPARE(shell->scaffold()->title(), u"User Permissions"_s);
        QTRY_VERIFY(screen->staffRow(2) != nullptr);
        QTest::mouseClick(screen->staffRow(2), Qt::LeftButton);
        QTRY_VERIFY(screen->codeBox(u"inventory.item.list"_s) != nullptr);
        QTRY_VERIFY(!screen->controller()->isReadingMember());
        screen->tabs()->setCurrentIndex(1);
        // The rows open once the admin's own scope has arrived too.
        QTRY_VERIFY(screen->codeBox(u"inventory.item.list"_s)->isEnabled());
        QCheckBox* box = screen->codeBox(u"inventory.item.list"_s);
        // A check box reacts to clicks on its indicator and its text, not on the empty space
        // beside them. The point eight pixels from the left, at half the height, lies on the
        // indicator however wide the box is.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.backend.requests("POST", u"/admin/permissions/grant"_s).size(), 1);
        const Json body = Json::parse(f.backend.requests("POST", u"/admin/permissions/grant"_s)[0].body.toStdString());
        // The request holds only the newly ticked code. "attendance.manage", which the teacher had
        // before, is not sent again, so a save transmits the differences and not the whole list.
        QCOMPARE(body, Json::parse(R"({"staff_id":2,"permissions":["inventory.item.list"]})"));
        QTRY_COMPARE(screen->infoBanner()->text(), u"Saved 1 grant(s) and 0 revoke(s)."_s);
    }

    // The admin filters the activity log to failures, then opens Appraisal and its factors page, which the router
    // stacks over the workspace and the back arrow closes.
    void anAdminFiltersTheLogAndOpensTheFactors() {
        Fixture f;
        f.replyWithStaffSession(1, "Adaeze Okafor", Json::array(), {{"full_access", true}});
        // The same reply serves both reads. Its cursor is null, so there is no further page and
        // the footer shows the end of the log.
        f.backend.on("GET", u"/admin/activity-log"_s,
                     FakeReply::json(R"({"success":true,"data":[{"id":4,"actor_name":"Musa Bello",
                                         "action":"auth.login","status":"failed"}],"next_cursor":null})"));
        f.backend.on("GET", u"/results/admin/settings/all"_s,
                     FakeReply::json(R"({"success":true,"settings":{"current_term":"Second Term",
                                         "current_session":"2025/2026"}})"));
        f.backend.on("GET", u"/admin/staff/appraisal/active-staff"_s,
                     FakeReply::json(R"({"status":"success","data":[{"id":1,"full_name":"Adaeze Okafor"}]})"));
        f.backend.on("GET", u"/admin/staff/appraisal/factors"_s,
                     FakeReply::json(R"({"status":"success","data":[{"id":3,"factor":"Arrives on time",
                                         "category":"General Appraisal"}]})"));
        StaffShellScaffold* shell = f.signInToStaff(u"08030000001"_s, u"admin123"_s);
        QVERIFY(shell);
        shell->select(u"activity_log"_s);
        auto* log = qobject_cast<ActivityLogScreen*>(shell->body());
        QVERIFY(log);
        QTRY_COMPARE(log->footerText(), u"End of the log"_s);
        // Sets the index and then emits the signal by hand, in the place of a person choosing
        // "Failed" from the list. The second request it leads to carries the status next to the
        // page size.
        log->statusFilter()->setCurrentIndex(2);
        Q_EMIT log->statusFilter()->activated(2, u"Failed"_s);
        QTRY_COMPARE(f.backend.requests("GET", u"/admin/activity-log"_s).size(), 2);
        QCOMPARE(f.backend.requests("GET", u"/admin/activity-log"_s).last().rawQuery, "limit=50&status=failed");
        // Awaited once more, so that the filtered read has ended before the workspace moves on to
        // another destination.
        QTRY_COMPARE(log->footerText(), u"End of the log"_s);

        shell->select(u"appraisal"_s);
        auto* appraisal = qobject_cast<AppraisalHomeScreen*>(shell->body());
        QVERIFY(appraisal);
        QTRY_VERIFY(appraisal->factorsButton()->isVisible());
        QTest::mouseClick(appraisal->factorsButton(), Qt::LeftButton);
        AppraisalFactorsScreen* factors = nullptr;
        QTRY_VERIFY((factors = qobject_cast<AppraisalFactorsScreen*>(f.app->routerView()->currentPage())) != nullptr);
        // The first text counts the factors and the second heads their category with its own
        // count. Both are 1 here, because the reply holds a single factor.
        QTRY_COMPARE(factors->listTexts(), (QStringList{u"1 factors"_s, u"General Appraisal (1)"_s}));
        Q_EMIT factors->scaffold()->backRequested();
        // Back on the very same shell object: the factors page was placed on top of it and did not
        // replace it.
        QTRY_VERIFY(qobject_cast<StaffShellScaffold*>(f.app->routerView()->currentPage()) == shell);
    }

    // The bursar opens "Fees", records a payment for a student on "Create Fee": it reaches the server with the
    // status the student's balance gives.
    void aBursarRecordsAPaymentFromTheWorkspace() {
        Fixture f;
        f.replyWithStaffSession(1, "Adaeze Okafor", Json::array({"fee.manage"}));
        f.backend.on("GET", u"/results/admin/settings/all"_s,
                     FakeReply::json(R"({"success":true,"settings":{"current_term":"Second Term",
                                         "current_session":"2025/2026"}})"));
        f.backend.on("GET", u"/attendance/classes"_s, FakeReply::json(R"({"success":true,"classes":["JS2"]})"));
        f.backend.on("GET", u"/attendance/students"_s,
                     FakeReply::json(R"({"success":true,"students":[{"id":12,"name":"Chidi Eze"}]})"));
        f.backend.on("GET", u"/admin/fee/payment-methods"_s,
                     FakeReply::json(R"({"success":true,"payment_methods":["Cash"]})"));
        // 85000 for the term with 35000 still open. The payment entered later is exactly 35000, so
        // the balance after it is zero and the status sent is "Paid", although the server's status
        // before the payment was "Partially Paid".
        f.backend.on("GET", u"/admin/fee/balance/12"_s,
                     FakeReply::json(R"({"success":true,"has_record":true,"term_total":85000,
                                         "current_balance":35000,"status":"Partially Paid"})"));
        f.backend.on("POST", u"/admin/fee/create"_s, FakeReply::json(R"({"success":true,"message":"Recorded."})"));
        StaffShellScaffold* shell = f.signInToStaff(u"08030000001"_s, u"admin123"_s);
        QVERIFY(shell);
        shell->select(u"fees"_s);
        auto* home = qobject_cast<FeesHomeScreen*>(shell->body());
        QVERIFY(home);
        QCOMPARE(shell->scaffold()->title(), u"Fees"_s);
        home->setTab(FeesHomeScreen::Tab::CreateFee);
        auto* form = qobject_cast<CreateFeeScreen*>(home->page());
        QVERIFY(form);
        // The pickers fill one after the other: classes from the server, then the students of the
        // chosen class. Choosing from a list that has not arrived would pick nothing, so each list
        // is awaited first.
        QTRY_COMPARE(form->picker()->classSlot()->dropDown()->items(), QStringList{u"JS2"_s});
        form->picker()->chooseClass(u"JS2"_s);
        QTRY_COMPARE(form->picker()->studentSlot()->dropDown()->items(), QStringList{u"Chidi Eze"_s});
        form->picker()->chooseStudent(ClassStudent{12, u"Chidi Eze"_s, std::nullopt, QString()});
        // The button opens once a student has been chosen and the form is ready for an entry; the
        // amount is not typed yet at this point.
        QTRY_VERIFY(form->recordButton()->isEnabled());
        form->payment()->amountField()->setText(u"35000"_s);
        // The server names one method, "Cash", and the list holds two entries, so the form adds
        // one of its own.
        QTRY_COMPARE(form->payment()->methodSlot()->dropDown()->items().size(), 2);
        form->payment()->chooseMethod(u"Cash"_s);
        form->payment()->purposeField()->setText(u"School fees"_s);
        QTest::mouseClick(form->recordButton(), Qt::LeftButton);
        QTRY_COMPARE(f.backend.requests("POST", u"/admin/fee/create"_s).size(), 1);
        const Json body = Json::parse(f.backend.requests("POST", u"/admin/fee/create"_s)[0].body.toStdString());
        QCOMPARE(body["student_id"], 12);
        QCOMPARE(body["status"], "Paid");
    }

    // A storekeeper opens the inventory from the drawer, whose badge counts the low items, and takes the last
    // marker pens out of stock: the page confirms, and the item and the low-stock list are asked for again.
    void aStorekeeperRemovesStockFromTheWorkspace() {
        Fixture f;
        f.replyWithStaffSession(1, "Ngozi Uzo", Json::array({"inventory.item.list"}));
        // 8 in stock with a threshold of 10 makes the item a low one. The same text is used for
        // the full list, the low-stock list and the single item, so the three cannot disagree.
        const QByteArray pens =
            R"({"id":3,"item_name":"Marker pens","quantity":8,"minimum_threshold":10,"unit":"pcs"})";
        f.backend.on("GET", u"/admin/inventory/all"_s,
                     FakeReply::json(R"({"status":"success","data":[)" + pens + "]}"));
        // Answers in turn: the first read finds the pens, the second finds nothing. The drawer's
        // badge can therefore fall from 1 to 0 only if the low-stock list is read again after the
        // removal.
        f.backend.onSequence("GET", u"/admin/inventory/low-stock/all"_s,
                             {FakeReply::json(R"({"status":"success","data":[)" + pens + "]}"),
                              FakeReply::json(R"({"status":"success","data":[]})")});
        f.backend.on("GET", u"/admin/inventory/3"_s, FakeReply::json(R"({"status":"success","data":)" + pens + "}"));
        f.backend.on("POST", u"/admin/inventory/remove-stock"_s, FakeReply::json(R"({"status":"success"})"));
        StaffShellScaffold* shell = f.signInToStaff(u"08030000001"_s, u"admin123"_s);
        QVERIFY(shell);
        shell->drawer()->open();
        QTRY_COMPARE(shell->drawer()->itemCount(u"inventory"_s), 1);
        QTest::mouseClick(shell->drawer()->item(u"inventory"_s), Qt::LeftButton);
        auto* home = qobject_cast<InventoryHomeScreen*>(shell->body());
        QVERIFY(home);
        QCOMPARE(shell->scaffold()->title(), u"Inventory"_s);
        auto* items = qobject_cast<InventoryItemList*>(home->page());
        QVERIFY(items);
        QTRY_COMPARE(items->tiles().size(), 1);
        QTest::mouseClick(items->tiles().first(), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<InventoryItemDetailScreen*>(f.app->routerView()->currentPage()));
        auto* detail = qobject_cast<InventoryItemDetailScreen*>(f.app->routerView()->currentPage());
        QTRY_COMPARE(detail->value(u"Quantity"_s), u"8 pcs"_s);
        QTest::mouseClick(detail->removeButton(), Qt::LeftButton);
        InventoryStockSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = qobject_cast<InventoryStockSheet*>(ModalOverlay::openDialogs(f.app.get()).value(0))));
        // The name of the signed-in person is already filled in as the one who takes the stock, so
        // the quantity is the only field the test has to type.
        QCOMPARE(sheet->performerField()->text(), u"Ngozi Uzo"_s);
        typeInto(sheet->quantityField(), u"8"_s);
        QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(f.backend.requests("POST", u"/admin/inventory/remove-stock"_s).size(), 1);
        QTRY_COMPARE(SnackBarHost::of(f.app.get())->currentText(), u"Stock removed."_s);
        // Counted as two: one read for the badge when the drawer was opened, one after the
        // removal. The item's own page is read again in the same way.
        QTRY_COMPARE(f.backend.requests("GET", u"/admin/inventory/low-stock/all"_s).size(), 2);
        QTRY_COMPARE(f.backend.requests("GET", u"/admin/inventory/3"_s).size(), 2);
        // Closed, the drawer follows nothing; opened again, it shows the count the removal left.
        shell->drawer()->open();
        QTRY_COMPARE(shell->drawer()->itemCount(u"inventory"_s), 0);
    }

    // An administrator signs in, opens "School Data" from the drawer's table and moves between its three tabs; the
    // role code the sign-in named decides who may set staff role titles.
    void anAdministratorOpensTheSchoolRecords() {
        Fixture f;
        // Three permissions, one for each of the tabs, and a role given by name. The role does not
        // open tabs in this test; it is what canSetRoleTitle() is checked against.
        f.replyWithStaffSession(1, "Adaeze Okafor", Json::array({"student.manage", "staff.manage", "parent.manage"}),
                                {{"role", "Super Admin"}});
        StaffShellScaffold* shell = f.signInToStaff(u"08030000001"_s, u"admin123"_s);
        QVERIFY(shell);
        shell->select(u"school_data"_s);
        auto* screen = qobject_cast<SchoolDataScreen*>(shell->body());
        QVERIFY(screen);
        QCOMPARE(shell->scaffold()->title(), u"School Data"_s);
        QVERIFY(screen->canSetRoleTitle());
        // The page is kept by address and compared after leaving the tab and coming back: the tabs
        // hold on to their pages, so text typed on one of them is not lost by a look at another.
        QWidget* students = screen->page(SchoolDataScreen::Tab::students);
        screen->tabs()->setCurrentIndex(2);
        QCOMPARE(screen->tabs()->currentWidget(), screen->page(SchoolDataScreen::Tab::parents));
        screen->tabs()->setCurrentIndex(0);
        QCOMPARE(screen->tabs()->currentWidget(), students);
    }

    // The administrator opens "School Data", creates a student on the Students tab and finds it listed once the
    // tab has reloaded.
    void anAdministratorCreatesAStudent() {
        Fixture f;
        f.replyWithStaffSession(1, "Adaeze Okafor", Json::array({"student.manage"}), {{"role", "Super Admin"}});
        // The second answer contains the new student. The list can grow from 1 to 2 only by asking
        // the server again; the form does not supply the entry itself.
        f.backend.onSequence("GET", u"/admin/students/"_s,
                             {FakeReply::json(R"({"success":true,"students":[{"id":1,"name":"Ada Obi",
                                                  "class_name":"JS1"}]})"),
                              FakeReply::json(R"({"success":true,"students":[{"id":1,"name":"Ada Obi",
                                                  "class_name":"JS1"},{"id":2,"name":"Tomi Ade",
                                                  "class_name":"Primary 3"}]})")});
        f.backend.on("GET", u"/admin/students/parents-dropdown"_s, FakeReply::json(R"({"success":true,"parents":[]})"));
        f.backend.on("POST", u"/admin/students/create"_s,
                     FakeReply::json(R"({"success":true,"message":"Student created."})"));
        StaffShellScaffold* shell = f.signInToStaff(u"08030000001"_s, u"admin123"_s);
        QVERIFY(shell);
        shell->select(u"school_data"_s);
        auto* screen = qobject_cast<SchoolDataScreen*>(shell->body());
        QVERIFY(screen);
        auto* tab = qobject_cast<StudentsTab*>(screen->page(SchoolDataScreen::Tab::students));
        QVERIFY(tab);
        QTRY_COMPARE(tab->recordList()->listedCount(), 1);
        // The form sits in a collapsible section, which is opened first so that its fields are
        // shown and can take the keys and the click.
        tab->section(1)->setExpanded(true);
        QTest::keyClicks(tab->findChild<TextField*>(u"createName"_s)->lineEdit(), u"Tomi Ade"_s);
        zorvi::test::pick(tab->findChild<DropDown*>(u"createClass"_s), u"Primary 3"_s);
        QTest::mouseClick(tab->findChild<StaffButton*>(u"createStudent"_s), Qt::LeftButton);
        QTRY_COMPARE(f.backend.requests("POST", u"/admin/students/create"_s).size(), 1);
        QTRY_COMPARE(tab->recordList()->listedCount(), 2);
        // The subtitle of the list's section follows the reload as well, and counts both students.
        QCOMPARE(tab->section(0)->subtitle(), u"2 active"_s);
    }

    // The administrator opens "School Data", goes to the Parents tab and links a parent to a child.
    void anAdministratorLinksAParentToAChild() {
        Fixture f;
        f.replyWithStaffSession(1, "Adaeze Okafor", Json::array({"parent.manage"}), {{"role", "Super Admin"}});
        f.backend.on("GET", u"/admin/parents/"_s,
                     FakeReply::json(R"({"success":true,"parents":[{"id":9,"name":"Mrs Obi"}]})"));
        f.backend.on("GET", u"/admin/parents/links"_s, FakeReply::json(R"({"success":true,"data":[]})"));
        f.backend.on("GET", u"/admin/students/"_s, FakeReply::json(R"({"success":true,"students":[
                                                       {"id":4,"name":"Dayo Musa","class_name":"JS1"}]})"));
        f.backend.on("POST", u"/admin/parents/link-student"_s, FakeReply::json(R"({"success":true})"));
        StaffShellScaffold* shell = f.signInToStaff(u"08030000001"_s, u"admin123"_s);
        QVERIFY(shell);
        shell->select(u"school_data"_s);
        auto* screen = qobject_cast<SchoolDataScreen*>(shell->body());
        QVERIFY(screen);
        screen->tabs()->setCurrentIndex(2);
        auto* tab = qobject_cast<ParentsTab*>(screen->page(SchoolDataScreen::Tab::parents));
        QVERIFY(tab);
        // The link form picks from the students the tab has loaded, so that read has to be
        // finished before a class can offer anybody.
        QTRY_COMPARE(tab->controller()->students().size(), 1);
        tab->section(4)->setExpanded(true);
        // Opens the picker's sheet, takes its first entry and then waits until the sheet has gone.
        // Without the last wait the next call could find the closing sheet of the previous field
        // and choose from the wrong list.
        const auto chooseFirst = [tab](RecordPickerField* field) {
            QTest::mouseClick(field->findChild<QWidget*>(u"pickerFieldText"_s), Qt::LeftButton);
            RecordPickerSheet* sheet = nullptr;
            QTRY_VERIFY((sheet = tab->window()->findChild<RecordPickerSheet*>()));
            sheet->choose(0);
            QTRY_VERIFY(field->selected());
            QTRY_VERIFY(!tab->window()->findChild<RecordPickerSheet*>());
        };
        chooseFirst(tab->findChild<RecordPickerField*>(u"linkParent"_s));
        auto* choice = tab->findChild<ClassStudentChoice*>(u"linkChoice"_s);
        zorvi::test::pick(choice->classBox(), u"JS1"_s);
        chooseFirst(choice->studentField());
        QTest::mouseClick(tab->findChild<StaffButton*>(u"linkButton"_s), Qt::LeftButton);
        QTRY_COMPARE(f.backend.requests("POST", u"/admin/parents/link-student"_s).size(), 1);
        // The bodies are compared as JSON values, so the order of the keys does not matter. 9 and
        // 4 are the ids from the two lists; the names shown on the page are not sent.
        QCOMPARE(Json::parse(f.backend.requests("POST", u"/admin/parents/link-student"_s)[0].body.toStdString()),
                 Json::parse(R"({"parent_id":9,"student_id":4})"));
        // After a successful link the choice of student is empty again, ready for another one.
        QTRY_VERIFY(!choice->student());
    }

    // An administrator opens "Exams", then the authoring page, and creates a draft exam for the current session.
    void anAdministratorCreatesADraftExam() {
        Fixture f;
        f.replyWithStaffSession(1, "Adaeze Okafor", Json::array({"cbt.manage"}));
        f.backend.on("GET", u"/attendance/classes"_s, FakeReply::json(R"({"success":true,"classes":["JS1"]})"));
        f.backend.on("GET", u"/results/admin/subjects"_s,
                     FakeReply::json(R"({"success":true,"subjects":[{"id":1,"subject_name":"Mathematics"}]})"));
        // The settings name the session and no term. The exam is created with "First Term" all the
        // same, so the page has a term of its own to start from, while the session follows the
        // server.
        f.backend.on("GET", u"/results/admin/settings/all"_s,
                     FakeReply::json(R"({"success":true,"settings":{"current_session":"2025/2026"}})"));
        f.backend.on("GET", u"/admin/cbt/exams"_s, FakeReply::json(R"({"success":true,"data":[]})"));
        f.backend.on("POST", u"/admin/cbt/exams/create"_s, FakeReply::json(R"({"success":true,"exam_id":5})"));
        StaffShellScaffold* shell = f.signInToStaff(u"08030000001"_s, u"admin123"_s);
        QVERIFY(shell);
        shell->select(u"exams"_s);
        auto* home = qobject_cast<ExamsHomeScreen*>(shell->body());
        QVERIFY(home);
        QTest::mouseClick(home->uploadCard(), Qt::LeftButton);
        QuestionUploadScreen* page = nullptr;
        // The authoring page is a page of the router and not a body of the shell, so it is looked
        // for as the current page and awaited.
        QTRY_VERIFY((page = qobject_cast<QuestionUploadScreen*>(f.app->routerView()->currentPage())));
        auto* subject = page->findChild<DropDown*>(u"createSubject"_s);
        zorvi::test::pick(subject, u"Mathematics"_s);
        zorvi::test::pick(page->findChild<DropDown*>(u"createClass"_s), u"JS1"_s);
        QTest::mouseClick(page->findChild<StaffButton*>(u"createExam"_s), Qt::LeftButton);
        auto* created = page->findChild<Banner*>(u"createSuccess"_s);
        QTRY_VERIFY(created->isVisible());
        // The number in the message is the "exam_id" of the reply, 5, so the text is built from
        // the server's answer.
        QCOMPARE(created->text(), u"Exam created (ID: 5)."_s);
        const Json body =
            Json::parse(f.backend.requests("POST", u"/admin/cbt/exams/create"_s).first().body.toStdString());
        QCOMPARE(body["term"], Json("First Term"));
        QCOMPARE(body["session"], Json("2025/2026"));
    }

    // Tab and Shift+Tab move from field to field in the window the keys reach even while another window is the
    // active one (the application then knows no focused widget of this window).
    void tabMovesOnInAWindowThatIsNotActive() {
        Fixture f;
        f.start();
        QVERIFY(QTest::qWaitForWindowExposed(f.app.get()));
        QTRY_COMPARE(f.location(), u"/login"_s);
        auto* login = qobject_cast<LoginScreen*>(f.app->routerView()->currentPage());
        QVERIFY(login);
        // A second window takes the activation away. QApplication::focusWidget() then no longer
        // points into the app, so code that moves the focus has to ask the window for its own
        // focus widget.
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!f.app->isActiveWindow());

        QLineEdit* phone = login->phoneField()->lineEdit();
        QLineEdit* password = login->passwordField()->lineEdit();
        phone->setFocus(Qt::OtherFocusReason);
        // QWidget::focusWidget() gives the child that holds or would get the focus in this window,
        // active or not. It is the right question here, where the application's own focus widget
        // lies in the other window.
        QCOMPARE(f.app->focusWidget(), phone);
        QTest::keyClick(phone, Qt::Key_Tab);
        QCOMPARE(f.app->focusWidget(), password);
        QTest::keyClick(password, Qt::Key_Backtab);
        QCOMPARE(f.app->focusWidget(), phone);
    }

    // A keyboard user tabs from the home page into a quick action and opens it: the destination opens with
    // the focus on its page, not on the app bar's menu button.
    void aKeyboardUserOpensADestination() {
        Fixture f;
        f.backend.on("POST", u"/app-login"_s, FakeReply::json(signedInAs(u"staff"_s, false)));
        f.start();
        f.app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.app.get()));
        QTRY_COMPARE(f.location(), u"/login"_s);
        f.signIn(u"08030000002"_s, u"teacher123"_s);
        QTRY_COMPARE(f.location(), u"/staff/home"_s);
        auto* shell = qobject_cast<StaffShellScaffold*>(f.app->routerView()->currentPage());
        QVERIFY(shell);
        // After the sign-in the focus rests on the workspace's body as a whole, so the first Tab
        // leads to the first control inside it and skips the app bar.
        QTRY_COMPARE(QApplication::focusWidget(), shell->body());

        Card* action = nullptr;
        // Tabs until a card has the focus, at most twenty times. Each stop on the way has to lie
        // within the body, so a chain that leads out to the app bar fails at the step where it
        // leaves.
        for (int i = 0; i < 20 && !action; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(shell->body()->isAncestorOf(QApplication::focusWidget()));
            action = qobject_cast<Card*>(QApplication::focusWidget());
        }
        QVERIFY(action);
        QTest::keyClick(action, Qt::Key_Return);
        QTRY_VERIFY(shell->currentId() != u"home"_s);
        // The body is asked for again after the destination has changed: it is the new page that
        // must hold the focus and not the one the action sat on.
        QTRY_COMPARE(QApplication::focusWidget(), shell->body());
    }

    // The inactivity warning over an open file dialog in the host's window: the guard cancels the dialog and brings
    // the window back to the front, and the warning keeps the keyboard there (the view around the page does not take
    // it back). Return on "Stay signed in" keeps the session and the page as they were.
    void warningOverAFileDialogAnswersTheKeyboardInTheHostsWindow() {
        Fixture f;
        const std::unique_ptr<host::HostWindow> window = parentHomeInTheHostsWindow(f);
        QVERIFY(window && QTest::qWaitForWindowActive(window.get()));
        QWidget* page = f.app->routerView()->currentPage();
        // On the page's first control, as a keyboard user goes to the button that opens the file dialog.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Tab);
        QWidget* before = QApplication::focusWidget();
        QVERIFY(page->isAncestorOf(before));

        // The task is kept and not awaited yet: it ends when the dialog closes, and here the guard
        // is to close it. Awaiting it now would block the test while the dialog stands.
        auto pick = f.container->read(fileDialogProvider)->openFile(u"Choose and upload logo"_s, {u"png"_s});
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())));
        QCOMPARE(dialog->parentWidget(), window.get());
        // The dialog has had the keyboard for a while.
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        QCOMPARE(QApplication::focusWidget()->window(), dialog);

        // 575 seconds without input bring up the warning, as in the sign-out test. The open dialog
        // is modal and would keep the keyboard from the warning, which is why the guard has to
        // cancel it.
        f.clock->advance(std::chrono::seconds(575));
        InactivityGuardOverlay* warning = f.app->guard()->overlay();
        QVERIFY(warning->isVisible());
        // Brought to the front by the guard, not by the test.
        QTRY_VERIFY(window->isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), warning->staySignedInButton());
        // Tab and Shift+Tab go to "Sign out now" and back, which shows that the focus moves within
        // the warning. Return then falls on "Stay signed in", where the focus began.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), warning->signOutNowButton());
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Backtab);
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
        QVERIFY(!warning->isVisible());
        // The cancelled dialog ends its task with no file chosen, the same result as a person
        // pressing Cancel. The focus has gone back to the control it was on before the dialog
        // opened.
        QCOMPARE(QCoro::waitFor(pick), std::nullopt);
        QCOMPARE(f.container->read(appModeProvider), AppMode::Adult);
        QCOMPARE(f.location(), u"/parent/home"_s);
        QCOMPARE(f.app->routerView()->currentPage(), page);
        QCOMPARE(QApplication::focusWidget(), before);
        // 575 and 30 make 605 seconds, past the 600 at which the other test is signed out. The
        // session still stands, so "Stay signed in" has started the count anew.
        f.clock->advance(std::chrono::seconds(30));
        QCOMPARE(f.container->read(appModeProvider), AppMode::Adult);
    }

    // The program's file dialogs are modal to the host's window also when no window is active, as on a desktop that
    // does not give the window its activation back after a dialog closed.
    void fileDialogsAreModalToTheHostsWindowWithNoWindowActive() {
        Fixture f;
        const std::unique_ptr<host::HostWindow> window = parentHomeInTheHostsWindow(f);
        QVERIFY(window);
        // Leaves the application without an active window, so the dialog cannot take its parent
        // from there and has to find the host's window in another way.
        QApplication::setActiveWindow(nullptr);
        QTRY_COMPARE(QApplication::activeWindow(), nullptr);

        auto pick = f.container->read(fileDialogProvider)->openFile(u"Choose file"_s, {u"csv"_s});
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())));
        QCOMPARE(dialog->parentWidget(), window.get());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        // Closes the dialog so that the task can end; it is awaited directly afterwards. A task
        // left open would outlive the window that the dialog belongs to.
        dialog->reject();
        QCOMPARE(QCoro::waitFor(pick), std::nullopt);
    }

    void minimisingTheWindowHidesTheApplication() {
        Fixture f;
        QWidget window;
        // Here the root view is a child of a plain window and still belongs to the fixture. It has
        // to follow the state of the window around it, since the child widget itself is not
        // minimised.
        f.app = std::make_unique<ZorviSchoolApp>(*f.container, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setWindowState(Qt::WindowMinimized);
        QTRY_COMPARE(f.lifecycle->state(), AppLifecycle::State::Hidden);
        window.setWindowState(Qt::WindowNoState);
        QTRY_COMPARE(f.lifecycle->state(), AppLifecycle::State::Resumed);
        // The window is declared after the fixture and is therefore destroyed first. It would
        // delete the view as its child, and the fixture would then delete it again, so the view is
        // released before either goes.
        f.app.reset();
    }

    // Last: what the plug-ins install stays for the rest of the process.
    void theHostsPluginsInstallTheQtServices() {
        // A name that is not known and a null name both give null, so the host can ask for any
        // plug-in without the lookup failing.
        QCOMPARE(zorvi::nativePluginRegistrar("zorvi.other"), nullptr);
        QCOMPARE(zorvi::nativePluginRegistrar(nullptr), nullptr);
        void* registrar = zorvi::nativePluginRegistrar("zorvi.secure_storage");
        QVERIFY(registrar);
        // The four services share one registrar, so a pointer obtained under one name is valid for
        // registering the others.
        for (const char* name : {"zorvi.network_reachability", "zorvi.sqlite", "zorvi.url_launcher"}) {
            QCOMPARE(zorvi::nativePluginRegistrar(name), registrar);
        }

        // Another registrar is not ours: nothing is installed through it.
        int foreign = 0;
        // The registration compares the pointer with its own registrar before using it. An address
        // of something else leaves the services as they were.
        zorvi::registerSecureStorage(&foreign);
        // Kept as a reference, not as a copy, so that the check at the end of the test sees what
        // the registrations in between have put in.
        const zorvi::NativeServices& installed = zorvi::NativeServices::installed();
        QVERIFY(!installed.secureStorage);

        zorvi::registerNetworkReachability(registrar);
        zorvi::registerSecureStorage(registrar);
        zorvi::registerSqliteProvider(registrar);
        zorvi::registerUrlLauncher(registrar);
        // A container without overrides, unlike the one in Fixture. Each cast checks that the
        // provider now hands out the service the plug-in installed, by its concrete type.
        zorvi::ProviderContainer container;
        QVERIFY(std::dynamic_pointer_cast<zorvi::NetworkReachability>(container.read(zorvi::reachabilityProvider)));
        QVERIFY(
            std::dynamic_pointer_cast<zorvi::AppDataDatabaseLocation>(container.read(zorvi::databaseLocationProvider)));
        QVERIFY(std::dynamic_pointer_cast<zorvi::DesktopUrlLauncher>(container.read(zorvi::urlLauncherProvider)));
        QVERIFY(installed.secureStorage);
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the slots. The moc output
// is included after the class because a Q_OBJECT class defined in a .cpp file has no header for
// its meta-object code to include.
QTEST_MAIN(TstZorviSchoolApp)
#include "tst_zorvi_school_app.moc"
