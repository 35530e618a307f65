#pragma once

#include "shells/parent/screens/fees/child_loader_tab.h"

namespace zorvi {

// The "Balance" tab: the selected child's fee position this term (no bill yet, paid up with any credit, or
// what is still owed).
class ParentFeesBalanceScreen : public ChildLoaderTab {
    Q_OBJECT
public:
    explicit ParentFeesBalanceScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // What a loaded balance shows.
    static QWidget* content(const parent::FeeBalance& balance);
};

}  // namespace zorvi
