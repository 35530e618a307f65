#include "shells/staff/screens/staff_destinations.h"

#include "core/ui/empty_state.h"
#include "shells/staff/data/staff_gates.h"
#include "shells/staff/screens/academic/academic_settings_screen.h"
#include "shells/staff/screens/announcements_screen.h"
#include "shells/staff/screens/attendance_screen.h"
#include "shells/staff/screens/broadcast/broadcast_screen.h"
#include "shells/staff/screens/communication_screen.h"
#include "shells/staff/screens/documents_screen.h"
#include "shells/staff/screens/qr/qr_management_screen.h"
#include "shells/staff/screens/report_card/report_card_home_screen.h"
#include "shells/staff/screens/results/results_screen.h"
#include "shells/staff/screens/staff_home_screen.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// When a row is shown: its gate, if any, and whether it also needs the teaching gate.
struct ShownWhen {
    const Provider<bool>* gate = nullptr;
    bool teaching = false;
};
constexpr ShownWhen always{};
constexpr ShownWhen teaching{nullptr, true};
constexpr ShownWhen when(const Provider<bool>& gate) {
    return {&gate, false};
}
constexpr ShownWhen teachingAnd(const Provider<bool>& gate) {
    return {&gate, true};
}

using ScreenFactory = QWidget* (*)(ProviderContainer&, const StaffDestination&, const SelectDestination&);

// Destinations whose screen is not built yet share this body, naming the destination.
QWidget* standIn(ProviderContainer&, const StaffDestination& destination, const SelectDestination&) {
    auto* body = new EmptyState(destination.icon, destination.label, u"This section is not available yet."_s);
    body->setObjectName(u"StaffStandInScreen"_s);
    return body;
}

// A destination whose screen needs nothing but the container.
template <class Screen>
QWidget* screen(ProviderContainer& container, const StaffDestination&, const SelectDestination&) {
    return new Screen(container);
}

QWidget* home(ProviderContainer& container, const StaffDestination&, const SelectDestination& select) {
    return new StaffHomeScreen(container, select);
}

struct Row {
    Row(const char* id, const char* label, const char* icon, ShownWhen shown, ScreenFactory screen)
        : destination{QString::fromLatin1(id), QString::fromLatin1(label), QString::fromLatin1(icon)},
          shown(shown),
          screen(screen) {}

    StaffDestination destination;
    ShownWhen shown;
    ScreenFactory screen;
};

// In the order the drawer and the home grid list them. The first seven rows are the ones a notification may
// ask for (isRequestableDestination). A screen built later replaces its row's standIn.
const QList<Row>& rows() {
    // clang-format off
    static const QList<Row> table = {
        // id                          label                icon               shown when                                  screen
        {"home",                       "Home",              "dashboard",       always,                                     home},
        {"attendance",                 "Attendance",        "checklist",       teaching,                                   screen<AttendanceScreen>},
        {"results",                    "Results",           "star",            teaching,                                   screen<ResultsScreen>},
        {"communication",              "Communication",     "forum",           teaching,                                   screen<CommunicationScreen>},
        {"lesson_plans",               "Lesson Plans",      "menu_book",       teaching,                                   standIn},
        {"documents",                  "Documents",         "folder",          always,                                     screen<DocumentsScreen>},
        {"appraisal",                  "Appraisal",         "assignment_ind",  always,                                     standIn},
        {"inventory",                  "Inventory",         "inventory_2",     when(canViewInventoryProvider),             standIn},
        {"broadcast",                  "Broadcast",         "campaign",        when(canSendBroadcastProvider),             screen<BroadcastScreen>},
        {"announcements",              "Announcements",     "announcement",    when(canManageAnnouncementsProvider),       screen<AnnouncementsScreen>},
        {"motivational",               "Motivational",      "format_quote",    when(canManageMotivationalProvider),        standIn},
        {"accounts",                   "Accounts",          "account_balance", when(canViewAccountsProvider),              standIn},
        {"fees",                       "Fees",              "payments",        when(canViewFeesProvider),                  standIn},
        {"report_card",                "Report Card",       "description",     teachingAnd(canSubmitReportCardProvider),   screen<ReportCardHomeScreen>},
        {"exams",                      "Exams",             "edit_note",       teachingAnd(canManageExamsProvider),        standIn},
        {"school_settings",            "School Settings",   "settings",        when(canManageSchoolSettingsTabProvider),   standIn},
        {"academic_settings",          "Academic Settings", "school",          when(canManageAcademicSettingsTabProvider), screen<AcademicSettingsScreen>},
        {"school_data",                "School Data",       "people",          when(canManageSchoolDataProvider),          standIn},
        {"user_permissions",           "User Permissions",  "manage_accounts", when(canManagePermissionsProvider),         standIn},
        {"lesson_plans_bulk_download", "Bulk Download",     "archive",         when(canBulkDownloadLessonPlansProvider),   standIn},
        {"qr_management",              "QR Management",     "qr_code",         when(canManageQrProvider),                  screen<QrManagementScreen>},
        {"activity_log",               "Activity Log",      "history",         when(canViewActivityLogProvider),           standIn},
    };
    // clang-format on
    return table;
}

constexpr int kRequestableRows = 7;

const Row* rowFor(const QString& id) {
    for (const Row& row : rows()) {
        if (row.destination.id == id) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

QList<StaffDestination> visibleStaffDestinations(Ref& ref) {
    const bool teachingShown = ref.watch(canSeeTeachingTabsProvider);
    QList<StaffDestination> visible;
    for (const Row& row : rows()) {
        // Every gate is watched, shown or not, so that any change of one is followed.
        const bool gateShown = !row.shown.gate || ref.watch(*row.shown.gate);
        if (gateShown && (!row.shown.teaching || teachingShown)) {
            visible.append(row.destination);
        }
    }
    return visible;
}

const Provider<QList<StaffDestination>> visibleStaffDestinationsProvider(&visibleStaffDestinations);

bool isTeachingDestination(const QString& id) {
    static const QStringList teachingIds = {u"attendance"_s,   u"results"_s,     u"communication"_s,
                                            u"lesson_plans"_s, u"report_card"_s, u"exams"_s};
    return teachingIds.contains(id);
}

bool isRequestableDestination(const QString& id) {
    const QList<Row>& table = rows();
    for (int i = 0; i < kRequestableRows && i < table.size(); ++i) {
        if (table[i].destination.id == id) {
            return true;
        }
    }
    return false;
}

QWidget* buildStaffDestination(ProviderContainer& container, const QString& id, const SelectDestination& select) {
    const Row* row = rowFor(id);
    if (!row) {
        return new QWidget;
    }
    QWidget* screen = row->screen(container, row->destination, select);
    return screen;
}

}  // namespace zorvi
