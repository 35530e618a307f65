#pragma once

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/results/result_row.h"
#include "shells/staff/data/results/results_save_report.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_models.h"

namespace zorvi {

class Clock;
class ClockTimer;
class OutboxRepository;
class StaffRepository;

enum class ResultsPhase { idle, loading, ready, saving, failed };

struct ResultsState {
    ResultsPhase phase = ResultsPhase::idle;
    // The class's students in the server's order.
    QList<ClassStudent> roster;
    // One row per roster student (the first of a repeated id), in roster order.
    QList<ResultRow> rows;
    // Why the last load failed.
    std::optional<QString> failureMessage;

    const ResultRow* rowFor(qint64 studentId) const;
    // Rows whose seven scores add up to more than 0.
    int enteredCount() const;

    bool operator==(const ResultsState&) const = default;
};

// All seven scores of one student.
struct ResultScores {
    double ca1 = 0;
    double ca2 = 0;
    double ca3 = 0;
    double project = 0;
    double assignment = 0;
    double attendanceScore = 0;
    double exam = 0;
};

// Whole-class score entry for one class, subject, term and session: loads the roster and the saved scores,
// with the rows of saves still waiting in the outbox over them, keeps every student's row while the teacher
// types, and queues the class as one outbox batch five seconds
// after the last change (or at once on saveNow and when the controller ends with an autosave still due).
//
// A batch holds the rows with scores plus every row of a student the server may hold scores for: those saved
// at the last load, those still waiting in the outbox then and those this controller has queued. So a cleared row is
// sent as zeros and replaces a waiting batch that still has the scores; a row never saved, never queued and still empty
// is left out.
class ResultsController : public Controller<ResultsState>, public std::enable_shared_from_this<ResultsController> {
public:
    static constexpr std::chrono::milliseconds kAutosaveDelay{5000};

    ResultsController(ClassScoresKey key, std::shared_ptr<StaffRepository> repository,
                      std::shared_ptr<OutboxRepository> outbox, OutboxFlush flush, std::shared_ptr<Clock> clock,
                      QString outboxOwner);
    ~ResultsController() override;

    const ClassScoresKey& key() const { return m_key; }
    // "results:<class>:<subject>:<term>:<session>": the batch's de-duplication key and label.
    QString batchKey() const;

    // Loads the roster, then the saved scores; also the retry of the failed state. A newer load wins.
    QCoro::Task<> load();
    // Replaces the student's seven scores; only when ready and the student has a row. Restarts the autosave.
    void updateScore(qint64 studentId, ResultScores scores);
    // Queues the batch at once and waits for delivery.
    QCoro::Task<ResultsSaveReport> saveNow();
    // Queues edits whose autosave is still due, then ends the controller.
    void dispose() override;

    bool isAutosaveDue() const;

private:
    static QCoro::Task<> runLoad(std::shared_ptr<ResultsController> self);
    static QCoro::Task<ResultsSaveReport> runSave(std::shared_ptr<ResultsController> self);
    // The queued entry's client request id, or none when no row belongs in a batch.
    static QCoro::Task<std::optional<QString>> enqueueBatch(std::shared_ptr<ResultsController> self, bool flush);
    // An autosave: its outcome stays in the outbox, a failure is dropped.
    static QCoro::Task<> autosave(std::shared_ptr<ResultsController> self);

    void scheduleAutosave();
    void cancelAutosave();
    bool ended() const { return m_ended || isDisposed(); }

    ClassScoresKey m_key;
    std::shared_ptr<StaffRepository> m_repository;
    std::shared_ptr<OutboxRepository> m_outbox;
    OutboxFlush m_flush;
    std::shared_ptr<Clock> m_clock;
    QString m_outboxOwner;
    // Students with a saved row at the last load.
    QSet<qint64> m_savedIds;
    // Students put into a batch by this controller.
    QSet<qint64> m_queuedIds;
    ClockTimer* m_autosave = nullptr;
    quint64 m_loadGeneration = 0;
    bool m_ended = false;
};

std::shared_ptr<ResultsController> makeResultsController(Ref& ref, ClassScoresKey key);

// One controller per class, subject, term and session while a screen watches it; built with the repositories
// of the moment (rebuilt when either changes) and loading at once.
extern const ControllerProviderFamily<ResultsController, ClassScoresKey> resultsControllerProvider;

}  // namespace zorvi
