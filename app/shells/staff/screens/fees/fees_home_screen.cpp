#include "shells/staff/screens/fees/fees_home_screen.h"

#include <QVBoxLayout>

#include "core/ui/tab_view.h"
#include "shells/staff/data/staff_gates.h"
#include "shells/staff/screens/fees/all_fees_screen.h"
#include "shells/staff/screens/fees/create_fee_screen.h"
#include "shells/staff/screens/fees/term_bill_screen.h"
#include "shells/staff/screens/fees/update_fee_screen.h"
#include "shells/staff/widgets/gated_tabs.h"

namespace zorvi {

using namespace Qt::StringLiterals;

FeesHomeScreen::FeesHomeScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    setObjectName(u"FeesHomeScreen"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_gate = new GatedTabs(u"Fees is not available for this account."_s, u"feesDenied"_s, u"feesTabs"_s);
    layout->addWidget(m_gate);
    m_gate->tabs()->setTabsFillWidth(false);
    ProviderContainer* c = &container;
    m_gate->setTabs({
        {u"Term Bill"_s, {}, [c] { return new TermBillScreen(*c); }},
        {u"Create Fee"_s, {}, [c] { return new CreateFeeScreen(*c); }},
        {u"Update Fee"_s, {}, [c] { return new UpdateFeeScreen(*c); }},
        {u"All Fees"_s, {}, [c] { return new AllFeesScreen(*c); }},
    });
    m_gate->follow(container, canViewFeesProvider);
}

void FeesHomeScreen::setTab(Tab tab) {
    m_gate->tabs()->setCurrentIndex(int(tab));
}

FeesHomeScreen::Tab FeesHomeScreen::tab() const {
    return Tab(m_gate->tabs()->currentIndex());
}

QWidget* FeesHomeScreen::page() const {
    return m_gate->page();
}

TabView* FeesHomeScreen::tabs() const {
    return m_gate->tabs();
}

QLabel* FeesHomeScreen::deniedText() const {
    return m_gate->deniedText();
}

QCoro::Task<> FeesHomeScreen::refresh() {
    if (auto* refreshable = dynamic_cast<StaffRefreshable*>(m_gate->page())) {
        co_await refreshable->refresh();
    }
}

}  // namespace zorvi
