#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/platform/app_lifecycle.h"
#include "core/providers/provider_container.h"
#include "core/ui/refreshable.h"
#include "shells/parent/data/fee_controller.h"
#include "shells/parent/data/fee_pay_rules.h"
#include "shells/parent/data/parent_models.h"

class QLabel;
class QStackedWidget;

namespace zorvi {

class Banner;
class Button;
class Card;
class TextField;

// The "Pay" tab: the selected child's outstanding balance, the amount (filled from the balance once per child
// and load, emptied when another child is selected), the action of the payment flow's phase and its status. The flow
// lives in the payment controller, so this tab shows it where it stands whenever it is opened. While shown, a return of
// the application to the foreground asks for the payment's status at once.
class ParentFeesPayScreen : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit ParentFeesPayScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~ParentFeesPayScreen() override;

    // Reloads the balance and fills the amount again from it.
    QCoro::Task<> refresh() override;
    // The pay action: the amount's checks, the confirmation, then the payment (messages in the snack bar).
    QCoro::Task<> pay();

    bool showsNoChild() const;
    TextField* amountField() const { return m_amount; }
    Button* actionButton() const { return m_action; }
    Button* startOverButton() const { return m_startOver; }
    Banner* statusBox() const { return m_status; }
    Card* outstandingBanner() const { return m_outstanding; }
    Banner* paidBanner() const { return m_paid; }

private:
    void showChild(const std::optional<Child>& child);
    void showBalance(const AsyncValue<parent::FeeBalance>& value);
    void showFlow(const PayFlowState& previous, const PayFlowState& next);
    void runAction();
    void resetFlow();
    void onLifecycle(AppLifecycle::State state);
    std::shared_ptr<FeeController> controller() const;

    ProviderContainer& m_container;
    std::optional<Child> m_child;
    // The balance of the shown child while loaded; none while loading, reloading or failed.
    std::optional<parent::FeeBalance> m_balance;
    AmountPrefill m_prefill;

    QStackedWidget* m_pages = nullptr;
    Card* m_outstanding = nullptr;
    QLabel* m_outstandingAmount = nullptr;
    Banner* m_paid = nullptr;
    TextField* m_amount = nullptr;
    Button* m_action = nullptr;
    Button* m_startOver = nullptr;
    Banner* m_status = nullptr;

    Subscription m_childSubscription;
    Subscription m_balanceSubscription;
    Subscription m_flowSubscription;
    Subscription m_termSubscription;
    std::shared_ptr<AppLifecycle> m_lifecycle;
};

}  // namespace zorvi
