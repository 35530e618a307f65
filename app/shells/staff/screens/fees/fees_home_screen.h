#pragma once

#include <QWidget>

#include "core/providers/provider_container.h"
#include "shells/staff/screens/staff_destinations.h"

class QLabel;
class QStackedWidget;

namespace zorvi {

class TabView;

// The staff "Fees" destination: with the fee permission, a tab strip over "Term Bill", "Create Fee",
// "Update Fee" and "All Fees"; without it, a single line saying so. Only the current tab's page exists:
// leaving a tab discards what was chosen and typed there.
class FeesHomeScreen : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    enum class Tab { TermBill, CreateFee, UpdateFee, AllFees };

    explicit FeesHomeScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void setTab(Tab tab);
    Tab tab() const;
    // The current tab's page, or nullptr while the notice shows.
    QWidget* page() const { return m_page; }
    TabView* tabs() const { return m_tabs; }
    QLabel* deniedText() const { return m_denied; }

    // Reloads what the current tab shows.
    QCoro::Task<> refresh() override;

private:
    void showAllowed(bool allowed);
    void showTab(int index);

    ProviderContainer& m_container;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_denied = nullptr;
    TabView* m_tabs = nullptr;
    QWidget* m_page = nullptr;
    Subscription m_gate;
};

}  // namespace zorvi
