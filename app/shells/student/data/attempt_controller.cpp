/*
 * Drives one attempt as a state machine whose state is replaced through set(): a load goes from
 * Loading to Taking or Failed, and a submission from Submitting to Submitted or back to Taking.
 * The asynchronous steps are static coroutines holding a shared pointer to the controller, so it
 * must be owned by a shared_ptr, and they check m_ended after a wait before they change the state.
 * A chosen answer takes two paths: the state, which a submission sends in one request, and
 * m_writes, which drainWrites() empties into the outbox. makeAttemptController() wires the
 * callbacks and then starts the load.
 */
#include "shells/student/data/attempt_controller.h"

#include <QCoroSignal>
#include <QObject>
#include <stdexcept>

#include "core/api/endpoints.h"
#include "core/db/database_error.h"
#include "core/format/json_fields.h"
#include "core/format/text_format.h"
#include "core/platform/clock.h"
#include "core/platform/platform_providers.h"
#include "core/platform/reachability.h"
#include "core/sync/outbox_repository.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_providers.h"
#include "shells/student/data/student_providers.h"
#include "shells/student/data/student_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;
using std::chrono::microseconds;

namespace detail {

// Tells a submission waiting for the outbox writes of answers that they are done.
class AttemptWritesIdle : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // Emitted by drainWrites() after m_writing is cleared, so a listener that checks isWriting()
    // sees the finished state.
    void idle();
};

}  // namespace detail

namespace {

// connectionReturned() recognises the two offline notices by comparing their text, so failSubmit()
// has to store them unchanged.
const QString kTimeUpOffline =
    u"Time is up. No connection right now. Your answers are saved on this phone and will be submitted as soon as "
    "you are online."_s;
const QString kOffline =
    u"No connection. Your answers are saved on this phone. Try submitting again when you are online."_s;
const QString kQueuedAnswersUnreadable = u"Could not read the answers saved on this device. Try again."_s;

// The answers still queued in the outbox rows, oldest first, over the server's: a queued answer is newer.
// Only questions of the attempt count.
void mergeQueued(ChosenAnswers& chosen, const QList<OutboxRow>& rows, const QList<student::CbtQuestion>& questions) {
    for (const OutboxRow& row : rows) {
        // Parsing without exceptions yields a discarded value for malformed text; it is not an
        // object, so that row is skipped and the others still count.
        const Json payload = Json::parse(row.payload.toStdString(), nullptr, false);
        if (!payload.is_object()) {
            continue;
        }
        const qint64 questionId = studentInteger(presentField(payload, "question_id"));
        const QString letter = fieldText(payload, "chosen_option");
        const bool known = std::any_of(questions.begin(), questions.end(),
                                       [questionId](const student::CbtQuestion& q) { return q.id == questionId; });
        // Rows come oldest first, so if question 7 has a row with A and then one with C, the
        // second setChosen() leaves C.
        if (known && !letter.isEmpty()) {
            setChosen(chosen, questionId, letter);
        }
    }
}

// Holds the engine only while waiting: if it is already gone there is nothing to wait for and the
// task completes at once. The prefix is taken by value because the coroutine can outlive the
// caller's string.
QCoro::Task<> untilSent(std::weak_ptr<SyncEngine> engine, QString keyPrefix) {
    if (const std::shared_ptr<SyncEngine> alive = engine.lock()) {
        QCoro::Task<> landed = alive->untilSent(std::move(keyPrefix));
        co_await landed;
    }
}

}  // namespace

AttemptController::AttemptController(AttemptStart attempt, std::shared_ptr<StudentRepository> repository,
                                     std::shared_ptr<OutboxRepository> outbox, std::shared_ptr<Clock> clock,
                                     QString owner)
    : m_attempt(std::move(attempt)),
      m_repository(std::move(repository)),
      m_outbox(std::move(outbox)),
      m_clock(std::move(clock)),
      m_owner(std::move(owner)),
      m_writesIdle(std::make_unique<detail::AttemptWritesIdle>()) {}

// Defined here because the header only forward-declares types held by unique_ptr, and deleting
// them needs their full definitions.
AttemptController::~AttemptController() = default;

// The closing colon separates attempts: without it the prefix of attempt 4 would also match the
// rows of attempt 42.
QString AttemptController::labelPrefix() const {
    return u"attempt:"_s + QString::number(m_attempt.attemptId) + u':';
}

QString AttemptController::labelFor(qint64 questionId) const {
    return labelPrefix() + u"q:"_s + QString::number(questionId);
}

// The one gate for state changes: after dispose() a late result is dropped here.
void AttemptController::set(AttemptState next) {
    if (!m_ended) {
        setState(std::move(next));
    }
}

// m_ended is set first, and running coroutines see it when they resume. drainWrites() goes on
// regardless, so answers already chosen still reach the outbox.
void AttemptController::dispose() {
    m_ended = true;
    stopTicking();
}

// shared_from_this() needs an existing shared_ptr, so this cannot be called from the constructor.
// The coroutine's copy keeps the controller alive across its waits.
QCoro::Task<> AttemptController::load() {
    return runLoad(shared_from_this());
}

QCoro::Task<> AttemptController::runLoad(std::shared_ptr<AttemptController> self) {
    if (self->m_ended) {
        co_return;
    }
    // A retry may find an earlier timer running; it is stopped so that no tick falls into the
    // loading phase.
    self->stopTicking();
    AttemptState loading = self->state();
    loading.phase = AttemptPhase::Loading;
    loading.failureMessage.reset();
    self->set(std::move(loading));

    QCoro::Task<ApiResult<QList<student::CbtQuestion>>> fetch =
        self->m_repository->fetchAttemptQuestions(self->m_attempt.attemptId);
    const ApiResult<QList<student::CbtQuestion>> result = co_await fetch;
    if (self->m_ended) {
        co_return;
    }
    AttemptState next = self->state();
    if (const ApiError* error = result.errorIf()) {
        next.phase = AttemptPhase::Failed;
        next.failureMessage = error->message();
        self->set(std::move(next));
        co_return;
    }
    const QList<student::CbtQuestion>& questions = result.data();
    ChosenAnswers chosen;
    for (const student::CbtQuestion& question : questions) {
        if (question.chosenOption) {
            setChosen(chosen, question.id, *question.chosenOption);
        }
    }
    // Answers queued on this computer and not yet delivered (offline, or before a restart) are newer than
    // the server's; without them they would be neither shown nor synced, and the deletion after the
    // submission would lose them.
    bool queuedRead = true;
    try {
        QCoro::Task<QList<OutboxRow>> rows = self->m_outbox->pendingForLabelPrefix(self->labelPrefix(), self->m_owner);
        const QList<OutboxRow> queued = co_await rows;
        mergeQueued(chosen, queued, questions);
    } catch (const std::exception&) {
        // A failed read fails the whole load instead of showing the server's older answers as if
        // they were current. The error is reported below, after the check for disposal.
        queuedRead = false;
    }
    if (self->m_ended) {
        co_return;
    }
    // Read again, since the state may have changed during the second wait.
    next = self->state();
    if (!queuedRead) {
        next.phase = AttemptPhase::Failed;
        next.failureMessage = kQueuedAnswersUnreadable;
        self->set(std::move(next));
        co_return;
    }
    next.phase = AttemptPhase::Taking;
    next.questions = questions;
    next.chosenByQuestionId = std::move(chosen);
    next.remaining = self->m_attempt.remaining();
    next.currentIndex = 0;
    next.failureMessage.reset();
    self->set(std::move(next));
    self->startTicking();
}

void AttemptController::startTicking() {
    stopTicking();
    if (m_ended) {
        return;
    }
    // startTicking() has just stopped any previous timer, so at most one runs.
    m_timer.reset(m_clock->createTimer(nullptr));
    // A weak pointer, because the controller owns the timer: a shared one in the connection would
    // keep both alive for good.
    const std::weak_ptr<AttemptController> weak = weak_from_this();
    QObject::connect(m_timer.get(), &ClockTimer::timeout, m_timer.get(), [weak] {
        if (const auto self = weak.lock()) {
            self->tick();
        }
    });
    m_timer->start(kTick);
}

void AttemptController::stopTicking() {
    if (m_timer) {
        m_timer->stop();
        // Deleted later: this may run inside the timer's own signal.
        m_timer.release()->deleteLater();
    }
}

void AttemptController::tick() {
    if (m_ended) {
        return;
    }
    if (state().phase == AttemptPhase::Submitted) {
        stopTicking();
        return;
    }
    const microseconds remaining = m_attempt.remaining();
    // Publishes only a changed value, so listeners are not woken for nothing.
    if (remaining != state().remaining) {
        AttemptState next = state();
        next.remaining = remaining;
        set(std::move(next));
    }
    if (remaining.count() == 0 && state().phase == AttemptPhase::Taking) {
        // The interval counts from the start of the last submission, manual ones included. If one
        // began at 100 s and failed at 101 s, the ticks before 105 s return here; if it took 6 s
        // to fail, the next tick submits again.
        if (m_lastSubmitAttemptAt && m_clock->monotonic() - *m_lastSubmitAttemptAt < kTimeUpRetry) {
            return;
        }
        submit();  // not awaited: the tick goes on
    }
}

void AttemptController::choose(qint64 questionId, QString letter) {
    // The time left is the value of the last tick, the same one the page shows.
    if (m_ended || state().phase != AttemptPhase::Taking || state().remaining.count() == 0) {
        return;
    }
    AttemptState next = state();
    setChosen(next.chosenByQuestionId, questionId, letter);
    set(std::move(next));

    Json payload = Json::object();
    payload["question_id"] = questionId;
    payload["chosen_option"] = letter.toStdString();
    // Taken at the moment of choice, so an answer delivered much later still carries the time it
    // was given.
    payload["client_answered_at"] = isoLocalTimestamp(m_clock->now()).toStdString();
    m_writes.push_back({labelFor(questionId), std::move(payload)});
    // A running drain picks the new entry up from m_writes; starting a second would break the
    // order of the writes.
    if (!m_writing) {
        drainWrites(shared_from_this());
    }
}

// The outbox writes of answers, strictly one after another in the order chosen. The label is also the
// de-duplication key, so a later answer replaces the question's row while that row still waits.
QCoro::Task<> AttemptController::drainWrites(std::shared_ptr<AttemptController> self) {
    // Set before the first wait, so a choose() that comes in meanwhile sees a drain at work.
    self->m_writing = true;
    while (!self->m_writes.empty()) {
        Write write = std::move(self->m_writes.front());
        // Removed before the write starts, so the search for a later answer below cannot match
        // this same entry.
        self->m_writes.pop_front();
        // A failed write is tried again at once: the row is what keeps the answer if the student leaves
        // before submitting. Given up after a few tries, or when a later answer to the question is queued.
        for (int tries = 1;; ++tries) {
            try {
                QCoro::Task<EnqueueResult> queued =
                    self->m_outbox->enqueue(write.label, Endpoints::attemptAnswer(self->m_attempt.attemptId), true,
                                            write.label, write.payload, kShellScope, self->m_owner);
                co_await queued;
                if (!self->m_ended && self->m_onAnswerQueued) {
                    // Calls a copy, so the callable stays valid even if the callback is replaced
                    // while it runs.
                    const std::function<void()> notify = self->m_onAnswerQueued;
                    notify();
                }
                break;
            } catch (const std::exception&) {
                // The answer stays in the state and reaches the server with the sync at submission.
            }
            // If B for question 7 fails to write while C for it is queued, B is dropped, since C
            // would replace its row anyway.
            const bool replaced = std::any_of(self->m_writes.begin(), self->m_writes.end(),
                                              [&write](const Write& later) { return later.label == write.label; });
            if (replaced || tries >= kWriteTries) {
                break;
            }
        }
    }
    // Cleared before the signal, as runSubmit() checks isWriting() again when it wakes.
    self->m_writing = false;
    Q_EMIT self->m_writesIdle->idle();
}

void AttemptController::goTo(int index) {
    // Out-of-range indexes are ignored, which makes next() on the last question and previous() on
    // the first do nothing, as does any move with no questions loaded.
    if (index < 0 || index >= state().questions.size()) {
        return;
    }
    AttemptState next = state();
    next.currentIndex = index;
    set(std::move(next));
}

QCoro::Task<> AttemptController::submit() {
    return runSubmit(shared_from_this());
}

QCoro::Task<> AttemptController::runSubmit(std::shared_ptr<AttemptController> self) {
    const AttemptPhase phase = self->state().phase;
    // Keeps the time-up tick and the student's own tap from running two submissions at once.
    if (self->m_ended || phase == AttemptPhase::Submitting || phase == AttemptPhase::Submitted) {
        co_return;
    }
    self->m_lastSubmitAttemptAt = self->m_clock->monotonic();
    AttemptState submitting = self->state();
    // Leaving Taking makes choose() refuse further answers, so the set copied below stays the
    // final one.
    submitting.phase = AttemptPhase::Submitting;
    submitting.failureMessage.reset();
    self->set(std::move(submitting));
    if (self->m_onAnswerQueued) {
        const std::function<void()> notify = self->m_onAnswerQueued;
        notify();
    }

    // This wait has to come before the answers are copied and sent. The phase stays Submitting
    // meanwhile, so ticks update the time but start no other submission.
    if (self->m_untilSent) {
        QCoro::Task<> landed = self->m_untilSent(self->labelPrefix());
        co_await landed;
        if (self->m_ended) {
            co_return;
        }
    }

    const qint64 attemptId = self->m_attempt.attemptId;
    const ChosenAnswers chosen = self->state().chosenByQuestionId;
    if (!chosen.isEmpty()) {
        QCoro::Task<ApiResult<std::monostate>> sync = self->m_repository->syncAnswers(attemptId, chosen);
        const ApiResult<std::monostate> synced = co_await sync;
        if (self->m_ended) {
            co_return;
        }
        if (const ApiError* error = synced.errorIf()) {
            // The server may have taken an earlier submission whose reply was lost. The refusal of
            // the answers is then no failure, and the flow goes on to submitAttempt() for the
            // result.
            const bool alreadySubmitted =
                error->isServerRejection() && error->message().toLower().contains(u"already submitted"_s);
            if (!alreadySubmitted) {
                self->failSubmit(*error);
                co_return;
            }
        }
    }

    QCoro::Task<ApiResult<SubmitResult>> submitting2 = self->m_repository->submitAttempt(attemptId);
    const ApiResult<SubmitResult> submitted = co_await submitting2;
    if (self->m_ended) {
        co_return;
    }
    if (const ApiError* error = submitted.errorIf()) {
        self->failSubmit(*error);
        co_return;
    }

    // Answers chosen just before the submission may still be on their way into the outbox: the rows are
    // deleted after them, so none is left behind to be sent to a submitted attempt.
    while (self->isWriting()) {
        co_await qCoro(self->m_writesIdle.get(), &detail::AttemptWritesIdle::idle);
    }
    try {
        QCoro::Task<int> removed = self->m_outbox->deleteForLabelPrefix(self->labelPrefix(), self->m_owner);
        co_await removed;
    } catch (const std::exception&) {
        // The submission stands; rows left are refused by the server later.
    }
    if (self->m_ended) {
        co_return;
    }
    AttemptState done = self->state();
    done.phase = AttemptPhase::Submitted;
    done.finalScore = submitted.data().score;
    done.finalTotal = submitted.data().total;
    done.analysis = submitted.data().analysis;
    done.failureMessage.reset();
    self->set(std::move(done));
    // Checked again because a listener told of the new state by set() may have disposed the
    // controller.
    if (!self->m_ended && self->m_onSubmitted) {
        const std::function<void()> notify = self->m_onSubmitted;
        notify();
    }
}

void AttemptController::failSubmit(const ApiError& error) {
    AttemptState next = state();
    if (error.isTransportError()) {
        // The phase is still Submitting here, so isTimeUp() depends only on the time left.
        next.failureMessage = next.isTimeUp() ? kTimeUpOffline : kOffline;
    } else {
        next.failureMessage = error.message();
    }
    // Back to Taking, which lets the student try again and, once time is up, lets tick() retry.
    next.phase = AttemptPhase::Taking;
    set(std::move(next));
}

QCoro::Task<> AttemptController::ensureAnalysis() {
    return runAnalysis(shared_from_this());
}

QCoro::Task<> AttemptController::runAnalysis(std::shared_ptr<AttemptController> self) {
    // Corrections that came with the submission are kept, and no request is made.
    if (self->m_ended || self->state().analysis) {
        co_return;
    }
    QCoro::Task<ApiResult<AttemptAnalysis>> fetch = self->m_repository->fetchAnalysis(self->m_attempt.attemptId);
    const ApiResult<AttemptAnalysis> result = co_await fetch;
    if (self->m_ended || result.hasError()) {
        co_return;
    }
    AttemptState next = self->state();
    next.analysis = result.data();
    self->set(std::move(next));
}

void AttemptController::connectionReturned() {
    const std::optional<QString>& notice = state().failureMessage;
    // Only the offline notices are cleared; a refusal by the server stays, as a connection does
    // not resolve it. An absent notice differs from both texts and returns here too.
    if (m_ended || state().phase != AttemptPhase::Taking || (notice != kOffline && notice != kTimeUpOffline)) {
        return;
    }
    if (state().isTimeUp()) {
        // Goes straight to submit(), past the wait that tick() keeps between tries.
        submit();  // not awaited: the page follows the state
        return;
    }
    AttemptState next = state();
    next.failureMessage.reset();
    set(std::move(next));
}

void AttemptController::watchConnection(Reachability& reachability) {
    const std::weak_ptr<AttemptController> weak = weak_from_this();
    // The receiver is m_writesIdle, which the controller owns, so the connection ends with the
    // controller. The weak pointer keeps the connection from extending its life.
    QObject::connect(&reachability, &Reachability::connectionKindsChanged, m_writesIdle.get(),
                     [weak](const QList<ConnectionKind>& kinds) {
                         const auto self = weak.lock();
                         if (self && Reachability::isConnected(kinds)) {
                             self->connectionReturned();
                         }
                     });
}

std::shared_ptr<AttemptController> makeAttemptController(Ref& ref) {
    const std::optional<AttemptStart> attempt = ref.read(activeAttemptProvider);
    if (!attempt) {
        // A missing attempt is an error of the caller, reported before anything is built.
        throw std::logic_error("attemptControllerProvider read without an active attempt.");
    }
    auto controller = std::make_shared<AttemptController>(*attempt, ref.read(studentRepositoryProvider),
                                                          ref.read(outboxRepositoryProvider), ref.read(clockProvider),
                                                          ref.read(outboxOwnerProvider));
    Ref self = ref;
    controller->setOnAnswerQueued([self]() mutable {
        // Answers can still be written after the provider is released, and the Ref must not be
        // read then.
        if (self.mounted()) {
            self.read(syncEngineProvider)->requestFlush();
        }
    });
    // Practice has no exam id and so no exam list to reload.
    if (attempt->examId) {
        // The list shows an exam as the server reports it after a submission; it is not left offering the
        // exam until the student refreshes it.
        controller->setOnSubmitted([self]() mutable {
            if (!self.mounted()) {
                return;
            }
            // With nobody signed in there is no list to invalidate.
            if (const std::optional<Student> student = self.read(currentStudentProvider)) {
                self.invalidate(studentExamsProvider(student->id));
            }
        });
    }
    if (const std::shared_ptr<Reachability> reachability = ref.read(reachabilityProvider)) {
        controller->watchConnection(*reachability);
    }
    // The callback holds the engine weakly, so an open attempt does not keep it alive.
    controller->setUntilSent([engine = std::weak_ptr<SyncEngine>(ref.read(syncEngineProvider))](QString prefix) {
        return untilSent(engine, std::move(prefix));
    });
    // Started last, once the controller is owned by a shared_ptr and its callbacks are set.
    controller->load();  // not awaited: the page shows the loading state meanwhile
    return controller;
}

const ControllerProvider<AttemptController> attemptControllerProvider(&makeAttemptController, Lifetime::AutoDispose);

}  // namespace zorvi

#include "attempt_controller.moc"
