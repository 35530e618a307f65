/*
 * Wires the session's objects together as providers and restores the session from the token store.
 * The store feeds the HTTP client, both feed the repository, and the repository feeds the
 * controller; a 401 travels the other way, from the client to a controller looked up at that
 * moment. The session provider reads the store, judges the idle time and yields an AuthSession,
 * from which the app mode and the permission answers are derived.
 */
#include "core/auth/auth_providers.h"

#include <QTimer>
#include <algorithm>

#include "core/api/api_client.h"
#include "core/auth/inactivity_limit.h"
#include "core/auth/session_token.h"
#include "core/auth/token_store.h"
#include "core/platform/clock.h"
#include "core/platform/platform_providers.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

// A free coroutine that takes the store by value: its frame keeps the store alive until the read
// ends. A coroutine lambda would depend on captures that go away with the lambda object.
QCoro::Task<std::optional<QString>> readStoredToken(std::shared_ptr<TokenStore> store) {
    co_return co_await store->readToken();
}

// A missing controller gives false, the same answer as a sign-out that failed.
QCoro::Task<bool> logoutThrough(std::shared_ptr<AuthController> controller) {
    if (!controller) {
        co_return false;
    }
    const AuthResult result = co_await controller->logout();
    co_return result.ok;
}

// The hook runs on its own; its outcome does not concern the sign-out.
QCoro::Task<> runPushSignOut(std::shared_ptr<PushSignOut> push) {
    // The frame holds its own pointer to the hook, so the hook stays alive although nobody awaits
    // this task.
    if (!push) {
        co_return;
    }
    try {
        co_await push->signOut();
    } catch (const std::exception&) {
    }
}

}  // namespace

QUrl defaultApiBaseUrl() {
    return QUrl(QStringLiteral(ZORVI_API_BASE_URL));
}

// The custom deleter carries both shared pointers. Its body deletes the store first, and only
// afterwards are the captures released, so the store never outlives what it refers to.
std::shared_ptr<TokenStore> makeTokenStore(Ref& ref) {
    std::shared_ptr<SecureStorage> storage = ref.watch(secureStorageProvider);
    std::shared_ptr<Clock> clock = ref.watch(clockProvider);
    // The store refers to both; they live as long as it does.
    return std::shared_ptr<TokenStore>(new TokenStore(*storage, clock.get()),
                                       [storage, clock](TokenStore* store) { delete store; });
}

std::shared_ptr<ApiClient> makeApiClient(Ref& ref) {
    const QUrl baseUrl = ref.watch(baseUrlProvider);
    std::shared_ptr<TokenStore> store = ref.watch(tokenStoreProvider);
    // Read at the time of the 401, not now: the controller is built on top of this client.
    ApiClient::UnauthorizedHandler onUnauthorized = [ref]() mutable {
        // The pointer stays null when the ref is no longer mounted or the provider turns out to be
        // disposed during the read; logoutThrough then answers false.
        std::shared_ptr<AuthController> controller;
        try {
            if (ref.mounted()) {
                controller = ref.read(authControllerProvider);
            }
        } catch (const ProviderDisposedError&) {
        }
        return logoutThrough(std::move(controller));
    };
    // Captures the store and not a token, so a token saved after the client was built is picked up
    // by the next read.
    ApiClient::TokenReader readToken = [store]() { return readStoredToken(store); };
    return std::make_shared<ApiClient>(baseUrl, std::move(onUnauthorized), std::move(readToken));
}

// Not a coroutine itself: ref is used only before the task is returned, so the running restore
// does not depend on it. Only the store is watched; the clock, the push hook and the idle flag are
// merely read.
QCoro::Task<AuthSession> restoreAuthSession(Ref& ref) {
    std::shared_ptr<TokenStore> store = ref.watch(tokenStoreProvider);
    std::shared_ptr<Clock> clock = ref.read(clockProvider);
    std::shared_ptr<PushSignOut> push = ref.read(pushSignOutProvider);
    std::shared_ptr<StateController<bool>> idleFlag = ref.read(signedOutForInactivityProvider.controller());
    return restoreSessionFromStore(std::move(store), std::move(clock), std::move(push),
                                   [idleFlag] { idleFlag->set(true); });
}

QCoro::Task<AuthSession> restoreSessionFromStore(std::shared_ptr<TokenStore> store, std::shared_ptr<Clock> clock,
                                                 std::shared_ptr<PushSignOut> push,
                                                 std::function<void()> onIdleSignOut) {
    AuthSession session;
    const std::optional<QString> token = co_await store->readToken();
    // An empty token counts as no token. The store is left untouched and no idle check is made.
    if (!token || token->isEmpty()) {
        co_return session;
    }

    // Everything else in one trip to the store, before the last activity is judged: a read has no effect, and an
    // expired session is rare.
    const TokenStore::Stored stored = co_await store->readStored();
    // A last activity later than now, as after the clock was set back, counts as 0 ms elapsed: ten
    // minutes ahead gives -600000, raised to 0. Idle time exactly equal to kInactivityLimit
    // already ends the session.
    const QDateTime now = clock->now();
    if (!stored.lastActive) {
        // A token without a recorded activity is not judged as idle: the session is restored, and
        // now becomes the starting point for the next check.
        co_await store->writeLastActive(now);
    } else if (std::chrono::milliseconds(std::max<qint64>(0, stored.lastActive->msecsTo(now))) >= kInactivityLimit) {
        // Started while the store still holds the session and not awaited, so a slow hook does not
        // hold up the clearing.
        runPushSignOut(push);
        // If this throws, the restore fails with that error and the inactivity callback is never
        // scheduled.
        co_await store->clear();
        // The zero timer lets this coroutine hand over its result before the callback runs.
        // Exceptions are caught inside because Qt does not support throwing through its event
        // loop.
        QTimer::singleShot(0, [onIdleSignOut] {
            try {
                onIdleSignOut();
            } catch (const std::exception&) {
            }
        });
        co_return session;
    }

    session.token = token;
    session.shell = stored.shell;
    session.phone = stored.phone;
    session.name = stored.name;
    session.roleCode = stored.roleCode;
    session.accessibleShells = stored.accessibleShells;
    // The identity is not a stored field: it is worked out from the token on each restore.
    session.identityId = identityIdFromToken(*token);
    session.children = stored.children;
    session.permissions = stored.permissions;
    session.fullAccess = stored.fullAccess;
    session.mustChangePassword = stored.mustChangePassword;
    session.schoolPhone = stored.schoolPhone;
    co_return session;
}

// The order of the tests matters. Student mode wins over any session state, and the error is
// tested before the value, so a session that has both gives None and not the mode of the old
// value.
AppMode appModeOf(bool studentMode, const AsyncValue<AuthSession>& session) {
    if (studentMode) {
        return AppMode::Student;
    }
    if (session.hasError()) {
        return AppMode::None;
    }
    if (session.hasValue()) {
        return session.value().appMode();
    }
    return AppMode::Loading;
}

const Provider<std::shared_ptr<TokenStore>> tokenStoreProvider(&makeTokenStore);

const Provider<QUrl> baseUrlProvider([](Ref&) { return defaultApiBaseUrl(); });

const Provider<std::shared_ptr<ApiClient>> apiClientProvider(&makeApiClient);

// The two watches discard their values; they are there to tie the hook to the base URL and the
// store, so that a change of either makes a new hook.
const Provider<std::shared_ptr<PushSignOut>> pushSignOutProvider([](Ref& ref) {
    ref.watch(baseUrlProvider);
    ref.watch(tokenStoreProvider);
    return std::make_shared<PushSignOut>();
});

const FutureProvider<AuthSession> authSessionProvider(&restoreAuthSession);

std::optional<QString> sessionTokenOf(const AsyncValue<AuthSession>& session) {
    return session.hasValue() ? session.value().token : std::nullopt;
}

const StateProvider<bool> studentModeProvider(false);

const StateProvider<bool> signedOutForInactivityProvider(false);

const StateProvider<std::optional<QString>> signOutFailureProvider(std::nullopt);

const StateProvider<bool> lastFailedLoginWasProprietorPhoneProvider(false);

const Provider<AppMode> appModeProvider([](Ref& ref) {
    return appModeOf(ref.watch(studentModeProvider), ref.watch(authSessionProvider));
});

// An empty code is refused before the session is watched. A session still without a value gives
// false, and so does one with an error, even if an older value remains.
const ProviderFamily<bool, QString> hasPermissionProvider([](Ref& ref, QString code) {
    if (code.isEmpty()) {
        return false;
    }
    const AsyncValue<AuthSession> session = ref.watch(authSessionProvider);
    return session.hasValue() && !session.hasError() && session.value().grantsPermission(code);
});

const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider([](Ref& ref) {
    return std::make_shared<AuthRepository>(ref.watch(apiClientProvider), ref.watch(tokenStoreProvider));
});

// The controller receives this provider's own ref and makes its later provider updates through it.
const Provider<std::shared_ptr<AuthController>> authControllerProvider([](Ref& ref) {
    return std::make_shared<AuthController>(ref.watch(authRepositoryProvider), ref);
});

}  // namespace zorvi
