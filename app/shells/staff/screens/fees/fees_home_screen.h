#pragma once

#include "core/providers/provider_container.h"
#include "shells/staff/screens/staff_destinations.h"
#include "shells/staff/widgets/gated_tabs.h"

namespace zorvi {

// The staff "Fees" destination: with the fee permission, a tab strip over "Term Bill", "Create Fee",
// "Update Fee" and "All Fees"; without it, a single line saying so. Only the current tab's page exists:
// leaving a tab discards what was chosen and typed there.
class FeesHomeScreen : public GatedTabs, public StaffRefreshable {
    Q_OBJECT
public:
    enum class Tab { TermBill, CreateFee, UpdateFee, AllFees };

    explicit FeesHomeScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void setTab(Tab tab);
    Tab tab() const;

    // Reloads what the current tab shows.
    QCoro::Task<> refresh() override { return refreshPage(); }
};

}  // namespace zorvi
