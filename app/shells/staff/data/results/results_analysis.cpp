/*
 * Turns the loosely typed JSON of a class performance report into typed values, filling what the
 * server left out from the ranking entries and the assessment profile. A reply is unwrapped by
 * performanceBody, its list is taken by rankingEntries, and the functions on single entries and on
 * the whole class work on what those two give. Members are read through memberOrNull there, so a
 * missing key and an explicit null look alike and lead to the same fallback. The subject and
 * maximum calculations at the end need no report, just saved rows and the profile. Nothing is
 * remembered between calls.
 */
#include "shells/staff/data/results/results_analysis.h"

#include <algorithm>
#include <cmath>

#include "core/api/endpoints.h"
#include "core/format/json_fields.h"
#include "core/format/text_format.h"
#include "shells/staff/data/assessment/assessment_profile.h"
#include "shells/staff/data/results/result_row.h"

namespace zorvi {

using namespace Qt::StringLiterals;

QString classPerformancePath(const QString& className, const QString& term, const QString& session) {
    return u"/results/class/"_s + Endpoints::encodePathSegment(className) + u"/performance?term="_s +
           Endpoints::encodeQueryValue(term) + u"&session="_s + Endpoints::encodeQueryValue(session);
}

// The result refers into the reply, so the reply must outlive it. {"data": {"ranking": []}} gives
// the inner object, while {"data": []} gives the whole reply.
const Json& performanceBody(const Json& reply) {
    if (reply.is_object()) {
        const auto data = reply.find("data");
        if (data != reply.end() && data->is_object()) {
            return *data;
        }
    }
    return reply;
}

QList<Json> rankingEntries(const Json& body) {
    QList<Json> entries;
    if (!body.is_object()) {
        return entries;
    }
    const auto ranking = body.find("ranking");
    if (ranking == body.end() || !ranking->is_array()) {
        return entries;
    }
    entries.reserve(static_cast<qsizetype>(ranking->size()));
    for (const Json& item : *ranking) {
        // Skipping closes the gap, so an index into the result is not an index into the server's
        // array: in [{A}, 7, {B}], B comes out at index 1.
        if (item.is_object()) {
            entries.append(item);
        }
    }
    return entries;
}

std::optional<double> strictNumber(const Json& value) {
    if (value.is_number()) {
        return value.get<double>();
    }
    return std::nullopt;
}

std::optional<double> lenientNumber(const Json& value) {
    if (value.is_number()) {
        return value.get<double>();
    }
    // No other kind's text spells a real, and a list's or an object's is costly to write out.
    if (!value.is_string()) {
        return std::nullopt;
    }
    const QString text = QString::fromStdString(value.get_ref<const std::string&>()).trimmed();
    // Only these characters spell a finite real. Checked first: the conversion of a long text of others took
    // milliseconds, and a long ranking reads each average several times.
    const auto spellsNoReal = [](QChar c) {
        // This only weeds out: "1-2" passes and is left to the conversion, while "nan" and "inf"
        // already fail on their letters.
        return !((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'\u2212' || c == u'+' || c == u'e' ||
                 c == u'E');
    };
    // An empty text has no character to object to and passes; the conversion then refuses it.
    if (std::any_of(text.cbegin(), text.cend(), spellsNoReal)) {
        return std::nullopt;
    }
    bool ok = false;
    const double parsed = text.toDouble(&ok);
    // "1e999" is made of permitted characters but overflows a double, so it is stopped here and no
    // infinity reaches a sum or a maximum.
    if (!ok || !std::isfinite(parsed)) {
        return std::nullopt;
    }
    return parsed;
}

const Json& memberOrNull(const Json& object, std::string_view key) {
    // Static, because callers keep the returned reference after the call; all misses share this
    // one null.
    static const Json absent;
    if (!object.is_object()) {
        return absent;
    }
    // The library's lookup costs several times this scan in the sanitizer build, where a long ranking's
    // dozen lookups per entry came near the reading budget.
    for (const auto& [name, value] : object.get_ref<const Json::object_t&>()) {
        if (name == key) {
            return value;
        }
    }
    return absent;
}

namespace {

// An unreadable average counts as 0, so the profile has a number to grade in every case.
double averageOf(const Json& entry, bool lenient) {
    const Json& value = memberOrNull(entry, "average_score");
    return (lenient ? lenientNumber(value) : strictNumber(value)).value_or(0);
}

}  // namespace

qint64 rankOf(const Json& entry, int index) {
    const Json& rank = memberOrNull(entry, "rank");
    // The index counts from zero: an entry at index 4 without a numeric rank gets 5.
    return rank.is_number() ? truncatedJsonNumber(rank) : index + 1;
}

QString gradeOf(const Json& entry, const AssessmentProfile& profile, bool lenient) {
    const Json& grade = memberOrNull(entry, "grade");
    // A blank text is not null, so it is returned as it is and no grade is worked out;
    // gradeDistribution relies on this for its "?" key.
    if (!grade.is_null()) {
        return jsonValueAsText(grade);
    }
    return profile.gradeFor(averageOf(entry, lenient)).letter;
}

Grade gradeAndRemarkOf(const Json& entry, const AssessmentProfile& profile, bool lenient) {
    const Json& grade = memberOrNull(entry, "grade");
    const Json& remark = memberOrNull(entry, "remark");
    if (!grade.is_null() && !remark.is_null()) {
        return {jsonValueAsText(grade), jsonValueAsText(remark)};
    }
    // The two halves fall back separately. With grade "B", no remark and an average of 71, the
    // letter stays "B" and the interpretation is the one the profile gives 71.
    Grade given = profile.gradeFor(averageOf(entry, lenient));
    if (!grade.is_null()) {
        given.letter = jsonValueAsText(grade);
    }
    if (!remark.is_null()) {
        given.interpretation = jsonValueAsText(remark);
    }
    return given;
}

ClassFigures classFigures(const Json& body, const QList<Json>& ranking) {
    QList<double> averages;
    for (const Json& entry : ranking) {
        // Entries without a readable average are left out, not counted as 0: averages of 80, none
        // and 60 give a class average of 70.
        if (const std::optional<double> average = lenientNumber(memberOrNull(entry, "average_score"))) {
            averages.append(*average);
        }
    }
    ClassFigures figures;
    figures.classAverage = lenientNumber(memberOrNull(body, "class_average"));
    // Each figure falls back on its own, so server figures and derived ones can stand side by
    // side. The check for an empty list prevents a division by zero here and reading past the end
    // in the two searches below.
    if (!figures.classAverage && !averages.isEmpty()) {
        double sum = 0;
        for (const double average : averages) {
            sum += average;
        }
        figures.classAverage = sum / double(averages.size());
    }
    figures.highest = lenientNumber(memberOrNull(body, "highest_average"));
    if (!figures.highest && !averages.isEmpty()) {
        figures.highest = *std::max_element(averages.begin(), averages.end());
    }
    figures.lowest = lenientNumber(memberOrNull(body, "lowest_average"));
    if (!figures.lowest && !averages.isEmpty()) {
        figures.lowest = *std::min_element(averages.begin(), averages.end());
    }
    const Json& top = memberOrNull(body, "highest_student");
    if (!top.is_null()) {
        figures.topStudent = jsonValueAsText(top);
    } else if (!ranking.isEmpty() && !memberOrNull(ranking.first(), "student_name").is_null()) {
        // The first entry is taken as the top student on the strength of the server's order;
        // averages are not compared.
        figures.topStudent = jsonValueAsText(memberOrNull(ranking.first(), "student_name"));
    }
    return figures;
}

QList<GradeCount> gradeDistribution(const QList<Json>& ranking, const AssessmentProfile& profile) {
    QList<GradeCount> counts;
    for (const Json& entry : ranking) {
        // Trimming comes before the comparison, so "A" and "A " share one key and a grade of
        // blanks becomes "?".
        QString key = gradeOf(entry, profile, true).trimmed();
        if (key.isEmpty()) {
            key = u"?"_s;
        }
        auto found = std::find_if(counts.begin(), counts.end(), [&](const GradeCount& c) { return c.grade == key; });
        if (found == counts.end()) {
            counts.append({key, 1});
        } else {
            ++found->count;
        }
    }
    // By character code "?" comes after digits and before letters, and "B" comes before "a".
    std::sort(counts.begin(), counts.end(), [](const GradeCount& a, const GradeCount& b) {
        return QStringView(a.grade).compare(QStringView(b.grade), Qt::CaseSensitive) < 0;
    });
    return counts;
}

std::optional<SubjectBest> subjectBest(const QString& subject, const QList<ResultRow>& rows,
                                       const AssessmentProfile& profile, const QHash<qint64, QString>& names) {
    int count = 0;
    double sum = 0;
    double best = 0;
    for (const ResultRow& row : rows) {
        const double total = profile.totalOf(row);
        // A total of 0 counts as not scored and leaves the average alone: totals of 0, 60 and 80
        // give 2 scored, a best of 80 and an average of 70.
        if (total > 0) {
            ++count;
            sum += total;
            best = std::max(best, total);
        }
    }
    if (count == 0) {
        return std::nullopt;
    }
    SubjectBest result{subject, {}, best, sum / count, count};
    for (const ResultRow& row : rows) {
        // Exact comparison of doubles works because best is one of these same totals, computed
        // again from the same row and profile. Ties all become toppers.
        if (profile.totalOf(row) == best) {
            result.toppers.append(names.value(row.studentId, u"Student "_s + QString::number(row.studentId)));
        }
    }
    return result;
}

double possibleTotal(const AssessmentProfile& profile) {
    double sum = 0;
    for (const AssessmentComponent& component : profile.activeOrdered()) {
        sum += component.max;
    }
    // The result is above 0 in every case, so a caller can divide by it. Maxima of 40 and 60 give
    // 100, and so does a profile with no active component.
    return sum > 0 ? sum : 100;
}

}  // namespace zorvi
