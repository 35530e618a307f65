#pragma once

// The client-side rules of the permission screens, as plain functions over code lists: which codes are
// never offered, how the catalogue is regrouped for display, what the caller may grant, what a save sends
// and when a scope edit changes nothing. Code lists are ordered sets (first-seen order, no repeats); the order
// decides the order in which codes are sent.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "shells/staff/data/admin/permission_records.h"

namespace zorvi {

// The display group every settings-like code joins, listed first.
inline constexpr QLatin1StringView kSchoolSettingsGroup{"School Settings"};

// Codes that are never shown or offered: "push." and "auth." codes and the two document list codes.
bool isHiddenPermission(const QString& code);

// The catalogue regrouped for display: known codes by the fixed code-to-group table, other codes by their
// module ("settings", "class_teacher" and "document" join "School Settings"), else under their module's
// name; "School Settings" first, then the other groups by name; inside a group the table's order, then the
// codes it does not know by name. Hidden codes are left out. Applied to its own result it changes nothing.
QList<PermissionModule> buildUiGroups(const QList<PermissionModule>& modules);

// Every code of the groups, in their order.
QStringList codesOf(const QList<PermissionModule>& groups);
QStringList codesOf(const PermissionModule& group);

// The list without repeats, first occurrence kept.
QStringList uniqueCodes(const QStringList& codes);

// Whether a caller with this grantable scope (none: unrestricted) may grant the code.
bool mayGrantCode(const std::optional<QStringList>& callerScope, const QString& code);

// What a permission save sends: grants (in working order), then revokes (in held order). The signed-in member
// sends no grants; a scoped caller grants only inside the scope.
struct PermissionChanges {
    QStringList grants;
    QStringList revokes;

    bool isEmpty() const { return grants.isEmpty() && revokes.isEmpty(); }
    bool operator==(const PermissionChanges&) const = default;
};
PermissionChanges planPermissionSave(const std::optional<QStringList>& callerScope, bool isSelf,
                                     const QStringList& held, const QStringList& working);

// What the member holds after a save in which the server applied these grants and revokes: the working codes
// that were held or granted (in working order), then the held codes it did not revoke that the working set
// had dropped. Codes the server skipped, or that were not sent, stay as they were.
QStringList heldAfterSave(const QStringList& held, const QStringList& working, const QStringList& granted,
                          const QStringList& revoked);

// "Select all modules": adds every shown code the caller may grant. Codes already in the working set stay,
// hidden ones and those outside the caller's scope included, so the button never revokes anything.
QStringList withAllGrantable(const QStringList& working, const QList<PermissionModule>& groups,
                             const std::optional<QStringList>& callerScope);
// "Clear": everything for an unrestricted caller, otherwise only the codes inside the caller's scope.
QStringList clearedCodes(const QStringList& working, const std::optional<QStringList>& callerScope);
// A group's box: ticking adds the group's grantable codes (nothing for the signed-in member), unticking
// removes them.
QStringList withGroup(const QStringList& working, const PermissionModule& group, bool ticked,
                      const std::optional<QStringList>& callerScope, bool isSelf);

// How many of the codes the set holds.
int countIn(const QStringList& set, const QStringList& codes);

// A scope edit that changes nothing: both unrestricted, or both limited to the same codes in any order.
bool isScopeUnchanged(const std::optional<QStringList>& current, const QStringList& pending);

// The three states of a group's box in the scope editor.
enum class GroupTick { None, Some, All };

// The scope editor's choice while it is open: unrestricted, or limited to the chosen codes. Codes of the
// initial scope that no group offers stay chosen.
struct ScopeDraft {
    QStringList scope;
    bool limited = false;

    static ScopeDraft from(const QStringList& initialScope);
    // Going back to unrestricted forgets the chosen codes.
    void setLimited(bool on);
    void setCode(const QString& code, bool on);
    // All of the group's codes chosen: removes them all; otherwise adds them all.
    void toggleGroup(const PermissionModule& group);
    GroupTick tickOf(const PermissionModule& group) const;
    bool canSave() const { return !limited || !scope.isEmpty(); }
    // What "Save scope" returns: the chosen codes, or an empty list for unrestricted.
    QStringList result() const { return limited ? scope : QStringList(); }

    bool operator==(const ScopeDraft&) const = default;
};

}  // namespace zorvi
