#pragma once

#include <QCoroTask>
#include <QWidget>
#include <functional>

#include "core/providers/provider_container.h"
#include "core/ui/refreshable.h"
#include "shells/parent/widgets/refreshable_async.h"

namespace zorvi {

// Reloads a loader of the whole school and completes when its new outcome has settled; a failure stays in the
// loader.
template <typename T>
QCoro::Task<> reloadSchoolLoader(ProviderContainer* container, const FutureProvider<T>* loader) {
    auto reloading = container->refresh(*loader);
    co_await reloading;
}

// A screen of one school-wide list, whoever the selected child: the loader's value through RefreshableAsync,
// "Try again" reloading it and pull-to-refresh reloading it and waiting.
class SchoolListScreen : public QWidget, public Refreshable {
    Q_OBJECT
public:
    QCoro::Task<> refresh() override;
    RefreshableAsync* view() const { return m_view; }

protected:
    explicit SchoolListScreen(ProviderContainer& container, QWidget* parent);

    // Shows the loader's value, each loaded value drawn by build.
    template <typename T, typename Build>
    void follow(const FutureProvider<T>& loader, Build build) {
        m_invalidate = [this, &loader] { m_container.invalidate(loader); };
        m_reload = [this, &loader] { return reloadSchoolLoader(&m_container, &loader); };
        m_subscription = m_container.listen(
            loader, [this, build](const AsyncValue<T>& value) { m_view->setValue(value, build); }, true);
    }

    ProviderContainer& m_container;

private:
    RefreshableAsync* m_view = nullptr;
    std::function<void()> m_invalidate;
    std::function<QCoro::Task<>()> m_reload;
    Subscription m_subscription;
};

}  // namespace zorvi
