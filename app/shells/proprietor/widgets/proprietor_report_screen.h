#pragma once

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <type_traits>
#include <utility>

#include "core/providers/provider_container.h"
#include "core/ui/refreshable.h"
#include "shells/proprietor/data/proprietor_providers.h"
#include "shells/proprietor/widgets/proprietor_report_view.h"

namespace zorvi {

// A proprietor screen that shows one cached loader in a report view: "Try again" rebuilds a failed repository
// and loads again, the page's refresh action reloads the loader and completes when it has settled.
class ProprietorReportScreen : public QWidget, public Refreshable {
    Q_OBJECT
public:
    ~ProprietorReportScreen() override;

    QCoro::Task<> refresh() override;
    ProprietorReportView* reportView() const { return m_view; }

protected:
    ProprietorReportScreen(ProviderContainer& container, const QString& name, QWidget* parent);

    // Shows the loader from now on, its value drawn by build(value) -> QWidget*.
    template <typename Loader, typename Build>
    void follow(const Loader& loader, Build build) {
        using Value = std::decay_t<decltype(std::declval<ProviderContainer&>().read(loader))>;
        m_retry = [this, &loader] { retryProvider(m_container, loader); };
        m_refresh = [this, &loader] { return refreshProvider(m_container, loader); };
        const auto show = [this, build = std::move(build)](const Value& value) { m_view->show(value, build); };
        show(m_container.read(loader));
        m_subscription = m_container.listen(loader, show);
    }

    ProviderContainer& m_container;

private:
    ProprietorReportView* m_view = nullptr;
    Subscription m_subscription;
    std::function<void()> m_retry;
    std::function<QCoro::Task<>()> m_refresh;
};

}  // namespace zorvi
