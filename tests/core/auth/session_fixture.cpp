/*
 * Builds a ProviderContainer on top of test doubles and reads the session from it synchronously.
 * Tests fill the store with storeSession before the first read; settledOrFailed then blocks on the
 * session future, and settledSession reduces its answer to a plain session.
 */
#include "tests/core/auth/session_fixture.h"

#include <QCoro/QCoroTask>

#include "core/auth/token_store.h"
#include "core/platform/platform_providers.h"

using namespace Qt::StringLiterals;

namespace zorvi::test {

SessionFixture::SessionFixture() {
    // The backend must be running before its base URL is read for the overrides.
    backend.start();
    // The overrides share the fixture's own objects, so a test can still move the clock or break
    // the store after the container is built.
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        secureStorageProvider.overrideWithValue(std::shared_ptr<SecureStorage>(storage)),
        clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)),
        baseUrlProvider.overrideWithValue(backend.baseUrl()),
        pushSignOutProvider.overrideWithValue(std::shared_ptr<PushSignOut>(push)),
    });
}

namespace {

// QCoro's waitFor never returns when the task throws, so the failure is caught in here.
QCoro::Task<std::optional<AuthSession>> settle(ProviderContainer* container) {
    try {
        co_return co_await container->readFuture(authSessionProvider);
    } catch (const AsyncValueError&) {
    }
    co_return std::nullopt;
}

}  // namespace

std::optional<AuthSession> SessionFixture::settledOrFailed() {
    return QCoro::waitFor(settle(container.get()));
}

AuthSession SessionFixture::settledSession() {
    return settledOrFailed().value_or(AuthSession());
}

void SessionFixture::storeSession(const QString& token, const QString& shell, const QDateTime& lastActive) {
    storage->setEntry(TokenStore::kToken, token);
    storage->setEntry(TokenStore::kShell, shell);
    storage->setEntry(TokenStore::kPhone, u"08030000001"_s);
    storage->setEntry(TokenStore::kName, u"Adaeze Okafor"_s);
    storage->setEntry(TokenStore::kRoleCode, u"admin"_s);
    storage->setEntry(TokenStore::kPermissions, uR"(["fee.manage"])"_s);
    // An invalid date leaves the entry out.
    if (lastActive.isValid()) {
        storage->setEntry(TokenStore::kLastActive, TokenStore::formatLastActive(lastActive));
    }
}

}  // namespace zorvi::test
