#pragma once

// A session the test sets by hand in place of the stored one: none keeps authSessionProvider loading until the
// holder is dropped.

#include <optional>

#include "core/api/api_client.h"
#include "core/auth/auth_providers.h"
#include "core/providers/provider_container.h"
#include "tests/support/fake_backend.h"
#include "tests/support/test_gate.h"

namespace zorvi::test {

inline const auto testSessionProvider = StateProvider<std::optional<AuthSession>>(std::nullopt);

// Keeps a session restore pending until opened (or destroyed).
using SessionHold = TestGate;

inline QCoro::Task<AuthSession> heldSession(SessionHold* hold) {
    co_await waitForGate(hold);
    co_return AuthSession();
}

// authSessionProvider following testSessionProvider: loading while it is none.
inline Override sessionFromTest(SessionHold* hold) {
    return authSessionProvider.overrideWith([hold](Ref& ref) {
        const std::optional<AuthSession> session = ref.watch(testSessionProvider);
        return session ? readyTask(*session) : heldSession(hold);
    });
}

inline void setTestSession(ProviderContainer& container, std::optional<AuthSession> session) {
    container.read(testSessionProvider.controller())->set(std::move(session));
}

inline AuthSession makeSession(const QString& shell, QStringList permissions = {}, bool fullAccess = false,
                               std::optional<qint64> identityId = std::nullopt,
                               QString token = QStringLiteral("token-1")) {
    AuthSession session;
    session.token = std::move(token);
    session.shell = shell;
    session.permissions = std::move(permissions);
    session.fullAccess = fullAccess;
    session.identityId = identityId;
    return session;
}

// A request's JSON body (null when it has none).
inline Json bodyOf(const RecordedRequest& request) {
    return request.body.isEmpty() ? Json() : Json::parse(request.body.toStdString());
}

// A container whose client talks to the fake backend and whose session the test sets (none: still loading).
struct SessionRig {
    SessionHold hold;
    FakeBackend backend;
    std::shared_ptr<ApiClient> api;
    std::unique_ptr<ProviderContainer> container;

    // extra: further overrides (the services a controller is given).
    explicit SessionRig(std::optional<AuthSession> session, std::vector<Override> extra = {}) {
        backend.start();
        api =
            std::make_shared<ApiClient>(backend.baseUrl(), ApiClient::UnauthorizedHandler{}, ApiClient::TokenReader{});
        extra.push_back(sessionFromTest(&hold));
        extra.push_back(apiClientProvider.overrideWithValue(api));
        container = std::make_unique<ProviderContainer>(std::move(extra));
        setSession(std::move(session));
    }
    ~SessionRig() {
        hold.open();
        container.reset();
    }

    void setSession(std::optional<AuthSession> session) {
        setTestSession(*container, std::move(session));
        if (container->read(testSessionProvider)) {
            QCoro::waitFor(container->readFuture(authSessionProvider));
        }
    }

    // The provider's settled state.
    template <typename P>
    auto settled(const P& provider) {
        return QCoro::waitFor(container->refresh(provider));
    }

    int count(const QString& path) const { return int(backend.requests("GET", path).size()); }
};

}  // namespace zorvi::test
