#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "shells/staff/data/results/result_row.h"

namespace zorvi {

class Clock;
class OutboxRepository;
class SyncEngine;

// How a score save ended, in the words shown to the user.
enum class ResultsSaveStatus {
    delivered,      // the server accepted the scores
    queued,         // kept in the outbox, not accepted yet
    rejected,       // refused by the server, or the save failed on this device
    nothingToSave,  // nothing was queued; the message says why
};

struct ResultsSaveReport {
    ResultsSaveStatus status = ResultsSaveStatus::nothingToSave;
    QString message;

    bool operator==(const ResultsSaveReport&) const = default;
};

// A flush of the current workspace's outbox that completes when the drain is over.
using OutboxFlush = std::function<QCoro::Task<>()>;

// The engine's flushCurrentShell without keeping the engine alive; once it is gone nothing is flushed.
OutboxFlush outboxFlushOf(const std::shared_ptr<SyncEngine>& engine);

// Score batches go to the staff workspace's outbox under this endpoint.
inline constexpr QStringView kResultsBatchEndpoint = u"/results/batch";
inline constexpr QStringView kStaffShellScope = u"staff";

// The de-duplication keys (and labels) of score saves: "results:<class>:<subject>:<term>:<session>" for a
// class's batch, "results_single:<student id>:<subject>:<term>:<session>" for one student's row.
QString classScoresBatchKey(const QString& className, const QString& subject, const QString& term,
                            const QString& session);
QString singleScoreKey(qint64 studentId, const QString& subject, const QString& term, const QString& session);

// The subject, term and session's rows of these students whose saves still wait in the outbox for the
// owner, as the class's batch or as one student's row: for each student, the row of the newest save.
// A score screen shows them over the server's scores and saves them with its next batch, so it never
// writes an older view over a save still on its way. Entries that cannot be read are passed over; a
// failing outbox read is thrown.
QCoro::Task<QHash<qint64, ResultRow>> waitingScoreRows(std::shared_ptr<OutboxRepository> outbox, QString owner,
                                                       QString className, QString subject, QString term,
                                                       QString session, QList<qint64> studentIds);

// After a score batch was queued: one flush (its failure ignored), then up to 20 reads of the entry,
// 400 ms apart on the clock, until the row is gone (delivered), failed (rejected with its last error)
// or pending after a failed send (queued with that error). Still undecided after the last pause:
// queued. A failing outbox read is thrown to the caller.
inline constexpr int kDeliveryReads = 20;
inline constexpr std::chrono::milliseconds kDeliveryPause{400};
QCoro::Task<ResultsSaveReport> awaitDelivery(QString clientRequestId, OutboxFlush flush,
                                             std::shared_ptr<OutboxRepository> outbox, std::shared_ptr<Clock> clock,
                                             QString deliveredMessage = QStringLiteral("Saved to the server."));

}  // namespace zorvi
