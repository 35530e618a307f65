#pragma once

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include "core/providers/provider_container.h"
#include "core/ui/async_pager.h"
#include "shells/staff/data/qr/qr_records.h"
#include "shells/staff/screens/staff_destinations.h"

class QLabel;
class QVBoxLayout;

namespace zorvi {

class Card;
class EmptyState;
class StaffButton;
class WriteWarning;

// The QR screen's failed-delivery queue: codes that could not reach a parent, newest first, with three
// actions on the whole queue (retry the deliveries, generate new codes for its students, clear it).
class QrFailedTab : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    using State = AsyncPager::Page;

    explicit QrFailedTab(ProviderContainer& container, QWidget* parent = nullptr);

    State state() const { return m_pages->page(); }
    bool isBusy() const { return m_busy; }
    EmptyState* errorView() const { return m_error; }
    QLabel* introTitle() const { return m_introTitle; }
    // Shown only with rows in the queue.
    QWidget* actions() const { return m_actions; }
    QWidget* nothingToRetry() const { return m_nothing; }
    StaffButton* retryButton() const { return m_retry; }
    // Over the tab's pages: a bulk action that may have been made, until the next action.
    WriteWarning* writeWarning() const { return m_warning; }
    QLabel* noParentLine() const { return m_noParent; }
    StaffButton* generateButton() const { return m_generate; }
    StaffButton* clearButton() const { return m_clear; }
    QList<Card*> rowCards() const { return m_rows; }

    QCoro::Task<> retryDeliveries();
    QCoro::Task<> generateForQueue();
    QCoro::Task<> clearQueue();
    QCoro::Task<> refresh() override;

private:
    void show(const AsyncValue<QList<QrFailedDelivery>>& value);
    void showQueue(const QList<QrFailedDelivery>& rows);
    void setBusy(bool busy);

    ProviderContainer& m_container;
    bool m_busy = false;
    WriteWarning* m_warning = nullptr;
    QList<QrFailedDelivery> m_queue;
    AsyncPager* m_pages = nullptr;
    EmptyState* m_error = nullptr;
    QLabel* m_introTitle = nullptr;
    QWidget* m_nothing = nullptr;
    QWidget* m_actions = nullptr;
    StaffButton* m_retry = nullptr;
    QLabel* m_noParent = nullptr;
    StaffButton* m_generate = nullptr;
    StaffButton* m_clear = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<Card*> m_rows;
    Subscription m_subscription;
};

}  // namespace zorvi
