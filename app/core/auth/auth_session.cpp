/*
 * Derives the sign-in state, the app mode and the permission answers from the session's fields
 * without changing them. A non-empty token is what makes a session signed in.
 */
#include "core/auth/auth_session.h"

using namespace Qt::StringLiterals;

namespace zorvi {

bool AuthSession::isLoggedIn() const {
    return token && !token->isEmpty();
}

bool AuthSession::isStudent() const {
    return isLoggedIn() && shell == u"student"_s;
}

std::optional<qint64> AuthSession::staffId() const {
    if (shell == u"staff"_s) {
        return identityId;
    }
    return std::nullopt;
}

bool AuthSession::hasPermission(const QString& code) const {
    // Full access passes even an empty code here; grantsPermission turns empty codes away
    // beforehand.
    return fullAccess || (!code.isEmpty() && permissions.contains(code));
}

AppMode AuthSession::appMode() const {
    if (!isLoggedIn()) {
        return AppMode::None;
    }
    if (isStudent()) {
        return AppMode::Student;
    }
    return mustChangePassword ? AppMode::MustChangePassword : AppMode::Adult;
}

bool AuthSession::grantsPermission(const QString& code) const {
    if (code.isEmpty() || !isLoggedIn()) {
        return false;
    }
    // The shell is normalised for this check, so " Staff " passes, whereas isStudent and staffId
    // compare it exactly.
    const QString s = shell.value_or(QString()).trimmed().toLower();
    return (s == u"staff"_s || s == u"proprietor"_s) && hasPermission(code);
}

}  // namespace zorvi
