#pragma once

#include <QCoroTask>
#include <QWidget>

#include "core/providers/provider_container.h"
#include "core/ui/refreshable.h"
#include "shells/proprietor/data/proprietor_models.h"

namespace zorvi {

class ProprietorReportView;

// The "home" destination: the term's dashboard (today's attendance, the fee position, staff and students on
// roll, what needs attention and the last announcement), from the cached dashboard report.
class ProprietorHomeScreen : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit ProprietorHomeScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~ProprietorHomeScreen() override;

    QCoro::Task<> refresh() override;

    ProprietorReportView* reportView() const { return m_view; }

private:
    ProviderContainer& m_container;
    ProprietorReportView* m_view = nullptr;
    Subscription m_subscription;
};

}  // namespace zorvi
