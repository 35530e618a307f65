/*
 * Turns a loaded assessment profile into an editable draft, checks the draft and builds the JSON
 * that saving sends. The check and the JSON share one rule for maximums, the truncation to whole
 * marks, so what is validated is what goes out. Validation gathers messages and changes nothing,
 * and building the JSON does not run it, so a caller validates first. The remaining helpers
 * convert between numbers or lists and the text of editor fields; unreadable numbers become 0 and
 * are not reported.
 */
#include "shells/staff/data/assessment/assessment_draft.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "core/format/json_fields.h"
#include "core/format/text_format.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The sent maximum: whole marks only, held to the whole numbers' range (a cast of a larger real is undefined).
qint64 sentMax(const AssessmentComponent& component) {
    // A maximum of 10.9 is sent as 10. Infinity and not-a-number become 0, because they have no
    // whole part to send.
    return std::isfinite(component.max) ? truncatedJsonNumber(Json(component.max)) : 0;
}

// A band limit in a message: always with a decimal point (80.0, 79.5).
QString limitText(double value) {
    return jsonValueAsText(Json(value));
}

}  // namespace

AssessmentDraft AssessmentDraft::fromProfile(const AssessmentProfile& profile) {
    // The values are matched to the draft's fields by position, so this order must follow the
    // declaration order in the header. The profile's frozenVersion is not carried over.
    return AssessmentDraft{profile.version,       profile.totalMarks,  profile.components, profile.gradingBands,
                           profile.skillsEnabled, profile.skillGroups, profile.skillScale, profile.layout};
}

Json AssessmentDraft::payload() const {
    Json componentList = Json::array();
    for (const AssessmentComponent& component : components) {
        Json json = component.toJson();
        // Overwrites the real number that toJson has just written, so the sent maximum is the same
        // value enabledSum adds up.
        json["max"] = sentMax(component);
        componentList.push_back(std::move(json));
    }
    Json bandList = Json::array();
    for (const GradeBand& band : bands) {
        bandList.push_back(band.toJson());
    }
    Json groups = Json::array();
    for (const SkillGroup& group : skillGroups) {
        groups.push_back(group.toJson());
    }
    return Json{{"version", version},
                {"total_marks", totalMarks},
                {"components", std::move(componentList)},
                {"grading_bands", std::move(bandList)},
                {"skills", Json{{"enabled", skillsEnabled}, {"scale", skillScale.toJson()}, {"groups", groups}}},
                {"layout", layout.toJson()}};
}

// Truncates each maximum before adding, not the sum: two enabled components of 10.5 give 20, not
// 21.
double AssessmentDraft::enabledSum() const {
    double sum = 0;
    for (const AssessmentComponent& component : components) {
        if (component.enabled) {
            sum += static_cast<double>(sentMax(component));
        }
    }
    return sum;
}

QStringList AssessmentDraft::validate() const {
    QStringList problems;
    if (totalMarks < 1 || totalMarks > 1000) {
        problems.append(u"Total marks must be between 1 and 1000."_s);
    }
    // Only the type "exam" counts as an exam; any other type, even an empty one, counts as CA.
    // Disabled components satisfy neither requirement.
    bool anyCa = false;
    bool anyExam = false;
    for (const AssessmentComponent& component : components) {
        if (!component.enabled) {
            continue;
        }
        if (component.label.trimmed().isEmpty()) {
            problems.append(u"The enabled component \"%1\" needs a label."_s.arg(component.slot));
        }
        (component.type == u"exam"_s ? anyExam : anyCa) = true;
    }
    if (!anyCa) {
        problems.append(u"At least one enabled CA component is required."_s);
    }
    if (!anyExam) {
        problems.append(u"An enabled exam component is required."_s);
    }
    // Checked on the maximums as they are sent, so a fractional maximum cannot save a profile whose parts no
    // longer add up to its total.
    const double sum = enabledSum();
    // An exact comparison of doubles works here because each term is already a whole number: six
    // parts of 10 and one of 40 give exactly 100.
    if (sum != static_cast<double>(totalMarks)) {
        problems.append(u"Enabled component maximums add up to %1, but total marks is %2."_s.arg(fixedDecimals(sum, 0))
                            .arg(totalMarks));
    }
    if (bands.isEmpty()) {
        problems.append(u"At least one grading band is required."_s);
        // The checks below call first() and last(), which must not be called on an empty list.
        return problems;
    }
    for (const GradeBand& band : bands) {
        const QString grade = band.grade.trimmed();
        if (grade.isEmpty()) {
            problems.append(u"Every grading band needs a grade label."_s);
        }
        if (band.min > band.max) {
            problems.append(u"Grading band '%1' has min %2 greater than max %3."_s.arg(grade, limitText(band.min),
                                                                                       limitText(band.max)));
        }
    }
    // Sorts a copy, so the draft keeps the band order that payload sends. After sorting, comparing
    // neighbours is enough to find an overlap.
    QList<GradeBand> ordered = bands;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const GradeBand& a, const GradeBand& b) { return a.min < b.min; });
    if (ordered.first().min > 0) {
        problems.append(
            u"Grading bands do not cover 0; the lowest band starts at %1."_s.arg(limitText(ordered.first().min)));
    }
    if (ordered.last().max < static_cast<double>(totalMarks)) {
        problems.append(u"Grading bands do not reach %1; the highest band ends at %2."_s.arg(totalMarks)
                            .arg(limitText(ordered.last().max)));
    }
    for (qsizetype i = 1; i < ordered.size(); ++i) {
        // Both ends of a band are included, so a shared limit is an overlap: 70-79 followed by
        // 79-100 is reported, 70-79 followed by 80-100 is not. The step between 79 and 80 passes,
        // as the default bands need.
        if (ordered[i].min <= ordered[i - 1].max) {
            problems.append(u"Grading bands overlap between %1 and %2."_s.arg(ordered[i - 1].grade.trimmed(),
                                                                              ordered[i].grade.trimmed()));
        }
    }
    return problems;
}

QString fieldNumberText(double value) {
    // The limit of 1e15 keeps the cast to qint64 in range; larger whole numbers take the general
    // form below.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        return QString::number(static_cast<qint64>(value));
    }
    // Gives the fewest digits that still read back as the same double.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

double fieldDecimal(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

qint64 fieldInteger(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    // Text with a fraction does not convert at all: "12.5" gives 0, not 12. A number beyond qint64
    // gives 0 too.
    return ok ? value : 0;
}

QStringList commaSeparated(const QString& text) {
    QStringList pieces;
    // Repeats and order are kept: "a, ,b,a" gives a, b, a.
    for (const QString& piece : text.split(u',')) {
        if (QString trimmed = piece.trimmed(); !trimmed.isEmpty()) {
            pieces.append(std::move(trimmed));
        }
    }
    return pieces;
}

QString slotDisplayName(const QString& slot) {
    // These name the slots, not the components: a default component labels ca1 "CA1", while this
    // table shows "CA 1".
    static const QList<std::pair<QString, QString>> names = {
        {u"ca1"_s, u"CA 1"_s},
        {u"ca2"_s, u"CA 2"_s},
        {u"ca3"_s, u"CA 3"_s},
        {u"project"_s, u"Project"_s},
        {u"assignment"_s, u"Assignment"_s},
        {u"attendance_score"_s, u"Attendance score"_s},
        {u"exam"_s, u"Exam"_s},
    };
    for (const auto& [key, name] : names) {
        if (key == slot) {
            return name;
        }
    }
    return slot;
}

}  // namespace zorvi
