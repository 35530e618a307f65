#pragma once

#include <QCoroTask>
#include <functional>

#include "core/ui/error_pane.h"

namespace zorvi {

// The staff lists' full-page failure: the kit's error pane (cloud-off icon, the message in grey, an outlined
// "Try again" with a refresh icon) whose button runs the refresh action and shows its progress until the
// action completes; a second press meanwhile is ignored. Failures of the action are left to the screen,
// which shows them through its providers.
class PullRefreshError : public ErrorPane {
    Q_OBJECT
public:
    using RefreshAction = std::function<QCoro::Task<>()>;

    PullRefreshError(const QString& message, RefreshAction refresh, QWidget* parent = nullptr);

    // Runs the refresh action unless one is running.
    void refresh();
    bool isRefreshing() const { return m_refreshing; }

Q_SIGNALS:
    void refreshFinished();

private:
    QCoro::Task<> runRefresh();

    RefreshAction m_refresh;
    bool m_refreshing = false;
};

}  // namespace zorvi
