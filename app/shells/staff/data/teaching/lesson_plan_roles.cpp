/*
 * Works out what the signed-in person may do with a plan, and words its days for display. The
 * roles build on each other: ownership is settled first, the two sets of actions follow from it
 * and the status, and the remove mode comes last. The day helpers only rearrange text and never
 * parse a date.
 */
#include "shells/staff/data/teaching/lesson_plan_roles.h"

namespace zorvi {

using namespace Qt::StringLiterals;

LessonPlanRoles LessonPlanRoles::of(const LessonPlanDetail& plan, std::optional<qint64> staffId, bool review) {
    const QString& status = plan.summary.status;
    LessonPlanRoles roles;
    // Both ids must be known, so two missing ids do not make an owner.
    roles.owner = staffId && plan.staffId && *staffId == *plan.staffId;
    roles.ownerActions = roles.owner && (status == u"draft"_s || status == u"pending"_s || status == u"rejected"_s);
    roles.reviewerActions = review && !roles.owner && status == u"pending"_s;
    // Narrower than the owner's actions: a pending plan keeps those but gives its owner no remove
    // mode.
    if (roles.owner && (status == u"draft"_s || status == u"rejected"_s)) {
        roles.removeMode = RemoveMode::Owner;
    } else if (roles.reviewerActions) {
        roles.removeMode = RemoveMode::Reviewer;
    }
    return roles;
}

QString lessonPlanLongDay(const QString& day) {
    const QStringList parts = day.split(u'-');
    return parts.size() == 3 ? parts[2] + u'/' + parts[1] + u'/' + parts[0] : day;
}

QString lessonPlanShortDay(const QString& day) {
    const QStringList parts = day.split(u'-');
    return parts.size() == 3 ? parts[2] + u'/' + parts[1] : day;
}

std::optional<QString> lessonPlanDateRange(const std::optional<QString>& start, const std::optional<QString>& end) {
    if (!start && !end) {
        return std::nullopt;
    }
    if (!start || !end || *start == *end) {
        return lessonPlanLongDay(start ? *start : *end);
    }
    // "2025-03-10" and "2025-03-14" give "10/03 – 14/03/2025".
    return lessonPlanShortDay(*start) + u" – "_s + lessonPlanLongDay(*end);
}

std::optional<QString> lessonPlanSubmittedDay(const std::optional<QString>& submittedAt) {
    if (!submittedAt || submittedAt->size() < 10) {
        return std::nullopt;
    }
    const QString day = submittedAt->left(10);
    if (day.split(u'-').size() != 3) {
        return std::nullopt;
    }
    return lessonPlanLongDay(day);
}

}  // namespace zorvi
