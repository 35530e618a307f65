#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

#include "core/providers/provider_container.h"
#include "shells/staff/data/results/result_row.h"
#include "shells/staff/data/results/results_save_report.h"

namespace zorvi {

class Clock;
class OutboxRepository;

enum class ResultSinglePhase {
    idle,
    saving,
    ready,   // the last save was delivered or queued
    failed,  // the last save was refused or could not be made
};

// Saves one student's row of one subject through the outbox, as a batch of one, when the teacher asks, and
// waits for delivery so that the screen can tell the outcome. A row of zeros is sent too.
class ResultSingleController : public Controller<ResultSinglePhase>,
                               public std::enable_shared_from_this<ResultSingleController> {
public:
    ResultSingleController(std::shared_ptr<OutboxRepository> outbox, OutboxFlush flush, std::shared_ptr<Clock> clock,
                           QString outboxOwner);

    // "results_single:<student id>:<subject>:<term>:<session>": the save's de-duplication key and label.
    static QString saveKey(const ResultRow& row);

    // Queues the row, replacing a waiting or refused save of the same key, and waits for delivery. While a
    // save runs, answers at once that one is in progress and queues nothing.
    QCoro::Task<ResultsSaveReport> saveRow(ResultRow row);

private:
    static QCoro::Task<ResultsSaveReport> runSave(std::shared_ptr<ResultSingleController> self, ResultRow row);

    std::shared_ptr<OutboxRepository> m_outbox;
    OutboxFlush m_flush;
    std::shared_ptr<Clock> m_clock;
    QString m_outboxOwner;
};

std::shared_ptr<ResultSingleController> makeResultSingleController(Ref& ref);

// The single-student screen's controller, while that screen watches it.
extern const ControllerProvider<ResultSingleController> resultSingleControllerProvider;

}  // namespace zorvi
