#pragma once

// A window with a snack-bar host and a provider container whose ApiClient talks to a fake backend, with
// in-memory secure storage and a test clock, for the sign-in and password pages and the drawer pieces.
// Header only: each test includes it.

#include <QApplication>
#include <QDeadlineTimer>
#include <QCoro/QCoroTask>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "core/api/api_client.h"
#include "core/auth/auth_providers.h"
#include "core/auth/router/router.h"
#include "core/auth/token_store.h"
#include "core/platform/platform_providers.h"
#include "core/providers/provider_container.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/modal_overlay.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "tests/support/fake_backend.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_clock.h"
#include "tests/support/widget_helpers.h"

namespace zorvi::test {

template <typename T>
T* child(QWidget* page, const QString& name) {
    return page->findChild<T*>(name);
}

// Types as a person would: the field takes the focus first.
inline void typeInto(TextField* field, const QString& text) {
    field->lineEdit()->setFocus();
    QTest::keyClicks(field->lineEdit(), text);
}

struct AuthScreenFixture {
    // extra: further overrides (the outbox counts of the drawer pieces).
    explicit AuthScreenFixture(std::vector<Override> extra = {}) {
        applyThemeOnce();
        backend.start();
        std::vector<Override> overrides{
            secureStorageProvider.overrideWithValue(std::shared_ptr<SecureStorage>(storage)),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)),
            baseUrlProvider.overrideWithValue(backend.baseUrl()),
        };
        overrides.insert(overrides.end(), extra.begin(), extra.end());
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        window.resize(900, 1000);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        snacks = SnackBarHost::install(&window, *clock);
    }

    ~AuthScreenFixture() {
        ModalOverlay::closeAll(&window);
        // A request still out (a reload after the test's last action) fails once the backend stops, and the
        // coroutines awaiting it end now rather than never: they hold the client that would have resumed them.
        backend.stop();
        const std::shared_ptr<ApiClient> client = container->read(apiClientProvider);
        QDeadlineTimer deadline(10000);
        while (client->requestsOut() > 0 && !deadline.hasExpired()) {
            QTest::qWait(5);
        }
        delete page;
        if (router) {
            rootNavigatorKey.unbind(&router->navigator());
        }
    }

    // Puts the page in the window and shows it.
    template <typename Screen>
    Screen* show() {
        auto* screen = new Screen(*container, &window);
        showPage(screen);
        return screen;
    }
    void showPage(QWidget* screen) {
        screen->setParent(&window);
        page = screen;
        window.layout()->addWidget(screen);
        window.show();
    }

    // A router over stand-in pages, bound as the root navigator, so that a page can move elsewhere.
    Router& bindRouter(const QString& start) {
        QList<Route> routes;
        for (const char* path :
             {"/login", "/change-password", "/student/login", "/staff/home", "/parent/home", "/proprietor/home"}) {
            routes.append({QString::fromLatin1(path),
                           [](ProviderContainer&, const RouteState&) -> QWidget* { return new QWidget; }});
        }
        router = std::make_unique<Router>(routes, [](const RouteState&) { return std::optional<QString>(); });
        router->go(start);
        rootNavigatorKey.bind(&router->navigator());
        return *router;
    }

    // A session as the sign-in stores it; the session provider is read again.
    void storeSession(TokenStore::Session session) {
        auto store = container->read(tokenStoreProvider);
        QCoro::waitFor(store->save(std::move(session)));
        container->invalidate(authSessionProvider);
        settle();
    }

    AuthSession settle() {
        try {
            return QCoro::waitFor(container->readFuture(authSessionProvider));
        } catch (const AsyncValueError&) {
            return AuthSession();
        }
    }

    void setFlag(const StateProvider<bool>& flag, bool value) { container->read(flag.controller())->set(value); }
    bool flag(const StateProvider<bool>& flag) { return container->read(flag); }

    // The kit's dialogs open over the window.
    AlertDialog* openDialog() const {
        const QList<QDialog*> open = ModalOverlay::openDialogs(&window);
        return open.isEmpty() ? nullptr : qobject_cast<AlertDialog*>(open.first());
    }

    FakeBackend backend;
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    SnackBarHost* snacks = nullptr;
    QWidget* page = nullptr;
    std::unique_ptr<Router> router;
};

}  // namespace zorvi::test
