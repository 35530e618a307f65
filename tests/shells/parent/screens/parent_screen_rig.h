/*
 * Sets up one test's parent application: building the rig gives the fake backend a fallback reply,
 * stores a parent session and selects its first child, after which a test scripts the paths it
 * cares about and calls show(). That order matters, because a screen may start its requests as
 * soon as it is built. The recording fakes are shared between the rig and the provider overrides,
 * so a test reads or drives the same objects the screens use. The free functions wrap JSON bodies
 * into replies.
 */
#pragma once

// A parent's screens in a window over the fake backend, with the stored session of a parent with two children
// (5 selected), the test clock, a URL launcher and a file opener that only record, folders of the test and a
// lifecycle the test drives.

#include <QtTest>

#include "core/desktop/desktop_providers.h"
#include "shells/parent/data/parent_providers.h"
#include "shells/parent/fee_controller_provider.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_token.h"

namespace zorvi::test {

inline Json parentChild(qint64 id, const char* name, const char* className = "JSS 1A") {
    return Json{{"id", id}, {"name", name}, {"class_name", className}};
}

// A balance reply of the server ("data" object), has_record sent only when false.
inline FakeReply balanceReply(double balance, const char* term = "First Term", const char* session = "2025/2026",
                              bool hasRecord = true, double expected = 25000, double paid = 10000) {
    Json data{
        {"term", term}, {"session", session}, {"total_expected", expected}, {"total_paid", paid}, {"balance", balance}};
    if (!hasRecord) {
        data["has_record"] = false;
    }
    return FakeReply::json(QByteArray::fromStdString(Json{{"success", true}, {"data", data}}.dump()));
}

inline FakeReply jsonReply(const Json& body) {
    return FakeReply::json(QByteArray::fromStdString(body.dump()));
}

struct ParentScreenRig {
    std::shared_ptr<FakeUrlLauncher> launcher = std::make_shared<FakeUrlLauncher>();
    std::shared_ptr<TestLifecycle> lifecycle = std::make_shared<TestLifecycle>();
    std::shared_ptr<FakeFileOpener> opener = std::make_shared<FakeFileOpener>();
    std::shared_ptr<TestFolders> folders = std::make_shared<TestFolders>();
    // Members are built in declaration order, so the fixture has to stay below the four fakes: its
    // initializer takes their pointers for the overrides, each converted to the interface type the
    // provider holds.
    AuthScreenFixture f{{urlLauncherProvider.overrideWithValue(std::shared_ptr<UrlLauncher>(launcher)),
                         appLifecycleProvider.overrideWithValue(std::shared_ptr<AppLifecycle>(lifecycle)),
                         fileOpenerProvider.overrideWithValue(std::shared_ptr<FileOpener>(opener)),
                         foldersProvider.overrideWithValue(std::shared_ptr<Folders>(folders))}};

    explicit ParentScreenRig(QList<Json> children = {parentChild(5, "Chidi Eze"), parentChild(6, "Ada Eze")}) {
        f.backend.setFallback(FakeReply::ok());
        TokenStore::Session session;
        session.token = tokenForUser(3);
        session.shell = QStringLiteral("parent");
        session.phone = QStringLiteral("08030000003");
        session.accessibleShells = {QStringLiteral("parent")};
        session.children = std::move(children);
        f.storeSession(std::move(session));
        // Read only after the session is stored, since the children come from it; an empty list
        // leaves no child selected, which the no-child tests rely on.
        if (!container().read(childrenProvider).isEmpty()) {
            selectChild(container().read(childrenProvider).first().id);
        }
    }

    ProviderContainer& container() { return *f.container; }
    void selectChild(qint64 id) { container().read(selectedChildIdProvider.controller())->set(id); }
    std::shared_ptr<FeeController> controller() { return container().read(feeControllerProvider.controller()); }
    PayFlowPhase phase() { return container().read(feeControllerProvider).phase; }
    // Counts what the backend has recorded up to now; a request still waiting in the event loop is
    // not in it.
    int count(const QByteArray& method, const QString& path) const {
        return int(f.backend.requests(method, path).size());
    }

    template <typename Screen, typename... Args>
    Screen* show(Args&&... args) {
        auto* screen = new Screen(container(), std::forward<Args>(args)...);
        f.showPage(screen);
        // The result is dropped, so a window that is not exposed in time does not fail the test
        // here.
        static_cast<void>(QTest::qWaitForWindowExposed(&f.window));
        return screen;
    }
};

}  // namespace zorvi::test
