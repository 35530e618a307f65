#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/providers/controller.h"

namespace zorvi {

class Clock;
class ClockTimer;
class ParentRepository;
class UrlLauncher;

enum class PayFlowPhase { Idle, Initiating, CheckoutOpened, AwaitingConfirmation, Completed, Failed, TimedOut };

// Where one online payment stands. Immutable: every change is a new value.
struct PayFlowState {
    PayFlowPhase phase = PayFlowPhase::Idle;
    std::optional<QString> reference;  // the gateway's, once the backend has created the payment
    std::optional<double> amount;      // in naira
    std::optional<qint64> feeId;       // the fee record of a completed payment
    std::optional<QString> failureMessage;
    std::optional<QDateTime> startedAt;  // the start of the current confirmation window

    // A payment is under way: being started or waiting for its confirmation.
    bool isBusy() const {
        return phase == PayFlowPhase::Initiating || phase == PayFlowPhase::CheckoutOpened ||
               phase == PayFlowPhase::AwaitingConfirmation;
    }

    // The new phase; reference, amount, fee id and start keep their values unless given. The failure message is
    // always the one given, so a change that sets none clears it.
    PayFlowState copyWith(PayFlowPhase newPhase, std::optional<double> newAmount = std::nullopt,
                          std::optional<QString> newFailureMessage = std::nullopt,
                          std::optional<qint64> newFeeId = std::nullopt,
                          std::optional<QString> newReference = std::nullopt,
                          std::optional<QDateTime> newStartedAt = std::nullopt) const;

    bool operator==(const PayFlowState&) const = default;
};

// Runs one online fee payment at a time: asks the backend to create it, opens the gateway's checkout page in
// the browser, then asks for its status every 3 seconds, one request at a time, until it is completed or
// failed or 120 seconds have passed. An answer for a payment that was reset or replaced meanwhile, or that
// arrives after dispose(), changes nothing.
class FeeController : public QObject, public Controller<PayFlowState> {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kPollInterval{3};
    static constexpr std::chrono::seconds kConfirmationWindow{120};

    static constexpr QStringView kInvalidLink = u"The server returned an invalid payment link.";
    static constexpr QStringView kBrowserFailed = u"Could not open the payment page in a browser.";
    static constexpr QStringView kGatewayFailed = u"Paystack reported the payment as failed.";
    static constexpr QStringView kNotConfirmed =
        u"We could not confirm the payment yet. If you completed it, your balance will update automatically. "
        u"Tap \"Check again\" in a moment.";

    // onCompleted runs once per confirmed payment (it reloads the balances and histories).
    FeeController(std::shared_ptr<const ParentRepository> repository, std::shared_ptr<UrlLauncher> launcher,
                  std::shared_ptr<Clock> clock, std::function<void()> onCompleted);
    ~FeeController() override;

    // Ignored while a payment is under way. Completes when the checkout page was opened or the start failed;
    // the outcome is seen in the state.
    QCoro::Task<> startPayment(qint64 studentId, double amount, QString paymentPurpose,
                               std::optional<QString> term = std::nullopt,
                               std::optional<QString> session = std::nullopt);
    // A status check now (after a time-out: a new window); the pay page calls it on return to the app.
    void checkNow();
    // A new 120-second window from now, with a check at once; nothing without a reference.
    void recheck();
    // Back to idle; an answer still on its way is dropped.
    void reset();
    // Stops the timer and every further change of state.
    void dispose() override;

    bool isEnded() const { return m_ended; }
    bool isStatusInFlight() const { return m_statusInFlight; }

Q_SIGNALS:
    void stateChanged(const zorvi::PayFlowState& state);

private:
    void startPolling();
    QCoro::Task<> pollOnce();
    void set(PayFlowState next);
    void stopTimer();
    bool isActive() const;
    void openWindow();

    std::shared_ptr<const ParentRepository> m_repository;
    std::shared_ptr<UrlLauncher> m_launcher;
    std::shared_ptr<Clock> m_clock;
    std::function<void()> m_onCompleted;
    ClockTimer* m_timer = nullptr;
    bool m_statusInFlight = false;
    bool m_ended = false;
    // Counts starts and resets: a start's reply that finds another number belongs to an abandoned flow.
    quint64 m_flow = 0;
    // The window is measured on the monotonic clock, so a change of the time of day neither ends nor stretches it.
    std::chrono::microseconds m_windowStart{0};
};

}  // namespace zorvi
