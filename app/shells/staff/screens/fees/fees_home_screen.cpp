#include "shells/staff/screens/fees/fees_home_screen.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/ui/tab_view.h"
#include "core/ui/theme.h"
#include "shells/staff/data/staff_gates.h"
#include "shells/staff/screens/fees/all_fees_screen.h"
#include "shells/staff/screens/fees/create_fee_screen.h"
#include "shells/staff/screens/fees/term_bill_screen.h"
#include "shells/staff/screens/fees/update_fee_screen.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// One empty holder per tab: the page itself is built when its tab is shown.
QWidget* tabHolder() {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    return holder;
}

}  // namespace

FeesHomeScreen::FeesHomeScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"FeesHomeScreen"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    layout->addWidget(m_stack);
    m_denied = Theme::label(u"Fees is not available for this account."_s, TextStyle::BodyLarge,
                            Theme::colors().onSurfaceVariant);
    m_denied->setObjectName(u"feesDenied"_s);
    m_denied->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_denied);

    m_tabs = new TabView;
    m_tabs->setObjectName(u"feesTabs"_s);
    m_tabs->setTabsFillWidth(false);
    for (const QString& label : {u"Term Bill"_s, u"Create Fee"_s, u"Update Fee"_s, u"All Fees"_s}) {
        m_tabs->addPage(tabHolder(), label);
    }
    connect(m_tabs, &QTabWidget::currentChanged, this, &FeesHomeScreen::showTab);
    m_stack->addWidget(m_tabs);

    m_gate = m_container.listen(canViewFeesProvider, [this](bool, bool allowed) { showAllowed(allowed); });
    showAllowed(m_container.read(canViewFeesProvider));
}

void FeesHomeScreen::showAllowed(bool allowed) {
    if (allowed == (m_stack->currentWidget() == m_tabs)) {
        return;
    }
    if (!allowed) {
        delete m_page;
        m_page = nullptr;
        m_stack->setCurrentWidget(m_denied);
        return;
    }
    m_stack->setCurrentWidget(m_tabs);
    m_tabs->setCurrentIndex(0);
    showTab(0);
}

void FeesHomeScreen::setTab(Tab tab) {
    m_tabs->setCurrentIndex(int(tab));
}

FeesHomeScreen::Tab FeesHomeScreen::tab() const {
    return Tab(m_tabs->currentIndex());
}

void FeesHomeScreen::showTab(int index) {
    if (m_stack->currentWidget() != m_tabs || index < 0) {
        return;
    }
    delete m_page;
    switch (Tab(index)) {
        case Tab::TermBill:
            m_page = new TermBillScreen(m_container);
            break;
        case Tab::CreateFee:
            m_page = new CreateFeeScreen(m_container);
            break;
        case Tab::UpdateFee:
            m_page = new UpdateFeeScreen(m_container);
            break;
        case Tab::AllFees:
            m_page = new AllFeesScreen(m_container);
            break;
    }
    m_tabs->widget(index)->layout()->addWidget(m_page);
}

QCoro::Task<> FeesHomeScreen::refresh() {
    if (auto* refreshable = dynamic_cast<StaffRefreshable*>(m_page)) {
        co_await refreshable->refresh();
    }
}

}  // namespace zorvi
