#pragma once

#include <QCoroTask>
#include <QWidget>

#include "core/providers/provider_container.h"
#include "shells/staff/data/staff_repository.h"
#include "shells/staff/screens/staff_destinations.h"

class QGridLayout;

namespace zorvi {

class DropDown;
class LessonPlanListPane;
class PickerSlot;

// The hub's "Library" tab: the school's approved plans narrowed by subject, class and term, one cached listing
// per combination of the three; a table from 900 pixels wide and list entries below; each opens the plan.
class LessonPlansLibraryScreen : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    static constexpr int kTableWidth = 900;
    static constexpr int kFilterRowWidth = 760;

    explicit LessonPlansLibraryScreen(ProviderContainer& container, QWidget* parent = nullptr);

    LessonPlanLibraryFilter filter() const { return m_filter; }
    // Each takes the drop-down's text ("All …" clears that filter).
    void chooseSubject(const QString& text);
    void chooseClass(const QString& text);
    void chooseTerm(const QString& text);

    PickerSlot* subjectSlot() const { return m_subject; }
    PickerSlot* classSlot() const { return m_class; }
    DropDown* termBox() const { return m_term; }
    LessonPlanListPane* pane() const { return m_pane; }
    // Whether the three drop-downs stand in one row.
    bool filtersInOneRow() const { return m_oneRow; }

    void open(qint64 planId);
    // Loads the current listing, the subjects and the classes again; waits for the listing.
    QCoro::Task<> refresh() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    void show();
    void showSubjects();
    void showClasses();
    void placeFilters();

    ProviderContainer& m_container;
    LessonPlanLibraryFilter m_filter;
    PickerSlot* m_subject = nullptr;
    PickerSlot* m_class = nullptr;
    DropDown* m_term = nullptr;
    QGridLayout* m_filters = nullptr;
    bool m_oneRow = false;
    LessonPlanListPane* m_pane = nullptr;
    Subscription m_plans;
    Subscription m_subjects;
    Subscription m_classes;
};

}  // namespace zorvi
