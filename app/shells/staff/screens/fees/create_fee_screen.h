#pragma once

#include <QWidget>
#include <optional>

#include "core/api/term_session.h"
#include "core/providers/provider_container.h"
#include "shells/staff/data/finance/fee_rules.h"
#include "shells/staff/screens/staff_destinations.h"

class QGridLayout;
class QLabel;

namespace zorvi {

class Banner;
class FeeBalanceController;
class FeePaymentFields;
class FeeStudentPicker;
class InlineRetry;
class LinearProgress;
class StaffButton;
class StatusPill;
class TermSessionPages;

// The "Create Fee" tab: records a payment of the chosen student for the current term and session, with the
// status the student's balance gives. A payment refused by the form's own checks shows why and moves the focus to the
// field to mend. "Record payment" waits for that balance: it is disabled while the
// balance loads and after a failed read, which shows its message with a retry in the balance card.
class CreateFeeScreen : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    static constexpr int kTwoColumnWidth = 900;
    explicit CreateFeeScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~CreateFeeScreen() override;

    // Reloads the class list (and a failed roster) and the payment methods.
    QCoro::Task<> refresh() override;
    QCoro::Task<> submit();

    FeeStudentPicker* picker() const { return m_picker; }
    const FeeBalanceController& balance() const { return *m_balance; }
    QWidget* balanceCard() const { return m_card; }
    LinearProgress* balanceProgress() const { return m_cardLoading; }
    InlineRetry* balanceRetry() const { return m_cardRetry; }
    QLabel* termTotalText() const { return m_termTotal; }
    QLabel* currentBalanceText() const { return m_currentBalance; }
    StatusPill* statusChip() const { return m_status; }
    FeePaymentFields* payment() const { return m_payment; }
    Banner* errorBanner() const { return m_error; }
    StaffButton* recordButton() const { return m_record; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildStudentBlock();
    void showBalance();
    void updateButtons();
    void setError(const QString& text);
    // The field a refusal of the form's own checks sends the person to.
    QWidget* fieldToMend(PaymentProblem::Field field) const;
    void placeColumns();

    ProviderContainer& m_container;
    FeeBalanceController* m_balance = nullptr;
    std::optional<TermSession> m_period;
    bool m_sending = false;
    bool m_twoColumns = false;

    TermSessionPages* m_pages = nullptr;
    QGridLayout* m_grid = nullptr;
    QWidget* m_studentBlock = nullptr;
    QWidget* m_paymentBlock = nullptr;
    QLabel* m_termText = nullptr;
    FeeStudentPicker* m_picker = nullptr;
    QWidget* m_card = nullptr;
    LinearProgress* m_cardLoading = nullptr;
    InlineRetry* m_cardRetry = nullptr;
    QWidget* m_figures = nullptr;
    QLabel* m_termTotal = nullptr;
    QLabel* m_currentBalance = nullptr;
    StatusPill* m_status = nullptr;
    FeePaymentFields* m_payment = nullptr;
    Banner* m_error = nullptr;
    StaffButton* m_record = nullptr;
    Subscription m_termSession;
};

}  // namespace zorvi
