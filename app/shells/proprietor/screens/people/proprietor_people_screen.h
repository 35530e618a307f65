#pragma once

#include <QCoroTask>
#include <QWidget>

#include "core/providers/provider_container.h"
#include "core/ui/refreshable.h"

namespace zorvi {

class ProprietorReportView;

// The "people" destination: the cached enrolment report, read only: the students of each class, this month's
// joiners and the recent leavers, every list whole and in the server's order.
class ProprietorPeopleScreen : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit ProprietorPeopleScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~ProprietorPeopleScreen() override;

    QCoro::Task<> refresh() override;

    ProprietorReportView* reportView() const { return m_view; }

private:
    ProviderContainer& m_container;
    ProprietorReportView* m_view = nullptr;
    Subscription m_subscription;
};

}  // namespace zorvi
