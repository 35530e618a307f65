// Every staff permission gate against one table of sessions: which gates a session opens.

#include <QtTest>
#include <map>

#include "shells/staff/data/staff_gates.h"
#include "shells/staff/data/subject_providers.h"
#include "tests/shells/staff/data/staff_session.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

// Checks which permission gates open for a given session. `gates()` maps names to gate providers,
// `GatesRig` installs one session in a container of its own and reports which gates read true, and
// the data rows state the names that must come back. Expectations are built from `kByCode` and the
// small gate lists, so one entry there reaches several rows. A second test keeps one container
// alive and replaces its session, to see open gates follow the change. The metatype declaration
// lets an optional session travel as a test column.
Q_DECLARE_METATYPE(std::optional<AuthSession>)

namespace {

// Every gate by name, the bare shell condition included.
const std::map<QString, const Provider<bool>*>& gates() {
    // Built on the first call and kept for the whole run. A `std::map` iterates by name, so the
    // order written here has no effect on the results.
    static const std::map<QString, const Provider<bool>*> all = {
        {u"callerIsStaffOrProprietorShell"_s, &callerIsStaffOrProprietorShellProvider},
        {u"canViewInventory"_s, &canViewInventoryProvider},
        {u"canSendBroadcast"_s, &canSendBroadcastProvider},
        {u"canManageMotivational"_s, &canManageMotivationalProvider},
        {u"canViewAccounts"_s, &canViewAccountsProvider},
        {u"canViewFees"_s, &canViewFeesProvider},
        {u"canSubmitReportCard"_s, &canSubmitReportCardProvider},
        {u"canManagePermissions"_s, &canManagePermissionsProvider},
        {u"canBulkDownloadLessonPlans"_s, &canBulkDownloadLessonPlansProvider},
        {u"canManageQr"_s, &canManageQrProvider},
        {u"canViewActivityLog"_s, &canViewActivityLogProvider},
        {u"canManageSchoolSettings"_s, &canManageSchoolSettingsProvider},
        {u"canManageDocuments"_s, &canManageDocumentsProvider},
        {u"canManageAssessmentProfile"_s, &canManageAssessmentProfileProvider},
        {u"canManageLessonPlanSupervisors"_s, &canManageLessonPlanSupervisorsProvider},
        {u"canAssignClassTeachers"_s, &canAssignClassTeachersProvider},
        {u"canCreateAnnouncements"_s, &canCreateAnnouncementsProvider},
        {u"canUpdateAnnouncements"_s, &canUpdateAnnouncementsProvider},
        {u"canSeeTeachingTabs"_s, &canSeeTeachingTabsProvider},
        {u"canManageExams"_s, &canManageExamsProvider},
        {u"canManageSchoolData"_s, &canManageSchoolDataProvider},
        {u"canManageSchoolSettingsTab"_s, &canManageSchoolSettingsTabProvider},
        {u"canManageAnnouncements"_s, &canManageAnnouncementsProvider},
        {u"canManageAcademicSettingsTab"_s, &canManageAcademicSettingsTabProvider},
        {u"canExportCsv"_s, &canExportCsvProvider},
        {u"canSeeAllClassesAndSubjects"_s, &canSeeAllClassesAndSubjectsProvider},
        {u"canPickAllClasses"_s, &canPickAllClassesProvider},
        {u"canPickAllSubjects"_s, &canPickAllSubjectsProvider},
    };
    return all;
}

// The full-access expectation comes from the same map that `opened()` walks. A gate added to the
// map is therefore at once expected of staff and proprietors with full access, and of a proprietor
// holding every code, which also needs an entry in `kByCode`.
QStringList allGateNames() {
    QStringList names;
    for (const auto& [name, gate] : gates()) {
        names.append(name);
    }
    return names;
}

// Works on its own copy of `names`. A name in `removed` that matches nothing is ignored, so a
// misspelt gate stays in the expectation and the row fails. With the 28 gates of the map and the
// four of `kShellGates`, 24 names remain.
QStringList without(QStringList names, const QStringList& removed) {
    for (const QString& name : removed) {
        names.removeAll(name);
    }
    return names;
}

// The gates that decide by the exact shell; a padded or capitalised shell fails them.
const QStringList kShellGates = {u"callerIsStaffOrProprietorShell"_s, u"canSeeTeachingTabs"_s, u"canManageExams"_s,
                                 u"canManageSchoolData"_s};
// The gates that full access opens whatever the shell.
const QStringList kAnyShellGates = {u"canExportCsv"_s, u"canSeeAllClassesAndSubjects"_s, u"canPickAllClasses"_s,
                                    u"canPickAllSubjects"_s};
// Must stand above `kByCode`, which copies it during initialisation; namespace-scope objects in
// one file are initialised from top to bottom.
const QStringList kTeaching = {u"canSeeTeachingTabs"_s};

// What a staff member holding only that code may open, besides the bare shell condition.
const QList<std::pair<QString, QStringList>> kByCode = {
    {u"inventory.item.list"_s, {u"canViewInventory"_s}},
    {u"broadcast.send"_s, {u"canSendBroadcast"_s}},
    {u"motivational.list"_s, {u"canManageMotivational"_s}},
    {u"motivational.save"_s, {u"canManageMotivational"_s}},
    {u"accounts.manage"_s, {u"canViewAccounts"_s}},
    {u"fee.manage"_s, {u"canViewFees"_s}},
    {u"report_card.stage1"_s, {u"canSubmitReportCard"_s, u"canSeeTeachingTabs"_s}},
    {u"report_card.stage2"_s, {u"canSubmitReportCard"_s, u"canSeeTeachingTabs"_s}},
    {u"permission.assign"_s, {u"canManagePermissions"_s}},
    {u"lesson_plan.bulkdownload"_s, {u"canBulkDownloadLessonPlans"_s}},
    {u"qr.manage"_s, {u"canManageQr"_s}},
    {u"activity_log.read"_s, {u"canViewActivityLog"_s}},
    {u"school.settings"_s,
     {u"canManageSchoolSettings"_s, u"canManageSchoolSettingsTab"_s, u"canExportCsv"_s,
      u"canSeeAllClassesAndSubjects"_s, u"canPickAllClasses"_s, u"canPickAllSubjects"_s}},
    {u"document.manage"_s, {u"canManageDocuments"_s, u"canManageSchoolSettingsTab"_s}},
    {u"result.assessment"_s, {u"canManageAssessmentProfile"_s, u"canManageAcademicSettingsTab"_s}},
    {u"lesson_plan.supervision"_s, {u"canManageLessonPlanSupervisors"_s, u"canManageAcademicSettingsTab"_s}},
    {u"class_teacher.assignments"_s, {u"canAssignClassTeachers"_s, u"canManageAcademicSettingsTab"_s}},
    {u"announcement.create"_s, {u"canCreateAnnouncements"_s, u"canManageAnnouncements"_s}},
    {u"announcement.update"_s, {u"canUpdateAnnouncements"_s, u"canManageAnnouncements"_s}},
    {u"attendance.manage"_s, kTeaching},
    {u"result.manage"_s, kTeaching},
    {u"communication.create"_s, kTeaching},
    {u"communication.student.read"_s, kTeaching},
    {u"lesson_plan.manage"_s, kTeaching},
    {u"cbt.manage"_s, {u"canSeeTeachingTabs"_s, u"canManageExams"_s}},
    {u"cbt.edit"_s, {u"canSeeTeachingTabs"_s, u"canManageExams"_s}},
    {u"student.manage"_s, {u"canManageSchoolData"_s}},
    {u"parent.manage"_s, {u"canManageSchoolData"_s}},
    {u"staff.manage"_s, {u"canManageSchoolData"_s}},
    {u"result.edit"_s,
     {u"canSeeAllClassesAndSubjects"_s, u"canPickAllClasses"_s, u"canPickAllSubjects"_s,
      u"canManageAcademicSettingsTab"_s}},
};

struct GatesRig {
    SessionHold hold;
    // The override keeps the address of `hold`, so `hold` is declared first: it exists before the
    // container is built and is destroyed after it.
    ProviderContainer container{{sessionFromTest(&hold)}};

    explicit GatesRig(std::optional<AuthSession> session) {
        setTestSession(container, std::move(session));
        // Waits only when a session was given. Without one the restore is left pending, so that
        // the gates are read in the loading state.
        if (container.read(testSessionProvider)) {
            QCoro::waitFor(container.readFuture(authSessionProvider));
        }
    }
    // A restore still pending ends before the container goes.
    ~GatesRig() {
        // The hold has to open before the wait, because a restore that is still held would keep
        // the wait from ending.
        hold.open();
        QCoro::waitFor(container.readFuture(authSessionProvider));
    }

    // Reads the gates at the moment of the call, so the answer belongs to the session the
    // container holds then. Names come out in map order, not in the order the data rows use.
    QStringList opened() {
        QStringList names;
        for (const auto& [name, gate] : gates()) {
            if (container.read(*gate)) {
                names.append(name);
            }
        }
        return names;
    }
};

// Applied to both sides of the comparison: the expected lists put the caller gate first and then
// follow `kByCode`, while `opened()` follows the map. Duplicates are kept and would still make the
// comparison fail.
QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

}  // namespace

class TstStaffGates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gatesOfASession_data() {
        QTest::addColumn<std::optional<AuthSession>>("session");
        QTest::addColumn<QStringList>("opened");

        // Collects the 30 codes of `kByCode`. Together their gate lists and the caller gate cover
        // the whole map, which is why a proprietor with every code is expected to open all gates.
        const QStringList everyCode = [] {
            QStringList codes;
            for (const auto& [code, opened] : kByCode) {
                codes.append(code);
            }
            return codes;
        }();
        const QString caller = u"callerIsStaffOrProprietorShell"_s;

        // An empty optional means that no session has loaded yet, whereas the default
        // `AuthSession` in the next row is a loaded one with nobody signed in. Neither may open a
        // gate.
        QTest::newRow("session still loading") << std::optional<AuthSession>() << QStringList();
        QTest::newRow("signed out") << std::optional(AuthSession()) << QStringList();
        // Without a token the codes count for nothing, and even the bare shell condition stays
        // closed.
        QTest::newRow("empty token, every code")
            << std::optional(makeSession(u"staff"_s, everyCode, false, 1, QString())) << QStringList();
        // The full-access gates without a shell condition ask only for a loaded session.
        QTest::newRow("empty token, full access")
            << std::optional(makeSession(u"staff"_s, {}, true, 1, QString())) << kAnyShellGates;
        QTest::newRow("staff without permissions") << std::optional(makeSession(u"staff"_s)) << QStringList{caller};
        QTest::newRow("staff with full access") << std::optional(makeSession(u"staff"_s, {}, true)) << allGateNames();
        QTest::newRow("proprietor with full access")
            << std::optional(makeSession(u"proprietor"_s, {}, true)) << allGateNames();
        QTest::newRow("proprietor with every code")
            << std::optional(makeSession(u"proprietor"_s, everyCode)) << allGateNames();
        // A single code gives a proprietor no more than it gives staff: `fee.manage` adds only
        // `canViewFees` to the caller gate.
        QTest::newRow("proprietor with one code")
            << std::optional(makeSession(u"proprietor"_s, {u"fee.manage"_s})) << QStringList{caller, u"canViewFees"_s};
        // The shell " Staff " fails the four exact comparisons, yet the remaining 24 gates must
        // still open for it.
        QTest::newRow("padded capitalised shell, every code")
            << std::optional(makeSession(u" Staff "_s, everyCode)) << without(allGateNames(), kShellGates);
        QTest::newRow("padded capitalised shell, full access")
            << std::optional(makeSession(u" Staff "_s, {}, true)) << without(allGateNames(), kShellGates);
        // Codes work only in a staff or proprietor shell. `result.edit` lets staff pick all
        // classes but gives a parent nothing, while full access in the next row opens the four
        // gates that ignore the shell.
        QTest::newRow("parent with every code") << std::optional(makeSession(u"parent"_s, everyCode)) << QStringList();
        QTest::newRow("parent with full access") << std::optional(makeSession(u"parent"_s, {}, true)) << kAnyShellGates;
        QTest::newRow("student with full access")
            << std::optional(makeSession(u"student"_s, {}, true)) << kAnyShellGates;
        // The code `fee.view` appears nowhere in `kByCode`; it must not pass for `fee.manage`
        // because of the shared prefix.
        QTest::newRow("staff with an unknown code")
            << std::optional(makeSession(u"staff"_s, {u"fee.view"_s})) << QStringList{caller};
        for (const auto& [code, opened] : kByCode) {
            // The printable tag points into a temporary, which is enough because `newRow` copies
            // it. For `cbt.edit` the row expects the caller gate, `canSeeTeachingTabs` and
            // `canManageExams`, so a gate that opens without being listed fails as surely as one
            // that stays shut.
            QTest::newRow(qPrintable(u"staff with only "_s + code))
                << std::optional(makeSession(u"staff"_s, {code})) << (QStringList{caller} + opened);
        }
    }
    void gatesOfASession() {
        QFETCH(std::optional<AuthSession>, session);
        QFETCH(QStringList, opened);
        // Each row gets a fresh container, so no gate value cached for one session can reach the
        // next.
        GatesRig rig(session);
        QCOMPARE(sorted(rig.opened()), sorted(opened));
    }

    void gatesFollowRefreshedPermissions() {
        GatesRig rig(makeSession(u"staff"_s, {u"attendance.manage"_s}));
        // Declared before the subscription whose callback writes to it, so it outlives that
        // subscription.
        QList<bool> seen;
        Subscription fees = rig.container.listen(
            canViewFeesProvider, [&seen](bool open) { seen.append(open); }, true);
        // The callback does nothing; the subscription keeps this gate listened to across the
        // session changes, and its value is checked by reading it.
        Subscription academic = rig.container.listen(canManageAcademicSettingsTabProvider, [](bool) {});
        QTRY_COMPARE(seen, QList<bool>{false});
        QVERIFY(!rig.container.read(canManageAcademicSettingsTabProvider));

        setTestSession(rig.container,
                       makeSession(u"staff"_s, {u"attendance.manage"_s, u"fee.manage"_s, u"result.edit"_s}));
        // The whole history is compared, not just the last value, so a repeated or flickering
        // notification would fail here or at the next comparison.
        QTRY_COMPARE(seen, (QList<bool>{false, true}));
        QVERIFY(rig.container.read(canManageAcademicSettingsTabProvider));
        // This gate is missing from the map, so this read is its only check here. `result.edit` is
        // the code of the new session that matters for the academic tab as well.
        QVERIFY(rig.container.read(canManageSubjectsProvider));

        // Signing out is a loaded session without a user, not an empty optional, so the gates must
        // close instead of going back to loading.
        setTestSession(rig.container, AuthSession());
        QTRY_COMPARE(seen, (QList<bool>{false, true, false}));
        QVERIFY(!rig.container.read(canManageAcademicSettingsTabProvider));
    }
};

// No GUI is needed, but the waits and `QTRY_COMPARE` rely on the event processing of a core
// application.
QTEST_GUILESS_MAIN(TstStaffGates)
#include "tst_staff_gates.moc"
