/*
 * Shows the fee screens as four tabs behind the gate of canViewFeesProvider. The constructor hands
 * the base class one factory per tab, and setTab and tab convert between the Tab enum and the tab
 * index.
 */
#include "shells/staff/screens/fees/fees_home_screen.h"

#include "core/ui/tab_view.h"
#include "shells/staff/data/staff_gates.h"
#include "shells/staff/screens/fees/all_fees_screen.h"
#include "shells/staff/screens/fees/create_fee_screen.h"
#include "shells/staff/screens/fees/term_bill_screen.h"
#include "shells/staff/screens/fees/update_fee_screen.h"

namespace zorvi {

using namespace Qt::StringLiterals;

FeesHomeScreen::FeesHomeScreen(ProviderContainer& container, QWidget* parent)
    : GatedTabs(u"Fees is not available for this account."_s, u"feesDenied"_s, u"feesTabs"_s, parent) {
    setObjectName(u"FeesHomeScreen"_s);
    tabs()->setTabsFillWidth(false);
    // The factories keep a copy of this pointer, so the container must outlive them.
    ProviderContainer* c = &container;
    setTabs({
        {u"Term Bill"_s, {}, [c] { return new TermBillScreen(*c); }},
        {u"Create Fee"_s, {}, [c] { return new CreateFeeScreen(*c); }},
        {u"Update Fee"_s, {}, [c] { return new UpdateFeeScreen(*c); }},
        {u"All Fees"_s, {}, [c] { return new AllFeesScreen(*c); }},
    });
    follow(container, canViewFeesProvider);
}

// The cast applies no mapping, so the enum's values must follow the order of the setTabs list.
void FeesHomeScreen::setTab(Tab tab) {
    tabs()->setCurrentIndex(int(tab));
}

FeesHomeScreen::Tab FeesHomeScreen::tab() const {
    return Tab(tabs()->currentIndex());
}

}  // namespace zorvi
