/*
 * Finds score saves still waiting in the outbox and follows a queued one until its outcome can be
 * told to the user. Both go by outbox rows: one lookup uses the de-duplication keys built here,
 * the other the client request id. The outcome is read from the row after one flush, so the batch
 * has to be queued before the watch begins. The coroutines take their arguments by value, as they
 * may resume after the caller's own variables are gone.
 */
#include "shells/staff/data/results/results_save_report.h"

#include <QCoroSignal>
#include <QSet>
#include <QStringList>
#include <optional>

#include "core/db/tables/outbox_row.h"
#include "core/format/json_fields.h"
#include "core/platform/clock.h"
#include "core/sync/outbox_repository.h"
#include "core/sync/sync_engine.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<> noFlush() {
    co_return;
}

// Time passing on the clock, so that tests run the watch in milliseconds.
QCoro::Task<> pause(std::shared_ptr<Clock> clock, std::chrono::milliseconds delay) {
    ClockTimer* timer = clock->createTimer(nullptr);
    timer->setSingleShot(true);
    // The wait is set up before the timer starts, so the timeout cannot fire unheard.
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

// Lookup works by exact text, so a save has to be queued under this same key: class "4A", "Maths",
// "First", "2024" give "results:4A:Maths:First:2024".
QString classScoresBatchKey(const QString& className, const QString& subject, const QString& term,
                            const QString& session) {
    return u"results:"_s + className + u':' + subject + u':' + term + u':' + session;
}

QString singleScoreKey(qint64 studentId, const QString& subject, const QString& term, const QString& session) {
    return u"results_single:"_s + QString::number(studentId) + u':' + subject + u':' + term + u':' + session;
}

QCoro::Task<QHash<qint64, ResultRow>> waitingScoreRows(std::shared_ptr<OutboxRepository> outbox, QString owner,
                                                       QString className, QString subject, QString term,
                                                       QString session, QList<qint64> studentIds) {
    // Students 7 and 9 give three keys: the class batch and one single-row key each, since a
    // student's scores may wait under either form.
    QStringList keys{classScoresBatchKey(className, subject, term, session)};
    for (const qint64 id : std::as_const(studentIds)) {
        keys.append(singleScoreKey(id, subject, term, session));
    }
    auto reading = outbox->waitingForKeys(kStaffShellScope.toString(), std::move(owner), std::move(keys));
    const QList<OutboxRow> rows = co_await reading;

    const QSet<qint64> wanted(studentIds.cbegin(), studentIds.cend());
    QHash<qint64, ResultRow> waiting;
    // Oldest first, so a newer save of a student replaces an older one.
    for (const OutboxRow& row : rows) {
        // With false as the last argument, malformed text gives a discarded value instead of an
        // exception, so parsing one bad payload does not end the loop.
        const Json payload = Json::parse(row.payload.toStdString(), nullptr, false);
        const Json* entries = presentField(payload, "entries");
        if (!entries || !entries->is_array()) {
            continue;
        }
        for (const Json& entry : *entries) {
            const Json* id = presentField(entry, "student_id");
            // The type is tested before the value is read. The id 12 passes, while "12" as text or
            // 12.5 is skipped, as are classmates in the batch who were not asked for.
            if (!id || !id->is_number_integer() || !wanted.contains(id->get<qint64>())) {
                continue;
            }
            try {
                waiting.insert(id->get<qint64>(),
                               ResultRow::fromScores(entry, id->get<qint64>(), subject, term, session));
            } catch (const std::exception&) {
                // Not a row this client wrote; the server's scores stand for that student.
            }
        }
    }
    co_return waiting;
}

OutboxFlush outboxFlushOf(const std::shared_ptr<SyncEngine>& engine) {
    std::weak_ptr<SyncEngine> weak = engine;
    // The lambda is a plain function that hands on a task. As a coroutine it would reach its
    // capture through the lambda object, which may be gone when it resumes.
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
    // Calling an empty std::function would throw, so without a flush the watch goes straight to
    // reading.
    if (flush) {
        try {
            auto flushing = flush();
            co_await flushing;
        } catch (...) {
            // The row's state decides the outcome, not the flush.
        }
    }
    // Twenty reads with a 400 ms pause after each make about 8 seconds, plus the time of the
    // reads. No read follows the last pause.
    for (int read = 0; read < kDeliveryReads; ++read) {
        auto finding = outbox->findByRequestId(clientRequestId);
        const std::optional<OutboxRow> row = co_await finding;
        if (!row) {
            // The engine deletes an entry once the server accepted it.
            co_return ResultsSaveReport{ResultsSaveStatus::delivered, deliveredMessage};
        }
        if (row->status == u"failed"_s) {
            co_return ResultsSaveReport{ResultsSaveStatus::rejected, hasText(row->lastError)
                                                                         ? *row->lastError
                                                                         : u"The server rejected these scores."_s};
        }
        // A pending row without an error has no failed send to report, so it is read again, as is
        // a row in any other state.
        if (row->status == u"pending"_s && hasText(row->lastError)) {
            co_return ResultsSaveReport{ResultsSaveStatus::queued,
                                        u"Saved on this device but not sent yet: "_s + *row->lastError};
        }
        co_await pause(clock, kDeliveryPause);
    }
    co_return ResultsSaveReport{ResultsSaveStatus::queued,
                                u"Saved on this device. It will send as soon as the connection allows."_s};
}

}  // namespace zorvi
