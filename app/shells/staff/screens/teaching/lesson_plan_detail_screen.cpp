#include "lesson_plan_detail_screen.h"

#include "shells/shared/widgets/placeholder_page.h"

namespace zorvi {

using namespace Qt::StringLiterals;

LessonPlanDetailScreen::LessonPlanDetailScreen(ProviderContainer&, qint64 planId, bool review, QWidget* parent)
    : QWidget(parent), m_planId(planId), m_review(review) {
    fillPushedPlaceholder(this, u"LessonPlanDetailScreen"_s, u"Lesson plan"_s);
}

}  // namespace zorvi
