#pragma once

// What the attendance screen shows of the server's figures, apart from its widgets: a status's colour and icon,
// the percentage and the line of check-in and check-out times.

#include <QColor>
#include <QString>

namespace zorvi {

struct ChildAttendanceRecord;

// How a status is drawn: chosen by its text in lower case, the text itself shown as received.
struct AttendanceStatusStyle {
    QColor color;
    QString icon;  // a name of the icon font

    bool operator==(const AttendanceStatusStyle&) const = default;
};
// "present" green, "late" amber, "absent" red, anything else grey with the information icon.
AttendanceStatusStyle attendanceStatusStyle(const QString& status);

// The server's percentage to the nearest whole number, halves away from zero: 87.5 -> "88%".
QString attendancePercentText(double percentage);

// "in 7:45 AM · out 2:05 PM", leaving out a missing time; "" when the record has neither.
QString attendanceTimesLine(const ChildAttendanceRecord& record);

}  // namespace zorvi
