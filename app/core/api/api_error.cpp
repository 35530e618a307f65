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

}  // namespace zorvi
