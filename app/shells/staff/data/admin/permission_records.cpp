/*
 * Turns the JSON replies of permission administration into plain records. The fromJson methods
 * fetch single values through the small helpers below, which map a missing or unusable value to a
 * default. These in turn rest on permissionInteger and permissionCodeList, the two conversions
 * that other code can also call. No state is kept between calls.
 */
#include "shells/staff/data/admin/permission_records.h"

#include "core/format/json_fields.h"
#include "core/format/text_format.h"
#include "shells/staff/data/staff_json.h"

namespace zorvi {

namespace {

// Lets a missing or non-object "staff" run through the same reader as a real one. Being a named
// constant, it can be bound by reference beside the found value.
const Json kNoObject = Json::object();

// True for the JSON true and the number 1.
bool trueOrOne(const Json& json, std::string_view key) {
    const Json* value = presentField(json, key);
    if (!value) {
        return false;
    }
    // Text and other numbers count as false: 1.0 is true, but "1" and 2 are not.
    return value->is_boolean() ? value->get<bool>() : value->is_number() && value->get<double>() == 1;
}

std::optional<qint64> integerAt(const Json& json, std::string_view key) {
    const Json* value = presentField(json, key);
    return value ? permissionInteger(*value) : std::nullopt;
}

QStringList codesAt(const Json& json, std::string_view key) {
    const Json* value = presentField(json, key);
    return value ? permissionCodeList(*value).value_or(QStringList()) : QStringList();
}

// A scope that names no code is no limit.
std::optional<QStringList> scopeAt(const Json& json, std::string_view key) {
    const Json* value = presentField(json, key);
    std::optional<QStringList> codes = value ? permissionCodeList(*value) : std::nullopt;
    // Keeps the rule that a present scope has at least one code, on which isScopedManager relies.
    // The check comes after blanks are dropped, so [null, " "] also means unrestricted.
    if (codes && codes->isEmpty()) {
        return std::nullopt;
    }
    return codes;
}

}  // namespace

std::optional<qint64> permissionInteger(const Json& value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_number()) {
        return truncatedJsonNumber(value);
    }
    // Unlike the number 12.5, which is cut to 12, the text "12.5" gives none; so do empty text and
    // a value outside the 64-bit range.
    bool ok = false;
    const qint64 parsed = jsonValueAsText(value).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

std::optional<QStringList> permissionCodeList(const Json& value) {
    if (!value.is_array()) {
        return std::nullopt;
    }
    QStringList codes;
    for (const Json& item : value) {
        if (item.is_null()) {
            continue;
        }
        const QString code = jsonValueAsText(item).trimmed();
        if (!code.isEmpty()) {
            codes.append(code);
        }
    }
    return codes;
}

PermissionLeaf PermissionLeaf::fromJson(const Json& json) {
    return PermissionLeaf{integerAt(json, "id").value_or(0), fieldText(json, "name"), fieldText(json, "description")};
}

PermissionModule PermissionModule::fromJson(const Json& json) {
    return PermissionModule{fieldText(json, "module"),
                            recordsUnder<PermissionLeaf>(json, "permissions")};
}

PermissionCatalogue PermissionCatalogue::fromJson(const Json& json) {
    PermissionCatalogue catalogue;
    catalogue.modules = recordsUnder<PermissionModule>(json, "modules");
    // Tests for presence, not for a value above zero, so a count of 0 sent by the server stands.
    // Without one, modules of 3 and 4 leaves give 7.
    if (const std::optional<qint64> count = integerAt(json, "count")) {
        catalogue.count = *count;
    } else {
        for (const PermissionModule& module : catalogue.modules) {
            catalogue.count += module.permissions.size();
        }
    }
    return catalogue;
}

PermissionStaff PermissionStaff::fromJson(const Json& json) {
    return PermissionStaff{integerAt(json, "id").value_or(0), fieldText(json, "full_name"),
                           fieldText(json, "phone_number"), fieldText(json, "role_title"),
                           trueOrOne(json, "active_status")};
}

bool StaffPermissionsSnapshot::isScopedManager() const {
    return permissions.contains(QString(kPermissionAssignCode)) && grantableScope.has_value();
}

StaffPermissionsSnapshot StaffPermissionsSnapshot::fromJson(const Json& json) {
    const Json* staff = presentField(json, "staff");
    return StaffPermissionsSnapshot{PermissionStaff::fromJson(staff && staff->is_object() ? *staff : kNoObject),
                                    codesAt(json, "permissions"), trueOrOne(json, "is_bypass_role"),
                                    scopeAt(json, "grantable_scope")};
}

// The count stays optional, so a reply without one can be told from a reply that reports 0.
PermissionMutationResult PermissionMutationResult::fromJson(const Json& json, std::string_view countKey) {
    return PermissionMutationResult{integerAt(json, countKey), codesAt(json, "skipped"), fieldText(json, "message")};
}

PermissionScopeResult PermissionScopeResult::fromJson(const Json& json) {
    return PermissionScopeResult{scopeAt(json, "grantable_scope"), fieldText(json, "message")};
}

}  // namespace zorvi
