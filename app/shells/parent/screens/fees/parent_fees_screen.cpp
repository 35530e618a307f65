/*
 * Shows one tab page at a time under a segmented bar and builds a new one whenever another tab is
 * chosen. Clicks on the bar and calls from code both go through open(), which moves the bar, swaps
 * the page in the layout and retires the old page. The spinner follows the payment flow by a
 * subscription of this screen, so it needs no Pay page.
 */
#include "shells/parent/screens/fees/parent_fees_screen.h"

#include <QVBoxLayout>

#include "core/ui/segmented_button.h"
#include "shells/parent/fee_controller_provider.h"
#include "shells/parent/screens/fees/parent_fees_balance_screen.h"
#include "shells/parent/screens/fees/parent_fees_history_screen.h"
#include "shells/parent/screens/fees/parent_fees_pay_screen.h"

namespace zorvi {

using namespace Qt::StringLiterals;

ParentFeesScreen::ParentFeesScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"ParentFeesScreen"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(8);
    m_tabs = new SegmentedButton;
    m_tabs->setObjectName(u"feesTabs"_s);
    // Added in the order of Tab, because a segment's index is cast to Tab and back: index 2 opens
    // Pay.
    m_tabs->addSegment(u"Balance"_s, u"account_balance_wallet"_s);
    m_tabs->addSegment(u"History"_s, u"receipt_long"_s);
    m_tabs->addSegment(u"Pay"_s, u"payment"_s);
    auto* bar = new QVBoxLayout;
    bar->setContentsMargins(16, 0, 16, 0);
    bar->addWidget(m_tabs);
    layout->addLayout(bar);
    connect(m_tabs, &SegmentedButton::currentChanged, this, [this](int index) { open(Tab(index)); });

    m_page = new ParentFeesBalanceScreen(m_container);
    layout->addWidget(m_page, 1);

    m_flowSubscription = m_container.listen(
        feeControllerProvider,
        [this](const PayFlowState& state) { m_tabs->setSegmentBusy(int(Tab::Pay), state.isBusy()); }, true);
}

void ParentFeesScreen::open(Tab tab) {
    // m_tab changes before the bar does, so a currentChanged sent by setCurrentIndex() ends here
    // instead of building a second page.
    if (tab == m_tab) {
        return;
    }
    m_tab = tab;
    m_tabs->setCurrentIndex(int(tab));
    QWidget* next = nullptr;
    switch (tab) {
        case Tab::Balance:
            next = new ParentFeesBalanceScreen(m_container);
            break;
        case Tab::History:
            next = new ParentFeesHistoryScreen(m_container);
            break;
        case Tab::Pay:
            next = new ParentFeesPayScreen(m_container);
            break;
    }
    // replaceWidget() hands back the old page's layout item, which the caller owns; deleting it
    // leaves the page itself alive.
    delete layout()->replaceWidget(m_page, next);
    // The old tab may be what asked for the change: it goes after the current event.
    m_page->hide();
    m_page->deleteLater();
    m_page = next;
}

QCoro::Task<> ParentFeesScreen::refresh() {
    if (auto* refreshable = dynamic_cast<Refreshable*>(m_page)) {
        return refreshable->refresh();
    }
    return []() -> QCoro::Task<> { co_return; }();
}

}  // namespace zorvi
