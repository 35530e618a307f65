#pragma once

// The rules of the report-card screens that need no screen: skill ratings and their defaults, attendance,
// the submit gate, the comment counter, the approval's checks and defaults, the attendance context request,
// and the small text forms of the review.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "core/api/api_result.h"
#include "shells/staff/data/assessment/assessment_profile.h"
#include "shells/staff/data/report_card/report_card_records.h"
#include "shells/staff/data/results/result_row.h"

namespace zorvi {

class ApiClient;

inline constexpr int kReportCardCommentLimit = 200;

// 3 when the scale holds it, else the scale's minimum.
qint64 defaultSkillRating(const SkillScale& scale);

// Every skill of the profile's groups (switched on or not), in order: its current rating when that lies on the
// scale, else the default. Skills the profile does not list are dropped.
SkillRatings seededSkillRatings(const SkillRatings& current, const AssessmentProfile& profile);

std::optional<qint64> ratingOf(const SkillRatings& ratings, const QString& skill);
// Replaces the skill's rating in place, or appends it.
void setRating(SkillRatings& ratings, const QString& skill, qint64 rating);
qint64 skillsTotal(const SkillRatings& ratings);

// present ÷ opened × 100 rounded to one decimal; 0 when the school did not open.
double attendancePercent(qint64 timesPresent, qint64 timesSchoolOpened);

// The mean of the rows' totals under the profile, unrounded; 0 without rows.
double averageTotal(const QList<ResultRow>& rows, const AssessmentProfile& profile);

// What the teacher's submit and preview buttons wait for.
struct TeacherSubmitFacts {
    bool busy = false;    // a load, submission or preview runs
    bool loaded = false;  // a student is selected and loaded
    QString comment;      // as typed
    qint64 numberInClass = 0;
    qint64 timesSchoolOpened = 0;
};
bool canSubmitReportCard(const TeacherSubmitFacts& facts);

// The comment counter: "<length>/200", with " (<left> left)" once 50 or fewer remain.
QString commentCounterText(qsizetype length);
enum class CounterLevel { Plenty, Few, None };  // green above 10 left, amber 10 to 1, red at 0
CounterLevel commentCounterLevel(qsizetype length);

// The numbers of a student's attendance context.
struct ReportCardContext {
    qint64 numberInClass = 0;
    qint64 timesPresent = 0;
    qint64 timesSchoolOpened = 0;
    bool operator==(const ReportCardContext&) const = default;
};
// The context from a reply the client accepted: its "data" numbers (whole numbers, or texts that spell one;
// anything else, a number beyond 64 bits included, counts 0) when "success" is exactly true, else a refusal with "message", "detail" or the fixed
// text. A failed call keeps its error.
ApiResult<ReportCardContext> reportCardContextFrom(const ApiResult<Json>& reply);
// GET "/results/report-card/context/<student>?term=…&session=…".
QCoro::Task<ApiResult<ReportCardContext>> fetchReportCardContext(std::shared_ptr<ApiClient> api, qint64 studentId,
                                                                 QString term, QString session);

// The preview's file name: "preview_<student>_<term>.pdf", every space of the term an underscore.
QString reportCardPreviewName(qint64 studentId, const QString& term);

// Why an approval comment cannot be sent (it is trimmed first), or none.
std::optional<QString> approvalCommentError(const QString& comment);

// The head's approval of the draft from the review's fields (trimmed; blanks take their defaults).
ReportCardApprovalInput approvalInputFor(const ReportCardDraft& draft, const QString& comment, const QString& name,
                                         const QString& teacherName, const QString& position, qint64 staffId);

// Whether a failure of the pending list means the caller may not review ("access denied" or "403").
bool looksLikeAccessDenied(const QString& message);

// "2024-03-05T10:00:00" as "05/03/2024"; texts of 9 characters or fewer, and those that do not split into
// three parts, are shown as they are.
QString friendlyReportDate(const std::optional<QString>& text);
// The first 10 characters, or the whole text when shorter.
QString reportDateOnly(const QString& text);
// A component's label when shorter than 7 characters, else a short form by its slot.
QString shortComponentLabel(const AssessmentComponent& component);
// Filled stars for rating − min + 1 places (held in range), empty ones for the rest of the scale.
QString ratingStars(qint64 rating, const SkillScale& scale);

}  // namespace zorvi
