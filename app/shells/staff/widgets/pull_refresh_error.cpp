/*
 * Runs a stored coroutine action from the retry button or from refresh(), with m_refreshing
 * letting one run at a time. With an empty action, refresh() does nothing.
 */
#include "shells/staff/widgets/pull_refresh_error.h"

#include <QPointer>

namespace zorvi {

PullRefreshError::PullRefreshError(const QString& message, RefreshAction refresh, QWidget* parent)
    : ErrorPane(message, parent), m_refresh(std::move(refresh)) {
    connect(this, &ErrorPane::retryRequested, this, &PullRefreshError::refresh);
}

void PullRefreshError::refresh() {
    if (!m_refreshing && m_refresh) {
        runRefresh();
    }
}

QCoro::Task<> PullRefreshError::runRefresh() {
    // The pane may be deleted during the await, so no member is touched afterwards until this
    // pointer is checked.
    QPointer<PullRefreshError> self(this);
    m_refreshing = true;
    setRetrying(true);
    try {
        QCoro::Task<> running = m_refresh();
        co_await running;
    } catch (const std::exception&) {
        // the screen shows the failure through its providers
    }
    if (!self) {
        co_return;
    }
    // Reached after success and after a caught failure alike, so refreshFinished() does not mean
    // the action succeeded.
    m_refreshing = false;
    setRetrying(false);
    Q_EMIT refreshFinished();
}

}  // namespace zorvi
