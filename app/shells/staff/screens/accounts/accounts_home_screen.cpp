#include "shells/staff/screens/accounts/accounts_home_screen.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/ui/tab_view.h"
#include "core/ui/theme.h"
#include "shells/staff/data/staff_gates.h"
#include "shells/staff/screens/accounts/account_dashboard_strip.h"
#include "shells/staff/screens/accounts/account_list_screen.h"
#include "shells/staff/screens/accounts/accounts_import_export_screen.h"
#include "shells/staff/screens/accounts/report_screen.h"

namespace zorvi {

using namespace Qt::StringLiterals;

AccountsHomeScreen::AccountsHomeScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"AccountsHomeScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    outer->addWidget(m_stack);
    QLabel* denied = Theme::label(u"Accounts is not available for this account."_s, TextStyle::BodyLarge,
                                  Theme::colors().onSurfaceVariant);
    denied->setObjectName(u"accountsNotAvailable"_s);
    denied->setAlignment(Qt::AlignCenter);
    denied->setWordWrap(true);
    m_stack->addWidget(denied);
    m_gate = container.listen(
        canViewAccountsProvider, [this](bool allowed) { showAllowed(allowed); }, true);
    showAllowed(container.read(canViewAccountsProvider));
}

AccountsHomeScreen::~AccountsHomeScreen() = default;

void AccountsHomeScreen::showAllowed(bool allowed) {
    if (allowed == m_allowed && (m_content != nullptr) == allowed) {
        return;
    }
    m_allowed = allowed;
    if (!allowed) {
        if (m_content) {
            m_content->hide();
            m_content->deleteLater();
            m_content = nullptr;
            m_strip = nullptr;
            m_tabs = nullptr;
            m_page = nullptr;
        }
        m_stack->setCurrentIndex(0);
        return;
    }
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_strip = new AccountDashboardStrip(m_container);
    column->addWidget(m_strip);
    m_tabs = new TabView;
    m_tabs->setObjectName(u"accountsTabs"_s);
    m_tabs->setTabsFillWidth(false);
    for (const QString& label : {u"Income"_s, u"Expense"_s, u"Reports"_s, u"Import & Export"_s}) {
        auto* holder = new QWidget;
        auto* holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        m_tabs->addPage(holder, label);
    }
    column->addWidget(m_tabs, 1);
    m_stack->addWidget(m_content);
    m_stack->setCurrentWidget(m_content);
    buildTab(0);
    connect(m_tabs, &QTabWidget::currentChanged, this, &AccountsHomeScreen::buildTab);
}

void AccountsHomeScreen::buildTab(int index) {
    // The tab left behind goes with its filters and whatever it was waiting for.
    if (m_page) {
        m_page->hide();
        m_page->deleteLater();
        m_page = nullptr;
    }
    switch (Tab(index)) {
        case Tab::Income:
            m_page = new IncomeListScreen(m_container);
            break;
        case Tab::Expense:
            m_page = new ExpenseListScreen(m_container);
            break;
        case Tab::Reports:
            m_page = new ReportScreen(m_container);
            break;
        case Tab::ImportExport:
            m_page = new AccountsImportExportScreen(m_container);
            break;
    }
    m_tabs->widget(index)->layout()->addWidget(m_page);
}

void AccountsHomeScreen::showTab(Tab tab) {
    if (m_tabs) {
        m_tabs->setCurrentIndex(int(tab));
    }
}

AccountsHomeScreen::Tab AccountsHomeScreen::tab() const {
    return m_tabs ? Tab(m_tabs->currentIndex()) : Tab::Income;
}

QCoro::Task<> AccountsHomeScreen::refresh() {
    if (auto* refreshable = dynamic_cast<StaffRefreshable*>(m_page)) {
        QCoro::Task<> reloading = refreshable->refresh();
        co_await reloading;
    }
}

}  // namespace zorvi
