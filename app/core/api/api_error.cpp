#include "core/api/api_error.h"

namespace zorvi {

const QString& ApiError::message() const {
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
    const TransportError* transport = error.asTransportError();
    return transport && !transport->notSent;
}

ApiError asWriteFailure(ApiError error) {
    const TransportError* transport = error.asTransportError();
    if (!mayHaveBeenApplied(error) || transport->message.endsWith(kWriteMayHaveBeenMade)) {
        return error;
    }
    const QString message = transport->message.isEmpty() ? kWriteMayHaveBeenMade.toString()
                                                         : transport->message + u' ' + kWriteMayHaveBeenMade;
    return TransportError{message, false};
}

QString withoutWriteWarning(const ApiError& error) {
    QString message = error.message();
    if (mayHaveBeenApplied(error) && message.endsWith(kWriteMayHaveBeenMade)) {
        message.chop(kWriteMayHaveBeenMade.size());
        return message.trimmed();
    }
    return message;
}

}  // namespace zorvi
