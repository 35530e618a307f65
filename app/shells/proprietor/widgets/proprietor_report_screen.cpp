/*
 * Hosts one report view and forwards its retry signal and the page's refresh to the functions that
 * follow() stores, so the same code serves whichever loader a subclass follows.
 */
#include "shells/proprietor/widgets/proprietor_report_screen.h"

#include <QVBoxLayout>

namespace zorvi {

ProprietorReportScreen::ProprietorReportScreen(ProviderContainer& container, const QString& name, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new ProprietorReportView(this);
    layout->addWidget(m_view);
    connect(m_view, &ProprietorReportView::retryRequested, this, [this] {
        if (m_retry) {
            m_retry();
        }
    });
}

ProprietorReportScreen::~ProprietorReportScreen() = default;

// Before follow() has run there is nothing to reload, and the task returned is already complete.
QCoro::Task<> ProprietorReportScreen::refresh() {
    if (m_refresh) {
        return m_refresh();
    }
    return []() -> QCoro::Task<> { co_return; }();
}

}  // namespace zorvi
