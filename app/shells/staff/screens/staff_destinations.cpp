/*
 * Answers every question about staff destinations from one fixed table of rows, each joining an id
 * to its gates, a notification flag and a function that creates its screen. The visible list comes
 * from walking the whole table and testing two gates per row; the other functions look up one row
 * by id. The table is built on first use and never changed, so its order is the display order and
 * pointers into it stay valid. Only the visible list looks at permissions: the id lookups and the
 * screen builder answer the same for any user.
 */
#include "shells/staff/screens/staff_destinations.h"

#include "shells/staff/data/staff_gates.h"
#include "shells/staff/screens/academic/academic_settings_screen.h"
#include "shells/staff/screens/accounts/accounts_home_screen.h"
#include "shells/staff/screens/admin/activity_log/activity_log_screen.h"
#include "shells/staff/screens/admin/appraisal/appraisal_home_screen.h"
#include "shells/staff/screens/admin/permission_management_screen.h"
#include "shells/staff/screens/attendance/attendance_screen.h"
#include "shells/staff/screens/exams/exams_home_screen.h"
#include "shells/staff/screens/fees/fees_home_screen.h"
#include "shells/staff/screens/inventory/inventory_home_screen.h"
#include "shells/staff/screens/messaging/announcements_screen.h"
#include "shells/staff/screens/messaging/broadcast_screen.h"
#include "shells/staff/screens/messaging/communication_screen.h"
#include "shells/staff/screens/messaging/documents_screen.h"
#include "shells/staff/screens/qr/qr_management_screen.h"
#include "shells/staff/screens/records/school_data_screen.h"
#include "shells/staff/screens/report_card/report_card_home_screen.h"
#include "shells/staff/screens/results/results_screen.h"
#include "shells/staff/screens/settings/school_settings_screen.h"
#include "shells/staff/screens/staff_home_screen.h"
#include "shells/staff/screens/teaching/lesson_plans_bulk_download_screen.h"
#include "shells/staff/screens/teaching/lesson_plans_screen.h"
#include "shells/staff/screens/teaching/motivational_screen.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

using ScreenFactory = QWidget* (*)(ProviderContainer&, const StaffDestination&, const SelectDestination&);

// A destination whose screen needs nothing but the container.
template <class Screen>
QWidget* screen(ProviderContainer& container, const StaffDestination&, const SelectDestination&) {
    // No parent is passed, so the caller of the factory has to put the widget in a layout or
    // parent, or delete it.
    return new Screen(container);
}

// The home screen alone takes the select callback, because its cards switch the shell to other
// destinations. The signature matches screen<> so that both fit the plain function pointer in Row;
// for the same reason neither may become a capturing lambda.
QWidget* home(ProviderContainer& container, const StaffDestination&, const SelectDestination& select) {
    return new StaffHomeScreen(container, select);
}

// Whether a row belongs to the teaching set (shown only with the teaching gate), and whether a notification
// may ask for it.
enum class Teaching : bool { No, Yes };
// Two scoped enums instead of two bools: the compiler then rejects a row whose teaching and
// notification values are swapped, which plain true and false would let through.
enum class Requestable : bool { No, Yes };
constexpr Teaching teach = Teaching::Yes;
constexpr Teaching other = Teaching::No;
constexpr Requestable linked = Requestable::Yes;
constexpr Requestable unlinked = Requestable::No;

// One line of the table. The constructor is not explicit, so the braced lists in rows() convert to
// it, and it turns the two enums into bools for simple tests later. Ids, labels and icon names go
// through fromLatin1, so they have to stay within Latin-1: a character typed as several UTF-8
// bytes would come out as several wrong ones. The gate is kept as an address and is not read while
// the table is being built.
struct Row {
    Row(const char* id, const char* label, const char* icon, Teaching teaching, const Provider<bool>* gate,
        Requestable requestable, ScreenFactory screen)
        : destination{QString::fromLatin1(id), QString::fromLatin1(label), QString::fromLatin1(icon)},
          teaching(teaching == Teaching::Yes),
          gate(gate),
          requestable(requestable == Requestable::Yes),
          screen(screen) {}

    // Copied whole into the visible list. Its id is also the key of the accent colours on the home
    // screen, where an id without an entry, such as "lesson_plans_bulk_download", gets the default
    // blue.
    StaffDestination destination;
    bool teaching;               // shown only when the teaching gate is open
    const Provider<bool>* gate;  // shown only when this is true too; none: no further gate
    bool requestable;            // a notification may ask for it
    ScreenFactory screen;
};

// In the order the drawer and the home grid list them.
const QList<Row>& rows() {
    // clang-format off
    static const QList<Row> table = {
        // id                          label                icon               teaching gate                                     notification screen
        {"home",                       "Home",              "dashboard",       other,   nullptr,                                  linked,   home},
        {"attendance",                 "Attendance",        "checklist",       teach,   nullptr,                                  linked,   screen<AttendanceScreen>},
        {"results",                    "Results",           "star",            teach,   nullptr,                                  linked,   screen<ResultsScreen>},
        {"communication",              "Communication",     "forum",           teach,   nullptr,                                  linked,   screen<CommunicationScreen>},
        {"lesson_plans",               "Lesson Plans",      "menu_book",       teach,   nullptr,                                  linked,   screen<LessonPlansScreen>},
        {"documents",                  "Documents",         "folder",          other,   nullptr,                                  linked,   screen<DocumentsScreen>},
        {"appraisal",                  "Appraisal",         "assignment_ind",  other,   nullptr,                                  linked,   screen<AppraisalHomeScreen>},
        {"inventory",                  "Inventory",         "inventory_2",     other,   &canViewInventoryProvider,                unlinked, screen<InventoryHomeScreen>},
        {"broadcast",                  "Broadcast",         "campaign",        other,   &canSendBroadcastProvider,                unlinked, screen<BroadcastScreen>},
        {"announcements",              "Announcements",     "announcement",    other,   &canManageAnnouncementsProvider,          unlinked, screen<AnnouncementsScreen>},
        {"motivational",               "Motivational",      "format_quote",    other,   &canManageMotivationalProvider,           unlinked, screen<MotivationalScreen>},
        {"accounts",                   "Accounts",          "account_balance", other,   &canViewAccountsProvider,                 unlinked, screen<AccountsHomeScreen>},
        {"fees",                       "Fees",              "payments",        other,   &canViewFeesProvider,                     unlinked, screen<FeesHomeScreen>},
        {"report_card",                "Report Card",       "description",     teach,   &canSubmitReportCardProvider,             unlinked, screen<ReportCardHomeScreen>},
        {"exams",                      "Exams",             "edit_note",       teach,   &canManageExamsProvider,                  unlinked, screen<ExamsHomeScreen>},
        {"school_settings",            "School Settings",   "settings",        other,   &canManageSchoolSettingsTabProvider,      unlinked, screen<SchoolSettingsScreen>},
        {"academic_settings",          "Academic Settings", "school",          other,   &canManageAcademicSettingsTabProvider,    unlinked, screen<AcademicSettingsScreen>},
        {"school_data",                "School Data",       "people",          other,   &canManageSchoolDataProvider,             unlinked, screen<SchoolDataScreen>},
        {"user_permissions",           "User Permissions",  "manage_accounts", other,   &canManagePermissionsProvider,            unlinked, screen<PermissionManagementScreen>},
        {"lesson_plans_bulk_download", "Bulk Download",     "archive",         other,   &canBulkDownloadLessonPlansProvider,      unlinked, screen<LessonPlansBulkDownloadScreen>},
        {"qr_management",              "QR Management",     "qr_code",         other,   &canManageQrProvider,                     unlinked, screen<QrManagementScreen>},
        {"activity_log",               "Activity Log",      "history",         other,   &canViewActivityLogProvider,              unlinked, screen<ActivityLogScreen>},
    };
    // clang-format on
    return table;
}

// Linear search by exact, case-sensitive id. The first match wins, so a second row with the same
// id could be listed but never found here. The pointer leads into the static table and needs no
// release; null means that no row has the id.
const Row* rowFor(const QString& id) {
    for (const Row& row : rows()) {
        if (row.destination.id == id) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

// A row is listed when its own gate, if it has one, is true and, for a teaching row, the teaching
// gate is open as well. So "report_card" stays hidden from someone who may submit report cards
// while the teaching gate is closed, "attendance" depends on the teaching gate alone, and
// "documents" is listed for everyone.
QList<StaffDestination> visibleStaffDestinations(Ref& ref) {
    const bool teachingShown = ref.watch(canSeeTeachingTabsProvider);
    QList<StaffDestination> visible;
    for (const Row& row : rows()) {
        // Every gate is watched, shown or not, so that any change of one is followed.
        const bool gateShown = !row.gate || ref.watch(*row.gate);
        if (gateShown && (!row.teaching || teachingShown)) {
            visible.append(row.destination);
        }
    }
    return visible;
}

// A const at namespace scope is private to its source file by default; the extern declaration in
// the included header is what lets other files link to this one.
const Provider<QList<StaffDestination>> visibleStaffDestinationsProvider(&visibleStaffDestinations);

// False for an unknown id as well as for a row outside the teaching set, so false does not prove
// that the destination exists.
bool isTeachingDestination(const QString& id) {
    const Row* row = rowFor(id);
    return row && row->teaching;
}

// Reads the table's flag only. "results" is requestable even while the teaching gate is closed, so
// a caller that must respect permissions also has to look for the id in the visible list.
bool isRequestableDestination(const QString& id) {
    const Row* row = rowFor(id);
    return row && row->requestable;
}

// Checks no gate: any id in the table gets its screen. The widget comes back without a parent and
// belongs to the caller.
QWidget* buildStaffDestination(ProviderContainer& container, const QString& id, const SelectDestination& select) {
    const Row* row = rowFor(id);
    if (!row) {
        // A blank widget rather than null, so the caller can insert the result without testing it.
        return new QWidget;
    }
    QWidget* screen = row->screen(container, row->destination, select);
    return screen;
}

}  // namespace zorvi
