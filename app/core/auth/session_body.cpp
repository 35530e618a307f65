/*
 * Turns a sign-in reply into a SessionBody or into the message for the user. Token, shell and a
 * positive user id are required and checked in that order, so the first one missing decides the
 * message. The other fields are optional and fall back to empty, false or no value. Children go
 * through parseChild one at a time.
 */
#include "core/auth/session_body.h"

#include "core/auth/auth_json.h"
#include "core/format/json_fields.h"
#include "core/format/text_format.h"

namespace zorvi {

std::optional<Json> SessionBody::parseChild(const Json& child) {
    if (!child.is_object()) {
        return std::nullopt;
    }
    const Json* id = presentField(child, "id");
    if (!id) {
        // The second name is tried only when "id" is not present. An "id" such as "abc" rejects
        // the child even if "student_id" is good.
        id = presentField(child, "student_id");
    }
    const std::optional<qint64> number = id ? authjson::wholeNumber(*id) : std::nullopt;
    if (!number) {
        return std::nullopt;
    }
    const Json* name = presentField(child, "name");
    if (!name) {
        name = presentField(child, "student_name");
    }
    const Json* className = presentField(child, "class_name");

    // Starts from a copy, so fields not named here survive. The three set below then exist in
    // every accepted child, with empty text where the reply had none.
    Json out = child;
    out["id"] = *number;
    out["name"] = name ? jsonValueAsText(*name).toStdString() : std::string();
    out["class_name"] = className ? jsonValueAsText(*className).toStdString() : std::string();
    return out;
}

std::variant<SessionBody, QString> SessionBody::parse(const Json& reply) {
    if (!reply.is_object()) {
        return kIncompleteSession.toString();
    }
    SessionBody body;
    const Json* token = presentField(reply, "token");
    const Json* shell = presentField(reply, "shell");
    body.token = token ? jsonValueAsText(*token) : QString();
    body.shell = shell ? jsonValueAsText(*shell) : QString();
    if (body.token.isEmpty() || body.shell.isEmpty()) {
        return kIncompleteSession.toString();
    }

    const std::optional<qint64> userId = authjson::wholeNumberAt(reply, "user_id");
    // Zero and negative ids are refused here, while staff_id and parent_id below are taken without
    // a range check.
    if (!userId || *userId <= 0) {
        return kNoUserId.toString();
    }
    body.userId = *userId;

    body.role = authjson::trimmedTextAt(reply, "role");
    body.displayName = authjson::trimmedTextAt(reply, "display_name");
    body.schoolPhone = authjson::trimmedTextAt(reply, "school_phone");
    body.mustChangePassword = authjson::flagAt(reply, "must_change_password");
    body.fullAccess = authjson::flagAt(reply, "full_access");

    if (const Json* children = presentField(reply, "children"); children && children->is_array()) {
        for (const Json& child : *children) {
            // A child without a usable id is left out, and the rest of the session is still
            // accepted.
            if (auto parsed = parseChild(child)) {
                body.children.append(std::move(*parsed));
            }
        }
    }
    const Json* shells = presentField(reply, "accessible_shells");
    body.accessibleShells = shells ? authjson::textList(*shells, false) : QStringList();
    const Json* permissions = presentField(reply, "permissions");
    body.permissions = permissions ? authjson::textList(*permissions, true) : QStringList();
    body.staffId = authjson::wholeNumberAt(reply, "staff_id");
    body.parentId = authjson::wholeNumberAt(reply, "parent_id");
    return body;
}

}  // namespace zorvi
