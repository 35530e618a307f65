#pragma once

#include <QCoroTask>
#include <QWidget>

#include "core/ui/refreshable.h"
#include "shells/parent/data/parent_providers.h"
#include "shells/parent/screens/fees/child_loader_tab.h"

namespace zorvi {

// The "attendance" destination: for the selected child and the school's term, the server's summary and the
// term's records. It needs the session: without one it says the term has not been set yet.
class ParentAttendanceScreen : public ChildLoaderTab {
    Q_OBJECT
public:
    explicit ParentAttendanceScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // The page shown for the child and the term (the records list, or the message without a session).
    QWidget* page() const;
};

// The records list of one child and term: the term banner, the summary and the records, each section loading and
// failing on its own. Its refresh reloads both and waits for the records only.
class AttendanceRecordsPage : public QWidget, public Refreshable {
    Q_OBJECT
public:
    AttendanceRecordsPage(ProviderContainer& container, qint64 childId, TermSession term, QWidget* parent = nullptr);
    ~AttendanceRecordsPage() override;

    QCoro::Task<> refresh() override;

    QWidget* summarySection() const { return m_summary; }
    QWidget* recordsSection() const { return m_records; }

private:
    void showSummary(const AsyncValue<ChildAttendanceAnalytics>& value);
    void showRecords(const AsyncValue<QList<ChildAttendanceRecord>>& value);
    QCoro::Task<> reload();

    ProviderContainer& m_container;
    qint64 m_childId = 0;
    ChildAttendanceKey m_key;
    bool m_summarySettled = false;
    bool m_recordsSettled = false;
    QWidget* m_summary = nullptr;
    QWidget* m_records = nullptr;
    Subscription m_summarySubscription;
    Subscription m_recordsSubscription;
};

}  // namespace zorvi
