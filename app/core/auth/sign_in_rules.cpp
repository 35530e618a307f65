/*
 * Checks sign-in input by counting alone, without looking at number formats or password content.
 */
#include "core/auth/sign_in_rules.h"

using namespace Qt::StringLiterals;

namespace zorvi {

QRegularExpression SignInRules::phoneCharacters() {
    return QRegularExpression(u"[0-9+\\s]"_s);
}

// "0803 123 4567" has 11 digits and passes; digits of other scripts are not counted.
bool SignInRules::isPhoneValid(const QString& phone) {
    qsizetype digits = 0;
    for (const QChar ch : phone) {
        if (ch >= u'0' && ch <= u'9') {
            ++digits;
        }
    }
    return digits >= kPhoneMinDigits && digits <= kPhoneMaxDigits;
}

bool SignInRules::isPasswordValid(const QString& password) {
    return password.size() >= kPasswordMinLength;
}

}  // namespace zorvi
