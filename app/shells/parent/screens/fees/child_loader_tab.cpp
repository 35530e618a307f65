/*
 * Swaps between a no-child message and a view of the selected child's value. The constructor
 * builds only the message page; the header's follow functions must store the callbacks before
 * followSelectedChild starts listening, since showChild runs them for a new id.
 */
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
}

void ChildLoaderTab::replaceView() {
    if (m_view) {
        m_pages->removeWidget(m_view);
        m_view->deleteLater();
    }
    m_view = new RefreshableAsync(
        m_container,
        [this]() -> QCoro::Task<> {
            // The id is read when the reader acts, not captured; it is empty while the message
            // page covers an old view.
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
    if (!m_view) {
        return []() -> QCoro::Task<> { co_return; }();
    }
    return m_view->refresh();
}

void ChildLoaderTab::showChild(const std::optional<Child>& child) {
    const std::optional<qint64> id = child ? std::optional(child->id) : std::nullopt;
    if (!id) {
        m_pages->setCurrentIndex(0);
    }
    // Only ids are compared, so child 7 with changed details keeps its view.
    if (id == m_childId) {
        return;
    }
    m_childId = id;
    // The old subscription goes first because its callback writes to whatever m_view points at,
    // which would put the last child's value in the new view. For the same reason m_watch runs
    // only after replaceView.
    m_valueSubscription = {};
    if (id) {
        // A new view: what the last child's view showed is never kept for this one.
        replaceView();
        m_pages->setCurrentWidget(m_view);
        m_valueSubscription = m_watch(*id);
    }
}

}  // namespace zorvi
