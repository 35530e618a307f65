/*
 * Sets up a permission-gated page with a header strip over four tabs, all working on one provider
 * container. The constructor hands the base factories rather than finished widgets, then starts
 * following the permission. The calls that switch or read the tab first ask whether the page is
 * allowed.
 */
#include "shells/staff/screens/accounts/accounts_home_screen.h"

#include "core/ui/tab_view.h"
#include "shells/staff/data/staff_gates.h"
#include "shells/staff/screens/accounts/account_dashboard_strip.h"
#include "shells/staff/screens/accounts/account_list_screen.h"
#include "shells/staff/screens/accounts/accounts_import_export_screen.h"
#include "shells/staff/screens/accounts/report_screen.h"

namespace zorvi {

using namespace Qt::StringLiterals;

AccountsHomeScreen::AccountsHomeScreen(ProviderContainer& container, QWidget* parent)
    : GatedTabs(u"Accounts is not available for this account."_s, u"accountsNotAvailable"_s, u"accountsTabs"_s,
                parent) {
    setObjectName(u"AccountsHomeScreen"_s);
    tabs()->setTabsFillWidth(false);
    // The factories keep this pointer, so the container must outlive the screen.
    ProviderContainer* c = &container;
    setHeader([c] { return new AccountDashboardStrip(*c); });
    // The order must match the Tab enum, whose values are cast to and from tab indexes: Reports is
    // 2, the third entry.
    setTabs({
        {u"Income"_s, {}, [c] { return new IncomeListScreen(*c); }},
        {u"Expense"_s, {}, [c] { return new ExpenseListScreen(*c); }},
        {u"Reports"_s, {}, [c] { return new ReportScreen(*c); }},
        {u"Import & Export"_s, {}, [c] { return new AccountsImportExportScreen(*c); }},
    });
    follow(container, canViewAccountsProvider);
}

AccountsHomeScreen::~AccountsHomeScreen() = default;

void AccountsHomeScreen::showTab(Tab tab) {
    if (isAllowed()) {
        tabs()->setCurrentIndex(int(tab));
    }
}

AccountsHomeScreen::Tab AccountsHomeScreen::tab() const {
    // Income is also the answer while the page is not allowed.
    return isAllowed() ? Tab(tabs()->currentIndex()) : Tab::Income;
}

AccountDashboardStrip* AccountsHomeScreen::strip() const {
    return qobject_cast<AccountDashboardStrip*>(header());
}

}  // namespace zorvi
