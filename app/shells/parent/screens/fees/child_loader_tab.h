#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/providers/provider_container.h"
#include "core/ui/refreshable.h"
#include "shells/parent/data/parent_models.h"
#include "shells/parent/widgets/refreshable_async.h"

class QStackedWidget;

namespace zorvi {

// Reloads one loader and completes when its new outcome has settled; a failure stays in the loader.
template <typename P>
QCoro::Task<> reloadLoader(ProviderContainer* container, const P& loader) {
    return container->refreshAll(loader);
}

// A parent screen that shows, for the selected child, one loaded value through RefreshableAsync: the child's
// value of a loader family (a fees tab), or a value every child shares (the school's term) drawn for the child.
// "Try again" reloads that value, pull-to-refresh reloads it and waits. Without a child it says so. Another
// child gets a new view, so nothing of the last child's stays on screen.
class ChildLoaderTab : public QWidget, public Refreshable {
    Q_OBJECT
public:
    QCoro::Task<> refresh() override;
    bool showsNoChild() const;
    // The selected child's value; a new one for each child, none before the first.
    RefreshableAsync* view() const { return m_view; }

protected:
    ChildLoaderTab(ProviderContainer& container, const QString& noChildIcon, QWidget* parent);

    // Follows the selected child's value of family, each loaded value drawn by build.
    template <typename T, typename Build>
    void follow(const FutureProviderFamily<T, qint64>& family, Build build) {
        m_invalidate = [this, &family](qint64 id) { m_container.invalidate(family(id)); };
        m_reload = [this, &family](qint64 id) { return reloadLoader(&m_container, family(id)); };
        m_watch = [this, &family, build](qint64 id) {
            return m_container.listen(
                family(id), [this, build](const AsyncValue<T>& value) { m_view->setValue(value, build); }, true);
        };
        followSelectedChild();
    }

    // Follows a loader that every child shares, each loaded value drawn by build(child id, value). A reload that
    // brings the same value back keeps the content drawn for it, with what the reader did there.
    template <typename T, typename Build>
    void followWithChild(const FutureProvider<T>& loader, Build build) {
        m_invalidate = [this, &loader](qint64) { m_container.invalidate(loader); };
        m_reload = [this, &loader](qint64) { return reloadLoader(&m_container, loader); };
        m_watch = [this, &loader, build](qint64 id) {
            auto drawn = std::make_shared<std::pair<std::optional<T>, QPointer<QWidget>>>();
            return m_container.listen(
                loader,
                [this, id, build, drawn](const AsyncValue<T>& value) {
                    m_view->setValue(value, [&](const T& loaded) -> QWidget* {
                        if (!drawn->second || drawn->first != loaded) {
                            drawn->first = loaded;
                            drawn->second = build(id, loaded);
                        }
                        return drawn->second;
                    });
                },
                true);
        };
        followSelectedChild();
    }

    ProviderContainer& m_container;

private:
    void followSelectedChild();
    void replaceView();
    void showChild(const std::optional<Child>& child);

    std::optional<qint64> m_childId;
    QStackedWidget* m_pages = nullptr;
    RefreshableAsync* m_view = nullptr;
    std::function<void(qint64)> m_invalidate;
    std::function<QCoro::Task<>(qint64)> m_reload;
    std::function<Subscription(qint64)> m_watch;
    Subscription m_childSubscription;
    Subscription m_valueSubscription;
};

}  // namespace zorvi
