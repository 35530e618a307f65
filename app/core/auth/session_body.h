#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

namespace zorvi {

using Json = nlohmann::ordered_json;

// The session that "/app-login" and "/switch-shell" return at the top level of their reply.
struct SessionBody {
    QString token;
    QString shell;
    qint64 userId = 0;
    std::optional<QString> role;
    std::optional<QString> displayName;
    std::optional<QString> schoolPhone;
    bool mustChangePassword = false;
    QList<Json> children;  // each with "id" as a number and "name" and "class_name" as texts
    QStringList accessibleShells;
    QStringList permissions;
    bool fullAccess = false;
    std::optional<qint64> staffId;
    std::optional<qint64> parentId;

    static constexpr QStringView kIncompleteSession = u"Server returned an incomplete session.";
    static constexpr QStringView kNoUserId = u"Server did not return a user id.";

    // The session, or the message that says why the reply cannot be accepted.
    static std::variant<SessionBody, QString> parse(const Json& reply);

    // One child of a parent account; nothing when it carries no whole-number id.
    static std::optional<Json> parseChild(const Json& child);
};

}  // namespace zorvi
