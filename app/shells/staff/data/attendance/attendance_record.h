#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zorvi {

using Json = nlohmann::ordered_json;

// One stored attendance record, as the attendance list returns it.
struct AttendanceRecord {
    qint64 id = 0;
    qint64 studentId = 0;
    QString studentName;
    QString className;
    QString attendanceDate;               // a date or a date-time, as sent
    QString status;                       // any capitalisation, as sent
    std::optional<QString> checkInTime;   // "HH:MM:SS"
    std::optional<QString> checkOutTime;  // "HH:MM:SS"

    // "id" and "student_id" must be numbers (StaffParseError otherwise); times the clock rule cannot
    // read are none.
    static AttendanceRecord fromJson(const Json& json);

    bool operator==(const AttendanceRecord&) const = default;
};

}  // namespace zorvi
