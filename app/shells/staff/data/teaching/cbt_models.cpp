/*
 * Converts the exam, attempt, grading and analysis records between JSON and the staff side's value
 * types. Each fromJson wraps its object in a RecordReader, first checks number keys it doesn't
 * keep, then fills the struct in one go. CbtAnalysis reads its nested missed questions the same
 * way, and can derive the image scope of a standalone practice from what it read.
 */
#include "shells/staff/data/teaching/cbt_models.h"

#include "core/format/json_fields.h"
#include "core/format/text_format.h"
#include "shells/staff/data/staff_json.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Leans towards true: only a clear "off" turns the flag off. 0 and " False " give false, the
// latter after trimming and lowering; 2, "no" and an array give true.
bool lenientFlag(const Json& json, std::string_view key) {
    const Json* value = presentField(json, key);
    if (!value) {
        return true;
    }
    if (value->is_boolean()) {
        return value->get<bool>();
    }
    if (value->is_number()) {
        return value->get<double>() != 0;
    }
    if (value->is_string()) {
        const QString text = jsonValueAsText(*value).trimmed().toLower();
        return text != u"0"_s && text != u"false"_s;
    }
    return true;
}

// Trims before replacing, so outer blanks don't become underscores: " JSS 1 A " gives "JSS_1_A".
// Two blanks in a row give two underscores.
QString scopePart(const std::optional<QString>& text) {
    return text.value_or(QString()).trimmed().replace(u' ', u'_');
}

}  // namespace

CbtExam CbtExam::fromJson(const Json& json) {
    const RecordReader r{json, "an exam"};
    r.expectNumber("duration_minutes");
    // Filled by position, so the order must follow the member declarations in the header. Swapping
    // neighbours of one type, such as cbt_share and essay_share, would still compile and silently
    // mix up the values.
    return CbtExam{r.integer("id"),
                   r.text("subject"),
                   r.text("class_name"),
                   r.text("term"),
                   r.text("session"),
                   r.real("total_obtainable"),
                   r.real("cbt_share"),
                   r.real("essay_share"),
                   r.real("essay_max"),
                   r.text("status", u"draft"_s),
                   lenientFlag(json, "essay_enabled"),
                   r.integer("cbt_question_count"),
                   r.integer("has_essay")};
}

QString CbtExam::dropdownLabel() const {
    return subject + u" — "_s + className + u" — "_s + term + u' ' + session + u" ("_s + status + u')';
}

// toStdString yields UTF-8, which the JSON library expects of its strings.
Json CbtExamCreateInput::toJson() const {
    return Json{{"subject", subject.toStdString()},
                {"class_name", className.toStdString()},
                {"term", term.toStdString()},
                {"session", session.toStdString()},
                {"duration_minutes", durationMinutes},
                {"total_obtainable", totalObtainable},
                {"cbt_share", cbtShare},
                {"essay_share", essayShare},
                {"essay_max", essayMax}};
}

CbtAttempt CbtAttempt::fromJson(const Json& json) {
    const RecordReader r{json, "an exam attempt"};
    r.expectNumber("student_id");
    r.expectNumber("exam_id");
    // Filled by position too. The scores are read as optionals, so a score that is not there yet
    // stays apart from a score of 0.
    return CbtAttempt{r.integer("id"),
                      r.text("student_name"),
                      r.maybeText("admission_number"),
                      r.text("mode", u"exam"_s),
                      r.text("status", u"in_progress"_s),
                      r.maybeInteger("cbt_correct"),
                      r.maybeInteger("cbt_total"),
                      r.maybeReal("essay_raw"),
                      r.maybeReal("essay_max"),
                      r.maybeReal("cbt_derived"),
                      r.maybeReal("essay_derived"),
                      r.maybeReal("final_score")};
}

CbtGradeResult CbtGradeResult::fromJson(const Json& json) {
    const RecordReader r{json, "a grading result"};
    return CbtGradeResult{r.real("cbt_derived"), r.real("essay_derived"), r.real("final")};
}

CbtMissedQuestion CbtMissedQuestion::fromJson(const Json& json) {
    // Uses the same record name as CbtAnalysis, whose "missed" list holds these.
    const RecordReader r{json, "an attempt analysis"};
    return CbtMissedQuestion{r.integer("question_number"), r.text("question_text"), r.text("correct_option"),
                             r.maybeText("chosen_option")};
}

CbtAnalysis CbtAnalysis::fromJson(const Json& json) {
    const RecordReader r{json, "an attempt analysis"};
    r.expectNumber("attempt_id");
    return CbtAnalysis{r.integer("score"),        r.integer("total"),
                       r.maybeInteger("exam_id"), r.maybeText("subject"),
                       r.maybeText("class_name"), recordsUnder<CbtMissedQuestion>(json, "missed")};
}

std::optional<QString> CbtAnalysis::standaloneScope() const {
    // Tests whether an id is present, not its value, so an id of 0 still counts as an exam.
    if (examId) {
        return std::nullopt;
    }
    const QString classPart = scopePart(className);
    const QString subjectPart = scopePart(subject);
    if (classPart.isEmpty() && subjectPart.isEmpty()) {
        return std::nullopt;
    }
    // Class "JSS 1" and subject "Basic Science" give "standalone_JSS_1_Basic_Science". With the
    // class alone the last underscore stays: "standalone_JSS_1_".
    return u"standalone_"_s + classPart + u'_' + subjectPart;
}

CbtQuestion CbtQuestion::fromJson(const Json& json) {
    const RecordReader r{json, "a question"};
    r.expectNumber("question_number");
    return CbtQuestion{r.integer("id")};
}

}  // namespace zorvi
