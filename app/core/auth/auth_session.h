#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/auth/app_mode.h"

namespace zorvi {

using Json = nlohmann::ordered_json;

// The signed-in session as the application sees it, restored from secure storage.
// Default-constructed it is the signed-out session.
struct AuthSession {
    std::optional<QString> token;
    std::optional<QString> shell;  // "staff", "parent", "proprietor" or "student"
    std::optional<QString> phone;
    std::optional<QString> name;
    QStringList accessibleShells;
    std::optional<qint64> identityId;  // the "user_id" carried in the token
    QList<Json> children;              // objects with at least "id" (number), "name" and "class_name"
    std::optional<QString> roleCode;
    QStringList permissions;
    bool fullAccess = false;
    bool mustChangePassword = false;
    std::optional<QString> schoolPhone;

    bool isLoggedIn() const;
    bool isStudent() const;
    // The signed-in staff member's id: the identity, only in the shell "staff" exactly.
    std::optional<qint64> staffId() const;
    // Full access grants every code, the empty one included.
    bool hasPermission(const QString& code) const;

    // The mode of a settled session (student mode aside).
    AppMode appMode() const;
    // The permission gate of staff and proprietor features: only those shells (trimmed, any case) with
    // a token, and never for an empty code.
    bool grantsPermission(const QString& code) const;

    bool operator==(const AuthSession&) const = default;
};

}  // namespace zorvi
