/*
 * Turns a finished or failed exchange into an ApiResult or ApiError without doing I/O. A JSON
 * operation's reply goes through decodeBody to classifyDecodedReply, which accepts a success
 * envelope and makes a ServerRejection of the rest. A byte operation's reply is judged by its
 * status alone, and its body is parsed just to find words for a refusal. Both routes share
 * parseJson, which checks the nesting depth before it builds a value. An exchange that failed to
 * deliver a reply takes failureError instead.
 */
#include "core/api/reply_classifier.h"

#include "core/format/json_fields.h"
#include "core/format/text_format.h"

namespace zorvi::reply {

using namespace Qt::StringLiterals;

namespace {

// Brackets nest deeper than kMaxJsonDepth somewhere outside strings.
bool nestsTooDeeply(const QByteArray& bytes) {
    // Counts brackets in one pass without recursion: 256 nested arrays pass, and the 257th opening
    // bracket ends the scan.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        // Brackets inside a string are plain text. In "a\"[" the backslash marks the next quote as
        // escaped, so the string stays open and the bracket is not counted.
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                if (++depth > kMaxJsonDepth) {
                    return true;
                }
                break;
            case ']':
            case '}':
                --depth;
                break;
            default:
                break;
        }
    }
    return false;
}

// Text is used as it is, an object yields its "message" if that is a string, and a non-empty list
// becomes one general sentence. Other shapes give nothing, which sends the caller on to the status
// text.
std::optional<QString> detailOf(const Json& object) {
    const Json* detail = presentField(object, "detail");
    if (!detail) {
        return std::nullopt;
    }
    if (detail->is_string()) {
        return jsonValueAsText(*detail);
    }
    if (detail->is_object()) {
        const auto it = detail->find("message");
        if (it != detail->end() && it->is_string()) {
            return jsonValueAsText(*it);
        }
        return std::nullopt;
    }
    if (detail->is_array() && !detail->empty()) {
        return u"Some fields are invalid."_s;
    }
    return std::nullopt;
}

QString rejectedMessage(int statusCode) {
    return u"Request rejected (status %1)."_s.arg(statusCode);
}

}  // namespace

bool isJsonContentType(const QByteArray& contentType) {
    const qsizetype end = contentType.indexOf(';');
    // "Application/JSON; charset=utf-8" is cut at the semicolon, trimmed and lowered to
    // "application/json" before the comparison.
    const QByteArray mime = (end < 0 ? contentType : contentType.left(end)).trimmed().toLower();
    return mime == "application/json" || mime == "text/json" || (mime.endsWith("+json") && mime.contains('/'));
}

QByteArray contentTypeOf(const RawHeaders& headers) {
    for (const auto& [name, value] : headers) {
        if (name.compare("content-type", Qt::CaseInsensitive) == 0) {
            // Qt joins a repeated header with ", "; it repeats this one when it replays a request whose
            // connection dropped after a redirect, and the final reply's value comes last.
            return value.mid(value.lastIndexOf(',') + 1).trimmed();
        }
    }
    return {};
}

std::optional<Json> parseJson(const QByteArray& bytes) {
    // Checked before a value exists, because a stack exhausted by recursion over deep nesting is
    // no exception that the catch below could handle.
    if (nestsTooDeeply(bytes)) {
        return std::nullopt;
    }
    try {
        Json value = Json::parse(bytes.cbegin(), bytes.cend(), nullptr, /*allow_exceptions=*/false);
        if (value.is_discarded()) {
            return std::nullopt;
        }
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Json decodeBody(const QByteArray& contentType, const QByteArray& bytes) {
    if (isJsonContentType(contentType)) {
        if (bytes.trimmed().isEmpty()) {
            return nullptr;
        }
        if (std::optional<Json> parsed = parseJson(bytes)) {
            return *std::move(parsed);
        }
    }
    // fromUtf8 replaces invalid sequences, so the string is always valid UTF-8 for the JSON library.
    return QString::fromUtf8(bytes).toStdString();
}

ApiResult<Json> classifyDecodedReply(int statusCode, Json body) {
    if (body.is_object()) {
        const auto success = body.find("success");
        const auto status = body.find("status");
        // Either marker is enough, but its type counts: "success" must be the boolean true, so the
        // text "true" or the number 1 does not qualify.
        const bool envelope = (success != body.end() && success->is_boolean() && success->get<bool>()) ||
                              (status != body.end() && status->is_string() && *status == "success");
        // A success marker cannot outweigh a failing status: a 404 with "success": true goes on to
        // the message search.
        if (envelope && statusCode >= 200 && statusCode <= 299) {
            return body;
        }
        // The words are copied out before body is moved into the rejection, since the pointers
        // found here lead into body.
        QString message;
        if (const Json* text = presentField(body, "message")) {
            message = jsonValueAsText(*text);
        } else if (const Json* error = presentField(body, "error")) {
            message = jsonValueAsText(*error);
        } else if (std::optional<QString> detail = detailOf(body)) {
            message = *detail;
        } else {
            message = rejectedMessage(statusCode);
        }
        // A refusal sent with status 200 is stored without a status, while 201 or 422 is kept.
        return ServerRejection{message, statusCode == 200 ? std::nullopt : std::optional<int>(statusCode),
                               std::move(body)};
    }
    // A body that is no object, such as an HTML page held as text, is kept but not quoted in the
    // message: 404 gives the first sentence with its number, 502 the second.
    const QString message = statusCode < 500 ? u"Unexpected response from the server (%1)."_s.arg(statusCode)
                                             : u"The server is temporarily unavailable."_s;
    return ServerRejection{message, statusCode, std::move(body)};
}

ApiResult<Json> classifyJsonReply(int statusCode, const RawHeaders& headers, const QByteArray& body) {
    return classifyDecodedReply(statusCode, decodeBody(contentTypeOf(headers), body));
}

ApiResult<QByteArray> classifyBinaryReply(int statusCode, const QByteArray& body) {
    if (statusCode >= 200 && statusCode <= 299) {
        return body;
    }
    return ServerRejection{byteRefusalText(body).value_or(rejectedMessage(statusCode)), statusCode, std::nullopt};
}

std::optional<QString> byteRefusalText(const QByteArray& body) {
    // Only bytes that are valid UTF-8 JSON count; the parser refuses ill-formed UTF-8.
    const std::optional<Json> parsed = parseJson(body);
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    for (const char* key : {"detail", "message"}) {
        // Unlike in detailOf, a "detail" that is an object or a list is not unpacked here but
        // handed over whole.
        if (const Json* text = presentField(*parsed, key)) {
            return jsonValueAsText(*text);
        }
    }
    return std::nullopt;
}

// The flag in TransportError is true for failures treated as coming before the server got the
// request, and false where the request may have arrived.
ApiError failureError(Failure failure, std::optional<int> status, std::optional<Json> body, const QString& clientText) {
    switch (failure) {
        case Failure::ConnectTimeout:
            return TransportError{u"Connection timed out before reaching the server."_s, true};
        case Failure::SendTimeout:
            // The upload stalled once the connection was up: what was written may have reached the server.
            return TransportError{u"The connection timed out while sending the request."_s, false};
        case Failure::ReceiveTimeout:
            return TransportError{u"The server took too long to respond."_s, false};
        case Failure::BadCertificate:
            return TransportError{u"Secure connection could not be verified."_s, true};
        case Failure::BadResponse: {
            const int code = status.value_or(0);
            return ServerRejection{u"Server returned %1."_s.arg(code), code, std::move(body)};
        }
        case Failure::Cancelled:
            return ClientError{u"Request was cancelled."_s};
        case Failure::ConnectionError:
            return TransportError{u"Cannot reach the server."_s, true};
        case Failure::Unknown:
            return TransportError{clientText.isEmpty() ? u"Network error."_s : clientText, false};
        case Failure::DecodeTimeout:
            return TransportError{u"The reply took too long to read."_s, false};
    }
    // Reached just by a value outside the enum, as each enumerator returns above; without it the
    // function could end with no result.
    return TransportError{u"Network error."_s, false};
}

}  // namespace zorvi::reply
