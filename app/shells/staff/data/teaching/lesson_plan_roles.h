#pragma once

#include <optional>

#include "shells/staff/data/teaching/lesson_plan_models.h"

namespace zorvi {

// Who may do what on one plan's page, worked out afresh from the plan and the signed-in staff id each time the
// page is drawn. The owner's and the reviewer's actions never apply together.
struct LessonPlanRoles {
    enum class RemoveMode { None, Owner, Reviewer };

    bool owner = false;
    bool ownerActions = false;
    bool reviewerActions = false;
    RemoveMode removeMode = RemoveMode::None;

    static LessonPlanRoles of(const LessonPlanDetail& plan, std::optional<qint64> staffId, bool review);

    bool operator==(const LessonPlanRoles&) const = default;
};

// A day sent as year-month-day, as "dd/mm/yyyy" (long) or "dd/mm" (short), the digits kept as sent; a text
// that does not split into three parts at "-" is shown as it came.
QString lessonPlanLongDay(const QString& day);
QString lessonPlanShortDay(const QString& day);
// A list entry's range: none without days; one day alone (long); else "short – long".
std::optional<QString> lessonPlanDateRange(const std::optional<QString>& start, const std::optional<QString>& end);
// The day a plan was submitted, "dd/mm/yyyy" from the time stamp's first ten characters; none when it is
// missing, shorter, or does not split into three parts at "-".
std::optional<QString> lessonPlanSubmittedDay(const std::optional<QString>& submittedAt);

}  // namespace zorvi
