/*
 * Hosts three lesson plan pages under one tab selector, with a "New plan" button floating over the
 * first. Two provider subscriptions feed it: the pending plans set the count in the Review tab's
 * label, and an open request pushes a plan's detail page on top. Tab changes and resizes both go
 * through placeNewPlan(), which shows or hides the button and pins it to the corner. There is no
 * layout, so resizeEvent() sets the geometry of the pages before the button's.
 */
#include "shells/staff/screens/teaching/lesson_plans_screen.h"

#include <QPointer>
#include <QTimer>

#include "core/ui/segmented_button.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_nav_request.h"
#include "shells/staff/screens/teaching/lesson_plan_detail_screen.h"
#include "shells/staff/screens/teaching/lesson_plan_form_screen.h"
#include "shells/staff/screens/teaching/lesson_plan_pages.h"
#include "shells/staff/screens/teaching/lesson_plans_library_screen.h"
#include "shells/staff/screens/teaching/lesson_plans_my_plans_screen.h"
#include "shells/staff/screens/teaching/lesson_plans_review_screen.h"
#include "shells/staff/widgets/segmented_pages.h"
#include "shells/staff/widgets/staff_button.h"

namespace zorvi {

using namespace Qt::StringLiterals;

LessonPlansScreen::LessonPlansScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"LessonPlansScreen"_s);
    // The entries stand in the order of the Tab enum, because tab(), setTab() and the Review label
    // turn the enum into an index and back. Reordering one without the other would put the count
    // on the wrong tab.
    m_pages = new SegmentedPages(
        {
            {u"My plans"_s, u"person"_s, [&container] { return new LessonPlansMyPlansScreen(container); }},
            {u"Review"_s, u"rate_review"_s, [&container] { return new LessonPlansReviewScreen(container); }},
            {u"Library"_s, u"local_library"_s, [&container] { return new LessonPlansLibraryScreen(container); }},
        },
        0, this);
    m_newPlan = new StaffButton(u"New plan"_s, u"add"_s, true, this);
    m_newPlan->setObjectName(u"newPlanButton"_s);
    // Placed by its own size hint: a label allowed to wrap would hint the width of its wrapped lines.
    m_newPlan->setMaxLines(1);
    connect(m_newPlan, &QPushButton::clicked, this, &LessonPlansScreen::openNewPlan);
    connect(m_pages->tabBar(), &SegmentedButton::currentChanged, this, [this] { placeNewPlan(); });

    // Watched on every tab, so the count follows the queue.
    m_pending = m_container.listen(
        pendingLessonPlansProvider, [this](const AsyncValue<QList<LessonPlanSummary>>&) { showPending(); }, true);
    m_request = m_container.listen(
        lessonPlanOpenRequestProvider,
        [this](const std::optional<LessonPlanOpenRequest>& next) {
            // openRequested() sets the request back to empty, which is a change of this provider
            // too; the check lets such an empty value pass without effect.
            if (next) {
                openRequested();
            }
        },
        false);
    // A request left before the hub was built is opened after its first frame.
    QTimer::singleShot(0, this, [self = QPointer<LessonPlansScreen>(this)] {
        if (self) {
            self->openRequested();
        }
    });
    placeNewPlan();
}

LessonPlansScreen::Tab LessonPlansScreen::tab() const {
    return Tab(m_pages->currentIndex());
}

void LessonPlansScreen::setTab(Tab tab) {
    m_pages->tabBar()->setCurrentIndex(int(tab));
}

QWidget* LessonPlansScreen::page() const {
    return m_pages->page();
}

QString LessonPlansScreen::reviewLabel() const {
    return m_pages->tabBar()->label(int(Tab::Review));
}

void LessonPlansScreen::showPending() {
    const AsyncValue<QList<LessonPlanSummary>> pending = m_container.read(pendingLessonPlansProvider);
    // Loading and failed states count as zero, so a stale number is not left in the label. Three
    // pending plans give "Review (3)", none gives plain "Review".
    const qsizetype count = pending.hasValue() && !pending.hasError() ? pending.value().size() : 0;
    m_pages->tabBar()->setLabel(int(Tab::Review), count > 0 ? u"Review (%1)"_s.arg(count) : u"Review"_s);
}

void LessonPlansScreen::openRequested() {
    // Held by value, so planId and review can still be read after the provider is cleared below.
    const std::optional<LessonPlanOpenRequest> request = m_container.read(lessonPlanOpenRequestProvider);
    if (!request) {
        return;
    }
    // Cleared first: one request opens one page, however often the hub is built.
    m_container.read(lessonPlanOpenRequestProvider.controller())->set(std::nullopt);
    pushLessonPlanPage(new LessonPlanDetailScreen(m_container, request->planId, request->review));
}

QCoro::Task<> LessonPlansScreen::refresh() {
    // A page that does not implement StaffRefreshable, or no page at all, makes the refresh finish
    // at once.
    if (auto* refreshable = dynamic_cast<StaffRefreshable*>(page())) {
        QCoro::Task<> reloading = refreshable->refresh();
        co_await reloading;
    }
}

void LessonPlansScreen::openNewPlan() {
    pushLessonPlanPage(new LessonPlanFormScreen(m_container, std::nullopt));
}

void LessonPlansScreen::placeNewPlan() {
    m_newPlan->setVisible(tab() == Tab::Mine);
    const QSize size = m_newPlan->sizeHint();
    // Keeps 16 pixels to the right and bottom edges: in a 400 by 600 screen a 120 by 40 button
    // lands at x 264, y 544.
    m_newPlan->setGeometry(width() - size.width() - 16, height() - size.height() - 16, size.width(), size.height());
    // The pages fill the whole screen as siblings of the button, so it has to be raised to stay
    // above them.
    m_newPlan->raise();
}

void LessonPlansScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_pages->setGeometry(rect());
    placeNewPlan();
}

}  // namespace zorvi
