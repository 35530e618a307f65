#pragma once

#include <QWidget>

#include "core/providers/provider_container.h"
#include "shells/staff/screens/staff_destinations.h"

namespace zorvi {

class SegmentedPages;
class StaffButton;

// The "lesson_plans" destination: the teacher's own plans, the review queue and the library of approved plans
// under one selector, "New plan" on the first, and the plan a notification asked for opened on top.
class LessonPlansScreen : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    enum class Tab { Mine, Review, Library };

    explicit LessonPlansScreen(ProviderContainer& container, QWidget* parent = nullptr);

    Tab tab() const;
    void setTab(Tab tab);
    QWidget* page() const;
    SegmentedPages* pages() const { return m_pages; }
    StaffButton* newPlanButton() const { return m_newPlan; }
    QString reviewLabel() const;

    // Opens the form for a new plan on top.
    void openNewPlan();
    // The refresh of the tab on show.
    QCoro::Task<> refresh() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPending();
    void placeNewPlan();
    void openRequested();

    ProviderContainer& m_container;
    SegmentedPages* m_pages = nullptr;
    StaffButton* m_newPlan = nullptr;
    Subscription m_pending;
    Subscription m_request;
};

}  // namespace zorvi
