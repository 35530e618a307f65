#pragma once

// The register of one class on one date while a teacher marks it, and the one outbox batch it becomes.
// Marks the server already holds for the date are the baseline and stay locked: marking only adds marks
// (corrections are the Update tab's), and every save queues all marks made since the load under the key
// "attendance:<class>:<date>", so a later save replaces a batch that has not left yet. A batch of the
// register still waiting in the outbox when it is loaded again counts as saved by this controller: its
// marks show locked and go with the next save.

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/staff_models.h"

namespace zorvi {

using Json = nlohmann::ordered_json;

class Clock;
class OutboxRepository;
class StaffRepository;

// One student's mark in the register being made.
struct AttendanceEntry {
    qint64 studentId = 0;
    QString status;                      // "Present", "Late" or "Absent"
    std::optional<QString> checkInTime;  // "HH:MM:SS"

    // The same student with the status replaced when given; the time cleared with clearCheckInTime, else
    // replaced when given, else kept.
    AttendanceEntry copyWith(std::optional<QString> newStatus = std::nullopt,
                             std::optional<QString> newCheckInTime = std::nullopt, bool clearCheckInTime = false) const;
    // {"student_id", "status", "check_in_time"}; the time is null when there is none.
    Json toJson() const;

    bool operator==(const AttendanceEntry&) const = default;
};

enum class AttendancePhase { Idle, Loading, Ready, Saving, Failed };

// The controller's published snapshot.
struct AttendanceState {
    AttendancePhase phase = AttendancePhase::Idle;
    QList<ClassStudent> roster;      // in the server's order
    QList<AttendanceEntry> entries;  // one per marked student, in the order each was first marked
    std::optional<QString> failureMessage;

    // Phase, roster and entries keep their values when not given; the message is always replaced.
    AttendanceState copyWith(std::optional<AttendancePhase> newPhase, std::optional<QList<ClassStudent>> newRoster,
                             std::optional<QList<AttendanceEntry>> newEntries,
                             std::optional<QString> newFailureMessage = std::nullopt) const;

    const AttendanceEntry* entryFor(qint64 studentId) const;
    int markedCount() const { return int(entries.size()); }
    int presentCount() const { return countOf(kPresent); }
    int lateCount() const { return countOf(kLate); }
    int absentCount() const { return countOf(kAbsent); }

    static constexpr QLatin1StringView kPresent{"Present"};
    static constexpr QLatin1StringView kLate{"Late"};
    static constexpr QLatin1StringView kAbsent{"Absent"};

    bool operator==(const AttendanceState&) const = default;

private:
    int countOf(QLatin1StringView status) const;
};

// The class and date a controller holds.
struct AttendanceKey {
    QString className;
    QString date;  // YYYY-MM-DD

    bool operator==(const AttendanceKey&) const = default;
};
size_t qHash(const AttendanceKey& key, size_t seed = 0);

class AttendanceController : public Controller<AttendanceState>,
                             public std::enable_shared_from_this<AttendanceController> {
public:
    static constexpr QLatin1StringView kEndpoint{"/attendance/mark"};
    static constexpr QLatin1StringView kShellScope{"staff"};

    struct Collaborators {
        std::shared_ptr<const StaffRepository> staff;
        std::shared_ptr<OutboxRepository> outbox;
        std::function<void()> requestFlush;
        std::shared_ptr<const Clock> clock;
        qint64 userId = 0;
        QString outboxOwner;  // who the queued batch belongs to
    };

    explicit AttendanceController(Collaborators collaborators);

    // Loads the roster, the day's stored marks and the marks of the register's batch still waiting in the
    // outbox; never fails to its caller (the state says how it went).
    QCoro::Task<> loadClass(QString className, QString date);
    // False when refused: not ready, or the student is locked.
    bool setStatus(qint64 studentId, const QString& status);
    // Every roster student without a mark becomes Present.
    void markAllPresent();
    // Queues the changed marks as one batch, new Present and Late marks taking arrivalTime (HH:MM:SS) or the
    // present time; completes once the outbox holds it. Does nothing unless ready with something unsaved.
    // Answers why the batch could not be stored (a database failure; the marks stay unlocked), else none.
    QCoro::Task<std::optional<QString>> saveNow(std::optional<QString> arrivalTime);

    bool isLocked(qint64 studentId) const { return m_locked.contains(studentId); }
    int unsavedCount() const;
    std::optional<QString> className() const { return m_className; }
    std::optional<QString> date() const { return m_date; }
    qint64 userId() const { return m_c.userId; }

    // The batch's de-duplication key (and label) for a class and date.
    static QString dedupeKey(const QString& className, const QString& date);

private:
    bool isChanged(const AttendanceEntry& entry) const;
    QList<AttendanceEntry> withDefaultTimes(const QList<AttendanceEntry>& entries, const QString& time) const;
    // The batch of the changed entries' records, under the class and date's key.
    QCoro::Task<> enqueueBatch(Json records);
    void publish(AttendanceState next);

    Collaborators m_c;
    std::optional<QString> m_className;
    std::optional<QString> m_date;
    QList<AttendanceEntry> m_baseline;
    QSet<qint64> m_locked;
    quint64 m_loadRun = 0;
};

// One controller per class and date, released when no view watches it (unsaved marks go with it). Rebuilt
// when the session, the staff repository or the outbox repository changes.
std::shared_ptr<AttendanceController> makeAttendanceController(Ref& ref, AttendanceKey key);
extern const ControllerProviderFamily<AttendanceController, AttendanceKey> attendanceControllerProvider;

}  // namespace zorvi
