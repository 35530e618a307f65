#pragma once

#include <QCoroTask>
#include <QWidget>

#include "core/providers/provider_container.h"
#include "core/ui/async_pager.h"
#include "shells/staff/data/qr/qr_records.h"
#include "shells/staff/screens/staff_destinations.h"

class QLabel;
class QVBoxLayout;

namespace zorvi {

class EmptyState;
class StaffButton;
class WriteWarning;

// The QR screen's dashboard: the school-wide counts, each class's coverage, and two bulk actions (generate
// codes for every active student, retry the failed deliveries) whose outcome is told in a snack bar.
class QrDashboardTab : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    using State = AsyncPager::Page;

    explicit QrDashboardTab(ProviderContainer& container, QWidget* parent = nullptr);

    State state() const { return m_pages->page(); }
    bool isBusy() const { return m_busy; }
    EmptyState* errorView() const { return m_error; }
    StaffButton* generateButton() const { return m_generate; }
    StaffButton* retryButton() const { return m_retry; }
    // Over the tab's pages: a bulk action that may have been made, until the next action.
    WriteWarning* writeWarning() const { return m_warning; }
    // The figure of the tile with this label ("Total Generated", "Failed" …) and its second line.
    QString tileValue(const QString& label) const;
    QString tileNote(const QString& label) const;
    // Each coverage row as "<class>|<with code> / <students>|<percent>", in the order shown.
    QStringList coverageRows() const;
    QWidget* coverageCard() const { return m_coverage; }

    QCoro::Task<> generateAll();
    QCoro::Task<> retryFailed();
    QCoro::Task<> refresh() override;

private:
    void show(const AsyncValue<QrStatusResponse>& value);
    void showStatus(const QrStatusResponse& status);
    void setBusy(bool busy);

    ProviderContainer& m_container;
    bool m_busy = false;
    WriteWarning* m_warning = nullptr;
    AsyncPager* m_pages = nullptr;
    EmptyState* m_error = nullptr;
    QVBoxLayout* m_tiles = nullptr;
    QWidget* m_coverage = nullptr;
    QVBoxLayout* m_coverageLayout = nullptr;
    StaffButton* m_generate = nullptr;
    StaffButton* m_retry = nullptr;
    Subscription m_subscription;
};

}  // namespace zorvi
