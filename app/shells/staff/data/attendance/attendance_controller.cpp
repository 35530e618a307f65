/*
 * Takes a class register from loading to a queued batch. A load reads the waiting outbox batches,
 * then the roster, then the day's server records, and builds the entries, the baseline and the set
 * of locked students from them. Marking edits a copy of the published entries and publishes it,
 * which needs the Ready phase. A save queues the entries that differ from the baseline and locks
 * their students once the outbox has stored them. Load and save both keep the controller alive
 * while they wait, and nothing is published after disposal.
 */
#include "shells/staff/data/attendance/attendance_controller.h"

#include <QDateTime>
#include <QHash>

#include "core/api/readable_result.h"
#include "core/auth/auth_providers.h"
#include "core/db/tables/outbox_row.h"
#include "core/format/json_fields.h"
#include "core/platform/platform_providers.h"
#include "core/sync/outbox_repository.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_providers.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The stored status as a mark: present, late and absent in any case, surrounding blanks ignored.
std::optional<QString> markFromStored(const QString& stored) {
    // " LATE " becomes "late" here and comes back as "Late". Returning the constant's own spelling
    // matters because later comparisons of a mark's status are case-sensitive.
    const QString word = stored.trimmed().toLower();
    for (const QLatin1StringView status :
         {AttendanceState::kPresent, AttendanceState::kLate, AttendanceState::kAbsent}) {
        if (word == QString(status).toLower()) {
            return QString(status);
        }
    }
    // A word outside the three, or an empty one, gives no mark, so the caller treats the student
    // as unmarked.
    return std::nullopt;
}

const QString kSavedMarksUnreadable = u"Could not read the marks saved on this device. Try again."_s;

// The marks of the waiting batches of one register, oldest batch first, a later batch's mark of a student
// replacing an earlier one; in the order each student was first marked. Records that cannot be read are
// passed over.
QList<AttendanceEntry> queuedMarks(const QList<OutboxRow>& rows) {
    QList<AttendanceEntry> marks;
    for (const OutboxRow& row : rows) {
        // With exceptions turned off, malformed text parses to a discarded value, which is not an
        // object, so the row is skipped below instead of ending the load.
        const Json payload = Json::parse(row.payload.toStdString(), nullptr, false);
        const Json* records = payload.is_object() ? presentField(payload, "records") : nullptr;
        if (!records || !records->is_array()) {
            continue;
        }
        for (const Json& record : *records) {
            // An id sent as text or as a fraction does not count as an integer, and its record is
            // skipped.
            const Json* id = record.is_object() ? presentField(record, "student_id") : nullptr;
            const std::optional<QString> status =
                id && id->is_number_integer() ? markFromStored(fieldText(record, "status")) : std::nullopt;
            if (!status) {
                continue;
            }
            const AttendanceEntry mark{id->get<qint64>(), *status, optionalFieldText(record, "check_in_time")};
            // A replacement keeps the student's first position. Batches [7 Present, 9 Late] and
            // then [7 Absent] give [7 Absent, 9 Late]. The whole mark is replaced, so a later one
            // without a time drops the earlier time.
            auto it = std::find_if(marks.begin(), marks.end(),
                                   [&mark](const AttendanceEntry& e) { return e.studentId == mark.studentId; });
            if (it != marks.end()) {
                *it = mark;
            } else {
                marks.append(mark);
            }
        }
    }
    return marks;
}

}  // namespace

AttendanceEntry AttendanceEntry::copyWith(std::optional<QString> newStatus, std::optional<QString> newCheckInTime,
                                          bool clearCheckInTime) const {
    AttendanceEntry next = *this;
    if (newStatus) {
        next.status = std::move(*newStatus);
    }
    // Clearing wins when a new time is passed as well.
    if (clearCheckInTime) {
        next.checkInTime.reset();
    } else if (newCheckInTime) {
        next.checkInTime = std::move(newCheckInTime);
    }
    return next;
}

Json AttendanceEntry::toJson() const {
    // The text goes in as UTF-8, which the JSON library needs to write it out. Both branches of
    // the time are wrapped in Json so that the conditional has one type, as in
    // {"student_id":12,"status":"Late","check_in_time":"08:15:00"}.
    return Json{{"student_id", studentId},
                {"status", status.toStdString()},
                {"check_in_time", checkInTime ? Json(checkInTime->toStdString()) : Json(nullptr)}};
}

AttendanceState AttendanceState::copyWith(std::optional<AttendancePhase> newPhase,
                                          std::optional<QList<ClassStudent>> newRoster,
                                          std::optional<QList<AttendanceEntry>> newEntries,
                                          std::optional<QString> newFailureMessage) const {
    AttendanceState next = *this;
    if (newPhase) {
        next.phase = *newPhase;
    }
    if (newRoster) {
        next.roster = std::move(*newRoster);
    }
    if (newEntries) {
        next.entries = std::move(*newEntries);
    }
    // Replaced even when not given, so the message of a failed load disappears with the next
    // publish that carries none.
    next.failureMessage = std::move(newFailureMessage);
    return next;
}

// The pointer leads into this state's own list, so it must not be kept past a change to the list
// or the end of the state. Null means the student has no mark.
const AttendanceEntry* AttendanceState::entryFor(qint64 studentId) const {
    for (const AttendanceEntry& entry : entries) {
        if (entry.studentId == studentId) {
            return &entry;
        }
    }
    return nullptr;
}

// Compares the exact spelling. Loaded marks are brought to the constants by markFromStored, but
// setStatus stores what it is given, so its callers must pass one of the constants to be counted.
int AttendanceState::countOf(QLatin1StringView status) const {
    return int(std::count_if(entries.cbegin(), entries.cend(),
                             [status](const AttendanceEntry& entry) { return entry.status == status; }));
}

// Hashes the same two fields that equality compares, as a hash key must: a field added to one has
// to be added to the other.
size_t qHash(const AttendanceKey& key, size_t seed) {
    return qHashMulti(seed, key.className, key.date);
}

AttendanceController::AttendanceController(Collaborators collaborators) : m_c(std::move(collaborators)) {}

// Both loadClass and enqueueBatch build their key here. If the format changed, batches already
// waiting under the old text would no longer be found or replaced.
QString AttendanceController::dedupeKey(const QString& className, const QString& date) {
    return u"attendance:"_s + className + u':' + date;
}

// Coroutines may resume after the controller was disposed, so state changes go through this check.
void AttendanceController::publish(AttendanceState next) {
    if (!isDisposed()) {
        setState(std::move(next));
    }
}

QCoro::Task<> AttendanceController::loadClass(QString className, QString date) {
    // Kept alive until the load is over; a newer load makes this one stop at its next step.
    const std::shared_ptr<AttendanceController> self = shared_from_this();
    // Each load takes the next number. If load 1 is waiting when load 2 starts, load 1 resumes,
    // sees 1 against 2 and stops without touching the newer load's baseline or locks. The check is
    // therefore repeated after every co_await below.
    const quint64 run = ++m_loadRun;
    const auto stale = [this, run] { return isDisposed() || run != m_loadRun; };

    m_className = className;
    m_date = date;
    m_baseline.clear();
    m_locked.clear();
    // The old marks are dropped at once while the old roster stays in the state. Marking is
    // refused until the phase is Ready again.
    publish(state().copyWith(AttendancePhase::Loading, std::nullopt, QList<AttendanceEntry>()));

    // A batch of this register still waiting in the outbox was saved here before: its marks come back as
    // the controller that saved them had them (locked, and in the next save), so a later save, which
    // replaces that batch, carries them too. Read before the server, so a batch delivered meanwhile is
    // found in one or the other.
    QList<OutboxRow> waiting;
    std::optional<QString> unreadable;
    try {
        QCoro::Task<QList<OutboxRow>> reading =
            m_c.outbox->waitingForKeys(QString(kShellScope), m_c.outboxOwner, {dedupeKey(className, date)});
        waiting = co_await reading;
    } catch (const std::exception&) {
        unreadable = kSavedMarksUnreadable;
    }
    if (stale()) {
        co_return;
    }
    // The load stops here rather than going on without the saved marks: a later save under the
    // same key would replace the waiting batch and lose them.
    if (unreadable) {
        publish(state().copyWith(AttendancePhase::Failed, std::nullopt, std::nullopt, unreadable));
        co_return;
    }

    // Calls are built apart from their co_await: GCC 12 destroys some temporaries there twice (the braced
    // filter below did, freeing the date's text under the provider's key).
    QCoro::Task<ApiResult<QList<ClassStudent>>> rosterCall = readableResult(m_c.staff->listClassStudents(className));
    ApiResult<QList<ClassStudent>> roster = co_await rosterCall;
    if (stale()) {
        co_return;
    }
    if (const ApiError* error = roster.errorIf()) {
        publish(state().copyWith(AttendancePhase::Failed, std::nullopt, std::nullopt, error->message()));
        co_return;
    }
    AttendanceFilter filter;
    filter.date = date;
    QCoro::Task<ApiResult<QList<AttendanceRecord>>> recordsCall =
        readableResult(m_c.staff->listAttendance(className, std::move(filter)));
    ApiResult<QList<AttendanceRecord>> records = co_await recordsCall;
    if (stale()) {
        co_return;
    }
    if (const ApiError* error = records.errorIf()) {
        publish(state().copyWith(AttendancePhase::Failed, std::nullopt, std::nullopt, error->message()));
        co_return;
    }

    // The day's records by student; a later record of the same student wins.
    QHash<qint64, const AttendanceRecord*> byStudent;
    for (const AttendanceRecord& record : records.data()) {
        // The first ten characters are the date, so "2025-03-10T07:55:00" matches "2025-03-10".
        if (QStringView(record.attendanceDate).left(10) == date) {
            byStudent.insert(record.studentId, &record);
        }
    }
    QList<AttendanceEntry> entries;
    // Walking the roster puts the entries in roster order and leaves out records of students who
    // are not on it. A record whose status is not recognised leaves its student unmarked and
    // unlocked.
    for (const ClassStudent& student : roster.data()) {
        const AttendanceRecord* record = byStudent.value(student.id);
        if (!record) {
            continue;
        }
        if (std::optional<QString> status = markFromStored(record->status)) {
            entries.append({student.id, *status, record->checkInTime});
            m_locked.insert(student.id);
        }
    }
    // Taken before the queued marks are added. Those then differ from the baseline, count as
    // changed and travel with the next save.
    m_baseline = entries;
    for (const AttendanceEntry& saved : queuedMarks(waiting)) {
        const bool onRoster = std::any_of(roster.data().cbegin(), roster.data().cend(),
                                          [&saved](const ClassStudent& s) { return s.id == saved.studentId; });
        // A student the server holds a mark for keeps it: the Mark tab never changes a stored mark.
        if (!onRoster || m_locked.contains(saved.studentId)) {
            continue;
        }
        entries.append(saved);
        m_locked.insert(saved.studentId);
    }
    publish(state().copyWith(AttendancePhase::Ready, roster.data(), std::move(entries)));
}

// Compares the whole entry, time included. With a baseline of 7 Present 08:00:00, the same student
// as Late is changed, and so is a student the baseline does not hold.
bool AttendanceController::isChanged(const AttendanceEntry& entry) const {
    return std::none_of(m_baseline.cbegin(), m_baseline.cend(),
                        [&entry](const AttendanceEntry& base) { return base == entry; });
}

// A save leaves the baseline as it is, so marks queued since the load go on counting and are sent
// again in the batch that replaces theirs.
int AttendanceController::unsavedCount() const {
    const QList<AttendanceEntry>& entries = state().entries;
    return int(
        std::count_if(entries.cbegin(), entries.cend(), [this](const AttendanceEntry& e) { return isChanged(e); }));
}

bool AttendanceController::setStatus(qint64 studentId, const QString& status) {
    if (state().phase != AttendancePhase::Ready || isLocked(studentId)) {
        return false;
    }
    // Edits a copy, so the published state stays as it was until publish.
    QList<AttendanceEntry> entries = state().entries;
    const bool absent = status == AttendanceState::kAbsent;
    auto it = std::find_if(entries.begin(), entries.end(),
                           [studentId](const AttendanceEntry& e) { return e.studentId == studentId; });
    // Absent clears the check-in time; changing between Present and Late keeps it. A new mark
    // starts without a time and gets one in saveNow.
    if (it != entries.end()) {
        *it = it->copyWith(status, std::nullopt, absent);
    } else {
        entries.append(AttendanceEntry{studentId, status, std::nullopt});
    }
    publish(state().copyWith(std::nullopt, std::nullopt, std::move(entries)));
    return true;
}

// Locked students already have an entry, so their marks are left alone.
void AttendanceController::markAllPresent() {
    if (state().phase != AttendancePhase::Ready) {
        return;
    }
    QList<AttendanceEntry> entries = state().entries;
    QSet<qint64> marked;
    for (const AttendanceEntry& entry : entries) {
        marked.insert(entry.studentId);
    }
    for (const ClassStudent& student : state().roster) {
        if (!marked.contains(student.id)) {
            entries.append(AttendanceEntry{student.id, QString(AttendanceState::kPresent), std::nullopt});
            // Keeps a student listed twice in the roster from getting two entries.
            marked.insert(student.id);
        }
    }
    publish(state().copyWith(std::nullopt, std::nullopt, std::move(entries)));
}

QList<AttendanceEntry> AttendanceController::withDefaultTimes(const QList<AttendanceEntry>& entries,
                                                              const QString& time) const {
    QList<AttendanceEntry> timed = entries;
    for (AttendanceEntry& entry : timed) {
        const bool arrives = entry.status == AttendanceState::kPresent || entry.status == AttendanceState::kLate;
        // The isChanged test keeps baseline marks out: giving one a time would make it differ from
        // the baseline and put it in the batch. Absent marks stay without a time.
        if (arrives && (!entry.checkInTime || entry.checkInTime->isEmpty()) && isChanged(entry)) {
            entry.checkInTime = time;
        }
    }
    return timed;
}

QCoro::Task<std::optional<QString>> AttendanceController::saveNow(std::optional<QString> arrivalTime) {
    if (!m_className || !m_date || state().phase != AttendancePhase::Ready || unsavedCount() == 0) {
        co_return std::nullopt;
    }
    // Kept alive until the batch is stored: a save goes on (locks and flush) after the view has gone.
    const std::shared_ptr<AttendanceController> self = shared_from_this();
    // Leaving Ready makes setStatus, markAllPresent and a second saveNow refuse while the batch is
    // being stored.
    publish(state().copyWith(AttendancePhase::Saving, std::nullopt, std::nullopt));

    const QString time =
        arrivalTime && !arrivalTime->isEmpty() ? *arrivalTime : m_c.clock->now().time().toString(u"HH:mm:ss"_s);
    // Published only unless disposed, so the batch is read from this copy.
    const QList<AttendanceEntry> timed = withDefaultTimes(state().entries, time);
    // The filled-in times stay in the state even if storing fails, so a retry sends the times of
    // the first attempt.
    publish(state().copyWith(std::nullopt, std::nullopt, timed));
    QList<qint64> changed;
    Json records = Json::array();
    for (const AttendanceEntry& entry : timed) {
        if (isChanged(entry)) {
            changed.append(entry.studentId);
            records.push_back(entry.toJson());
        }
    }

    std::optional<QString> failure;
    try {
        QCoro::Task<> storing = enqueueBatch(std::move(records));
        co_await storing;
    } catch (const std::exception& e) {
        // Nothing was stored: the marks stay open to be saved again.
        failure = QString::fromUtf8(e.what());
    }
    if (!failure) {
        // Locked only after the batch is stored, so that a failed save leaves new marks open to
        // change.
        for (const qint64 id : std::as_const(changed)) {
            m_locked.insert(id);
        }
        // Asked for after storing, when the batch is there to be found. The test is needed because
        // calling an empty std::function throws.
        if (m_c.requestFlush) {
            m_c.requestFlush();
        }
    }
    // Returns to Ready after a failure too, since marking and saving need it. The reason goes to
    // the caller and not into the state.
    publish(state().copyWith(AttendancePhase::Ready, std::nullopt, std::nullopt));
    co_return failure;
}

QCoro::Task<> AttendanceController::enqueueBatch(Json records) {
    if (!m_className || !m_date || records.empty()) {
        co_return;
    }
    const QString key = dedupeKey(*m_className, *m_date);
    Json payload{{"user_id", m_c.userId},
                 {"class_name", m_className->toStdString()},
                 {"date", m_date->toStdString()},
                 {"records", std::move(records)}};
    // The task is held in a variable before it is awaited, for the same reason as the calls in
    // loadClass.
    auto storing = m_c.outbox->enqueue(key, QString(kEndpoint), true, key, std::move(payload), QString(kShellScope),
                                       m_c.outboxOwner);
    co_await storing;
}

std::shared_ptr<AttendanceController> makeAttendanceController(Ref& ref, AttendanceKey key) {
    AttendanceController::Collaborators c;
    // Watched values rebuild the controller when they change. The clock and the sync engine are
    // only read, so a change of either does not discard the marks being made.
    const AsyncValue<AuthSession> session = ref.watch(authSessionProvider);
    // Without a staff id in the session the batch would carry user id 0.
    c.userId = staffIdOf(session).value_or(0);
    c.staff = ref.watch(staffRepositoryProvider);
    c.outbox = ref.watch(outboxRepositoryProvider);
    c.outboxOwner = ref.watch(outboxOwnerProvider);
    c.clock = ref.read(clockProvider);
    std::shared_ptr<SyncEngine> engine = ref.read(syncEngineProvider);
    // The weak pointer keeps the callback from holding the engine alive. If the engine is gone the
    // request does nothing, and the batch stays in the outbox.
    c.requestFlush = [weak = std::weak_ptr<SyncEngine>(engine)] {
        if (std::shared_ptr<SyncEngine> e = weak.lock()) {
            e->requestFlush();
        }
    };
    auto controller = std::make_shared<AttendanceController>(std::move(c));
    // The controller must already belong to a shared_ptr, because loadClass calls
    // shared_from_this. A QCoro task starts at once and runs on after its Task object is
    // destroyed, so the controller is returned while the load may still be going.
    QCoro::Task<> loading = controller->loadClass(key.className, key.date);
    Q_UNUSED(loading);
    return controller;
}

const ControllerProviderFamily<AttendanceController, AttendanceKey> attendanceControllerProvider(
    &makeAttendanceController, Lifetime::AutoDispose);

}  // namespace zorvi
