/*
 * Holds the rules behind the report-card screens: skill ratings on the school's scale, attendance
 * and averages, when a card may be submitted or approved, and the texts shown beside them. Most
 * are pure functions of their arguments. The exception is the context fetch, which asks the API
 * for class size and attendance and passes the reply to a separate function that decides between
 * data and rejection. Those counts then matter to submitting, which needs a class size and a
 * number of school days above zero.
 */
#include "shells/staff/data/report_card/report_card_rules.h"

#include <algorithm>
#include <limits>

#include "core/api/api_client.h"
#include "core/format/json_fields.h"
#include "core/format/text_format.h"
#include "shells/staff/data/staff_json.h"

namespace zorvi {

using namespace Qt::StringLiterals;

// Prefers 3 when the scale includes it, else the lowest step: a scale of 1 to 5 gives 3, one of 4
// to 10 gives 4, and one of 0 to 2 gives 0.
qint64 defaultSkillRating(const SkillScale& scale) {
    return scale.min <= 3 && 3 <= scale.max ? 3 : scale.min;
}

// The profile decides which skills appear and in what order; ratings for skills it does not list
// are dropped. On a scale of 1 to 5 a rating of 4 is kept, while 7 or a missing one becomes 3.
SkillRatings seededSkillRatings(const SkillRatings& current, const AssessmentProfile& profile) {
    const SkillScale& scale = profile.skillScale;
    SkillRatings seeded;
    for (const QString& skill : profile.flatSkills()) {
        const std::optional<qint64> rating = ratingOf(current, skill);
        const bool onScale = rating && *rating >= scale.min && *rating <= scale.max;
        seeded.append({skill, onScale ? *rating : defaultSkillRating(scale)});
    }
    return seeded;
}

// Returns no value for an unknown skill, so that it can be told apart from a skill rated 0.
std::optional<qint64> ratingOf(const SkillRatings& ratings, const QString& skill) {
    for (const auto& [name, rating] : ratings) {
        if (name == skill) {
            return rating;
        }
    }
    return std::nullopt;
}

void setRating(SkillRatings& ratings, const QString& skill, qint64 rating) {
    // The binding is a reference, so the assignment changes the list itself. A rated skill keeps
    // its place; a new one goes to the end.
    for (auto& [name, value] : ratings) {
        if (name == skill) {
            value = rating;
            return;
        }
    }
    ratings.append({skill, rating});
}

qint64 skillsTotal(const SkillRatings& ratings) {
    qint64 total = 0;
    for (const auto& entry : ratings) {
        total += entry.second;
    }
    return total;
}

double attendancePercent(qint64 timesPresent, qint64 timesSchoolOpened) {
    // Guards the division: with no school days recorded the result is 0 rather than infinity or
    // not-a-number.
    if (timesSchoolOpened <= 0) {
        return 0;
    }
    const double percent = static_cast<double>(timesPresent) / static_cast<double>(timesSchoolOpened) * 100.0;
    // Rounding through text gives a value with one decimal: 47 days of 60 is 78.333..., which
    // becomes 78.3.
    return fixedDecimals(percent, 1).toDouble();
}

double averageTotal(const QList<ResultRow>& rows, const AssessmentProfile& profile) {
    // Without rows the division below would be 0 by 0, which is not a number.
    if (rows.isEmpty()) {
        return 0;
    }
    double sum = 0;
    for (const ResultRow& row : rows) {
        sum += profile.totalOf(row);
    }
    return sum / static_cast<double>(rows.size());
}

bool canSubmitReportCard(const TeacherSubmitFacts& facts) {
    // Counted after trimming, so a comment of blanks has length 0 and blocks the submission, and
    // blanks at the ends do not use up the limit.
    const qsizetype length = facts.comment.trimmed().size();
    return !facts.busy && facts.loaded && length >= 1 && length <= kReportCardCommentLimit && facts.numberInClass > 0 &&
           facts.timesSchoolOpened > 0;
}

QString commentCounterText(qsizetype length) {
    const qsizetype left = kReportCardCommentLimit - length;
    QString text = u"%1/%2"_s.arg(length).arg(kReportCardCommentLimit);
    // With a limit of 200, a length of 149 shows "149/200" and a length of 150 shows "150/200 (50
    // left)".
    if (left <= 50) {
        text += u" (%1 left)"_s.arg(left);
    }
    return text;
}

CounterLevel commentCounterLevel(qsizetype length) {
    const qsizetype left = kReportCardCommentLimit - length;
    // With a limit of 200, lengths up to 189 are Plenty, 190 to 199 are Few, and from 200 on the
    // level is None.
    if (left > 10) {
        return CounterLevel::Plenty;
    }
    return left > 0 ? CounterLevel::Few : CounterLevel::None;
}

namespace {

const QString kContextFallback = u"Could not work out attendance and class size for this student."_s;

// A whole number, or a text that spells one; decimals, null, numbers beyond 64 bits and anything else count 0.
qint64 contextNumber(const Json& data, std::string_view key) {
    const Json* value = presentField(data, key);
    if (!value) {
        return 0;
    }
    // This test must come before the next one, because the library's is_number_integer() is also
    // true for unsigned numbers.
    if (value->is_number_unsigned()) {
        // Read as signed, a number above the signed range would wrap round to a negative count.
        const quint64 number = value->get<quint64>();
        return number <= quint64(std::numeric_limits<qint64>::max()) ? qint64(number) : 0;
    }
    if (value->is_number_integer()) {
        return value->get<qint64>();
    }
    if (value->is_number_float()) {
        return 0;
    }
    bool ok = false;
    const qint64 parsed = jsonValueAsText(*value).toLongLong(&ok);
    return ok ? parsed : 0;
}

}  // namespace

// An error from the request is passed on unchanged. A reply that arrived but lacks the success
// flag or a data object becomes a rejection that carries the body; counts missing inside the data
// become 0 instead of failing.
ApiResult<ReportCardContext> reportCardContextFrom(const ApiResult<Json>& reply) {
    if (const ApiError* error = reply.errorIf()) {
        return *error;
    }
    const Json& body = reply.data();
    if (!flagField(body, "success")) {
        QString message = kContextFallback;
        // "message" wins over "detail" when both are present; with neither, the fixed text stays.
        for (const char* key : {"message", "detail"}) {
            if (const Json* value = presentField(body, key)) {
                message = jsonValueAsText(*value);
                break;
            }
        }
        return ServerRejection{message, std::nullopt, body};
    }
    const Json* data = presentField(body, "data");
    if (!data || !data->is_object()) {
        return ServerRejection{kContextFallback, std::nullopt, body};
    }
    return ReportCardContext{contextNumber(*data, "number_in_class"), contextNumber(*data, "times_present"),
                             contextNumber(*data, "times_school_opened")};
}

// The arguments are taken by value because the coroutine may outlast its caller's variables; its
// share of the client keeps that alive until the reply is in.
QCoro::Task<ApiResult<ReportCardContext>> fetchReportCardContext(std::shared_ptr<ApiClient> api, qint64 studentId,
                                                                 QString term, QString session) {
    QueryMap query;
    query.append({QStringLiteral("term"), term});
    query.append({QStringLiteral("session"), session});
    QCoro::Task<ApiResult<Json>> request =
        api->get(QStringLiteral("/results/report-card/context/") + QString::number(studentId), std::move(query));
    const ApiResult<Json> reply = co_await request;
    co_return reportCardContextFrom(reply);
}

QString reportCardPreviewName(qint64 studentId, const QString& term) {
    QString safeTerm = term;
    // Spaces become underscores, so student 12 and "First Term" give "preview_12_First_Term.pdf".
    safeTerm.replace(u' ', u'_');
    return u"preview_%1_%2.pdf"_s.arg(studentId).arg(safeTerm);
}

// No value means the comment is acceptable. The limit in the message is written out, so it must be
// changed together with kReportCardCommentLimit.
std::optional<QString> approvalCommentError(const QString& comment) {
    const QString trimmed = comment.trimmed();
    if (trimmed.isEmpty()) {
        return u"Enter your comment before approving."_s;
    }
    if (trimmed.size() > kReportCardCommentLimit) {
        return u"The comment must be 200 characters or fewer."_s;
    }
    return std::nullopt;
}

ReportCardApprovalInput approvalInputFor(const ReportCardDraft& draft, const QString& comment, const QString& name,
                                         const QString& teacherName, const QString& position, qint64 staffId) {
    const auto orDefault = [](const QString& text, const QString& fallback) {
        const QString trimmed = text.trimmed();
        return trimmed.isEmpty() ? fallback : trimmed;
    };
    const QString draftTeacher = draft.teacherName.value_or(QString());
    return ReportCardApprovalInput{draft.id,
                                   comment.trimmed(),
                                   orDefault(name, u"Principal"_s),
                                   QString::number(staffId),
                                   orDefault(teacherName, draftTeacher.isEmpty() ? u"Teacher"_s : draftTeacher),
                                   orDefault(position, u"Principal"_s)};
}

// Goes by the wording, ignoring case, since a plain message carries no status code of its own.
bool looksLikeAccessDenied(const QString& message) {
    const QString lower = message.toLower();
    return lower.contains(u"access denied"_s) || lower.contains(u"403"_s);
}

QString friendlyReportDate(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) {
        return {};
    }
    // Nine characters or fewer cannot hold a full yyyy-MM-dd date, so such a text is shown as it
    // is.
    if (text->size() <= 9) {
        return *text;
    }
    const QStringList parts = text->left(10).split(u'-');
    // "2025-01-15T08:30" is cut to "2025-01-15" and shown as "15/01/2025". A text whose first ten
    // characters do not split into three parts comes back whole, not cut.
    if (parts.size() == 3) {
        return parts[2] + u'/' + parts[1] + u'/' + parts[0];
    }
    return *text;
}

QString reportDateOnly(const QString& text) {
    return text.left(10);
}

QString shortComponentLabel(const AssessmentComponent& component) {
    const QString label = component.label.trimmed();
    // Labels of up to six characters are shown whole. For longer ones the slot picks the
    // abbreviation, whatever the label says; a slot without one gets the first six characters, so
    // "Practical" becomes "Practi".
    if (label.size() < 7) {
        return label;
    }
    if (component.slot == u"project"_s) {
        return u"Proj"_s;
    }
    if (component.slot == u"assignment"_s) {
        return u"Assg"_s;
    }
    if (component.slot == u"attendance_score"_s) {
        return u"Att"_s;
    }
    if (component.slot == u"exam"_s) {
        return u"Exam"_s;
    }
    return label.left(6);
}

QString ratingStars(qint64 rating, const SkillScale& scale) {
    // The scale counts both ends, so 1 to 5 has five places and a rating of 3 gives "★★★☆☆".
    // Holding the count at 0 or more matters for the next line, as std::clamp needs an upper bound
    // no lower than its lower one.
    const qint64 places = std::max<qint64>(0, scale.max - scale.min + 1);
    // The lowest rating still fills one star, and ratings off the scale are held between no stars
    // and all of them.
    const qint64 filled = std::clamp<qint64>(rating - scale.min + 1, 0, places);
    return QString(filled, u'★') + QString(places - filled, u'☆');
}

}  // namespace zorvi
