/*
 * Wraps an AsyncPager so that one report shows as a loading, error or content page, and passes the
 * pager's retry request on as its own signal; show() picks the page through the private helpers.
 */
#include "shells/proprietor/widgets/proprietor_report_view.h"

#include <QVBoxLayout>

#include "core/ui/async_pager.h"
#include "core/ui/error_pane.h"
#include "shells/proprietor/widgets/proprietor_kit.h"

namespace zorvi {

using namespace Qt::StringLiterals;

ProprietorReportView::ProprietorReportView(QWidget* parent) : QWidget(parent) {
    setObjectName(u"ProprietorReportView"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pager = new AsyncPager(this);
    m_pager->setLoadingPage(proprietor::loadingPane());
    m_pager->setFailurePage(proprietor::errorPane(QString()));
    connect(m_pager, &AsyncPager::retryRequested, this, &ProprietorReportView::retryRequested);
    layout->addWidget(m_pager);
}

ErrorPane* ProprietorReportView::errorPane() const {
    return m_pager->errorPane();
}

QWidget* ProprietorReportView::content() const {
    return m_pager->pageWidget(AsyncPager::Page::Content);
}

void ProprietorReportView::showLoading() {
    // Clears the outcome mark, so a refresh that comes before the next outcome is not taken as a
    // reason to leave the page alone.
    m_settled = false;
    m_pager->showLoading();
}

void ProprietorReportView::showFailure(const QString& message, bool retrying) {
    m_settled = true;
    m_pager->showFailure(message, retrying);
}

void ProprietorReportView::showContent(QWidget* content) {
    // From here on, show() leaves this page in place during a refresh.
    m_settled = true;
    m_pager->setContent(content);
    m_pager->showContent();
}

}  // namespace zorvi
