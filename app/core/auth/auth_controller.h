#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "core/auth/auth_result.h"
#include "core/providers/provider_core.h"

namespace zorvi {

class AuthRepository;

// The session actions the screens call. Keeps the session providers in step: after every change the
// session is restored again from the store, and the router follows. Held by shared_ptr: a running
// action keeps the controller alive; once its provider is gone, the provider updates are skipped.
class AuthController : public std::enable_shared_from_this<AuthController> {
public:
    AuthController(std::shared_ptr<AuthRepository> repository, Ref ref);

    static constexpr QStringView kSignOutFailed = u"Could not sign out.";

    QCoro::Task<AuthResult> loginWithPassword(QString phone, QString password);
    // Clears the stored session (the server is not told) and restores the session from what the store
    // holds then. When the store cannot be cleared the result says so ("Could not sign out." and the
    // store's reason), and signOutFailureProvider carries that message for the root view to show.
    QCoro::Task<AuthResult> logout();
    // As logout, with the inactivity notice raised for the sign-in page when it succeeds.
    QCoro::Task<AuthResult> logoutForInactivity();
    QCoro::Task<AuthResult> changePassword(QString currentPassword, QString newPassword);
    // Re-reads the account's permissions; any failure leaves everything as it was.
    QCoro::Task<> refreshPermissions();
    QCoro::Task<AuthResult> switchShell(QString target);

private:
    void setSignedOutForInactivity(bool value);
    void setLastFailedLoginWasProprietorPhone(bool value);
    void setSignOutFailure(std::optional<QString> message);
    void invalidateSession();

    std::shared_ptr<AuthRepository> m_repository;
    Ref m_ref;
};

}  // namespace zorvi
