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

extern const Provider<std::shared_ptr<TokenStore>> tokenStoreProvider;

extern const Provider<QUrl> baseUrlProvider;

// The one HTTP client: the token is read from the store for every request; a 401 to a request that
// carried one signs out through the controller of that moment.
extern const Provider<std::shared_ptr<ApiClient>> apiClientProvider;

extern const Provider<std::shared_ptr<PushSignOut>> pushSignOutProvider;

extern const FutureProvider<AuthSession> authSessionProvider;
// The token of a loaded session, else nothing: what the workspace repositories are rebuilt on, so that other
// changes of the session keep them.
std::optional<QString> sessionTokenOf(const AsyncValue<AuthSession>& session);

// True while a student is signed in through the student sign-in.
extern const StateProvider<bool> studentModeProvider;
// The last sign-out was caused by inactivity.
extern const StateProvider<bool> signedOutForInactivityProvider;
// The message of the last sign-out that could not clear the store; nothing once a sign-out starts. The root
// view shows it, whichever path the sign-out came from.
extern const StateProvider<std::optional<QString>> signOutFailureProvider;
// The last failed sign-in used the proprietor's phone number.
extern const StateProvider<bool> lastFailedLoginWasProprietorPhoneProvider;

extern const Provider<AppMode> appModeProvider;

// Whether the session may use a feature gated by the permission code: staff and proprietor sessions only.
extern const ProviderFamily<bool, QString> hasPermissionProvider;

extern const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider;

extern const Provider<std::shared_ptr<AuthController>> authControllerProvider;

}  // namespace zorvi
