/*
 * Fills the screen with a RefreshableAsync whose callbacks read m_reload and m_invalidate when
 * they run, since follow() sets both after this constructor is done.
 */
#include "shells/parent/screens/school/school_list_screen.h"

#include <QVBoxLayout>

namespace zorvi {

SchoolListScreen::SchoolListScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new RefreshableAsync(
        m_container,
        [this]() -> QCoro::Task<> {
            // Calling an empty std::function throws, so before follow() a task that finishes at
            // once is returned.
            if (!m_reload) {
                return []() -> QCoro::Task<> { co_return; }();
            }
            return m_reload();
        },
        [this] {
            if (m_invalidate) {
                m_invalidate();
            }
        });
    layout->addWidget(m_view);
}

QCoro::Task<> SchoolListScreen::refresh() {
    return m_view->refresh();
}

}  // namespace zorvi
