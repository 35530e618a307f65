#pragma once

// The permission gates of the staff workspace: which destinations and controls a signed-in user may reach.
// Each gate is a Provider<bool> made from a rule, and the rules are data (staff_gates.cpp holds the table):
// which session the gate accepts, whether full access passes it, and the permission codes or other gates
// that are tried in order, the first passing one deciding. While the session loads, and after a sign-out,
// every gate is false.

#include <QList>
#include <QStringList>

#include "core/auth/auth_session.h"
#include "core/providers/provider_container.h"

namespace zorvi {

struct GateRule {
    enum class Session {
        // No condition of its own: hasPermissionProvider already asks for a staff or proprietor session with
        // a token (shell trimmed, any case) and lets full access pass.
        Any,
        // A session with a token whose shell is exactly "staff" or "proprietor"; full access then passes.
        StaffOrProprietor,
        // Any loaded session; full access then passes whatever the shell.
        Loaded,
    };

    Session session = Session::Any;
    QStringList codes{};                   // hasPermissionProvider(code), in order
    QList<const Provider<bool>*> gates{};  // other gates, in order (after the codes)
};

// Whether rule passes for the session that ref's provider watches.
bool gatePasses(Ref& ref, const GateRule& rule);

// A gate provider deciding by rule.
Provider<bool> makeGate(GateRule rule);

// A session with a non-empty token whose shell is exactly "staff" or "proprietor" (no trimming, no case).
bool isStaffOrProprietorSession(const AuthSession& session);

// The bare shell condition, without permissions (the report card home reads it).
extern const Provider<bool> callerIsStaffOrProprietorShellProvider;

// Simple gates: one code, or the first of two.
extern const Provider<bool> canViewInventoryProvider;
extern const Provider<bool> canSendBroadcastProvider;
extern const Provider<bool> canManageMotivationalProvider;
extern const Provider<bool> canViewAccountsProvider;
extern const Provider<bool> canViewFeesProvider;
extern const Provider<bool> canSubmitReportCardProvider;
extern const Provider<bool> canManagePermissionsProvider;
extern const Provider<bool> canBulkDownloadLessonPlansProvider;
extern const Provider<bool> canManageQrProvider;
extern const Provider<bool> canViewActivityLogProvider;
extern const Provider<bool> canManageSchoolSettingsProvider;
extern const Provider<bool> canManageDocumentsProvider;
extern const Provider<bool> canManageAssessmentProfileProvider;
extern const Provider<bool> canManageLessonPlanSupervisorsProvider;
extern const Provider<bool> canAssignClassTeachersProvider;
extern const Provider<bool> canCreateAnnouncementsProvider;
extern const Provider<bool> canUpdateAnnouncementsProvider;

// Gates of the staff-or-proprietor shell, which full access passes.
extern const Provider<bool> canSeeTeachingTabsProvider;
extern const Provider<bool> canManageExamsProvider;
extern const Provider<bool> canManageSchoolDataProvider;

// Combined gates: the first of other gates.
extern const Provider<bool> canManageSchoolSettingsTabProvider;
extern const Provider<bool> canManageAnnouncementsProvider;
extern const Provider<bool> canManageAcademicSettingsTabProvider;

// Gates of any loaded session, which full access passes whatever the shell.
extern const Provider<bool> canExportCsvProvider;
extern const Provider<bool> canSeeAllClassesAndSubjectsProvider;
extern const Provider<bool> canPickAllClassesProvider;
extern const Provider<bool> canPickAllSubjectsProvider;

}  // namespace zorvi
