#pragma once

#include <QString>
#include <optional>

namespace zorvi {

// The "user_id" carried in the payload of a bearer token (header.payload.signature, base64url).
// The token is only read, never verified: the id tells which staff member is signed in. Any token
// that is not three parts with a JSON object payload gives nothing.
std::optional<qint64> identityIdFromToken(const QString& token);

}  // namespace zorvi
