/*
 * Judges the three texts of the password form without keeping state: two functions word the inline
 * errors, and a third decides separately whether the change can be sent.
 */
#include "core/auth/change_password_rules.h"

namespace zorvi {

QString ChangePasswordRules::newPasswordError(const QString& current, const QString& newPassword) {
    if (newPassword.isEmpty()) {
        return {};
    }
    // Length is tested first, so a short text equal to the current password reports only its
    // length.
    if (newPassword.size() < kMinLength) {
        return tooShortText();
    }
    if (!current.isEmpty() && current == newPassword) {
        return sameAsCurrentText();
    }
    return {};
}

QString ChangePasswordRules::confirmationError(const QString& newPassword, const QString& confirmation) {
    if (!confirmation.isEmpty() && confirmation != newPassword) {
        return mismatchText();
    }
    return {};
}

bool ChangePasswordRules::isComplete(const QString& current, const QString& newPassword, const QString& confirmation) {
    // Empty fields show no error in the functions above but fail here, since an empty new password
    // has length 0, below the minimum of 6.
    return !current.isEmpty() && newPassword.size() >= kMinLength && newPassword != current &&
           confirmation == newPassword;
}

}  // namespace zorvi
