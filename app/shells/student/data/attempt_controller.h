#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/student/data/student_records.h"

namespace zorvi {

class ApiError;
class Clock;
class ClockTimer;
class OutboxRepository;
class Reachability;
class StudentRepository;

namespace detail {
class AttemptWritesIdle;
}

enum class AttemptPhase { Loading, Taking, Submitting, Submitted, Failed };

// What the exam page shows of one attempt. Immutable: every change is a new value.
struct AttemptState {
    AttemptPhase phase = AttemptPhase::Loading;
    QList<student::CbtQuestion> questions;
    ChosenAnswers chosenByQuestionId;
    int currentIndex = 0;
    std::chrono::microseconds remaining{0};
    std::optional<QString> failureMessage;
    std::optional<qint64> finalScore;
    std::optional<qint64> finalTotal;
    std::optional<AttemptAnalysis> analysis;

    // Time is up once loaded and nothing remains.
    bool isTimeUp() const { return phase != AttemptPhase::Loading && remaining.count() == 0; }

    bool operator==(const AttemptState&) const = default;
};

// Runs one open attempt, of an exam or of practice: loads the questions with the answers the server holds
// and those still queued on this computer, counts the time down once a second, shows each answer at once
// and queues it in the outbox (so it reaches the server after a lost connection), moves between
// questions, submits after sending every chosen answer in one request, submits by itself when the time is
// up (again every 5 seconds while that fails) and fetches the corrections.
//
// Results that arrive after dispose() change nothing; answers already chosen are still written to the
// outbox.
class AttemptController : public Controller<AttemptState>, public std::enable_shared_from_this<AttemptController> {
public:
    static constexpr std::chrono::seconds kTick{1};
    static constexpr std::chrono::seconds kTimeUpRetry{5};
    // Tries of one answer's outbox write.
    static constexpr int kWriteTries = 3;
    static inline const QString kShellScope = QStringLiteral("student");

    // owner: whose outbox rows the answers are ("student:<id>").
    AttemptController(AttemptStart attempt, std::shared_ptr<StudentRepository> repository,
                      std::shared_ptr<OutboxRepository> outbox, std::shared_ptr<Clock> clock, QString owner);
    ~AttemptController() override;

    // Called after each answer is queued and when a submission starts: the sync engine sends the queue.
    void setOnAnswerQueued(std::function<void()> callback) { m_onAnswerQueued = std::move(callback); }
    // Called once the server has taken the submission.
    void setOnSubmitted(std::function<void()> callback) { m_onSubmitted = std::move(callback); }
    // Completes once no outbox row whose key begins with the given prefix is on its way (the sync
    // engine's untilSent). A submission waits for it before it sends the chosen answers: an older answer
    // still on its way would otherwise land after them and be the one graded.
    using UntilSent = std::function<QCoro::Task<>(QString keyPrefix)>;
    void setUntilSent(UntilSent wait) { m_untilSent = std::move(wait); }

    const AttemptStart& attempt() const { return m_attempt; }

    // Also the retry of a failed load. Completes when the load has finished or failed.
    QCoro::Task<> load();
    // Ignored unless taking with time left.
    void choose(qint64 questionId, QString letter);
    void goTo(int index);
    void next() { goTo(state().currentIndex + 1); }
    void previous() { goTo(state().currentIndex - 1); }
    // Nothing while a submission runs or after one succeeded. Completes when it has finished or failed.
    QCoro::Task<> submit();
    // Fetches the corrections when the state has none; a failure changes nothing.
    QCoro::Task<> ensureAnalysis();
    // The network is back: the notice that there was no connection goes, and a submission that time's end
    // started is tried again now rather than at the next 5-second retry. Nothing else changes.
    void connectionReturned();
    // Calls connectionReturned() whenever reachability reports a connection, for as long as this lives.
    void watchConnection(Reachability& reachability);

    void dispose() override;
    bool disposed() const { return m_ended; }
    // Outbox writes of answers still queued or running.
    bool isWriting() const { return m_writing || !m_writes.empty(); }

    // "attempt:<attemptId>:", the label prefix of this attempt's outbox rows.
    QString labelPrefix() const;
    // "attempt:<attemptId>:q:<questionId>".
    QString labelFor(qint64 questionId) const;

private:
    struct Write {
        QString label;
        Json payload;
    };

    void set(AttemptState next);
    void startTicking();
    void stopTicking();
    void tick();
    void failSubmit(const ApiError& error);

    static QCoro::Task<> runLoad(std::shared_ptr<AttemptController> self);
    static QCoro::Task<> runSubmit(std::shared_ptr<AttemptController> self);
    static QCoro::Task<> runAnalysis(std::shared_ptr<AttemptController> self);
    static QCoro::Task<> drainWrites(std::shared_ptr<AttemptController> self);

    AttemptStart m_attempt;
    std::shared_ptr<StudentRepository> m_repository;
    std::shared_ptr<OutboxRepository> m_outbox;
    std::shared_ptr<Clock> m_clock;
    QString m_owner;
    std::function<void()> m_onAnswerQueued;
    std::function<void()> m_onSubmitted;
    UntilSent m_untilSent;
    std::unique_ptr<ClockTimer> m_timer;
    bool m_ended = false;
    // Monotonic, so a clock turned back cannot hold the time-up retries off.
    std::optional<std::chrono::microseconds> m_lastSubmitAttemptAt;
    std::deque<Write> m_writes;
    bool m_writing = false;
    std::unique_ptr<detail::AttemptWritesIdle> m_writesIdle;
};

// The controller of the open attempt (activeAttemptProvider, read once), released when no page watches it.
// Fails without an open attempt. Starts loading at once; the answers are queued for the outbox owner of
// that moment and a flush of the sync engine is asked after each. A submitted exam has the signed-in
// student's exam list loaded again.
std::shared_ptr<AttemptController> makeAttemptController(Ref& ref);
extern const ControllerProvider<AttemptController> attemptControllerProvider;

}  // namespace zorvi
