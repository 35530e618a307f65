/*
 * Answers from the kind of error held what its message is, whether to retry, and whether a failed
 * write may still have taken effect. That last answer also decides when a warning is added to a
 * message and when it is taken off again.
 */
#include "core/api/api_error.h"

namespace zorvi {

using namespace Qt::StringLiterals;

const QString& ApiError::message() const {
    // The reference points into this error and must not outlive it.
    return std::visit([](const auto& kind) -> const QString& { return kind.message; }, m_kind);
}

std::optional<int> ApiError::statusCode() const {
    const ServerRejection* rejection = asServerRejection();
    return rejection ? rejection->statusCode : std::nullopt;
}

bool isRetryable(const ApiError& error) {
    if (error.isTransportError()) {
        return true;
    }
    if (const ServerRejection* rejection = error.asServerRejection()) {
        const int code = rejection->statusCode.value_or(0);
        return code == 401 || code >= 500;
    }
    return false;
}

bool mayHaveBeenApplied(const ApiError& error) {
    if (const TransportError* transport = error.asTransportError()) {
        return !transport->notSent;
    }
    const int code = error.statusCode().value_or(0);
    // 503 is left out: it can be retried, yet does not count as possibly applied.
    return code == 500 || code == 502 || code == 504;
}

ApiError asWriteFailure(ApiError error, QStringView warning) {
    const QString& said = error.message();
    // The second test keeps a repeated call from adding the warning twice.
    if (!mayHaveBeenApplied(error) || said.endsWith(warning)) {
        return error;
    }
    QString message = said.trimmed();
    if (!message.isEmpty()) {
        // A server's words may end without a stop.
        const bool stopped = message.endsWith(u'.') || message.endsWith(u'!') || message.endsWith(u'?');
        message += stopped ? u" "_s : u". "_s;
    }
    message += warning;
    if (const ServerRejection* rejection = error.asServerRejection()) {
        return ServerRejection{message, rejection->statusCode, rejection->body};
    }
    // Only a transport failure with `notSent` false gets here, so the flag keeps its value.
    return TransportError{message, false};
}

QString withoutWriteWarning(const ApiError& error) {
    QString message = error.message();
    if (mayHaveBeenApplied(error) && message.endsWith(kWriteMayHaveBeenMade)) {
        message.chop(kWriteMayHaveBeenMade.size());
        // A full stop put in before the warning stays: "Failed" comes back as "Failed."
        return message.trimmed();
    }
    return message;
}

}  // namespace zorvi
