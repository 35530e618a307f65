/*
 * Takes a school payment from its creation on the server, through the checkout page in the
 * browser, to a confirmation found by polling. startPayment creates it, opens the page and starts
 * the timer; each tick, and checkNow, goes through pollOnce, which settles the outcome. State
 * changes pass through set, which goes silent after dispose. Since replies arrive late, code after
 * an await first checks that the controller still exists, then that the reply still belongs to the
 * current flow or reference.
 */
#include "shells/parent/data/fee_controller.h"

#include <QPointer>
#include <QUrl>
#include <exception>

#include "core/api/api_result.h"
#include "core/platform/clock.h"
#include "core/platform/url_launcher.h"
#include "shells/parent/data/parent_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Only a web page may be opened from an address the server sent.
bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme();
    // A relative address has an empty scheme and is refused, as is an empty one, which is not
    // valid.
    return url.isValid() && (scheme.compare("https"_L1, Qt::CaseInsensitive) == 0 ||
                             scheme.compare("http"_L1, Qt::CaseInsensitive) == 0);
}

}  // namespace

PayFlowState PayFlowState::copyWith(PayFlowPhase newPhase, std::optional<double> newAmount,
                                    std::optional<QString> newFailureMessage, std::optional<qint64> newFeeId,
                                    std::optional<QString> newReference, std::optional<QDateTime> newStartedAt) const {
    // An argument left empty keeps the old value, except the failure message, which is always
    // replaced: a step that passes none clears the earlier failure.
    PayFlowState next = *this;
    next.phase = newPhase;
    if (newAmount) {
        next.amount = newAmount;
    }
    if (newFeeId) {
        next.feeId = newFeeId;
    }
    if (newReference) {
        next.reference = std::move(newReference);
    }
    if (newStartedAt) {
        next.startedAt = std::move(newStartedAt);
    }
    next.failureMessage = std::move(newFailureMessage);
    return next;
}

FeeController::FeeController(std::shared_ptr<const ParentRepository> repository, std::shared_ptr<UrlLauncher> launcher,
                             std::shared_ptr<Clock> clock, std::function<void()> onCompleted)
    : m_repository(std::move(repository)),
      m_launcher(std::move(launcher)),
      m_clock(std::move(clock)),
      m_onCompleted(std::move(onCompleted)),
      m_timer(m_clock->createTimer(this)) {
    connect(m_timer, &ClockTimer::timeout, this, [this] { pollOnce(); });
}

FeeController::~FeeController() = default;

void FeeController::set(PayFlowState next) {
    if (m_ended) {
        return;
    }
    // The container's listeners may release this controller.
    const QPointer<FeeController> self(this);
    setState(std::move(next));
    if (self) {
        Q_EMIT stateChanged(state());
    }
}

void FeeController::stopTimer() {
    m_timer->stop();
}

bool FeeController::isActive() const {
    return state().phase == PayFlowPhase::CheckoutOpened || state().phase == PayFlowPhase::AwaitingConfirmation;
}

void FeeController::openWindow() {
    // Monotonic time, so that changing the computer's clock neither stretches nor cuts the
    // confirmation window.
    m_windowStart = m_clock->monotonic();
}

void FeeController::dispose() {
    // Set before anything else can run, so that coroutines still waiting for a reply return
    // without touching the state.
    m_ended = true;
    stopTimer();
}

QCoro::Task<> FeeController::startPayment(qint64 studentId, double amount, QString paymentPurpose,
                                          std::optional<QString> term, std::optional<QString> session) {
    if (m_ended || state().isBusy()) {
        co_return;
    }
    stopTimer();
    // Marks this attempt. If it is flow 1 and reset raises m_flow to 2 during the request, the
    // reply to 1 is dropped.
    const quint64 flow = ++m_flow;
    PayFlowState initiating;
    initiating.phase = PayFlowPhase::Initiating;
    initiating.amount = amount;
    initiating.startedAt = m_clock->now();
    openWindow();
    set(std::move(initiating));

    const QPointer<FeeController> self(this);
    QCoro::Task<ApiResult<PaystackInitResult>> starting = m_repository->initiatePayment(
        studentId, amount, std::move(paymentPurpose), std::move(term), std::move(session));
    const ApiResult<PaystackInitResult> result = co_await starting;
    // The pointer is tested first, as the other two conditions read members of an object that may
    // be gone.
    if (!self || m_ended || flow != m_flow) {
        co_return;
    }
    if (const ApiError* error = result.errorIf()) {
        set(state().copyWith(PayFlowPhase::Failed, std::nullopt, error->message()));
        co_return;
    }
    // The server's amount wins only when above 0: for 5000 asked, an answer of 5200 shows 5200 and
    // an answer of 0 keeps 5000.
    const PaystackInitResult& created = result.data();
    // Starts the window afresh, so the time spent creating the payment does not count against the
    // confirmation.
    openWindow();
    set(state().copyWith(PayFlowPhase::CheckoutOpened, created.amount > 0 ? created.amount : amount, std::nullopt,
                         std::nullopt, created.reference, m_clock->now()));

    const QUrl checkout(created.checkoutUrl);
    if (!isWebAddress(checkout)) {
        set(state().copyWith(PayFlowPhase::Failed, std::nullopt, kInvalidLink.toString()));
        co_return;
    }
    bool opened = false;
    try {
        // A missing launcher or a standard exception counts as a browser that did not open.
        opened = m_launcher && m_launcher->openUrl(checkout);
    } catch (const std::exception&) {
        opened = false;
    }
    // Checked again because the flow may have been reset or ended while the launcher ran; a result
    // written now would overwrite the newer state.
    if (!self || m_ended || flow != m_flow) {
        co_return;
    }
    if (!opened) {
        set(state().copyWith(PayFlowPhase::Failed, std::nullopt, kBrowserFailed.toString()));
        co_return;
    }
    startPolling();
}

void FeeController::startPolling() {
    m_timer->start(kPollInterval);
    // Asks at once instead of waiting a whole interval for the first tick.
    pollOnce();
}

QCoro::Task<> FeeController::pollOnce() {
    // At most one status request runs at a time; a tick that comes during a slow one is skipped.
    if (m_statusInFlight || m_ended || !isActive() || !state().reference || state().reference->isEmpty()) {
        co_return;
    }
    // The window is tested only before asking, so a reply already on its way still counts when it
    // arrives after the end.
    if (m_clock->monotonic() - m_windowStart > kConfirmationWindow) {
        stopTimer();
        set(state().copyWith(PayFlowPhase::TimedOut, std::nullopt, kNotConfirmed.toString()));
        co_return;
    }
    if (state().phase == PayFlowPhase::CheckoutOpened) {
        set(state().copyWith(PayFlowPhase::AwaitingConfirmation));
    }

    // A copy, to compare after the await: a reset or a new payment changes the state's reference,
    // and the old reply is then ignored.
    const QString reference = *state().reference;
    const QPointer<FeeController> self(this);
    m_statusInFlight = true;
    QCoro::Task<ApiResult<PaystackStatus>> asking = m_repository->paymentStatus(reference);
    const ApiResult<PaystackStatus> result = co_await asking;
    if (!self) {
        co_return;
    }
    // Cleared before the checks below, as a stale or failed reply that left it set would block all
    // later polls.
    m_statusInFlight = false;
    // A failed request is asked again at the next tick.
    if (m_ended || state().reference != reference || !isActive() || result.hasError()) {
        co_return;
    }
    const PaystackStatus& status = result.data();
    switch (status.status) {
        case PaystackStatusValue::Failed:
            stopTimer();
            set(state().copyWith(PayFlowPhase::Failed, std::nullopt,
                                 status.failedReason.value_or(kGatewayFailed.toString())));
            break;
        case PaystackStatusValue::Completed:
            stopTimer();
            set(state().copyWith(PayFlowPhase::Completed, std::nullopt, std::nullopt, status.feeId));
            if (m_onCompleted) {
                m_onCompleted();
            }
            break;
        // The timer keeps running, so the question is repeated until the window closes.
        case PaystackStatusValue::Pending:
            break;
    }
}

void FeeController::checkNow() {
    // After a timeout the polling is stopped and the window spent, so it needs a restart; an
    // active flow just asks ahead of the next tick. Other phases ignore the call.
    if (state().phase == PayFlowPhase::TimedOut) {
        recheck();
    } else if (isActive()) {
        pollOnce();
    }
}

void FeeController::recheck() {
    if (m_ended || !state().reference) {
        return;
    }
    // Follows the same payment under its kept reference, with a full new window, and creates
    // nothing on the server.
    openWindow();
    set(state().copyWith(PayFlowPhase::AwaitingConfirmation, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                         m_clock->now()));
    startPolling();
}

void FeeController::reset() {
    stopTimer();
    // Makes a startPayment still waiting for its reply give up, so it cannot bring the old flow
    // back after the state is emptied.
    ++m_flow;
    set(PayFlowState{});
}

}  // namespace zorvi
