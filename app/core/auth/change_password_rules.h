#pragma once

#include <QString>

namespace zorvi {

// What the password change form accepts. Comparisons are exact (case-sensitive, untrimmed); lengths
// are counted in UTF-16 code units.
class ChangePasswordRules {
public:
    static constexpr int kMinLength = 6;

    static QString tooShortText() { return QStringLiteral("At least 6 characters."); }
    static QString sameAsCurrentText() { return QStringLiteral("Choose a password different from the current one."); }
    static QString mismatchText() { return QStringLiteral("Passwords do not match."); }

    // The inline error of the new password; empty for none (also while it is empty).
    static QString newPasswordError(const QString& current, const QString& newPassword);
    // The inline error of the confirmation; empty for none.
    static QString confirmationError(const QString& newPassword, const QString& confirmation);
    // Whether the three texts make a change worth sending (busy states aside).
    static bool isComplete(const QString& current, const QString& newPassword, const QString& confirmation);
};

}  // namespace zorvi
