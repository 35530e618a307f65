/*
 * Turns attendance figures into colours, icon names and text through functions that keep no state.
 */
#include "shells/parent/screens/attendance/attendance_rules.h"

#include <QStringList>

#include "core/format/text_format.h"
#include "core/ui/palette_colors.h"
#include "shells/parent/data/parent_models.h"
#include "shells/parent/widgets/parent_ui.h"

namespace zorvi {

using namespace Qt::StringLiterals;

AttendanceStatusStyle attendanceStatusStyle(const QString& status) {
    // Only letter case is evened out: "LATE" matches, but " late" with a space gets the grey
    // style.
    const QString word = status.toLower();
    if (word == u"present") {
        return {PaletteColors::kSuccess, u"check_circle"_s};
    }
    if (word == u"late") {
        return {PaletteColors::kPending, u"schedule"_s};
    }
    if (word == u"absent") {
        return {PaletteColors::kDanger, u"cancel"_s};
    }
    return {PaletteColors::kInkMuted, u"info"_s};
}

QString attendancePercentText(double percentage) {
    return fixedDecimals(percentage, 0) + u'%';
}

QString attendanceTimesLine(const ChildAttendanceRecord& record) {
    QStringList parts;
    // The separator appears only between two parts, so a record with just a check-out reads "out
    // 2:05 PM".
    if (record.checkInTime) {
        parts.append(u"in "_s + prettyTime(*record.checkInTime));
    }
    if (record.checkOutTime) {
        parts.append(u"out "_s + prettyTime(*record.checkOutTime));
    }
    return parts.join(u" · "_s);
}

}  // namespace zorvi
