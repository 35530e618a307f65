#pragma once

#include <QCoroTask>
#include <QWidget>
#include <functional>

#include "core/providers/provider_container.h"
#include "core/ui/refreshable.h"
#include "shells/proprietor/data/proprietor_providers.h"
#include "shells/proprietor/widgets/proprietor_report_view.h"

namespace zorvi {

// A proprietor screen that shows one cached report in a ProprietorReportView: "Try again" retries the report's
// loader and the page's refresh reloads it.
class ProprietorReportScreen : public QWidget, public Refreshable {
    Q_OBJECT
public:
    ~ProprietorReportScreen() override;

    QCoro::Task<> refresh() override;

    ProprietorReportView* reportView() const { return m_view; }

protected:
    ProprietorReportScreen(ProviderContainer& container, const QString& name, QWidget* parent);

    // Shows the loader's report through build(report) from now on.
    template <typename Loader, typename Build>
    void follow(const Loader& loader, Build build) {
        connect(m_view, &ProprietorReportView::retryRequested, this,
                [this, &loader] { retryProvider(m_container, loader); });
        m_refresh = [this, &loader] { return refreshProvider(m_container, loader); };
        const auto show = [this, build](const auto& value) { m_view->show(value, build); };
        show(m_container.read(loader));
        m_subscription = m_container.listen(loader, show);
    }

    ProviderContainer& m_container;

private:
    ProprietorReportView* m_view = nullptr;
    std::function<QCoro::Task<>()> m_refresh;
    Subscription m_subscription;
};

}  // namespace zorvi
