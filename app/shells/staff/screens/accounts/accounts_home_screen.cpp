#include "shells/staff/screens/accounts/accounts_home_screen.h"

#include <QVBoxLayout>

#include "core/ui/tab_view.h"
#include "shells/staff/data/staff_gates.h"
#include "shells/staff/screens/accounts/account_dashboard_strip.h"
#include "shells/staff/screens/accounts/account_list_screen.h"
#include "shells/staff/screens/accounts/accounts_import_export_screen.h"
#include "shells/staff/screens/accounts/report_screen.h"
#include "shells/staff/widgets/gated_tabs.h"

namespace zorvi {

using namespace Qt::StringLiterals;

AccountsHomeScreen::AccountsHomeScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    setObjectName(u"AccountsHomeScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_gate =
        new GatedTabs(u"Accounts is not available for this account."_s, u"accountsNotAvailable"_s, u"accountsTabs"_s);
    outer->addWidget(m_gate);
    m_gate->tabs()->setTabsFillWidth(false);
    ProviderContainer* c = &container;
    m_gate->setHeader([c] { return new AccountDashboardStrip(*c); });
    m_gate->setTabs({
        {u"Income"_s, {}, [c] { return new IncomeListScreen(*c); }},
        {u"Expense"_s, {}, [c] { return new ExpenseListScreen(*c); }},
        {u"Reports"_s, {}, [c] { return new ReportScreen(*c); }},
        {u"Import & Export"_s, {}, [c] { return new AccountsImportExportScreen(*c); }},
    });
    m_gate->follow(container, canViewAccountsProvider);
}

AccountsHomeScreen::~AccountsHomeScreen() = default;

bool AccountsHomeScreen::isAllowed() const {
    return m_gate->isAllowed();
}

void AccountsHomeScreen::showTab(Tab tab) {
    if (isAllowed()) {
        m_gate->tabs()->setCurrentIndex(int(tab));
    }
}

AccountsHomeScreen::Tab AccountsHomeScreen::tab() const {
    return isAllowed() ? Tab(m_gate->tabs()->currentIndex()) : Tab::Income;
}

QWidget* AccountsHomeScreen::page() const {
    return m_gate->page();
}

AccountDashboardStrip* AccountsHomeScreen::strip() const {
    return qobject_cast<AccountDashboardStrip*>(m_gate->header());
}

TabView* AccountsHomeScreen::tabs() const {
    return isAllowed() ? m_gate->tabs() : nullptr;
}

QCoro::Task<> AccountsHomeScreen::refresh() {
    if (auto* refreshable = dynamic_cast<StaffRefreshable*>(m_gate->page())) {
        QCoro::Task<> reloading = refreshable->refresh();
        co_await reloading;
    }
}

}  // namespace zorvi
