#pragma once

// A session the test sets by hand in place of the stored one: none keeps authSessionProvider loading until the
// holder is dropped.

#include <optional>

#include "core/auth/auth_providers.h"
#include "core/providers/provider_container.h"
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

}  // namespace zorvi::test
