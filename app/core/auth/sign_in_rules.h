#pragma once

#include <QRegularExpression>
#include <QString>

namespace zorvi {

// What the sign-in form accepts before it asks the server.
class SignInRules {
public:
    static constexpr int kPhoneMinDigits = 10;
    static constexpr int kPhoneMaxDigits = 15;
    // The phone field refuses text beyond this many characters.
    static constexpr int kPhoneMaxLength = 18;
    static constexpr int kPasswordMinLength = 6;

    // The characters the phone field lets through: digits, "+" and white space.
    static QRegularExpression phoneCharacters();
    // Only the decimal digits count, whatever else was typed between them.
    static bool isPhoneValid(const QString& phone);
    // Counted as typed (not trimmed), in UTF-16 code units.
    static bool isPasswordValid(const QString& password);
};

}  // namespace zorvi
