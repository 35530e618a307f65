#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/api/api_result.h"
#include "core/auth/auth_result.h"

namespace zorvi {

class ApiClient;
class TokenStore;

// The session's server calls, and what they return written to the session store. Nothing is stored
// unless the whole reply was accepted. Held by shared_ptr: a call keeps the repository alive.
class AuthRepository : public std::enable_shared_from_this<AuthRepository> {
public:
    static constexpr QStringView kSignedIn = u"Signed in.";
    static constexpr QStringView kPasswordUpdated = u"Password updated.";
    static constexpr QStringView kSessionNotStored =
        u"This computer's secure password storage is not available, so you cannot stay signed in. Make sure the "
        u"desktop's keyring (such as GNOME Keyring or KDE Wallet) is running and unlocked, then sign in again.";
    // After the words of a reset request whose reply never came whole, or that the server failed.
    static constexpr QStringView kResetMayHaveReachedSchool =
        u"The request may have reached the school. Check the proprietor email before trying again.";

    AuthRepository(std::shared_ptr<ApiClient> api, std::shared_ptr<TokenStore> store);

    // POST "/app-login" with the phone trimmed and the password as typed; stores the new session.
    QCoro::Task<AuthResult> login(QString phone, QString password);
    // POST "/app/change-password"; on success only the must-change flag is cleared in the store.
    QCoro::Task<AuthResult> changePassword(QString currentPassword, QString newPassword);
    // POST "/switch-shell"; stores the session of the reply, keeping the stored values it leaves out.
    QCoro::Task<AuthResult> switchShell(QString target);
    // POST "/admin/proprietor/forgot-password" with no body: the server mails the proprietor a temporary password.
    // A failure that may have reached the server says so (kResetMayHaveReachedSchool).
    QCoro::Task<ApiResult<Json>> requestProprietorReset();
    // GET "/me/permissions".
    QCoro::Task<ApiResult<Json>> fetchMyPermissions();
    QCoro::Task<> storePermissions(QStringList permissions, bool fullAccess);
    // Clears the store; the server is not told.
    QCoro::Task<> logout();

    // Whether a refused sign-in was for the proprietor's phone number: the rejection body's "detail"
    // object says "is_proprietor_phone": true.
    static bool isProprietorPhoneRejection(const ApiError& error);

private:
    std::shared_ptr<ApiClient> m_api;
    std::shared_ptr<TokenStore> m_store;
};

}  // namespace zorvi
