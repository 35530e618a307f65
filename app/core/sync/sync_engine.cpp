#include "core/sync/sync_engine.h"

#include <QCoroSignal>
#include <QSet>
#include <exception>

#include "core/platform/clock.h"
#include "core/platform/reachability.h"
#include "core/sync/outbox_repository.h"
#include "core/sync/send_outcome.h"

using namespace Qt::StringLiterals;

namespace zorvi {

// Shared with the running flush, which may outlive the engine.
struct SyncEngine::State {
    std::optional<QString> scope;
    QString owner;
    bool draining = false;
    bool rerun = false;
    bool disposed = false;
    std::function<void()> drained;
    // The de-duplication key of the row on its way (empty for a row without one), from its claim until
    // its outcome is recorded.
    std::optional<QString> sendingKey;
    QPointer<SyncEngine> engine;

    // The row on its way has its outcome recorded (or the pass ended without recording it).
    void settled() {
        if (!sendingKey) {
            return;
        }
        sendingKey.reset();
        if (engine) {
            Q_EMIT engine->rowSettled();
        }
    }
};

namespace {

using State = SyncEngine::State;

// The pass may go on to its next row: same engine, scope and owner as when it began.
bool stillCurrent(const State& state, const QString& scope, const QString& owner) {
    return !state.disposed && state.scope == scope && state.owner == owner;
}

QString gaveUpMessage(int attempts, const std::optional<QString>& message) {
    const QString text =
        u"Gave up after "_s + QString::number(attempts) + u" attempts. "_s + message.value_or(QString());
    return text.trimmed();
}

// One pass over the outbox of the scope and owner. Each row is claimed before it is sent, so a write
// that replaces it meanwhile waits behind it instead of being lost or sent as well.
QCoro::Task<> drainOnce(std::shared_ptr<State> state, std::shared_ptr<OutboxRepository> repository) {
    if (!state->scope) {
        co_return;
    }
    const QString scope = *state->scope;
    const QString owner = state->owner;

    QSet<qint64> skip;
    int setAside = 0;
    bool newPass = true;
    // A delivered row is deleted after the next row is claimed, so that the delete is written while
    // that row is on its way; it is waited for before the next outcome is recorded.
    std::optional<qint64> delivered;
    std::optional<QCoro::Task<>> deleting;
    for (;;) {
        if (!stillCurrent(*state, scope, owner)) {
            break;
        }
        auto next = repository->claimNext(scope, owner, skip, newPass);
        newPass = false;
        if (delivered) {
            deleting = repository->markSynced(*delivered);
            delivered.reset();
        }
        const std::optional<OutboxRow> row = co_await next;
        if (!row) {
            break;
        }
        state->sendingKey = row->dedupeKey.value_or(QString());

        auto send = repository->sendOne(*row);
        const SendOutcome outcome = co_await send;
        if (deleting) {
            co_await std::move(*deleting);
            deleting.reset();
        }

        bool endPass = false;
        switch (outcome.verdict) {
            case SendVerdict::accepted:
                delivered = row->id;
                setAside = 0;
                break;
            case SendVerdict::authRequired: {
                // The row waits for the next sign-in; a 401 is not an attempt.
                auto back = repository->markPendingUntouched(row->id);
                co_await back;
                endPass = true;
                break;
            }
            case SendVerdict::uncertain:
            case SendVerdict::rejected: {
                auto failed = repository->markFailed(row->id, row->attempts + 1,
                                                     outcome.message.value_or(u"Rejected by server."_s));
                co_await failed;
                break;
            }
            case SendVerdict::retry: {
                const int attempts = row->attempts + 1;
                if (attempts >= SyncEngine::kMaxAttempts) {
                    auto failed = repository->markFailed(row->id, attempts, gaveUpMessage(attempts, outcome.message));
                    co_await failed;
                    break;
                }
                auto retry = repository->markRetry(row->id, attempts, outcome.message);
                co_await retry;
                if (!outcome.tryOthers) {
                    // The network is the trouble: the rows behind this one wait, in order, for the next trigger.
                    endPass = true;
                    break;
                }
                skip.insert(row->id);
                endPass = ++setAside >= SyncEngine::kMaxSetAside;
                break;
            }
        }
        // A delivered row is deleted later, but it has landed: nothing of it is on its way any more.
        state->settled();
        if (endPass) {
            break;
        }
    }
    if (delivered) {
        deleting = repository->markSynced(*delivered);
    }
    if (deleting) {
        co_await std::move(*deleting);
    }
}

QCoro::Task<> runFlush(std::shared_ptr<State> state, std::shared_ptr<OutboxRepository> repository) {
    if (state->disposed) {
        co_return;
    }
    if (state->draining) {
        state->rerun = true;
        co_return;
    }
    state->draining = true;
    std::exception_ptr failure;
    do {
        state->rerun = false;
        try {
            auto pass = drainOnce(state, repository);
            co_await pass;
        } catch (...) {
            failure = std::current_exception();
        }
        // A pass that failed may have left its row unrecorded; it is not being sent any more.
        state->settled();
    } while (!failure && state->rerun && !state->disposed);
    state->draining = false;
    if (!state->disposed && state->drained) {
        const std::function<void()> drained = state->drained;
        drained();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace

SyncEngine::SyncEngine(std::shared_ptr<OutboxRepository> repository, std::shared_ptr<Reachability> reachability,
                       std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent),
      m_state(std::make_shared<State>()),
      m_repository(std::move(repository)),
      m_reachability(std::move(reachability)),
      m_clock(std::move(clock)) {
    m_state->engine = this;
}

SyncEngine::~SyncEngine() {
    dispose();
}

void SyncEngine::setOwner(QString owner) {
    if (m_state->disposed || m_state->owner == owner) {
        return;
    }
    m_state->owner = std::move(owner);
    if (m_state->scope) {
        requestFlush();
    }
}

QString SyncEngine::owner() const {
    return m_state->owner;
}

void SyncEngine::setShellScope(std::optional<QString> scope) {
    if (m_state->disposed) {
        return;
    }
    if (scope && scope->isEmpty()) {
        scope.reset();
    }
    m_state->scope = std::move(scope);
    ensureConnectivityListener();
    if (!m_state->scope) {
        stopTimer();
        return;
    }
    startTimer();
    requestFlush();
}

std::optional<QString> SyncEngine::shellScope() const {
    return m_state->scope;
}

void SyncEngine::requestFlush() {
    if (m_state->disposed) {
        return;
    }
    // Runs up to its first suspension now; the task is dropped and its frame freed when it ends.
    runFlush(m_state, m_repository);
}

QCoro::Task<> SyncEngine::flushCurrentShell() {
    return runFlush(m_state, m_repository);
}

void SyncEngine::onResume() {
    if (m_state->disposed) {
        return;
    }
    if (m_state->scope) {
        startTimer();
    }
    requestFlush();
}

void SyncEngine::pauseTimer() {
    stopTimer();
}

void SyncEngine::setDrainedCallback(std::function<void()> callback) {
    m_state->drained = std::move(callback);
}

void SyncEngine::dispose() {
    if (m_state->disposed) {
        return;
    }
    m_state->disposed = true;
    m_state->drained = nullptr;
    stopTimer();
    QObject::disconnect(m_connectivity);
    // Whoever waits for a row to land waits no longer.
    Q_EMIT rowSettled();
}

bool SyncEngine::isSending(const QString& keyPrefix) const {
    return m_state->sendingKey && !m_state->sendingKey->isEmpty() && m_state->sendingKey->startsWith(keyPrefix);
}

QCoro::Task<> SyncEngine::untilSent(QString keyPrefix) {
    QPointer<SyncEngine> self(this);
    while (self && !self->isDisposed() && self->isSending(keyPrefix)) {
        co_await qCoro(self.data(), &SyncEngine::rowSettled);
    }
}

bool SyncEngine::isDisposed() const {
    return m_state->disposed;
}

bool SyncEngine::isDraining() const {
    return m_state->draining;
}

bool SyncEngine::isTimerRunning() const {
    return m_timer && m_timer->isActive();
}

void SyncEngine::startTimer() {
    if (m_timer || !m_clock) {
        return;
    }
    m_timer = m_clock->createTimer(this);
    connect(m_timer, &ClockTimer::timeout, this, &SyncEngine::requestFlush);
    m_timer->start(kFlushInterval);
}

void SyncEngine::stopTimer() {
    if (!m_timer) {
        return;
    }
    m_timer->stop();
    // Later: this may run inside the timer's own tick.
    m_timer->deleteLater();
    m_timer = nullptr;
}

void SyncEngine::ensureConnectivityListener() {
    if (m_connectivity || !m_reachability) {
        return;
    }
    m_connectivity = connect(m_reachability.get(), &Reachability::connectionKindsChanged, this,
                             [this](const QList<ConnectionKind>& kinds) {
                                 if (Reachability::isConnected(kinds)) {
                                     requestFlush();
                                 }
                             });
}

}  // namespace zorvi
