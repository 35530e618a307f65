#pragma once

#include <QList>

#include "shells/parent/screens/fees/child_loader_tab.h"

namespace zorvi {

// The "History" tab: the selected child's recorded payments this term, newest first, under their total.
class ParentFeesHistoryScreen : public ChildLoaderTab {
    Q_OBJECT
public:
    explicit ParentFeesHistoryScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // What a loaded list shows.
    static QWidget* content(const QList<FeePayment>& payments);
};

}  // namespace zorvi
