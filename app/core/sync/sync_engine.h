#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zorvi {

class Clock;
class ClockTimer;
class OutboxRepository;
class Reachability;

// Replays the outbox of the workspace signed in now: the scope's waiting rows one at a time, oldest
// first, each sent with OutboxRepository::sendOne and its outcome recorded. A flush runs when the scope
// is set, every 30 seconds while the timer runs, when some network comes up, on resume and on request.
// Flushes are single-flight: a request during a running flush folds into one more pass.
//
// Only the owner's rows (and rows queued before rows had owners) are drained; a pass ends before its
// next row when the scope or the owner changes. Each row is claimed before it is sent (see
// OutboxRepository); a pass starts by dropping the claims an earlier pass left when it failed, so such
// rows are sent again under their own keys rather than stay stuck. One engine drains a database.
//
// Everything runs on the UI thread. A flush in progress keeps what it needs alive by itself, so the
// engine may be destroyed while one runs; that flush ends before its next row.
class SyncEngine : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFlushInterval{30'000};
    // The retry verdict that makes a row "failed".
    static constexpr int kMaxAttempts = 25;
    // Rows set aside after server errors that end a pass.
    static constexpr int kMaxSetAside = 3;

    SyncEngine(std::shared_ptr<OutboxRepository> repository, std::shared_ptr<Reachability> reachability,
               std::shared_ptr<Clock> clock, QObject* parent = nullptr);
    ~SyncEngine() override;

    // The workspace whose outbox is drained; none (or an empty text) while nobody is signed in.
    // Starts listening to the network; with a scope it starts the timer and requests a flush, without
    // one it stops the timer.
    void setShellScope(std::optional<QString> scope);
    std::optional<QString> shellScope() const;

    // Whose rows are drained ("user:<id>", "phone:<phone>", "student:<id>"; empty while nobody is
    // signed in, when only rows without owner go). A change with a scope set requests a flush.
    void setOwner(QString owner);
    QString owner() const;

    // Starts a flush without waiting for it; its outcome, a failure included, is dropped.
    void requestFlush();

    // Completes when the flush is over. Completes at once when the engine is disposed, or when a flush
    // is already running: that flush then makes one more pass (however many calls come in). A database
    // failure ends the flush and reaches the caller as DatabaseError.
    QCoro::Task<> flushCurrentShell();

    // Whether the row on its way now (claimed, outcome not yet recorded) has a de-duplication key that
    // begins with keyPrefix.
    bool isSending(const QString& keyPrefix) const;
    // Completes once no row whose key begins with keyPrefix is on its way: an action that depends on the
    // last write of a key having landed (an exam's submission after its answers) waits for it, so an older
    // write of that key cannot land after it. At once when none is; also when the engine is disposed.
    QCoro::Task<> untilSent(QString keyPrefix);

    // The application resumed: timer back on when a scope is set, and a flush.
    void onResume();
    // The application became inactive or hidden: the timer stops; the scope stays.
    void pauseTimer();

    // Called after every flush (not after dispose); the providers re-read the counts with it.
    void setDrainedCallback(std::function<void()> callback);

    // Stops the timer and the network listener; every operation does nothing from then on.
    void dispose();

    bool isDisposed() const;
    bool isDraining() const;
    bool isTimerRunning() const;

    // What a running flush shares with the engine (defined in the source file).
    struct State;

Q_SIGNALS:
    // The row that was on its way has its outcome recorded, or the engine was disposed.
    void rowSettled();

private:
    void startTimer();
    void stopTimer();
    void ensureConnectivityListener();

    std::shared_ptr<State> m_state;
    std::shared_ptr<OutboxRepository> m_repository;
    std::shared_ptr<Reachability> m_reachability;
    std::shared_ptr<Clock> m_clock;
    QPointer<ClockTimer> m_timer;
    QMetaObject::Connection m_connectivity;
};

}  // namespace zorvi
