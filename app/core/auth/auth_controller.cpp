#include "core/auth/auth_controller.h"

#include "core/auth/auth_json.h"
#include "core/auth/auth_providers.h"
#include "core/auth/auth_repository.h"
#include "core/auth/push_sign_out.h"
#include "core/providers/provider_container.h"

namespace zorvi {

AuthController::AuthController(std::shared_ptr<AuthRepository> repository, Ref ref)
    : m_repository(std::move(repository)), m_ref(std::move(ref)) {}

namespace {

// The container may be gone (or the controller replaced) while an action was waiting; the session
// state then belongs to no one and is left alone.
template <typename F>
void ifMounted(Ref& ref, F fn) {
    try {
        if (ref.mounted()) {
            fn(ref);
        }
    } catch (const ProviderDisposedError&) {
    }
}

}  // namespace

void AuthController::setSignedOutForInactivity(bool value) {
    ifMounted(m_ref, [value](Ref& ref) { ref.read(signedOutForInactivityProvider.controller())->set(value); });
}

void AuthController::setLastFailedLoginWasProprietorPhone(bool value) {
    ifMounted(m_ref,
              [value](Ref& ref) { ref.read(lastFailedLoginWasProprietorPhoneProvider.controller())->set(value); });
}

void AuthController::setSignOutFailure(std::optional<QString> message) {
    ifMounted(m_ref, [&message](Ref& ref) { ref.read(signOutFailureProvider.controller())->set(std::move(message)); });
}

void AuthController::invalidateSession() {
    ifMounted(m_ref, [](Ref& ref) { ref.invalidate(authSessionProvider); });
}

QCoro::Task<AuthResult> AuthController::loginWithPassword(QString phone, QString password) {
    const auto self = shared_from_this();
    setLastFailedLoginWasProprietorPhone(false);
    AuthResult result = co_await m_repository->login(std::move(phone), std::move(password));
    if (result.ok) {
        setSignedOutForInactivity(false);
        invalidateSession();
    } else {
        setLastFailedLoginWasProprietorPhone(result.isProprietorPhone);
    }
    co_return result;
}

QCoro::Task<AuthResult> AuthController::logout() {
    const auto self = shared_from_this();
    setLastFailedLoginWasProprietorPhone(false);
    setSignOutFailure(std::nullopt);
    std::shared_ptr<PushSignOut> push;
    ifMounted(m_ref, [&push](Ref& ref) { push = ref.read(pushSignOutProvider); });
    try {
        if (push) {
            co_await push->signOut();
        }
    } catch (const std::exception&) {
        // Signing out of the device must not depend on the push channel.
    }
    std::optional<QString> failure;
    try {
        co_await m_repository->logout();
    } catch (const std::exception& e) {
        const QString reason = QString::fromUtf8(e.what()).trimmed();
        failure = reason.isEmpty() ? kSignOutFailed.toString() : kSignOutFailed + u' ' + reason;
    }
    // Whatever the store still holds is the session now.
    invalidateSession();
    if (failure) {
        setSignOutFailure(failure);
        co_return AuthResult::rejected(*failure);
    }
    AuthResult result;
    result.ok = true;
    co_return result;
}

QCoro::Task<AuthResult> AuthController::logoutForInactivity() {
    const auto self = shared_from_this();
    setSignedOutForInactivity(true);
    AuthResult result = co_await logout();
    if (!result.ok) {
        // Still signed in: the sign-in page must not claim otherwise later.
        setSignedOutForInactivity(false);
    }
    co_return result;
}

QCoro::Task<AuthResult> AuthController::changePassword(QString currentPassword, QString newPassword) {
    const auto self = shared_from_this();
    AuthResult result = co_await m_repository->changePassword(std::move(currentPassword), std::move(newPassword));
    if (result.ok) {
        invalidateSession();
    }
    co_return result;
}

QCoro::Task<AuthResult> AuthController::switchShell(QString target) {
    const auto self = shared_from_this();
    AuthResult result = co_await m_repository->switchShell(std::move(target));
    if (result.ok) {
        invalidateSession();
    }
    co_return result;
}

QCoro::Task<> AuthController::refreshPermissions() {
    const auto self = shared_from_this();
    try {
        const ApiResult<Json> reply = co_await m_repository->fetchMyPermissions();
        const Json* data = reply.dataIf();
        if (!data || !data->is_object()) {
            co_return;
        }
        const auto found = data->find("permissions");
        // Computed apart from the co_await: GCC 12 destroys temporaries of a conditional there twice.
        QStringList permissions = found == data->end() ? QStringList() : authjson::textList(*found, false);
        const bool fullAccess = authjson::flagAt(*data, "full_access");
        co_await m_repository->storePermissions(std::move(permissions), fullAccess);
        invalidateSession();
    } catch (const std::exception&) {
        // A refresh is a courtesy: whatever fails leaves the session as it was.
    }
}

}  // namespace zorvi
