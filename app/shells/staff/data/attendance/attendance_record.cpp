/*
 * Turns one JSON object of the attendance list into a record, insisting on the two ids and leaving
 * date and status as sent for the reader to interpret.
 */
#include "shells/staff/data/attendance/attendance_record.h"

#include "shells/staff/data/staff_json.h"

namespace zorvi {

AttendanceRecord AttendanceRecord::fromJson(const Json& json) {
    // The values are matched to the fields by position, so their order must follow the struct's;
    // two swapped texts would still compile.
    return AttendanceRecord{requiredNumber(json, "id", "an attendance record"),
                            requiredNumber(json, "student_id", "an attendance record"),
                            fieldText(json, "student_name"),
                            fieldText(json, "class_name"),
                            fieldText(json, "attendance_date"),
                            fieldText(json, "status"),
                            asClock(json, "check_in_time"),
                            asClock(json, "check_out_time")};
}

}  // namespace zorvi
