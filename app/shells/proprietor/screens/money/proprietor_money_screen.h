#pragma once

#include "shells/proprietor/widgets/proprietor_report_screen.h"

namespace zorvi {

// The "money" destination: the term's fee position from the cached fees summary: each class's collection
// rate, the largest outstanding balances, the totals per payment method and the latest payments, every list
// whole and in the server's order.
class ProprietorMoneyScreen : public ProprietorReportScreen {
    Q_OBJECT
public:
    explicit ProprietorMoneyScreen(ProviderContainer& container, QWidget* parent = nullptr);
};

}  // namespace zorvi
