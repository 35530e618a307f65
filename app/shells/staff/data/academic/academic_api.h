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

namespace zorvi {

class ApiClient;
class Clock;

// Either the data or an error text, never both.
template <typename T>
class AcademicResult {
public:
    // A result not yet filled in is an error (lets QCoro::waitFor declare one).
    AcademicResult() : m_value(std::in_place_index<1>, QStringLiteral("No result.")) {}

    static AcademicResult ok(T data) { return AcademicResult(std::in_place_index<0>, std::move(data)); }
    static AcademicResult error(QString text) { return AcademicResult(std::in_place_index<1>, std::move(text)); }

    bool isOk() const { return m_value.index() == 0; }
    // Only when isOk().
    const T& data() const { return std::get<0>(m_value); }
    // Only when !isOk().
    const QString& errorText() const { return std::get<1>(m_value); }

private:
    template <std::size_t I, typename V>
    AcademicResult(std::in_place_index_t<I> index, V&& value) : m_value(index, std::forward<V>(value)) {}

    std::variant<T, QString> m_value;
};

// A row of one of the page's lists: the object the server sent.
using AcademicRows = QList<Json>;

// A number's integer part (truncated); any other value's text parsed as a decimal integer; else nothing.
std::optional<qint64> asInt(const Json& value);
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
    // "Removed.").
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
QString academicTimeoutText();
QString academicUnreachableText();

namespace detail {

// Settles once: by the call's end or by the clock, whichever comes first.
class AcademicGuard : public QObject {
    Q_OBJECT
public:
    bool settled = false;
    bool timedOut = false;
    bool thrown = false;

    void settle(bool byClock);

Q_SIGNALS:
    void done();
};

void startGuardClock(Clock& clock, AcademicGuard* guard, std::chrono::milliseconds limit);
QCoro::Task<> awaitGuard(AcademicGuard* guard);

template <typename T>
QCoro::Task<> runAcademicGuarded(std::shared_ptr<AcademicGuard> guard,
                                 std::shared_ptr<std::optional<AcademicResult<T>>> slot,
                                 QCoro::Task<AcademicResult<T>> call) {
    try {
        AcademicResult<T> result = co_await call;
        if (!guard->settled) {
            *slot = std::move(result);
        }
    } catch (...) {
        guard->thrown = !guard->settled;
    }
    guard->settle(false);
}

}  // namespace detail

// The call's result, or after `limit` on the clock without one the time-out text (the request goes on and
// its result is dropped); a call that throws gives the unreachable text.
template <typename T>
QCoro::Task<AcademicResult<T>> guarded(std::shared_ptr<Clock> clock, QCoro::Task<AcademicResult<T>> call,
                                       std::chrono::milliseconds limit = kAcademicLoadLimit) {
    auto guard = std::make_shared<detail::AcademicGuard>();
    auto slot = std::make_shared<std::optional<AcademicResult<T>>>();
    detail::startGuardClock(*clock, guard.get(), limit);
    // The frame keeps the guard alive until the call ends, however late.
    detail::runAcademicGuarded<T>(guard, slot, std::move(call));
    co_await detail::awaitGuard(guard.get());
    if (guard->timedOut) {
        co_return AcademicResult<T>::error(academicTimeoutText());
    }
    if (guard->thrown || !*slot) {
        co_return AcademicResult<T>::error(academicUnreachableText());
    }
    co_return std::move(**slot);
}

// What the user sees for an error text: "You are not allowed to do that." when it speaks of a refusal
// ("denied", "403" or "forbidden" in any case), else the text itself.
QString shownFailureText(const QString& error);

}  // namespace zorvi
