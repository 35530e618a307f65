/*
 * Lists the plans waiting for a decision and opens the chosen one for review. A single
 * subscription to the pending-plans provider drives it: notifications run show(), which reads the
 * provider and gives the pane a message, a loading state or the plans. The pane gets the row and
 * entry builders with the width limit and handles the layout, so there is no resize code here.
 */
#include "shells/staff/screens/teaching/lesson_plans_review_screen.h"

#include <QVBoxLayout>

#include "core/ui/icon_label.h"
#include "core/ui/list_tile.h"
#include "core/ui/palette_colors.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/teaching/lesson_plan_roles.h"
#include "shells/staff/screens/teaching/lesson_plan_detail_screen.h"
#include "shells/staff/screens/teaching/lesson_plan_list_pane.h"
#include "shells/staff/screens/teaching/lesson_plan_pages.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

IconLabel* reviewHourglass() {
    return new IconLabel(u"hourglass_top"_s, PaletteColors::kPlanPending);
}

// Eight cells in the order of the constructor's eight columns; the last, unnamed column holds the
// arrow. A missing teacher or submission day becomes "-" so that the cells after it stay in place.
QList<QWidget*> reviewRow(const LessonPlanSummary& plan) {
    const QString teacher = plan.teacherName.value_or(QString());
    return {reviewHourglass(),
            lessonPlanCell(plan.title, true),
            lessonPlanCell(teacher.isEmpty() ? u"-"_s : teacher),
            lessonPlanCell(plan.subject),
            lessonPlanCell(plan.className),
            lessonPlanCell(QString::number(plan.week)),
            lessonPlanCell(lessonPlanSubmittedDay(plan.submittedAt).value_or(u"-"_s)),
            new IconLabel(u"chevron_right"_s)};
}

ListTile* reviewEntry(const LessonPlanSummary& plan) {
    const QString teacher = plan.teacherName.value_or(QString());
    // The teacher takes a line of its own only if there is one. A plan for Maths, class 7B and
    // week 3 then continues with "Maths · 7B · Week 3", and the submission day is added at the end
    // when it is known.
    QString subtitle = teacher.isEmpty() ? QString() : teacher + u'\n';
    subtitle += plan.subject + u" · "_s + plan.className + u" · Week "_s + QString::number(plan.week);
    if (const std::optional<QString> day = lessonPlanSubmittedDay(plan.submittedAt)) {
        subtitle += u" · Submitted "_s + *day;
    }
    auto* entry = new ListTile(plan.title, subtitle);
    entry->setObjectName(u"reviewEntry"_s);
    entry->setLeadingWidget(reviewHourglass());
    entry->setTrailingWidget(new IconLabel(u"chevron_right"_s));
    return entry;
}

}  // namespace

LessonPlansReviewScreen::LessonPlansReviewScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"LessonPlansReviewScreen"_s);
    m_pane = new LessonPlanListPane({{QString(), 0, 36},
                                     {u"Title"_s, 4},
                                     {u"Teacher"_s, 3},
                                     {u"Subject"_s, 3},
                                     {u"Class"_s, 2},
                                     {u"Week"_s, 0, 70},
                                     {u"Submitted"_s, 0, 120},
                                     {QString(), 0, 28}},
                                    kTableWidth, reviewRow, reviewEntry);
    connect(m_pane, &LessonPlanListPane::planOpened, this, &LessonPlansReviewScreen::open);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pane);
    // Subscribes after the pane is made, because show() writes to it.
    m_plans = m_container.listen(
        pendingLessonPlansProvider, [this](const AsyncValue<QList<LessonPlanSummary>>&) { show(); }, true);
}

void LessonPlansReviewScreen::open(qint64 planId) {
    // The detail page clears the plan from the queue itself once decided.
    pushLessonPlanPage(new LessonPlanDetailScreen(m_container, planId, true));
}

QCoro::Task<> LessonPlansReviewScreen::refresh() {
    auto refreshing = m_container.refresh(pendingLessonPlansProvider);
    co_await refreshing;
}

void LessonPlansReviewScreen::show() {
    const AsyncValue<QList<LessonPlanSummary>> plans = m_container.read(pendingLessonPlansProvider);
    // While a new attempt runs, an old error is passed over: the queue loaded before stays
    // visible, or the loading state shows if there is none.
    if (plans.hasError() && !plans.isLoading()) {
        // Retry goes through refresh(), the same path as a refresh from outside, and the outcome
        // comes back through the subscription.
        m_pane->showMessage(QString(), {plans.error()}, u"Retry"_s, QString(), [this] { refresh(); });
    } else if (!plans.hasValue()) {
        m_pane->showLoading();
    } else if (plans.value().isEmpty()) {
        // An empty queue is a normal result and not a failure, so this message has no retry
        // action.
        m_pane->showMessage(u"inbox"_s,
                            {u"Nothing is waiting for your review."_s, u"Plans your teachers submit will appear here."_s});
    } else {
        m_pane->showPlans(plans.value());
    }
}

}  // namespace zorvi
