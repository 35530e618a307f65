#pragma once

// A provider container wired to a fake backend, an in-memory secure store and a test clock, the way the
// application wires the real ones.

#include <QCoroTask>
#include <QString>
#include <memory>

#include "core/auth/auth_providers.h"
#include "core/auth/push_sign_out.h"
#include "core/providers/provider_container.h"
#include "tests/support/fake_backend.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/test_clock.h"
#include "tests/support/test_token.h"

namespace zorvi::test {

// Counts its calls.
class CountingPushSignOut : public PushSignOut {
public:
    QCoro::Task<> signOut() override {
        ++calls;
        co_return;
    }
    int calls = 0;
};

struct SessionFixture {
    SessionFixture();

    FakeBackend backend;
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::shared_ptr<CountingPushSignOut> push = std::make_shared<CountingPushSignOut>();
    std::unique_ptr<ProviderContainer> container;

    std::shared_ptr<AuthController> controller() { return container->read(authControllerProvider); }
    // The session once the restore has settled; a failed restore gives the signed-out session.
    AuthSession settledSession();
    // The session once the restore has settled; nothing when it failed.
    std::optional<AuthSession> settledOrFailed();
    AppMode mode() { return container->read(appModeProvider); }
    // The mode once the session has settled.
    AppMode settledMode() {
        settledSession();
        return mode();
    }
    bool flag(const StateProvider<bool>& provider) { return container->read(provider); }

    // Stores a signed-in session directly, as an earlier run of the application left it.
    void storeSession(const QString& token, const QString& shell, const QDateTime& lastActive);
};

}  // namespace zorvi::test
