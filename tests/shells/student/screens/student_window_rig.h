/*
 * Lets real pages, routing and API calls run inside a test process against local servers. The
 * constructor starts both servers and puts the shared objects into the provider container as
 * overrides. mount() comes after it, since the router view reads that container, which leaves room
 * to script replies in between. The destructor takes things down from the widgets to the API
 * client, while the servers and the database still exist.
 */
#pragma once

// A student's window for page tests: the fake school and a second host for outside images, the outbox
// database, a test clock, a stored token, and a router whose pages the test gives when it mounts them.

#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include "core/api/api_client.h"
#include "core/auth/auth_providers.h"
#include "core/auth/router/router.h"
#include "core/auth/router/router_view.h"
#include "core/db/app_database.h"
#include "core/db/db_providers.h"
#include "core/platform/platform_providers.h"
#include "core/sync/sync_providers.h"
#include "core/ui/modal_overlay.h"
#include "tests/support/fake_backend.h"
#include "tests/support/fake_platform.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/png_bytes.h"
#include "tests/support/test_clock.h"
#include "tests/support/widget_helpers.h"

namespace zorvi::test {

struct StudentWindowRig {
    FakeBackend backend;
    FakeBackend elsewhere;
    QTemporaryDir dir;
    // Members are initialised in the order they are declared, so dir must stay above db: the path
    // is copied out of it here.
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>([folder = dir.path()] { return folder; });
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<TestClock> clock;
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<Router> router;
    QWidget window;
    // Watches the client without owning it, so the destructor can tell when the last owner has let
    // go.
    std::weak_ptr<ApiClient> client;

    // The outbox belongs to the student scope ("student").
    explicit StudentWindowRig(QDateTime now) : clock(std::make_shared<TestClock>(std::move(now))) {
        applyThemeOnce();
        if (!backend.start() || !elsewhere.start()) {
            qFatal("the fake backend did not start");
        }
        api =
            std::make_shared<ApiClient>(backend.baseUrl(), ApiClient::UnauthorizedHandler{}, ApiClient::TokenReader{});
        client = api;
        storage->setEntry(u"auth_token"_qs, u"token-1"_qs);
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            apiClientProvider.overrideWithValue(api),
            baseUrlProvider.overrideWithValue(backend.baseUrl()),
            secureStorageProvider.overrideWithValue(std::shared_ptr<SecureStorage>(storage)),
            reachabilityProvider.overrideWithValue(std::shared_ptr<Reachability>(std::make_shared<FakeReachability>())),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)),
        });
        container->read(outboxOwnerProvider.controller())->set(u"student"_qs);
        container->read(currentShellScopeProvider.controller())->set(u"student"_qs);
    }

    ~StudentWindowRig() {
        backend.releaseHeld();
        ModalOverlay::closeAll(&window);
        // Null when the test never called mount().
        if (router) {
            rootNavigatorKey.unbind(&router->navigator());
        }
        // The window would delete its children only after this body, when the router and container
        // that the view refers to are gone. Direct children suffice, as each deletes its own
        // descendants; a recursive list would hold dangling pointers.
        for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            delete child;
        }
        router.reset();
        container.reset();
        api.reset();
        // Waiting runs the event loop, so unfinished work can end and drop its reference to the
        // client. After 10 seconds teardown goes on regardless.
        static_cast<void>(QTest::qWaitFor([this] { return client.expired(); }, 10000));
    }

    // The router over the window at that size, on the page of start.
    void mount(QList<Route> routes, const QString& start, QSize size) {
        router = std::make_unique<Router>(
            std::move(routes), [](const RouteState&) { return std::optional<QString>(); }, start);
        rootNavigatorKey.bind(&router->navigator());
        // A widget takes one layout, so call mount() once per rig.
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new RouterView(*router, *container));
        window.resize(size);
        window.show();
    }
};

}  // namespace zorvi::test
