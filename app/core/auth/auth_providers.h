#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "core/auth/app_mode.h"
#include "core/auth/auth_controller.h"
#include "core/auth/auth_repository.h"
#include "core/auth/auth_session.h"
#include "core/auth/push_sign_out.h"
#include "core/providers/provider_container.h"

namespace zorvi {

class ApiClient;
class Clock;
class TokenStore;

// The backend's address, compiled in.
QUrl defaultApiBaseUrl();

std::shared_ptr<TokenStore> makeTokenStore(Ref& ref);
std::shared_ptr<ApiClient> makeApiClient(Ref& ref);
QCoro::Task<AuthSession> restoreAuthSession(Ref& ref);

// The session in the store: signed out without a token, or when the last activity is kInactivityLimit
// or more before the clock's now (the store is then cleared, the push hook told, and onIdleSignOut called on the
// next event-loop turn). Storage failures reach the caller.
QCoro::Task<AuthSession> restoreSessionFromStore(std::shared_ptr<TokenStore> store, std::shared_ptr<Clock> clock,
                                                 std::shared_ptr<PushSignOut> push,
                                                 std::function<void()> onIdleSignOut);

// The mode for the student-mode flag and the session's state. While the session recomputes it follows
// the last settled value; before the first one it is Loading; a failed restore counts as signed out.
AppMode appModeOf(bool studentMode, const AsyncValue<AuthSession>& session);

inline const auto tokenStoreProvider = Provider<std::shared_ptr<TokenStore>>(&makeTokenStore);

inline const auto baseUrlProvider = Provider<QUrl>([](Ref&) { return defaultApiBaseUrl(); });

// The one HTTP client: the token is read from the store for every request; a 401 to a request that
// carried one signs out through the controller of that moment.
inline const auto apiClientProvider = Provider<std::shared_ptr<ApiClient>>(&makeApiClient);

inline const auto pushSignOutProvider = Provider<std::shared_ptr<PushSignOut>>([](Ref& ref) {
    ref.watch(baseUrlProvider);
    ref.watch(tokenStoreProvider);
    return std::make_shared<PushSignOut>();
});

inline const auto authSessionProvider = FutureProvider<AuthSession>(&restoreAuthSession);

// True while a student is signed in through the student sign-in.
inline const auto studentModeProvider = StateProvider<bool>(false);
// The last sign-out was caused by inactivity.
inline const auto signedOutForInactivityProvider = StateProvider<bool>(false);
// The message of the last sign-out that could not clear the store; nothing once a sign-out starts. The root
// view shows it, whichever path the sign-out came from.
inline const auto signOutFailureProvider = StateProvider<std::optional<QString>>(std::nullopt);
// The last failed sign-in used the proprietor's phone number.
inline const auto lastFailedLoginWasProprietorPhoneProvider = StateProvider<bool>(false);

inline const auto appModeProvider = Provider<AppMode>(
    [](Ref& ref) { return appModeOf(ref.watch(studentModeProvider), ref.watch(authSessionProvider)); });

// Whether the session may use a feature gated by the permission code: staff and proprietor sessions only.
inline const auto hasPermissionProvider = ProviderFamily<bool, QString>([](Ref& ref, QString code) {
    if (code.isEmpty()) {
        return false;
    }
    const AsyncValue<AuthSession> session = ref.watch(authSessionProvider);
    return session.hasValue() && !session.hasError() && session.value().grantsPermission(code);
});

inline const auto authRepositoryProvider = Provider<std::shared_ptr<AuthRepository>>([](Ref& ref) {
    return std::make_shared<AuthRepository>(ref.watch(apiClientProvider), ref.watch(tokenStoreProvider));
});

inline const auto authControllerProvider = Provider<std::shared_ptr<AuthController>>(
    [](Ref& ref) { return std::make_shared<AuthController>(ref.watch(authRepositoryProvider), ref); });

}  // namespace zorvi
