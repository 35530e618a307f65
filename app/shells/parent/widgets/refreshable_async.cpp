/*
 * Shows an asynchronous value as one of three pager pages (loading, failure, content) and runs the
 * screen's refresh and retry work. setValue() and rebuild() choose the page and end in the three
 * private show functions, which maintain m_settled: whether an outcome is on screen that a running
 * refresh should leave there. setValue() also records in m_failed whether the latest value has an
 * error, and resetAfterFailure() relies on that before either kind of reload.
 */
#include "shells/parent/widgets/refreshable_async.h"

#include <QVBoxLayout>

#include "core/ui/async_pager.h"
#include "core/ui/error_pane.h"
#include "shells/parent/data/parent_providers.h"
#include "shells/parent/fee_controller_provider.h"
#include "shells/parent/widgets/parent_ui.h"

namespace zorvi {

using namespace Qt::StringLiterals;

RefreshableAsync::RefreshableAsync(ProviderContainer& container, RefreshAction refresh, std::function<void()> retry,
                                   const QString& errorIcon, QWidget* parent)
    : QWidget(parent), m_container(container), m_refresh(std::move(refresh)), m_retry(std::move(retry)) {
    setObjectName(u"RefreshableAsync"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pager = new AsyncPager(this);
    // Created without text; showFailure() passes the message to the pager later.
    auto* pane = new ErrorPane(QString());
    pane->setIconName(errorIcon);
    pane->setHint(u"Pull down to refresh, or tap Try again."_s);
    m_pager->setFailurePage(pane);
    connect(m_pager, &AsyncPager::retryRequested, this, &RefreshableAsync::retry);
    layout->addWidget(m_pager);
}

RefreshableAsync::~RefreshableAsync() = default;

ErrorPane* RefreshableAsync::errorPane() const {
    return m_pager->errorPane();
}

QWidget* RefreshableAsync::content() const {
    return m_pager->pageWidget(AsyncPager::Page::Content);
}

void RefreshableAsync::showLoading() {
    // No outcome is on screen any more, so setValue() won't keep the spinner in favour of an
    // earlier value.
    m_settled = false;
    m_pager->showLoading();
}

void RefreshableAsync::showFailure(const QString& error, bool retrying) {
    // A failure counts as an outcome too: during a refresh setValue() shows it again as retrying
    // instead of going back to the spinner.
    m_settled = true;
    m_pager->showFailure(parentErrorText(error), retrying);
}

void RefreshableAsync::showContent(QWidget* content) {
    m_settled = true;
    m_pager->setContent(content);
    m_pager->showContent();
}

QCoro::Task<> RefreshableAsync::refresh() {
    // Content that brings its own refresh (a page of sections that load on their own) is what the page reloads
    // while it is shown.
    if (m_pager->page() == AsyncPager::Page::Content) {
        // The cast gives null for content that isn't Refreshable, or for no content, and the
        // screen's own refresh below runs instead.
        if (auto* own = dynamic_cast<Refreshable*>(content())) {
            co_await safeRefresh([own] { return own->refresh(); });
            co_return;
        }
    }
    // The reset comes before the reload, so that the reload works with the recreated repository
    // rather than the one that failed.
    resetAfterFailure();
    co_await safeRefresh(m_refresh);
}

void RefreshableAsync::retry() {
    resetAfterFailure();
    if (m_retry) {
        m_retry();
    }
}

// Does nothing unless the latest value had an error, so an ordinary refresh keeps the current
// repository.
void RefreshableAsync::resetAfterFailure() {
    if (!m_failed) {
        return;
    }
    // A payment being started or confirmed keeps its repository and controller.
    if (m_container.read(feeControllerProvider).isBusy()) {
        return;
    }
    m_container.invalidate(parentRepositoryProvider);
}

}  // namespace zorvi
