/*
 * Builds the attendance page by handing SegmentedPages a label, an icon and a factory lambda for
 * each tab, so that the constructor itself makes no tab page.
 */
#include "shells/staff/screens/attendance/attendance_screen.h"

#include "core/ui/segmented_button.h"
#include "shells/staff/screens/attendance/attendance_manual_checkout_screen.h"
#include "shells/staff/screens/attendance/attendance_mark_screen.h"
#include "shells/staff/screens/attendance/attendance_records_screen.h"
#include "shells/staff/screens/attendance/attendance_update_screen.h"

namespace zorvi {

using namespace Qt::StringLiterals;

// The entries stand in the order of the Tab enum, because a Tab is cast straight to an index:
// Tab::Update is 2 and must meet "Update". The lambdas hold the container by reference, so it has
// to outlive them.
AttendanceScreen::AttendanceScreen(ProviderContainer& container, QWidget* parent)
    : SegmentedPages(
          {{u"Mark"_s, u"checklist"_s, [&container] { return new AttendanceMarkScreen(container); }},
           {u"Records"_s, u"list"_s, [&container] { return new AttendanceRecordsScreen(container); }},
           {u"Update"_s, u"edit"_s, [&container] { return new AttendanceUpdateScreen(container); }},
           {u"Checkout"_s, u"logout"_s, [&container] { return new AttendanceManualCheckoutScreen(container); }}},
          int(Tab::Mark), parent) {
    setObjectName(u"AttendanceScreen"_s);
    tabBar()->setObjectName(u"attendanceTabs"_s);
}

void AttendanceScreen::setTab(Tab tab) {
    tabBar()->setCurrentIndex(int(tab));
}

}  // namespace zorvi
