#include "shells/parent/screens/fees/child_loader_tab.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "shells/parent/data/parent_providers.h"
#include "shells/parent/widgets/parent_ui.h"

namespace zorvi {

using namespace Qt::StringLiterals;

ChildLoaderTab::ChildLoaderTab(ProviderContainer& container, const QString& noChildIcon, QWidget* parent)
    : QWidget(parent), m_container(container) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget;
    layout->addWidget(m_pages);
    m_pages->addWidget(scrollableMessage(noChildIcon, u"No child selected."_s));
    m_view = new RefreshableAsync(
        container,
        [this]() -> QCoro::Task<> {
            if (!m_childId) {
                return []() -> QCoro::Task<> { co_return; }();
            }
            return m_reload(*m_childId);
        },
        [this] {
            if (m_childId) {
                m_invalidate(*m_childId);
            }
        });
    m_pages->addWidget(m_view);
}

void ChildLoaderTab::followSelectedChild() {
    m_childSubscription = m_container.listen(
        selectedChildProvider, [this](const std::optional<Child>& child) { showChild(child); }, true);
}

bool ChildLoaderTab::showsNoChild() const {
    return m_pages->currentIndex() == 0;
}

QCoro::Task<> ChildLoaderTab::refresh() {
    return m_view->refresh();
}

void ChildLoaderTab::showChild(const std::optional<Child>& child) {
    const std::optional<qint64> id = child ? std::optional(child->id) : std::nullopt;
    m_pages->setCurrentIndex(id ? 1 : 0);
    if (id == m_childId) {
        return;
    }
    m_childId = id;
    m_valueSubscription = id ? m_watch(*id) : Subscription();
}

}  // namespace zorvi
