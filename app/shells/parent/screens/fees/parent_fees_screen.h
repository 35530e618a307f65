#pragma once

#include <QCoroTask>
#include <QWidget>

#include "core/providers/provider_container.h"
#include "core/ui/refreshable.h"

namespace zorvi {

class SegmentedButton;

// The "fees" destination: "Balance", "History" and "Pay" tabs, opening on "Balance". Only the open tab exists
// (a tab is made afresh each time it is chosen); the payment flow outlives them, and while a payment is being
// started or confirmed the "Pay" segment shows a spinner whichever tab is open.
class ParentFeesScreen : public QWidget, public Refreshable {
    Q_OBJECT
public:
    enum class Tab { Balance, History, Pay };

    explicit ParentFeesScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // The open tab's refresh.
    QCoro::Task<> refresh() override;

    void open(Tab tab);
    Tab currentTab() const { return m_tab; }
    QWidget* tab() const { return m_page; }
    SegmentedButton* tabBar() const { return m_tabs; }

private:
    ProviderContainer& m_container;
    SegmentedButton* m_tabs = nullptr;
    QWidget* m_page = nullptr;
    Tab m_tab = Tab::Balance;
    Subscription m_flowSubscription;
};

}  // namespace zorvi
