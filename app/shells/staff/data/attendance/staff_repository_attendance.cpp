// Attendance lists, corrections and manual check-out, and a student's communication-book history.
// Marking and new notes go through the outbox instead.

#include "core/api/endpoints.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;

QCoro::Task<ApiResult<QList<AttendanceRecord>>> StaffRepository::listAttendance(std::optional<QString> className,
                                                                                AttendanceFilter filter) const {
    QueryMap query;
    // Empty filters are left out of the query, so loadClass, which sets just the date, sends no
    // term or session.
    addUnlessEmpty(query, u"term"_s, filter.term);
    addUnlessEmpty(query, u"session"_s, filter.session);
    // Unlike the filters, a class name that is given is sent even when it is empty; leaving it out
    // takes std::nullopt.
    if (className) {
        query.append({u"class_name"_s, *className});
    }
    addUnlessEmpty(query, u"date"_s, filter.date);
    return run({.path = u"/attendance/all"_s, .query = std::move(query)}, recordsAt<AttendanceRecord>("records"));
}

QCoro::Task<ApiResult<std::monostate>> StaffRepository::updateAttendance(qint64 recordId, std::optional<QString> status,
                                                                         std::optional<QString> checkInTime,
                                                                         std::optional<QString> checkOutTime) const {
    // Starts as an object, so that the body is {} and not null when no field is given.
    Json body = Json::object();
    // A field that is not given stays out of the body, while an empty text is sent as "". Passing
    // just the status "Late" gives {"status":"Late"}.
    const auto addGiven = [&body](const char* key, const std::optional<QString>& value) {
        if (value) {
            body[key] = value->toStdString();
        }
    };
    addGiven("status", status);
    addGiven("check_in_time", checkInTime);
    addGiven("check_out_time", checkOutTime);
    return run({.method = u"PUT"_s,
                .path = Endpoints::attendanceUpdate(recordId),
                .json = std::move(body),
                .envelope = Envelope::SuccessOrStatus,
                .fallback = u"Could not update attendance."_s},
               noData());
}

// All four fields are sent each time, and the time goes out exactly as the caller wrote it. The
// answer is handed back as the whole JSON body, so reading its fields is left to the caller.
QCoro::Task<ApiResult<Json>> StaffRepository::manualCheckout(qint64 studentId, qint64 userId, QString checkOutTime,
                                                             bool sendNotification) const {
    return run({.method = u"POST"_s,
                .path = u"/attendance/manual-checkout"_s,
                .json = Json{{"student_id", studentId},
                             {"user_id", userId},
                             {"check_out_time", checkOutTime.toStdString()},
                             {"send_notification", sendNotification}},
                .envelope = Envelope::Success,
                .fallback = u"Check-out failed."_s},
               wholeBody());
}

QCoro::Task<ApiResult<QList<CommunicationEntry>>> StaffRepository::listStudentCommunications(qint64 studentId) const {
    // The entries are read from the list under "communications", where listAttendance reads
    // "records".
    return run({.path = Endpoints::communicationStudent(studentId)}, recordsAt<CommunicationEntry>("communications"));
}

}  // namespace zorvi
