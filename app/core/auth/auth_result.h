#pragma once

#include <QString>
#include <optional>

#include "core/api/api_error.h"

namespace zorvi {

// The outcome of a sign-in, password change or shell switch.
struct AuthResult {
    bool ok = false;
    QString message;  // a fixed success text, or the failure message
    std::optional<QString> token;
    std::optional<QString> shell;
    std::optional<QString> role;
    std::optional<qint64> userId;
    std::optional<qint64> staffId;
    std::optional<qint64> parentId;
    std::optional<QString> name;
    std::optional<QString> schoolPhone;
    bool isProprietorPhone = false;  // a failed sign-in used the proprietor's phone number
    std::optional<ApiError> error;   // the client error behind a failure

    static AuthResult failure(ApiError error) {
        AuthResult result;
        result.message = error.message();
        result.error = std::move(error);
        return result;
    }

    static AuthResult loginFailure(ApiError error, bool isProprietorPhone) {
        AuthResult result = failure(std::move(error));
        result.isProprietorPhone = isProprietorPhone;
        return result;
    }

    // A failure of our own, with no client error behind it.
    static AuthResult rejected(QString message) {
        AuthResult result;
        result.message = std::move(message);
        return result;
    }
};

}  // namespace zorvi
