/*
 * Watches one queued score save and turns the state of its outbox row into a report for the user.
 * A flush is tried first, then the row is read repeatedly with a pause on the clock between reads.
 * Flush errors are swallowed, while errors from the outbox reads reach the caller.
 */
#include "shells/staff/data/results_save_report.h"

#include <QCoroSignal>
#include <optional>

#include "core/platform/clock.h"
#include "core/sync/outbox_repository.h"
#include "core/sync/sync_engine.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Gives callers a task to await that has nothing to wait for.
QCoro::Task<> noFlush() {
    co_return;
}

// Time passing on the clock, so that tests run the watch in milliseconds.
QCoro::Task<> pause(std::shared_ptr<Clock> clock, std::chrono::milliseconds delay) {
    // The timer has no parent, so this coroutine has to release it itself.
    ClockTimer* timer = clock->createTimer(nullptr);
    timer->setSingleShot(true);
    auto fired = qCoro(timer, &ClockTimer::timeout);
    timer->start(delay);
    co_await fired;
    // This coroutine resumed from the timer's own signal.
    timer->deleteLater();
}

bool hasText(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

}  // namespace

OutboxFlush outboxFlushOf(const std::shared_ptr<SyncEngine>& engine) {
    // A weak pointer lets a stored flush outlive the engine without holding it in memory.
    std::weak_ptr<SyncEngine> weak = engine;
    return [weak]() -> QCoro::Task<> {
        if (const std::shared_ptr<SyncEngine> alive = weak.lock()) {
            return alive->flushCurrentShell();
        }
        return noFlush();
    };
}

QCoro::Task<ResultsSaveReport> awaitDelivery(QString clientRequestId, OutboxFlush flush,
                                             std::shared_ptr<OutboxRepository> outbox, std::shared_ptr<Clock> clock,
                                             QString deliveredMessage) {
    if (flush) {
        try {
            auto flushing = flush();
            co_await flushing;
        } catch (...) {
            // The row's state decides the outcome, not the flush.
        }
    }
    for (int read = 0; read < kDeliveryReads; ++read) {
        auto finding = outbox->findByRequestId(clientRequestId);
        const std::optional<OutboxRow> row = co_await finding;
        // A missing row counts as success, so an id that was never queued would also be reported
        // as delivered. Call this only after the batch is in the outbox.
        if (!row) {
            // The engine deletes an entry once the server accepted it.
            co_return ResultsSaveReport{ResultsSaveStatus::delivered, deliveredMessage};
        }
        // A failed row ends the watch at once, since this state is taken as the server's refusal
        // and not as a send to retry.
        if (row->status == u"failed"_s) {
            co_return ResultsSaveReport{ResultsSaveStatus::rejected, hasText(row->lastError)
                                                                         ? *row->lastError
                                                                         : u"The server rejected these scores."_s};
        }
        if (row->status == u"pending"_s && hasText(row->lastError)) {
            co_return ResultsSaveReport{ResultsSaveStatus::queued,
                                        u"Saved on this device but not sent yet: "_s + *row->lastError};
        }
        co_await pause(clock, kDeliveryPause);
    }
    // Reached when every read found the row undecided. The entry is left in the outbox, so the
    // report says queued and not failed.
    co_return ResultsSaveReport{ResultsSaveStatus::queued,
                                u"Saved on this device. It will send as soon as the connection allows."_s};
}

}  // namespace zorvi
