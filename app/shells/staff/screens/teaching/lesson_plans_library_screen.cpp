/*
 * Turns three drop-down choices into one filter and shows the plans loaded for it. A choice
 * changes m_filter, then follow() subscribes to the provider entry keyed by that filter; its
 * notifications run show(), which reads the entry again and gives the pane a message, a loading
 * state or the plans. Subjects and classes come through two further subscriptions, so their
 * drop-downs load and fail apart from the list. The widgets have to exist before the subscriptions
 * start, because the callbacks write into them.
 */
#include "shells/staff/screens/teaching/lesson_plans_library_screen.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "core/ui/drop_down.h"
#include "core/ui/icon_label.h"
#include "core/ui/list_tile.h"
#include "core/ui/palette_colors.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/data/teaching/lesson_plan_roles.h"
#include "shells/staff/screens/teaching/lesson_plan_detail_screen.h"
#include "shells/staff/screens/teaching/lesson_plan_list_pane.h"
#include "shells/staff/screens/teaching/lesson_plan_pages.h"
#include "shells/staff/widgets/lesson_plan_status_chip.h"
#include "shells/staff/widgets/picker_slot.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// These three texts are both what the user reads and the marker for "no filter": libraryChoice
// compares against them, so the entry put in a drop-down and the constant compared must stay the
// same string.
const QString kAllSubjects = u"All subjects"_s;
const QString kAllClasses = u"All classes"_s;
const QString kAllTerms = u"All terms"_s;

IconLabel* libraryBook() {
    return new IconLabel(u"menu_book"_s, PaletteColors::kSuccess);
}

// The cells pair by position with the nine columns set up in the constructor, so a column added,
// dropped or moved there needs the same change here. A missing teacher, period or date range
// becomes "-", which keeps the later cells under their headings.
QList<QWidget*> libraryRow(const LessonPlanSummary& plan) {
    const QString teacher = plan.teacherName.value_or(QString());
    return {libraryBook(),
            lessonPlanCell(plan.title, true),
            lessonPlanCell(teacher.isEmpty() ? u"-"_s : teacher),
            lessonPlanCell(plan.subject),
            lessonPlanCell(plan.className),
            lessonPlanCell(QString::number(plan.week)),
            lessonPlanCell(plan.period ? QString::number(*plan.period) : u"-"_s),
            lessonPlanCell(lessonPlanDateRange(plan.startDate, plan.endDate).value_or(u"-"_s)),
            new LessonPlanStatusChip(plan.status)};
}

// The narrow counterpart of libraryRow: missing values are left out here instead of being shown as
// "-".
ListTile* libraryEntry(const LessonPlanSummary& plan) {
    QStringList line;
    for (const QString& part : {plan.subject, plan.className, u"Week %1"_s.arg(plan.week),
                                plan.period ? u"Period %1"_s.arg(*plan.period) : QString()}) {
        // Skipping empty parts avoids stray separators: subject "Maths", no class, week 3 and
        // period 2 give "Maths · Week 3 · Period 2".
        if (!part.isEmpty()) {
            line.append(part);
        }
    }
    const QString teacher = plan.teacherName.value_or(QString());
    // The line break comes with the teacher's name, so a plan without one starts directly with the
    // subject line and has no blank line above it.
    auto* entry = new ListTile(plan.title, (teacher.isEmpty() ? QString() : teacher + u'\n') + line.join(u" · "_s));
    entry->setObjectName(u"libraryEntry"_s);
    entry->setCaption(lessonPlanDateRange(plan.startDate, plan.endDate).value_or(QString()));
    entry->setLeadingWidget(libraryBook());
    entry->setTrailingWidget(new LessonPlanStatusChip(plan.status));
    return entry;
}

// A drop-down's text as a filter: the "All …" entry is none.
QString libraryChoice(const QString& text, const QString& all) {
    // With kAllTerms as the marker, "All terms" gives an empty string and "First Term" comes back
    // unchanged.
    return text == all ? QString() : text;
}

}  // namespace

LessonPlansLibraryScreen::LessonPlansLibraryScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"LessonPlansLibraryScreen"_s);
    m_subject = new PickerSlot(u"Subject"_s);
    m_subject->setObjectName(u"subjectFilter"_s);
    connect(m_subject, &PickerSlot::picked, this, &LessonPlansLibraryScreen::chooseSubject);
    // Retry only invalidates the provider; the new result arrives through the m_subjects
    // subscription and showSubjects().
    connect(m_subject, &PickerSlot::retryRequested, this, [this] { m_container.invalidate(staffSubjectsProvider); });
    m_class = new PickerSlot(u"Class"_s);
    m_class->setObjectName(u"classFilter"_s);
    connect(m_class, &PickerSlot::picked, this, &LessonPlansLibraryScreen::chooseClass);
    connect(m_class, &PickerSlot::retryRequested, this, [this] { m_container.invalidate(staffClassesProvider); });
    m_term = new DropDown(u"Term"_s, {kAllTerms, u"First Term"_s, u"Second Term"_s, u"Third Term"_s});
    m_term->setObjectName(u"termFilter"_s);
    m_term->setCurrentText(kAllTerms);
    connect(m_term, &DropDown::activated, this, [this](int, const QString& text) { chooseTerm(text); });

    auto* filterBar = new QWidget;
    filterBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_filters = new QGridLayout(filterBar);
    m_filters->setContentsMargins(16, 12, 16, 8);
    m_filters->setHorizontalSpacing(12);
    m_filters->setVerticalSpacing(8);

    // The pane gets both builders and the width limit, so the choice between table rows and list
    // entries is left to it and this class's resizeEvent deals with the filters alone.
    m_pane = new LessonPlanListPane({{QString(), 0, 36},
                                     {u"Title"_s, 4},
                                     {u"Teacher"_s, 3},
                                     {u"Subject"_s, 3},
                                     {u"Class"_s, 2},
                                     {u"Week"_s, 0, 64},
                                     {u"Period"_s, 0, 72},
                                     {u"Dates"_s, 0, 170},
                                     {u"Status"_s, 0, 110, Qt::AlignRight}},
                                    kTableWidth, libraryRow, libraryEntry);
    connect(m_pane, &LessonPlanListPane::planOpened, this, &LessonPlansLibraryScreen::open);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(filterBar);
    column->addWidget(m_pane, 1);
    // The first placement has to be made here: m_oneRow starts as false, so a first resize to a
    // narrow width would see no change and leave the grid empty.
    placeFilters();

    // The callback ignores the value it is handed and showSubjects() reads the provider itself, so
    // the current state is looked up in one place.
    m_subjects = m_container.listen(
        staffSubjectsProvider, [this](const AsyncValue<QList<Subject>>&) { showSubjects(); }, true);
    m_classes =
        m_container.listen(staffClassesProvider, [this](const AsyncValue<QStringList>&) { showClasses(); }, true);
    follow();
}

// The choice is kept in m_filter as well as in the slot, because showSubjects() reads it back to
// select the same subject when the list is filled again.
void LessonPlansLibraryScreen::chooseSubject(const QString& text) {
    m_filter.subject = libraryChoice(text, kAllSubjects);
    follow();
}

void LessonPlansLibraryScreen::chooseClass(const QString& text) {
    m_filter.className = libraryChoice(text, kAllClasses);
    follow();
}

void LessonPlansLibraryScreen::chooseTerm(const QString& text) {
    m_filter.term = libraryChoice(text, kAllTerms);
    // Writing the choice back to the box keeps it in step when this method is called directly and
    // not from a user's pick.
    m_term->setCurrentText(m_filter.term.isEmpty() ? kAllTerms : m_filter.term);
    follow();
}

void LessonPlansLibraryScreen::open(qint64 planId) {
    pushLessonPlanPage(new LessonPlanDetailScreen(m_container, planId, false));
}

// The provider key is built from m_filter at the time of the call, so a filter chosen while this
// waits does not change which listing is awaited. The subjects and classes are only invalidated,
// not waited for.
QCoro::Task<> LessonPlansLibraryScreen::refresh() {
    m_container.invalidate(staffSubjectsProvider);
    m_container.invalidate(staffClassesProvider);
    auto refreshing = m_container.refresh(lessonPlanLibraryProvider(m_filter));
    co_await refreshing;
}

// Run after every change to m_filter: the assignment replaces the handle for the previous
// combination, so m_plans stands for the current one.
void LessonPlansLibraryScreen::follow() {
    // The entry of each combination stays cached, so coming back to one shows its last list at once.
    m_plans = m_container.listen(
        lessonPlanLibraryProvider(m_filter), [this](const AsyncValue<QList<LessonPlanSummary>>&) { show(); }, true);
}

void LessonPlansLibraryScreen::show() {
    // The copy ties the retry action below to the combination that failed, even if m_filter has
    // changed by the time it runs.
    const LessonPlanLibraryFilter filter = m_filter;
    const AsyncValue<QList<LessonPlanSummary>> plans = m_container.read(lessonPlanLibraryProvider(filter));
    // An error counts only once loading has ended. During a new attempt the later branches decide,
    // so an earlier list stays visible if there is one and the loading state shows otherwise.
    if (plans.hasError() && !plans.isLoading()) {
        m_pane->showMessage(QString(), {plans.error()}, u"Try again"_s, u"refresh"_s,
                            [this, filter] { m_container.invalidate(lessonPlanLibraryProvider(filter)); });
    } else if (!plans.hasValue()) {
        m_pane->showLoading();
    } else if (plans.value().isEmpty()) {
        m_pane->showMessage(QString(), {u"No approved plans match this filter."_s});
    } else {
        m_pane->showPlans(plans.value());
    }
}

void LessonPlansLibraryScreen::showSubjects() {
    const AsyncValue<QList<Subject>> subjects = m_container.read(staffSubjectsProvider);
    if (!subjects.hasValue()) {
        // The slot takes a list of strings, so the error or loading state is carried over from the
        // Subject list into that type. Testing for a value first means names already loaded stay
        // in use while they are reloaded.
        m_subject->showList(subjects.hasError() ? AsyncValue<QStringList>::error(subjects.error())
                                                : AsyncValue<QStringList>::loading(),
                            std::nullopt);
        return;
    }
    QStringList names{kAllSubjects};
    for (const Subject& subject : subjects.value()) {
        names.append(subject.subjectName);
    }
    m_subject->showItems(names, m_filter.subject.isEmpty() ? kAllSubjects : m_filter.subject);
}

void LessonPlansLibraryScreen::showClasses() {
    const AsyncValue<QStringList> classes = m_container.read(staffClassesProvider);
    if (!classes.hasValue()) {
        // The provider already yields strings, so its state can be passed on as it is, without the
        // conversion subjects need.
        m_class->showList(classes, std::nullopt);
        return;
    }
    m_class->showItems(QStringList{kAllClasses} + classes.value(),
                       m_filter.className.isEmpty() ? kAllClasses : m_filter.className);
}

// Lays the filters out afresh for the current width. At 760 all three share row 0; at 759 the term
// drops to row 1 and spans both columns.
void LessonPlansLibraryScreen::placeFilters() {
    m_oneRow = width() >= kFilterRowWidth;
    m_filters->removeWidget(m_subject);
    m_filters->removeWidget(m_class);
    m_filters->removeWidget(m_term);
    m_filters->addWidget(m_subject, 0, 0);
    m_filters->addWidget(m_class, 0, 1);
    if (m_oneRow) {
        m_filters->addWidget(m_term, 0, 2);
    } else {
        m_filters->addWidget(m_term, 1, 0, 1, 2);
    }
    for (int c = 0; c < 3; ++c) {
        // Stretch belongs to the grid column and outlives the widget in it, so the third column is
        // set back to 0 in the narrow layout; otherwise the empty column would take a third of the
        // width.
        m_filters->setColumnStretch(c, c < 2 || m_oneRow ? 1 : 0);
    }
}

void LessonPlansLibraryScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only crossing the limit moves the widgets: 800 to 770 changes nothing, 800 to 700 does.
    if ((width() >= kFilterRowWidth) != m_oneRow) {
        placeFilters();
    }
}

}  // namespace zorvi
