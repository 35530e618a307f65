#pragma once

// Session tokens for tests: "header.payload.signature", each part base64url without padding. The client
// reads only the payload, so header and signature are fixed.

#include <QByteArray>
#include <QString>

namespace zorvi::test {

inline QString base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A token whose payload is the given JSON text (or any bytes).
inline QString tokenFor(const QByteArray& payloadJson) {
    return base64Url(R"({"alg":"HS256","typ":"JWT"})") + QLatin1Char('.') + base64Url(payloadJson) +
           QStringLiteral(".c2ln");
}

// A token whose payload carries the user id.
inline QString tokenForUser(qint64 userId) {
    return tokenFor(R"({"user_id":)" + QByteArray::number(userId) + "}");
}

}  // namespace zorvi::test
