/*
 * Answers permission questions from a table of rules. makeGate wraps a GateRule in a provider that
 * runs gatePasses, which tries the session condition, full access, the codes and then other gates,
 * and stops at the first answer. Reads go through ref.watch, so a gate depends on what its last
 * run actually read. Combined gates hold plain pointers to other providers, which must outlive
 * them; the ones in the table are namespace-scope constants.
 */
#include "shells/staff/data/staff_gates.h"

#include <utility>

#include "core/auth/auth_providers.h"
#include "shells/staff/data/subject_providers.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

using Session = GateRule::Session;

// What a rule's session condition needs of the session: whether it holds, and full access.
struct SessionGrant {
    bool accepted = false;
    bool fullAccess = false;
    bool operator==(const SessionGrant&) const = default;
};

// A value that carries an error is refused like a missing one, even if a session is still there.
// Full access is reported just for an accepted session, so it cannot get round the shell
// condition.
SessionGrant grantOf(Session condition, const AsyncValue<AuthSession>& value) {
    if (!value.hasValue() || value.hasError()) {
        return {};
    }
    const AuthSession& session = value.value();
    // Loaded accepts the session without looking at its token or shell.
    const bool accepted = condition == Session::Loaded || isStaffOrProprietorSession(session);
    return {accepted, accepted && session.fullAccess};
}

// The session condition stays Any, so gatePasses does not look at full access itself and leaves
// that to hasPermissionProvider.
Provider<bool> anyCode(QStringList codes) {
    return makeGate({.codes = std::move(codes)});
}

Provider<bool> staffShell(QStringList codes) {
    return makeGate({.session = Session::StaffOrProprietor, .codes = std::move(codes)});
}

// The list keeps addresses, not copies, so pass providers of static lifetime and no temporaries.
Provider<bool> anyGate(QList<const Provider<bool>*> gates) {
    return makeGate({.gates = std::move(gates)});
}

Provider<bool> loadedSession(QStringList codes) {
    return makeGate({.session = Session::Loaded, .codes = std::move(codes)});
}

}  // namespace

bool isStaffOrProprietorSession(const AuthSession& session) {
    return session.isLoggedIn() && (session.shell == u"staff"_s || session.shell == u"proprietor"_s);
}

bool gatePasses(Ref& ref, const GateRule& rule) {
    if (rule.session != Session::Any) {
        // Watches the small grant drawn from the session rather than the session itself, since
        // these two flags are all the rule needs. The condition is captured by value because the
        // selector may outlive this call.
        const SessionGrant grant = ref.watch(
            authSessionProvider, [condition = rule.session](const AsyncValue<AuthSession>& session) {
                return grantOf(condition, session);
            });
        // Refused before any code is tried, so a permission cannot make up for the wrong session.
        if (!grant.accepted) {
            return false;
        }
        // Full access settles the gate here, and no code or other gate is watched.
        if (grant.fullAccess) {
            return true;
        }
    }
    // Only what is read is watched: a later code matters only while the earlier ones are false.
    for (const QString& code : rule.codes) {
        if (ref.watch(hasPermissionProvider(code))) {
            return true;
        }
    }
    for (const Provider<bool>* gate : rule.gates) {
        if (ref.watch(*gate)) {
            return true;
        }
    }
    // A rule with no codes and no gates can therefore pass through full access alone.
    return false;
}

// The provider owns its copy of the rule, as it is evaluated long after this call returns; the
// gates that the rule points to are still not owned.
Provider<bool> makeGate(GateRule rule) {
    return Provider<bool>([rule = std::move(rule)](Ref& ref) { return gatePasses(ref, rule); });
}

// Looks at neither permission codes nor full access.
const Provider<bool> callerIsStaffOrProprietorShellProvider([](Ref& ref) {
    return ref.watch(authSessionProvider, [](const AsyncValue<AuthSession>& session) {
        return session.hasValue() && !session.hasError() && isStaffOrProprietorSession(session.value());
    });
});

// The table of gates. A row names the gate and its rule; the order of codes and gates is the order tried.

const Provider<bool> canViewInventoryProvider = anyCode({u"inventory.item.list"_s});
const Provider<bool> canSendBroadcastProvider = anyCode({u"broadcast.send"_s});
const Provider<bool> canManageMotivationalProvider = anyCode({u"motivational.list"_s, u"motivational.save"_s});
const Provider<bool> canViewAccountsProvider = anyCode({u"accounts.manage"_s});
const Provider<bool> canViewFeesProvider = anyCode({u"fee.manage"_s});
const Provider<bool> canSubmitReportCardProvider = anyCode({u"report_card.stage1"_s, u"report_card.stage2"_s});
const Provider<bool> canManagePermissionsProvider = anyCode({u"permission.assign"_s});
const Provider<bool> canBulkDownloadLessonPlansProvider = anyCode({u"lesson_plan.bulkdownload"_s});
const Provider<bool> canManageQrProvider = anyCode({u"qr.manage"_s});
const Provider<bool> canViewActivityLogProvider = anyCode({u"activity_log.read"_s});
const Provider<bool> canManageSchoolSettingsProvider = anyCode({u"school.settings"_s});
const Provider<bool> canManageDocumentsProvider = anyCode({u"document.manage"_s});
const Provider<bool> canManageAssessmentProfileProvider = anyCode({u"result.assessment"_s});
const Provider<bool> canManageLessonPlanSupervisorsProvider = anyCode({u"lesson_plan.supervision"_s});
const Provider<bool> canAssignClassTeachersProvider = anyCode({u"class_teacher.assignments"_s});
const Provider<bool> canCreateAnnouncementsProvider = anyCode({u"announcement.create"_s});
const Provider<bool> canUpdateAnnouncementsProvider = anyCode({u"announcement.update"_s});

// Any one of the nine codes is enough, but the shell must be staff or proprietor as well.
const Provider<bool> canSeeTeachingTabsProvider = staffShell({
    u"attendance.manage"_s,
    u"result.manage"_s,
    u"report_card.stage1"_s,
    u"report_card.stage2"_s,
    u"communication.create"_s,
    u"communication.student.read"_s,
    u"lesson_plan.manage"_s,
    u"cbt.manage"_s,
    u"cbt.edit"_s,
});
const Provider<bool> canManageExamsProvider = staffShell({u"cbt.manage"_s, u"cbt.edit"_s});
const Provider<bool> canManageSchoolDataProvider =
    staffShell({u"student.manage"_s, u"parent.manage"_s, u"staff.manage"_s});

const Provider<bool> canManageSchoolSettingsTabProvider =
    anyGate({&canManageSchoolSettingsProvider, &canManageDocumentsProvider});
const Provider<bool> canManageAnnouncementsProvider =
    anyGate({&canCreateAnnouncementsProvider, &canUpdateAnnouncementsProvider});
// canManageSubjectsProvider is not defined in this table. Taking its address is fine even if it is
// initialised later, as it is read when the gate is evaluated.
const Provider<bool> canManageAcademicSettingsTabProvider =
    anyGate({&canAssignClassTeachersProvider, &canManageLessonPlanSupervisorsProvider,
             &canManageAssessmentProfileProvider, &canManageSubjectsProvider});

const Provider<bool> canExportCsvProvider = loadedSession({u"school.settings"_s});
const Provider<bool> canSeeAllClassesAndSubjectsProvider = loadedSession({u"school.settings"_s, u"result.edit"_s});
// Both pick gates defer to one shared gate, so a change to its codes moves them together.
const Provider<bool> canPickAllClassesProvider = anyGate({&canSeeAllClassesAndSubjectsProvider});
const Provider<bool> canPickAllSubjectsProvider = anyGate({&canSeeAllClassesAndSubjectsProvider});

}  // namespace zorvi
