/*
 * Computes what the permission screens show, allow and send, without keeping state of its own. The
 * catalogue is first regrouped by buildUiGroups; the edit functions then derive a new working list
 * from those groups and the caller's scope. planPermissionSave turns the difference between held
 * and working codes into grants and revokes, and heldAfterSave works out the outcome from what was
 * applied. ScopeDraft is the separate, mutable state of a scope edit, checked against the stored
 * scope by isScopeUnchanged.
 */
#include "shells/staff/data/admin/permission_rules.h"

#include <QHash>
#include <algorithm>
#include <limits>

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// One table row. The views point at string literals, so the table needs no allocation and can be
// constexpr.
struct GroupedCode {
    QLatin1StringView code;
    QLatin1StringView group;
};

// The known codes and their display groups; the order also ranks the codes inside a group.
constexpr GroupedCode kGroupedCodes[] = {
    {QLatin1StringView("class_teacher.assignments"), QLatin1StringView("class_teacher")},
    {QLatin1StringView("document.manage"), kSchoolSettingsGroup},
    {QLatin1StringView("lesson_plan.supervision"), QLatin1StringView("lesson_plan")},
    {QLatin1StringView("result.assessment"), QLatin1StringView("result")},
    {QLatin1StringView("school.settings"), kSchoolSettingsGroup},
    {QLatin1StringView("accounts.manage"), QLatin1StringView("accounts")},
    {QLatin1StringView("account.edit"), QLatin1StringView("accounts")},
    {QLatin1StringView("appraisal.factor.edit"), QLatin1StringView("appraisal")},
    {QLatin1StringView("appraisal.create"), QLatin1StringView("appraisal")},
    {QLatin1StringView("attendance.manage"), QLatin1StringView("attendance")},
    {QLatin1StringView("attendance.edit"), QLatin1StringView("attendance")},
    {QLatin1StringView("lesson_plan.bulkdownload"), QLatin1StringView("lesson_plan")},
    {QLatin1StringView("fee.manage"), QLatin1StringView("fee")},
    {QLatin1StringView("fee.edit"), QLatin1StringView("fee")},
    {QLatin1StringView("lesson_plan.manage"), QLatin1StringView("lesson_plan")},
    {QLatin1StringView("parent.manage"), QLatin1StringView("parent")},
    {QLatin1StringView("parent.edit"), QLatin1StringView("parent")},
    {QLatin1StringView("staff.manage"), QLatin1StringView("staff")},
    {QLatin1StringView("staff.edit"), QLatin1StringView("staff")},
    {QLatin1StringView("student.manage"), QLatin1StringView("student")},
    {QLatin1StringView("student.edit"), QLatin1StringView("student")},
    {QLatin1StringView("result.manage"), QLatin1StringView("result")},
    {QLatin1StringView("result.edit"), QLatin1StringView("result")},
    {QLatin1StringView("cbt.manage"), QLatin1StringView("cbt")},
    {QLatin1StringView("cbt.edit"), QLatin1StringView("cbt")},
    {QLatin1StringView("report_card.stage1"), QLatin1StringView("report_card")},
    {QLatin1StringView("report_card.stage2"), QLatin1StringView("report_card")},
};

// Modules whose codes the table does not know join "School Settings".
bool joinsSchoolSettings(const QString& module) {
    return module == "settings"_L1 || module == "class_teacher"_L1 || module == "document"_L1;
}

// The largest int, so that codes outside the table sort after every ranked one.
constexpr int kUnranked = std::numeric_limits<int>::max();

// The rank is also the index into the table, which groupOf uses to look up the group.
int rankOf(const QString& code) {
    for (int i = 0; i < int(std::size(kGroupedCodes)); ++i) {
        if (kGroupedCodes[i].code == code) {
            return i;
        }
    }
    return kUnranked;
}

QString groupOf(const QString& code, const QString& module) {
    // The table goes before the module rule: "class_teacher.assignments" gets the group
    // "class_teacher", while an unlisted code of that module joins "School Settings".
    const int rank = rankOf(code);
    if (rank != kUnranked) {
        return QString(kGroupedCodes[rank].group);
    }
    // A module already named "School Settings" falls through and keeps its name, so regrouping a
    // finished result is stable.
    return joinsSchoolSettings(module) ? QString(kSchoolSettingsGroup) : module;
}

void addOnce(QStringList& set, const QString& code) {
    if (!set.contains(code)) {
        set.append(code);
    }
}

}  // namespace

bool isHiddenPermission(const QString& code) {
    return code.startsWith("push."_L1) || code.startsWith("auth."_L1) || code == "document.parent_student.list"_L1 ||
           code == "document.staff.list"_L1;
}

QList<PermissionModule> buildUiGroups(const QList<PermissionModule>& modules) {
    QList<PermissionModule> groups;
    // Maps a group's name to its position in groups. The positions hold only while groups are
    // appended; the sort below makes them stale.
    QHash<QString, qsizetype> indexOf;
    for (const PermissionModule& module : modules) {
        for (const PermissionLeaf& leaf : module.permissions) {
            if (isHiddenPermission(leaf.name)) {
                continue;
            }
            const QString group = groupOf(leaf.name, module.module);
            auto found = indexOf.constFind(group);
            if (found == indexOf.cend()) {
                // The size is read before the append, so it is the new group's index. A group is
                // created at its first visible leaf, so a module with only hidden codes leaves no
                // empty group.
                found = indexOf.insert(group, groups.size());
                groups.append(PermissionModule{group, {}});
            }
            groups[*found].permissions.append(leaf);
        }
    }
    // Group names are unique by now, so an unstable sort cannot change the result.
    std::sort(groups.begin(), groups.end(), [](const PermissionModule& a, const PermissionModule& b) {
        const bool aFirst = a.module == kSchoolSettingsGroup;
        const bool bFirst = b.module == kSchoolSettingsGroup;
        if (aFirst != bFirst) {
            return aFirst;
        }
        return a.module < b.module;
    });
    for (PermissionModule& group : groups) {
        // In "fee", "fee.manage" (rank 12) comes before "fee.edit" (13), and unlisted codes follow
        // by name. Equal known ranks mean the same code, which the comparison must report as
        // equal; the stable sort then keeps catalogue order.
        std::stable_sort(group.permissions.begin(), group.permissions.end(),
                         [](const PermissionLeaf& a, const PermissionLeaf& b) {
                             const int rankA = rankOf(a.name);
                             const int rankB = rankOf(b.name);
                             if (rankA != rankB) {
                                 return rankA < rankB;
                             }
                             return rankA == kUnranked && a.name < b.name;
                         });
    }
    return groups;
}

QStringList codesOf(const PermissionModule& group) {
    QStringList codes;
    for (const PermissionLeaf& leaf : group.permissions) {
        codes.append(leaf.name);
    }
    return codes;
}

QStringList codesOf(const QList<PermissionModule>& groups) {
    QStringList codes;
    for (const PermissionModule& group : groups) {
        codes.append(codesOf(group));
    }
    return codes;
}

QStringList uniqueCodes(const QStringList& codes) {
    QStringList unique;
    for (const QString& code : codes) {
        addOnce(unique, code);
    }
    return unique;
}

bool mayGrantCode(const std::optional<QStringList>& callerScope, const QString& code) {
    // No scope allows everything, whereas a present but empty scope would allow nothing.
    return !callerScope || callerScope->contains(code);
}

// Held [A, B] and working [B, C] give the grant C and the revoke A. Revokes are not filtered by
// the caller's scope, so codes outside it must stay in working; clearedCodes and withGroup leave
// them there.
PermissionChanges planPermissionSave(const std::optional<QStringList>& callerScope, bool isSelf,
                                     const QStringList& held, const QStringList& working) {
    PermissionChanges changes;
    for (const QString& code : working) {
        if (!held.contains(code) && !isSelf && mayGrantCode(callerScope, code)) {
            addOnce(changes.grants, code);
        }
    }
    for (const QString& code : held) {
        if (!working.contains(code)) {
            addOnce(changes.revokes, code);
        }
    }
    return changes;
}

// With held [A, B] and working [B, C], a save that revoked A but skipped C gives [B]. Had A been
// skipped too, the result would be [B, A], since kept codes that working dropped go last.
QStringList heldAfterSave(const QStringList& held, const QStringList& working, const QStringList& granted,
                          const QStringList& revoked) {
    QStringList now;
    for (const QString& code : working) {
        if ((held.contains(code) && !revoked.contains(code)) || granted.contains(code)) {
            addOnce(now, code);
        }
    }
    for (const QString& code : held) {
        if (!working.contains(code) && !revoked.contains(code)) {
            addOnce(now, code);
        }
    }
    return now;
}

QStringList withAllGrantable(const QStringList& working, const QList<PermissionModule>& groups,
                             const std::optional<QStringList>& callerScope) {
    QStringList next = working;
    // Hidden codes are not checked here; they stay out because buildUiGroups has already removed
    // them from the groups.
    for (const QString& code : codesOf(groups)) {
        if (mayGrantCode(callerScope, code)) {
            addOnce(next, code);
        }
    }
    return next;
}

QStringList clearedCodes(const QStringList& working, const std::optional<QStringList>& callerScope) {
    // An unrestricted clear also drops hidden codes. For a caller limited to "fee.edit", working
    // ["fee.edit", "staff.edit"] becomes ["staff.edit"].
    if (!callerScope) {
        return {};
    }
    QStringList kept;
    for (const QString& code : working) {
        if (!callerScope->contains(code)) {
            kept.append(code);
        }
    }
    return kept;
}

QStringList withGroup(const QStringList& working, const PermissionModule& group, bool ticked,
                      const std::optional<QStringList>& callerScope, bool isSelf) {
    // Only ticking is refused for the signed-in member; unticking goes on, so they can still give
    // up codes.
    if (ticked && isSelf) {
        return working;
    }
    QStringList next = working;
    for (const QString& code : codesOf(group)) {
        if (!mayGrantCode(callerScope, code)) {
            continue;
        }
        if (ticked) {
            addOnce(next, code);
        } else {
            next.removeAll(code);
        }
    }
    return next;
}

// Counts entries of codes, so a repeated code counts each time. Callers that compare sizes must
// allow for that.
int countIn(const QStringList& set, const QStringList& codes) {
    return int(std::count_if(codes.cbegin(), codes.cend(), [&set](const QString& code) { return set.contains(code); }));
}

bool isScopeUnchanged(const std::optional<QStringList>& current, const QStringList& pending) {
    // Repeats must go before the size test: [A, B] against [A, A] would otherwise match, with two
    // entries each and both of the second list found in the first.
    const QStringList now = uniqueCodes(current.value_or(QStringList()));
    const QStringList next = uniqueCodes(pending);
    // An empty list means unrestricted, so it equals only another empty one and never a limited
    // scope.
    if (now.isEmpty() || next.isEmpty()) {
        return now.isEmpty() && next.isEmpty();
    }
    return now.size() == next.size() && countIn(now, next) == next.size();
}

ScopeDraft ScopeDraft::from(const QStringList& initialScope) {
    const QStringList scope = uniqueCodes(initialScope);
    // Limited follows from the codes: an empty initial scope opens the draft as unrestricted.
    return ScopeDraft{scope, !scope.isEmpty()};
}

void ScopeDraft::setLimited(bool on) {
    // Switching on adds no codes, so a draft with an empty scope cannot be saved until one is
    // chosen.
    limited = on;
    if (!on) {
        scope.clear();
    }
}

void ScopeDraft::setCode(const QString& code, bool on) {
    if (on) {
        addOnce(scope, code);
    } else {
        scope.removeAll(code);
    }
}

void ScopeDraft::toggleGroup(const PermissionModule& group) {
    // Decided once before the loop, because setCode changes the scope that tickOf reads. With two
    // of three codes chosen the group is Some, so the third is added.
    const bool allIn = tickOf(group) == GroupTick::All;
    for (const QString& code : codesOf(group)) {
        setCode(code, !allIn);
    }
}

GroupTick ScopeDraft::tickOf(const PermissionModule& group) const {
    const QStringList codes = codesOf(group);
    const int chosen = countIn(scope, codes);
    // Tested first so that a group without codes is None; comparing 0 with its size of 0 would
    // give All.
    if (chosen == 0) {
        return GroupTick::None;
    }
    return chosen == codes.size() ? GroupTick::All : GroupTick::Some;
}

}  // namespace zorvi
