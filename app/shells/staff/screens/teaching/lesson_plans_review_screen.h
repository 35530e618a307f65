#pragma once

#include <QCoroTask>
#include <QWidget>

#include "core/providers/provider_container.h"
#include "shells/staff/screens/staff_destinations.h"

namespace zorvi {

class LessonPlanListPane;

// The hub's "Review" tab: the plans waiting for the signed-in staff member's decision, as a table from 760
// pixels wide and as list entries below; each opens the detail page in review mode.
class LessonPlansReviewScreen : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    static constexpr int kTableWidth = 760;

    explicit LessonPlansReviewScreen(ProviderContainer& container, QWidget* parent = nullptr);

    LessonPlanListPane* pane() const { return m_pane; }

    void open(qint64 planId);
    // Loads the queue again and waits for it; a failure shows in the list.
    QCoro::Task<> refresh() override;

private:
    void show();

    ProviderContainer& m_container;
    LessonPlanListPane* m_pane = nullptr;
    Subscription m_plans;
};

}  // namespace zorvi
