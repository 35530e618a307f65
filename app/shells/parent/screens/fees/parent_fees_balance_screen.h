#pragma once

#include <QStringList>

#include "shells/parent/screens/fees/child_loader_tab.h"

namespace zorvi {

// The "Balance" tab: the selected child's fee position this term (no bill yet, paid up with any credit, or
// what is still owed).
class ParentFeesBalanceScreen : public ChildLoaderTab {
    Q_OBJECT
public:
    explicit ParentFeesBalanceScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // The balance's term and session, those that are not empty.
    static QStringList periodOf(const parent::FeeBalance& balance);
    // What a loaded balance shows.
    static QWidget* content(const parent::FeeBalance& balance);
};

}  // namespace zorvi
