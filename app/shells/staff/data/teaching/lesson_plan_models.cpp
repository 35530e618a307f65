/*
 * Turns lesson-plan JSON into typed records, and an upload's choices and picked files into form
 * fields and checked attachments. Reading starts at the plan: its reader takes the summary from
 * the same object, copies the plain texts through a table of keys and member pointers, then hands
 * the nested arrays to the readers of attachments, removals and steps. The queries below only
 * filter the lists so filled and store nothing. In the other direction, the upload input flattens
 * itself into ordered text pairs, while the attachment rules judge a file by name and size alone,
 * without opening it.
 */
#include "shells/staff/data/teaching/lesson_plan_models.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/format/json_fields.h"
#include "core/format/text_format.h"
#include "shells/staff/data/staff_json.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

constexpr const char* kPlan = "a lesson plan";

// The date part of a date or time stamp.
std::optional<QString> dayOf(const Json& json, std::string_view key) {
    const std::optional<QString> text = optionalFieldText(json, key);
    // The length is checked but not the form: "2025-03-14T08:30:00Z" gives "2025-03-14" and the
    // eight characters of "2025-3-4" give none, while another text of ten or more characters is
    // cut and kept as it is.
    return text && text->size() >= 10 ? std::optional<QString>(text->left(10)) : std::nullopt;
}

}  // namespace

LessonPlanSummary LessonPlanSummary::fromJson(const Json& json) {
    const RecordReader r(json, kPlan);
    // The values are matched to the members by position, so their order must follow the struct's.
    // Several neighbours are plain QStrings, and swapping two of them would still compile.
    return LessonPlanSummary{r.id("id"),
                             r.text("title"),
                             r.text("subject"),
                             r.text("class_name"),
                             r.integer("week"),
                             r.maybeInteger("period"),
                             r.text("term"),
                             r.text("session"),
                             r.text("status"),
                             r.maybeText("submitted_at"),
                             r.maybeText("feedback"),
                             r.maybeText("teacher_name"),
                             dayOf(json, "start_date"),
                             dayOf(json, "end_date")};
}

LessonStep LessonStep::fromJson(const Json& json) {
    const RecordReader r(json, kPlan);
    return LessonStep{r.text("minutes"), r.text("teacher"), r.text("student"), r.text("outcome")};
}

// Writes the same four keys that fromJson reads, so a step survives the round trip. Minutes stay
// text, which lets an entry such as "10-15" through.
Json LessonStep::toJson() const {
    return Json{{"minutes", minutes.toStdString()},
                {"teacher", teacher.toStdString()},
                {"student", student.toStdString()},
                {"outcome", outcome.toStdString()}};
}

LessonPlanAttachment LessonPlanAttachment::fromJson(const Json& json) {
    const RecordReader r(json, kPlan);
    r.expectNumber("size");
    return LessonPlanAttachment{r.text("filename"), r.text("path"), r.text("size_formatted"),
                                r.flag("is_lesson_plan_pdf"), r.flag("is_source_plan")};
}

DeletedAttachment DeletedAttachment::fromJson(const Json& json) {
    const RecordReader r(json, kPlan);
    return DeletedAttachment{r.text("filename"), r.text("reason"), r.text("deleted_by")};
}

// The plain text fields of a whole plan, by key.
constexpr std::array<std::pair<const char*, QString LessonPlanDetail::*>, 24> kDetailTexts{{
    {"topic", &LessonPlanDetail::topic},
    {"objectives", &LessonPlanDetail::objectives},
    {"activities", &LessonPlanDetail::activities},
    {"assessment", &LessonPlanDetail::assessment},
    {"lesson_content", &LessonPlanDetail::lessonContent},
    {"teacher_name", &LessonPlanDetail::teacherName},
    {"theme", &LessonPlanDetail::theme},
    {"sub_topic", &LessonPlanDetail::subTopic},
    {"lesson_time", &LessonPlanDetail::lessonTime},
    {"duration", &LessonPlanDetail::duration},
    {"objective_cognitive", &LessonPlanDetail::objectiveCognitive},
    {"objective_affective", &LessonPlanDetail::objectiveAffective},
    {"objective_psychomotor", &LessonPlanDetail::objectivePsychomotor},
    {"rationale", &LessonPlanDetail::rationale},
    {"cross_curricular", &LessonPlanDetail::crossCurricular},
    {"life_application", &LessonPlanDetail::lifeApplication},
    {"prerequisite_knowledge", &LessonPlanDetail::prerequisiteKnowledge},
    {"use_of_technology", &LessonPlanDetail::useOfTechnology},
    {"grouping_mode", &LessonPlanDetail::groupingMode},
    {"reference_materials", &LessonPlanDetail::referenceMaterials},
    {"evaluation", &LessonPlanDetail::evaluation},
    {"homework", &LessonPlanDetail::homework},
    {"board_summary", &LessonPlanDetail::boardSummary},
    {"key_vocabulary", &LessonPlanDetail::keyVocabulary},
}};

LessonPlanDetail LessonPlanDetail::fromJson(const Json& json) {
    const RecordReader r(json, kPlan);
    LessonPlanDetail plan;
    plan.summary = LessonPlanSummary::fromJson(json);
    // The table's declared size must equal its number of rows. A size left too large would add
    // rows with a null key and a null member pointer, which this loop would then use.
    for (const auto& [key, field] : kDetailTexts) {
        plan.*field = r.text(key);
    }
    plan.materials = r.maybeText("materials");
    // Kept optional, unlike the texts in the table, so a caller can tell an absent value from an
    // empty one.
    plan.supervisorName = r.maybeText("supervisor_name");
    plan.attachments = recordsUnder<LessonPlanAttachment>(json, "attachments");
    plan.deletedAttachments = recordsUnder<DeletedAttachment>(json, "deleted_attachments");
    // The summary has read the two range days from the same keys already; the plan holds its own
    // copies, so code that changes one must change the other as well.
    plan.startDate = dayOf(json, "start_date");
    plan.endDate = dayOf(json, "end_date");
    plan.staffId = r.maybeInteger("staff_id");
    plan.lessonDate = dayOf(json, "lesson_date");
    plan.lessonSteps = recordsUnder<LessonStep>(json, "lesson_steps");
    return plan;
}

bool LessonPlanDetail::hasTemplateFields() const {
    // Three fields stand for the whole template, and one of them is enough. A plan with only a
    // theme or homework therefore counts as not filled through it. The texts are not trimmed, so a
    // single space counts as filled.
    return !objectiveCognitive.isEmpty() || !lessonSteps.isEmpty() || !evaluation.isEmpty();
}

// The condition is the exact opposite of sourcePlan's, so no attachment appears in both results.
// When a plan has both a source file and a PDF, sourcePlan gives the earlier one and the later one
// is in neither result.
QList<LessonPlanAttachment> LessonPlanDetail::extraAttachments() const {
    QList<LessonPlanAttachment> extras;
    std::copy_if(attachments.begin(), attachments.end(), std::back_inserter(extras),
                 [](const LessonPlanAttachment& a) { return !a.isSourcePlan && !a.isLessonPlanPdf; });
    return extras;
}

std::optional<LessonPlanAttachment> LessonPlanDetail::sourcePlan() const {
    const auto it = std::find_if(attachments.begin(), attachments.end(),
                                 [](const LessonPlanAttachment& a) { return a.isSourcePlan || a.isLessonPlanPdf; });
    return it == attachments.end() ? std::nullopt : std::optional<LessonPlanAttachment>(*it);
}

QList<DeletedAttachment> LessonPlanDetail::removedBySupervisor() const {
    // Removals carry a name and no id, so ownership is decided by comparing trimmed names, with
    // case counting. With a blank teacher name nothing can be matched to the owner, and every
    // removal is returned.
    const QString owner = teacherName.trimmed();
    QList<DeletedAttachment> removed;
    std::copy_if(deletedAttachments.begin(), deletedAttachments.end(), std::back_inserter(removed),
                 [&owner](const DeletedAttachment& d) { return owner.isEmpty() || d.deletedBy.trimmed() != owner; });
    return removed;
}

QList<std::pair<QString, QString>> LessonPlanUploadInput::toFormFields(qint64 staffId,
                                                                       const QString& clientRequestId) const {
    QList<std::pair<QString, QString>> fields{
        {u"staff_id"_s, QString::number(staffId)},
        {u"class_name"_s, className},
        {u"subject"_s, subject},
        {u"term"_s, term},
        {u"session"_s, session},
        {u"week"_s, QString::number(week)},
        {u"period"_s, QString::number(period)},
        {u"start_date"_s, startDate},
        {u"end_date"_s, endDate},
    };
    // A blank title or topic leaves its key out instead of sending an empty value: "  Fractions "
    // is sent as "Fractions", and "   " adds no field.
    for (const auto& [key, value] : {std::pair{u"title"_s, title}, std::pair{u"topic"_s, topic}}) {
        if (value && !value->trimmed().isEmpty()) {
            fields.append({key, value->trimmed()});
        }
    }
    fields.append({u"submit"_s, submit ? u"true"_s : u"false"_s});
    fields.append({u"client_request_id"_s, clientRequestId});
    return fields;
}

QString PickedAttachment::sizeLabel() const {
    return fileSizeLabel(size);
}

const QStringList& LessonPlanAttachmentRules::allowedExtensions() {
    static const QStringList extensions{u"pdf"_s,  u"ppt"_s, u"pptx"_s, u"doc"_s,  u"docx"_s, u"xls"_s,
                                        u"xlsx"_s, u"png"_s, u"jpg"_s,  u"jpeg"_s, u"gif"_s};
    return extensions;
}

QString LessonPlanAttachmentRules::extensionOf(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // "Week 3.Final.PDF" gives "pdf". A name without a full stop, or ending in one, gives "",
    // which is not in the allowed list and is therefore refused.
    return dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
}

std::optional<QString> LessonPlanAttachmentRules::problemWith(const QString& fileName, qint64 size) {
    // The type is judged first, so an empty "notes.txt" is reported for its type and not for its
    // size.
    if (!allowedExtensions().contains(extensionOf(fileName))) {
        return fileName + u": this file type is not allowed."_s;
    }
    if (size <= 0) {
        return fileName + u": the file is empty."_s;
    }
    // The limit itself passes: 20,971,520 bytes are accepted and 20,971,521 are refused. The
    // message derives its 20 from the same constant, so the two stay in step.
    if (size > maxFileBytes) {
        return fileName + u": larger than %1 MB."_s.arg(maxFileBytes / (1024 * 1024));
    }
    return std::nullopt;
}

LessonPlanUploadResult LessonPlanUploadResult::fromJson(const Json& json) {
    return LessonPlanUploadResult{RecordReader(json, "a lesson plan upload").integer("plan_id")};
}

}  // namespace zorvi
