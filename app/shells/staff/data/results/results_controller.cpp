/*
 * Holds one class's score sheet in memory between the server and the outbox on the device. A load
 * merges the roster, the waiting outbox rows and the server's scores into rows; an edit changes
 * one row and restarts a timer. The timer, an explicit save and disposal all end in enqueueBatch,
 * which queues the sheet as one entry. Two id sets carry from load to save which rows must be sent
 * even when they are zero. The coroutines hold a shared pointer to the controller, so it survives
 * their waits, and loading and saving check that it has not ended before they change its state
 * again.
 */
#include "shells/staff/data/results/results_controller.h"

#include <QHash>
#include <algorithm>
#include <exception>

#include "core/platform/clock.h"
#include "core/platform/platform_providers.h"
#include "core/sync/outbox_repository.h"
#include "core/sync/sync_providers.h"
#include "shells/staff/data/staff_providers.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

QString messageOf(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

const QString kSavedScoresUnreadable = u"Could not read the scores saved on this device. Try again."_s;

QString couldNotSave(const QString& reason) {
    return u"Could not save: "_s + reason;
}

// The message of a failed result.
template <typename T>
std::optional<QString> failureOf(const ApiResult<T>& result) {
    if (const ApiError* error = result.errorIf()) {
        return error->message();
    }
    return std::nullopt;
}

}  // namespace

// The pointer leads into this state's rows, so it holds only as long as the state exists and its
// rows are unchanged.
const ResultRow* ResultsState::rowFor(qint64 studentId) const {
    for (const ResultRow& row : rows) {
        if (row.studentId == studentId) {
            return &row;
        }
    }
    return nullptr;
}

int ResultsState::enteredCount() const {
    return int(std::count_if(rows.begin(), rows.end(), [](const ResultRow& row) { return row.scoreSum() > 0; }));
}

ResultsController::ResultsController(ClassScoresKey key, std::shared_ptr<StaffRepository> repository,
                                     std::shared_ptr<OutboxRepository> outbox, OutboxFlush flush,
                                     std::shared_ptr<Clock> clock, QString outboxOwner)
    : m_key(std::move(key)),
      m_repository(std::move(repository)),
      m_outbox(std::move(outbox)),
      m_flush(std::move(flush)),
      m_clock(std::move(clock)),
      m_outboxOwner(std::move(outboxOwner)) {}

ResultsController::~ResultsController() {
    // Never inside its own signal: a firing timer's slot holds this controller until the batch is queued.
    delete m_autosave;
}

QString ResultsController::batchKey() const {
    return classScoresBatchKey(m_key.className, m_key.subject, m_key.term, m_key.session);
}

bool ResultsController::isAutosaveDue() const {
    // The timer object stays after it has fired, so its existence alone says nothing; an active
    // one means edits that are not queued yet.
    return m_autosave && m_autosave->isActive();
}

QCoro::Task<> ResultsController::load() {
    // A shared pointer must already own the controller here, so this cannot be called from the
    // constructor.
    return runLoad(shared_from_this());
}

QCoro::Task<> ResultsController::runLoad(std::shared_ptr<ResultsController> self) {
    // Each load takes the next number. If load 2 starts while load 1 waits, load 1 finds the
    // number changed and drops its results, even when its replies arrive last.
    const quint64 generation = ++self->m_loadGeneration;
    const auto current = [&self, generation] { return !self->ended() && self->m_loadGeneration == generation; };
    // Starts from a copy of the current state, so the roster and rows of an earlier load remain
    // beside the failure message.
    const auto fail = [&self](QString message) {
        ResultsState next = self->state();
        next.phase = ResultsPhase::failed;
        next.failureMessage = std::move(message);
        self->setState(std::move(next));
    };
    {
        // Rows of an earlier load stay in the state meanwhile, but updateScore refuses edits until
        // the phase is ready again.
        ResultsState next = self->state();
        next.phase = ResultsPhase::loading;
        next.failureMessage.reset();
        self->setState(std::move(next));
    }

    const ClassScoresKey key = self->m_key;
    std::optional<ApiResult<QList<ClassStudent>>> roster;
    std::optional<ApiResult<QList<ResultRow>>> saved;
    QHash<qint64, ResultRow> waiting;
    // Kept until after the check for a newer load, so that an outdated load cannot put its error
    // on the state.
    std::optional<QString> thrown;
    try {
        auto listing = self->m_repository->listClassStudents(key.className);
        roster = co_await listing;
        if (current() && roster->isSuccess()) {
            // Saves still waiting in the outbox are newer than the server's scores. Read before the server,
            // so a save delivered meanwhile is found in one or the other.
            QList<qint64> ids;
            for (const ClassStudent& student : roster->data()) {
                ids.append(student.id);
            }
            // A separate try, so that a failed outbox read gets its own message instead of the
            // exception's text.
            try {
                auto reading = waitingScoreRows(self->m_outbox, self->m_outboxOwner, key.className, key.subject,
                                                key.term, key.session, std::move(ids));
                waiting = co_await reading;
            } catch (const std::exception&) {
                thrown = kSavedScoresUnreadable;
            }
        }
        // When the waiting saves could not be read the server is not asked: its scores alone could
        // show values older than those the teacher last entered.
        if (current() && !thrown && roster->isSuccess()) {
            auto fetching = self->m_repository->fetchClassScores(key.className, key.subject, key.term, key.session);
            saved = co_await fetching;
        }
    } catch (const std::exception& error) {
        // An unreadable reply.
        thrown = messageOf(error);
    }
    if (!current()) {
        co_return;
    }
    // Must come before the results are looked at: after an exception, roster or saved may hold no
    // value.
    if (thrown) {
        fail(*thrown);
        co_return;
    }
    if (const std::optional<QString> failure = failureOf(*roster)) {
        fail(*failure);
        co_return;
    }
    // saved has a value by now. The roster succeeded, nothing was thrown, and a load that is
    // current here was current at each earlier check, since the number only rises and an ended
    // controller does not come back.
    if (const std::optional<QString> failure = failureOf(*saved)) {
        fail(*failure);
        co_return;
    }

    QHash<qint64, ResultRow> savedById;
    for (const ResultRow& row : saved->data()) {
        // With several rows for one student, the last one replaces the others.
        savedById.insert(row.studentId, row);
    }
    QList<ResultRow> rows;
    QSet<qint64> seen;
    for (const ClassStudent& student : roster->data()) {
        // A repeated id gets one row, the first, although the roster put into the state keeps the
        // repeats. updateScore and the batch rely on one row per student.
        if (seen.contains(student.id)) {
            continue;
        }
        seen.insert(student.id);
        if (const auto queued = waiting.constFind(student.id); queued != waiting.constEnd()) {
            rows.append(*queued);
            // Sent in the next batch even when cleared, so it replaces the waiting save.
            self->m_queuedIds.insert(student.id);
        } else {
            // A student unknown to both sources gets a fresh row for this sheet, so that a score
            // can be typed into it.
            rows.append(savedById.value(student.id, ResultRow{student.id, key.subject, key.term, key.session}));
        }
    }
    // Replaced at each load, whereas m_queuedIds only grows: a student once queued stays in later
    // batches.
    self->m_savedIds = QSet<qint64>(savedById.keyBegin(), savedById.keyEnd());
    self->setState(ResultsState{ResultsPhase::ready, roster->data(), std::move(rows), std::nullopt});
}

void ResultsController::updateScore(qint64 studentId, ResultScores scores) {
    // An edit during a save is dropped as well, since the phase is then saving; the rows on screen
    // stay those of the batch being reported on.
    if (ended() || state().phase != ResultsPhase::ready || !state().rowFor(studentId)) {
        return;
    }
    ResultsState next = state();
    for (ResultRow& row : next.rows) {
        if (row.studentId == studentId) {
            row = row.copyWith({scores.ca1, scores.ca2, scores.ca3, scores.project, scores.assignment,
                                scores.attendanceScore, scores.exam});
        }
    }
    setState(std::move(next));
    scheduleAutosave();
}

void ResultsController::scheduleAutosave() {
    if (!m_autosave) {
        m_autosave = m_clock->createTimer(nullptr);
        m_autosave->setSingleShot(true);
        // The timer belongs to the controller, so a strong pointer in its slot would keep the
        // controller alive for good. The slot locks the weak one and hands the strong copy to the
        // coroutine.
        std::weak_ptr<ResultsController> weak = weak_from_this();
        QObject::connect(m_autosave, &ClockTimer::timeout, m_autosave, [weak] {
            if (const std::shared_ptr<ResultsController> self = weak.lock(); self && !self->ended()) {
                static_cast<void>(autosave(self));
            }
        });
    }
    // Every change restarts the wait, so a burst of typing makes one batch.
    m_autosave->start(kAutosaveDelay);
}

void ResultsController::cancelAutosave() {
    // Stopped, not deleted, so the next edit can start the same timer and its connection again.
    if (m_autosave) {
        m_autosave->stop();
    }
}

QCoro::Task<> ResultsController::autosave(std::shared_ptr<ResultsController> self) {
    try {
        auto queuing = enqueueBatch(self, true);
        co_await queuing;
    } catch (const std::exception&) {
        // Nobody waits for an autosave; the edits stay on screen for the next batch.
    }
}

QCoro::Task<std::optional<QString>> ResultsController::enqueueBatch(std::shared_ptr<ResultsController> self,
                                                                    bool flush) {
    Json entries = Json::array();
    for (const ResultRow& row : self->state().rows) {
        const qint64 id = row.studentId;
        // The sum alone would lose a cleared row. If an exam score of 40 was queued and then set
        // back to 0, the row still goes out because its id was recorded below.
        if (row.scoreSum() > 0 || self->m_savedIds.contains(id) || self->m_queuedIds.contains(id)) {
            entries.push_back(row.toJson());
            // Recorded before the outbox has taken the batch, so the id stays in the set even if
            // queuing throws.
            self->m_queuedIds.insert(id);
        }
    }
    // An empty batch is not queued; runSave turns the missing id into its request to enter a
    // score.
    if (entries.empty()) {
        co_return std::nullopt;
    }
    const QString key = self->batchKey();
    // A newer batch replaces one still waiting or refused; one being sent is followed by the new one.
    auto queuing =
        self->m_outbox->enqueue(key, kResultsBatchEndpoint.toString(), true, key, Json{{"entries", std::move(entries)}},
                                kStaffShellScope.toString(), self->m_outboxOwner, true);
    const EnqueueResult queued = co_await queuing;
    // An autosave asks for delivery here. runSave passes false, because it hands the flush to
    // awaitDelivery itself.
    if (flush && self->m_flush) {
        // Started, not waited for.
        static_cast<void>(self->m_flush());
    }
    co_return queued.clientRequestId;
}

QCoro::Task<ResultsSaveReport> ResultsController::saveNow() {
    return runSave(shared_from_this());
}

QCoro::Task<ResultsSaveReport> ResultsController::runSave(std::shared_ptr<ResultsController> self) {
    // This also catches a second save while the first still runs, so nothing is queued twice.
    if (self->ended() || self->state().phase != ResultsPhase::ready) {
        co_return ResultsSaveReport{ResultsSaveStatus::nothingToSave, u"Still loading. Try again in a moment."_s};
    }
    // The batch below takes in the same edits; a timer left running could queue them again during
    // the wait for delivery.
    self->cancelAutosave();
    {
        ResultsState next = self->state();
        next.phase = ResultsPhase::saving;
        self->setState(std::move(next));
    }

    ResultsSaveReport report;
    try {
        auto queuing = enqueueBatch(self, false);
        const std::optional<QString> requestId = co_await queuing;
        if (!requestId) {
            report = {ResultsSaveStatus::nothingToSave, u"Enter at least one score before saving."_s};
        } else {
            auto watching = awaitDelivery(*requestId, self->m_flush, self->m_outbox, self->m_clock);
            report = co_await watching;
        }
    } catch (const std::exception& error) {
        // Turned into a report instead of passed on, so the code below still runs and the sheet
        // does not stay in the saving phase.
        report = {ResultsSaveStatus::rejected, couldNotSave(messageOf(error))};
    }

    // A load started during the wait may have set another phase, which must not be overwritten
    // with ready.
    if (!self->ended() && self->state().phase == ResultsPhase::saving) {
        ResultsState next = self->state();
        next.phase = ResultsPhase::ready;
        self->setState(std::move(next));
    }
    co_return report;
}

void ResultsController::dispose() {
    if (m_ended) {
        return;
    }
    // The coroutine started here holds its own shared pointer and does not check for an ended
    // controller, so queuing goes on after the flag below is set.
    if (isAutosaveDue()) {
        cancelAutosave();
        // The last few seconds of typing are queued now rather than dropped.
        static_cast<void>(autosave(shared_from_this()));
    }
    m_ended = true;
}

std::shared_ptr<ResultsController> makeResultsController(Ref& ref, ClassScoresKey key) {
    // Watched values rebuild the controller when they change; the sync engine and the clock
    // further down are only read, so a change in them does not.
    std::shared_ptr<StaffRepository> repository = ref.watch(staffRepositoryProvider);
    std::shared_ptr<OutboxRepository> outbox = ref.watch(outboxRepositoryProvider);
    // Edits are queued for the person who typed them.
    QString owner = ref.watch(outboxOwnerProvider);
    auto controller = std::make_shared<ResultsController>(std::move(key), std::move(repository), std::move(outbox),
                                                          outboxFlushOf(ref.read(syncEngineProvider)),
                                                          ref.read(clockProvider), std::move(owner));
    // Started after make_shared has returned, since load needs the owning pointer. The dropped
    // task keeps the controller alive until it finishes and reports through the state.
    static_cast<void>(controller->load());
    return controller;
}

const ControllerProviderFamily<ResultsController, ClassScoresKey> resultsControllerProvider(&makeResultsController,
                                                                                            Lifetime::AutoDispose);

}  // namespace zorvi
