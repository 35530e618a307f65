/*
 * Saves one result row by queuing it in the outbox and then waiting for its delivery. saveRow
 * hands over to the static runSave, which moves the phase to saving and ends in ready or failed,
 * returning a report alongside. The phase doubles as the lock: while it is saving, a further call
 * is turned away.
 */
#include "shells/staff/data/results/result_single_controller.h"

#include <exception>

#include "core/platform/platform_providers.h"
#include "core/sync/outbox_repository.h"
#include "core/sync/sync_providers.h"

namespace zorvi {

using namespace Qt::StringLiterals;

ResultSingleController::ResultSingleController(std::shared_ptr<OutboxRepository> outbox, OutboxFlush flush,
                                               std::shared_ptr<Clock> clock, QString outboxOwner)
    : Controller(ResultSinglePhase::idle),
      m_outbox(std::move(outbox)),
      m_flush(std::move(flush)),
      m_clock(std::move(clock)),
      m_outboxOwner(std::move(outboxOwner)) {}

QString ResultSingleController::saveKey(const ResultRow& row) {
    return singleScoreKey(row.studentId, row.subject, row.term, row.session);
}

// Passing a shared pointer into the static coroutine keeps the controller alive until the save
// ends, even if the screen is closed meanwhile.
QCoro::Task<ResultsSaveReport> ResultSingleController::saveRow(ResultRow row) {
    return runSave(shared_from_this(), std::move(row));
}

QCoro::Task<ResultsSaveReport> ResultSingleController::runSave(std::shared_ptr<ResultSingleController> self,
                                                               ResultRow row) {
    // The phase is left as it is, because it belongs to the save still running.
    if (self->state() == ResultSinglePhase::saving) {
        co_return ResultsSaveReport{ResultsSaveStatus::nothingToSave, u"A save is already in progress."_s};
    }
    // Set before the first wait, so a second call made during it already sees the save.
    self->setState(ResultSinglePhase::saving);

    ResultsSaveReport report;
    try {
        const QString key = saveKey(row);
        // The same key serves as de-duplication key and label, and the row travels as a batch with
        // a single entry.
        auto queuing = self->m_outbox->enqueue(key, kResultsBatchEndpoint.toString(), true, key,
                                               Json{{"entries", Json::array({row.toJson()})}},
                                               kStaffShellScope.toString(), self->m_outboxOwner, true);
        const EnqueueResult queued = co_await queuing;
        auto watching =
            awaitDelivery(queued.clientRequestId, self->m_flush, self->m_outbox, self->m_clock, u"Score saved."_s);
        report = co_await watching;
    } catch (const std::exception& error) {
        // An exception from queuing or waiting ends as a rejected report. The code below then
        // still runs and moves the phase out of saving, without which later saves would be
        // refused.
        report = {ResultsSaveStatus::rejected, u"Could not save: "_s + QString::fromUtf8(error.what())};
    }

    // Any other status, such as a save still queued, counts as ready.
    const bool failed =
        report.status == ResultsSaveStatus::rejected || report.status == ResultsSaveStatus::nothingToSave;
    self->setState(failed ? ResultSinglePhase::failed : ResultSinglePhase::ready);
    co_return report;
}

std::shared_ptr<ResultSingleController> makeResultSingleController(Ref& ref) {
    std::shared_ptr<OutboxRepository> outbox = ref.watch(outboxRepositoryProvider);
    // Saves are queued for the person who made them.
    QString owner = ref.watch(outboxOwnerProvider);
    return std::make_shared<ResultSingleController>(std::move(outbox), outboxFlushOf(ref.read(syncEngineProvider)),
                                                    ref.read(clockProvider), std::move(owner));
}

const ControllerProvider<ResultSingleController> resultSingleControllerProvider(&makeResultSingleController,
                                                                                Lifetime::AutoDispose);

}  // namespace zorvi
