#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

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
