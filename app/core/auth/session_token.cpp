/*
 * Decodes the middle part of a three-part token and reads its user id, giving nothing at the first
 * step that fails.
 */
#include "core/auth/session_token.h"

#include <QByteArray>

#include "core/auth/auth_json.h"

using namespace Qt::StringLiterals;

namespace zorvi {

std::optional<qint64> identityIdFromToken(const QString& token) {
    const QStringList parts = token.split(u'.');
    if (parts.size() != 3) {
        return std::nullopt;
    }
    QByteArray payload = parts.at(1).toLatin1();
    // Base64 turns 3 bytes into 4 characters, so a remainder of 1 cannot occur in valid text.
    if (payload.size() % 4 == 1) {
        return std::nullopt;
    }
    // Restores the padding that tokens omit: 22 characters leave a remainder of 2 and get two "=".
    while (payload.size() % 4 != 0) {
        payload.append('=');
    }
    const auto decoded = QByteArray::fromBase64Encoding(
        payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    // The parser rejects ill-formed UTF-8, as the payload must be UTF-8 text.
    const Json claims = Json::parse(decoded.decoded.cbegin(), decoded.decoded.cend(), nullptr, false);
    if (!claims.is_object()) {
        return std::nullopt;
    }
    const auto it = claims.find("user_id");
    // Booleans, null, lists and objects are refused before the conversion.
    if (it == claims.end() || !(it->is_number() || it->is_string())) {
        return std::nullopt;
    }
    return authjson::wholeNumber(*it);
}

}  // namespace zorvi
