#pragma once

// The records of the server's permission administration: the catalogue of grantable codes, one staff member's
// permissions with their grantable scope, and the replies of grants, revokes and scope changes. Every reader is
// lenient (a missing key or a value of another type gives the documented default), so a reply is refused only
// when it is not an object of the expected shape at all.

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace zorvi {

using Json = nlohmann::ordered_json;

// The code that makes its holder a permission manager.
inline constexpr QLatin1StringView kPermissionAssignCode{"permission.assign"};

// A number's integer value (a fraction cut towards zero), or the integer its text spells; none for null, for
// other values and for a text that is not an integer.
std::optional<qint64> permissionInteger(const Json& value);

// The codes of a JSON list: every non-null element as text, trimmed, empty ones left out; order and repeats
// kept. A value that is not a list gives none.
std::optional<QStringList> permissionCodeList(const Json& value);

struct PermissionLeaf {
    qint64 id = 0;
    QString name;  // the permission code
    QString description;

    static PermissionLeaf fromJson(const Json& json);
    bool operator==(const PermissionLeaf&) const = default;
};

struct PermissionModule {
    QString module;
    QList<PermissionLeaf> permissions;

    static PermissionModule fromJson(const Json& json);
    bool operator==(const PermissionModule&) const = default;
};

struct PermissionCatalogue {
    qint64 count = 0;  // the server's "count", else the number of leaves
    QList<PermissionModule> modules;

    static PermissionCatalogue fromJson(const Json& json);
    bool operator==(const PermissionCatalogue&) const = default;
};

// The "staff" object of a snapshot. The screens name members from their own staff list, not from this.
struct PermissionStaff {
    qint64 id = 0;
    QString fullName;
    QString phoneNumber;
    QString roleTitle;
    bool isActive = false;

    static PermissionStaff fromJson(const Json& json);
    bool operator==(const PermissionStaff&) const = default;
};

struct StaffPermissionsSnapshot {
    PermissionStaff staff;
    QStringList permissions;
    bool isBypassRole = false;                  // the role holds every permission (the proprietor)
    std::optional<QStringList> grantableScope;  // none: unrestricted; never an empty list

    // Holds "permission.assign" and has a limited scope.
    bool isScopedManager() const;

    static StaffPermissionsSnapshot fromJson(const Json& json);
    bool operator==(const StaffPermissionsSnapshot&) const = default;
};

struct PermissionMutationResult {
    std::optional<qint64> count;  // "granted" or "revoked"
    QStringList skipped;          // codes the server did not apply
    QString message;

    // countKey: "granted" or "revoked".
    static PermissionMutationResult fromJson(const Json& json, std::string_view countKey);
    bool operator==(const PermissionMutationResult&) const = default;
};

struct PermissionScopeResult {
    std::optional<QStringList> grantableScope;
    QString message;

    static PermissionScopeResult fromJson(const Json& json);
    bool operator==(const PermissionScopeResult&) const = default;
};

}  // namespace zorvi
