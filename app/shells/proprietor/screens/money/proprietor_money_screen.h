#pragma once

#include <QCoroTask>
#include <QWidget>

#include "core/providers/provider_container.h"
#include "core/ui/refreshable.h"

namespace zorvi {

class ProprietorReportView;

// The "money" destination: the term's fee position from the cached fees summary: each class's collection
// rate, the largest outstanding balances, the totals per payment method and the latest payments, every list
// whole and in the server's order.
class ProprietorMoneyScreen : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit ProprietorMoneyScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~ProprietorMoneyScreen() override;

    QCoro::Task<> refresh() override;

    ProprietorReportView* reportView() const { return m_view; }

private:
    ProviderContainer& m_container;
    ProprietorReportView* m_view = nullptr;
    Subscription m_subscription;
};

}  // namespace zorvi
