/*
 * Maps each destination key to its label, icon and a function that builds its screen, all in one
 * static table. The shell's list, the lookup by key and the screen factory are all derived from
 * that table, so a new destination takes a single new row. Screens are made on request and not
 * kept here: each build gives a new widget without a parent, for the caller to place and own.
 */
#include "shells/parent/screens/parent_destinations.h"

#include <QWidget>

#include "shells/parent/screens/attendance/parent_attendance_screen.h"
#include "shells/parent/screens/fees/parent_fees_screen.h"
#include "shells/parent/screens/home/parent_home_screen.h"
#include "shells/parent/screens/qr/parent_qr_screen.h"
#include "shells/parent/screens/results/parent_results_screen.h"
#include "shells/parent/screens/school/parent_announcements_screen.h"
#include "shells/parent/screens/school/parent_documents_screen.h"
#include "shells/parent/screens/teachers/parent_class_teacher_screen.h"
#include "shells/parent/screens/teachers/parent_communication_screen.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

using ParentScreenFactory = QWidget* (*)(ProviderContainer&, const ParentDestination&, const SelectParentDestination&);

// Home has a factory of its own because its screen takes the select action, which parentScreen()
// ignores.
QWidget* parentHome(ProviderContainer& container, const ParentDestination&, const SelectParentDestination& select) {
    return new ParentHomeScreen(container, select);
}

// A screen that needs nothing but the container.
template <typename Screen>
QWidget* parentScreen(ProviderContainer& container, const ParentDestination&, const SelectParentDestination&) {
    return new Screen(container);
}

// Pairs the public description with its factory, which stays private to this file:
// parentDestinations() hands out the first part only.
struct ParentRow {
    ParentDestination destination;
    ParentScreenFactory screen;
};

// Row order is the drawer's order. The table is static and never changes after it is built, so
// pointers to its rows stay valid until the program ends.
const QList<ParentRow>& parentRows() {
    // clang-format off
    static const QList<ParentRow> table = {
        // key                label                    icon                          screen
        {{u"home"_s,          u"Home"_s,               u"home"_s},                   parentHome},
        {{u"attendance"_s,    u"Attendance"_s,         u"checklist"_s},              parentScreen<ParentAttendanceScreen>},
        {{u"results"_s,       u"Results"_s,            u"grade"_s},                  parentScreen<ParentResultsScreen>},
        {{u"qr"_s,            u"Gate QR code"_s,       u"qr_code"_s},                parentScreen<ParentQrScreen>},
        {{u"class_teacher"_s, u"Class teacher"_s,      u"school"_s},                 parentScreen<ParentClassTeacherScreen>},
        {{u"fees"_s,          u"Fees"_s,               u"account_balance_wallet"_s}, parentScreen<ParentFeesScreen>},
        {{u"communication"_s, u"Communication book"_s, u"forum"_s},                  parentScreen<ParentCommunicationScreen>},
        {{u"announcements"_s, u"Announcements"_s,      u"campaign"_s},               parentScreen<ParentAnnouncementsScreen>},
        {{u"documents"_s,     u"Resources"_s,          u"folder"_s},                 parentScreen<ParentDocumentsScreen>},
    };
    // clang-format on
    return table;
}

// Compares keys exactly, case included, and gives the first match, so keys have to be unique: a
// second row with the same key would be listed but never built.
const ParentRow* parentRowFor(const QString& key) {
    for (const ParentRow& row : parentRows()) {
        if (row.destination.key == key) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

const QList<ParentDestination>& parentDestinations() {
    // Copied from the rows once, on the first call; later calls return the same list.
    static const QList<ParentDestination> destinations = [] {
        QList<ParentDestination> list;
        for (const ParentRow& row : parentRows()) {
            list.append(row.destination);
        }
        return list;
    }();
    return destinations;
}

// Points into the static table, so the caller must not delete it; an unknown key gives null.
const ParentDestination* parentDestination(const QString& key) {
    const ParentRow* row = parentRowFor(key);
    return row ? &row->destination : nullptr;
}

// The result is never null: "fees" gives a new ParentFeesScreen, and a key without a row gives a
// blank widget, so the caller can place it without a check.
QWidget* buildParentDestination(ProviderContainer& container, const QString& key,
                                const SelectParentDestination& select) {
    const ParentRow* row = parentRowFor(key);
    return row ? row->screen(container, row->destination, select) : new QWidget;
}

}  // namespace zorvi
