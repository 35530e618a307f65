#pragma once

// The requests of the academic settings page (class teachers, subject teachers, lesson-plan supervisors and
// the active staff of its pickers) and the routines its sections share: readers for loosely typed row values,
// a time bound on list loads and the text a failure is shown with. Every operation ends in an AcademicResult
// carrying a ready English text on failure; nothing throws.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "core/format/json_fields.h"
#include "shells/staff/data/loose_json.h"
#include "shells/staff/data/text_result.h"

namespace zorvi {

class ApiClient;
class Clock;

template <typename T>
using AcademicResult = TextResult<T>;

// A row of one of the page's lists: the object the server sent.
using AcademicRows = QList<Json>;

// "" for null, else the value's text.
QString str(const Json& value);
// The same for a row's key, absent counting as null.
std::optional<qint64> rowInt(const Json& row, std::string_view key);
QString rowText(const Json& row, std::string_view key);
// The date part of a time stamp: its first 10 characters, or all of a shorter one.
QString datePart(const QString& stamp);

// One active staff member offered in the pickers.
struct StaffOption {
    qint64 id = 0;
    QString name;
    QString staffCode;  // the staff ID people read; may be empty
    QString department;

    // "<name> (Staff ID: <code or id>)", with " - <department>" when it has one.
    QString label() const;

    bool operator==(const StaffOption&) const = default;
};

// The options of the active staff reply's objects in its order: those without a readable "id" left out,
// sorted by lower-cased name.
QList<StaffOption> readStaffOptions(const Json& items);

// The paths that carry an id.
namespace academic_paths {
QString classTeacherById(qint64 id);
QString subjectTeacherById(qint64 subjectId);
QString removeSupervisor(qint64 teacherId);
}  // namespace academic_paths

// The page's own request layer over the shared client.
class AcademicApi {
public:
    explicit AcademicApi(std::shared_ptr<ApiClient> api);

    QCoro::Task<AcademicResult<AcademicRows>> listClassTeachers() const;
    QCoro::Task<AcademicResult<QList<StaffOption>>> listActiveStaff() const;
    QCoro::Task<AcademicResult<AcademicRows>> listSubjectTeachers() const;
    QCoro::Task<AcademicResult<AcademicRows>> listSupervisorAssignments() const;

    // Writes complete with the server's "message", else a fixed confirmation ("Assigned.", "Updated.",
    // "Removed."); one that may have been made says so (TextResult::writeFailure).
    QCoro::Task<AcademicResult<QString>> assignClassTeacher(QString className, qint64 staffId) const;
    // Sends only what is given; with neither, fails with "No changes to save." and sends nothing.
    QCoro::Task<AcademicResult<QString>> updateClassTeacher(qint64 assignmentId, std::optional<QString> className,
                                                            std::optional<qint64> staffId) const;
    QCoro::Task<AcademicResult<QString>> removeClassTeacher(qint64 assignmentId) const;
    QCoro::Task<AcademicResult<QString>> assignSubjectTeacher(qint64 subjectId, qint64 staffId) const;
    QCoro::Task<AcademicResult<QString>> removeSubjectTeacher(qint64 subjectId) const;
    QCoro::Task<AcademicResult<QString>> assignSupervisor(qint64 teacherId, qint64 supervisorId) const;
    // Removes every supervisor of the teacher.
    QCoro::Task<AcademicResult<QString>> removeSupervisor(qint64 teacherId) const;

private:
    std::shared_ptr<ApiClient> m_api;
};

inline constexpr std::chrono::seconds kAcademicLoadLimit{30};

// The call's result, or the time-out text after `limit` on the clock (boundedCall).
template <typename T>
QCoro::Task<AcademicResult<T>> guarded(std::shared_ptr<Clock> clock, QCoro::Task<AcademicResult<T>> call,
                                       std::chrono::milliseconds limit = kAcademicLoadLimit) {
    return boundedCall<T>(std::move(clock), std::move(call), limit);
}

}  // namespace zorvi
