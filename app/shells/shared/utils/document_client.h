#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

#include "core/api/reply_classifier.h"

namespace zorvi {

using Json = nlohmann::ordered_json;

// Why a document request delivered nothing.
struct DocumentFailure {
    // How the exchange failed; BadResponse for a reply outside 2xx (then status and body tell more).
    reply::Failure kind = reply::Failure::Unknown;
    int status = 0;   // 0 without a status
    QByteArray body;  // the start of a refused reply
    // The reply arrived but could not be written to the file.
    bool localFile = false;

    static DocumentFailure of(reply::Failure kind) { return {kind, 0, {}, false}; }
    static DocumentFailure refused(int status, QByteArray body) {
        return {reply::Failure::BadResponse, status, std::move(body), false};
    }
    static DocumentFailure unwritable() { return {reply::Failure::Unknown, 0, {}, true}; }

    bool isStatus(int code) const { return kind == reply::Failure::BadResponse && status == code; }
};

// The message a failed download shows: by kind and status, a 400 with its "detail" text.
QString friendlyDocumentError(const DocumentFailure& failure);

// The document opener's own HTTP client: not the shared ApiClient, because it fetches files and raw bytes
// rather than JSON envelopes, with time-outs of its own. Each call makes a network manager of its own and
// sends one header, "Authorization: Bearer <token>" (and a content type with a body); every status outside
// 2xx is a failure. Redirects are followed only on the same origin, so the token never leaves it.
class DocumentClient {
public:
    struct Timeouts {
        std::chrono::milliseconds connect;
        std::chrono::milliseconds send;
        std::chrono::milliseconds receive;
    };
    // Downloads: connect 8 s, receive 30 s, no send time-out to speak of.
    static constexpr Timeouts kDownload{std::chrono::seconds(8), std::chrono::hours(24), std::chrono::seconds(30)};
    // Rendered previews: as downloads, but the server may think for 60 s.
    static constexpr Timeouts kPreview{std::chrono::seconds(8), std::chrono::hours(24), std::chrono::seconds(60)};
    // Bytes of a refused reply kept for its message.
    static constexpr qsizetype kMaxRefusalBytes = 64 * 1024;
    // Largest preview held in memory.
    static constexpr qsizetype kMaxPreviewBytes = 512 * 1024 * 1024;

    // The address of path below base: the path is appended as text, never resolved, so it cannot name
    // another host; a "." or ".." segment (even percent-encoded) gives nothing.
    static std::optional<QUrl> urlFor(const QUrl& base, const QString& path);

    // GET path into the file at target, which is replaced only when the whole reply arrived.
    static QCoro::Task<std::optional<DocumentFailure>> download(QUrl base, QString token, QString path, QString target,
                                                                Timeouts timeouts = kDownload);
    // POST path with body as JSON; the reply's bytes.
    static QCoro::Task<std::variant<QByteArray, DocumentFailure>> postJson(QUrl base, QString token, QString path,
                                                                           Json body, Timeouts timeouts = kPreview);
};

}  // namespace zorvi
