#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

#include "core/api/api_error.h"
#include "core/api/api_result.h"

// Pure rules that turn what came back from the server (status, headers, bytes) or how the exchange failed
// into an ApiResult. No I/O and no Qt event loop here, so every rule can be tested and fuzzed directly.
namespace zorvi::reply {

using RawHeaders = QList<QPair<QByteArray, QByteArray>>;

// Replies nested deeper than this are not decoded: the JSON library copies and prints recursively.
inline constexpr int kMaxJsonDepth = 256;

// True for application/json, text/json and any "+json" type, whatever the case and parameters.
bool isJsonContentType(const QByteArray& contentType);
// The Content-Type header's value (the final reply's), or empty.
QByteArray contentTypeOf(const RawHeaders& headers);

// The bytes parsed as JSON, or nothing when they are not JSON (or nest too deeply). Never throws.
std::optional<Json> parseJson(const QByteArray& bytes);

// The reply body as the JSON operations see it: parsed when the reply declares JSON and parses, null when
// it declares JSON and is empty, otherwise the text (invalid UTF-8 replaced) as a JSON string.
Json decodeBody(const QByteArray& contentType, const QByteArray& bytes);

// Success envelope or ServerRejection for a reply of a JSON operation. statusCode is 0 without a status.
ApiResult<Json> classifyJsonReply(int statusCode, const RawHeaders& headers, const QByteArray& body);
// The same, for a body that is already decoded.
ApiResult<Json> classifyDecodedReply(int statusCode, Json body);
// Bytes or ServerRejection for a reply of a byte operation ("detail" wins over "message" here).
ApiResult<QByteArray> classifyBinaryReply(int statusCode, const QByteArray& body);
// The words of a byte operation's refusal: the JSON object's "detail", else its "message" (present and not null,
// as text); nothing when the bytes are no JSON object (valid UTF-8) or hold neither.
std::optional<QString> byteRefusalText(const QByteArray& body);

// How the HTTP exchange failed instead of delivering a reply.
enum class Failure {
    ConnectTimeout,
    SendTimeout,
    ReceiveTimeout,
    BadCertificate,
    BadResponse,
    Cancelled,
    ConnectionError,
    Unknown,
    DecodeTimeout,
};

// The ApiError for a failed exchange. status and body are used by BadResponse; clientText (the HTTP
// layer's own description) by Unknown.
ApiError failureError(Failure failure, std::optional<int> status = std::nullopt, std::optional<Json> body = {},
                      const QString& clientText = {});

}  // namespace zorvi::reply
