/*
 * Converts the report-card records to and from JSON. The two inputs write complete objects with
 * fixed keys, while the readers check and pick fields from a reply, some through a RecordReader
 * that carries a name for the record being read. A draft is read in steps, because its subject
 * results borrow the student, term and session read before them.
 */
#include "shells/staff/data/report_card/report_card_records.h"

#include "core/format/json_fields.h"
#include "core/format/text_format.h"
#include "shells/staff/data/staff_json.h"

namespace zorvi {

namespace {

// Each member under its key; a number is truncated, a text that spells a whole number is read, anything else
// is dropped.
SkillRatings ratingsFrom(const Json& json) {
    // A missing "skills_ratings", or one that is not an object, gives an empty list instead of an
    // error. The JSON type keeps insertion order, so the skills stay in the order of the reply.
    SkillRatings ratings;
    const Json* object = presentField(json, "skills_ratings");
    if (!object || !object->is_object()) {
        return ratings;
    }
    for (const auto& [skill, value] : object->items()) {
        std::optional<qint64> rating;
        if (value.is_number()) {
            // A rating of 3.7 becomes 3 here, whereas the text "4" is read as 4 below and the text
            // "4.5" does not parse, so its skill is dropped.
            rating = truncatedJsonNumber(value);
        } else if (!value.is_null()) {
            bool ok = false;
            const qint64 parsed = jsonValueAsText(value).toLongLong(&ok);
            if (ok) {
                rating = parsed;
            }
        }
        if (rating) {
            ratings.append({QString::fromStdString(skill), *rating});
        }
    }
    return ratings;
}

}  // namespace

Json ReportCardSubmitInput::toJson() const {
    // Starting from an explicit object makes an empty list go out as {} rather than null. A skill
    // listed twice would keep its last rating, since the key is assigned again.
    Json ratings = Json::object();
    for (const auto& [skill, rating] : skillsRatings) {
        ratings[skill.toStdString()] = rating;
    }
    // A braced list whose items are all pairs starting with a string becomes a JSON object, and
    // the ordered type keeps the keys as written here. Adding an item of another shape would turn
    // the whole value into an array.
    return Json{{"student_id", studentId},
                {"term", term.toStdString()},
                {"session", session.toStdString()},
                {"times_school_opened", timesSchoolOpened},
                {"times_present", timesPresent},
                {"attendance_percent", attendancePercent},
                {"skills_ratings", ratings},
                {"teacher_comment", teacherComment.toStdString()},
                {"teacher_name", teacherName.toStdString()},
                {"teacher_id", teacherId.toStdString()},
                {"number_in_class", numberInClass},
                {"next_term_begins", nextTermBegins.toStdString()},
                {"student_average", studentAverage},
                {"highest_in_class", highestInClass},
                {"class_average", classAverage}};
}

PendingReportCard PendingReportCard::fromJson(const Json& json) {
    const RecordReader r(json, "a pending report card");
    // The result is dropped on purpose: the call is made for its check, as the record has no field
    // for the student's id. The loop below likewise checks three averages that are not kept.
    r.id("student_id");
    for (const char* key : {"student_average", "highest_in_class", "class_average"}) {
        r.expectNumber(key);
    }
    return PendingReportCard{r.id("id"),
                             r.text("term"),
                             r.text("session"),
                             r.maybeText("submitted_at"),
                             r.maybeText("teacher_name"),
                             r.text("student_name"),
                             r.text("class_name")};
}

ReportCardDraft ReportCardDraft::fromJson(const Json& json) {
    const RecordReader r(json, "a report card");
    // Checked but not stored: the draft has no field for the days present and carries the
    // attendance percentage instead.
    r.expectNumber("times_present");

    ReportCardDraft draft;
    draft.id = r.integer("id");
    draft.studentId = r.integer("student_id");
    draft.studentName = r.text("student_name");
    draft.className = r.text("class_name");
    draft.admissionNumber = r.maybeText("admission_number");
    draft.term = r.text("term");
    draft.session = r.text("session");
    draft.timesSchoolOpened = r.integer("times_school_opened");
    draft.attendancePercent = r.real("attendance_percent");
    draft.skillsRatings = ratingsFrom(json);
    draft.totalSkills = r.integer("total_skills");
    draft.teacherComment = r.maybeText("teacher_comment");
    draft.teacherName = r.maybeText("teacher_name");
    draft.numberInClass = r.integer("number_in_class");
    draft.submittedAt = r.maybeText("submitted_at");
    // The lambda reads the draft by reference, so studentId, term and session must already be
    // filled in when this runs. Moving it above them would file each result under student 0 with
    // an empty term and session.
    draft.academicResults = recordsUnder<ResultRow>(json, "academic_results", [&draft](const Json& item) {
        return ResultRow::fromScores(item, draft.studentId, fieldText(item, "subject"), draft.term, draft.session);
    });
    draft.averageScore = r.real("average_score");
    return draft;
}

Json ReportCardApprovalInput::toJson() const {
    // The principal's id travels as text, unlike the draft's id; approvalInputFor writes it in
    // decimal digits.
    return Json{{"draft_id", draftId},
                {"principal_comment", principalComment.toStdString()},
                {"principal_name", principalName.toStdString()},
                {"principal_id", principalId.toStdString()},
                {"teacher_name", teacherName.toStdString()},
                {"principal_title", principalTitle.toStdString()}};
}

// Only the flag has a plain value; the message, file name and file data are optional, so a caller
// must test each before using it.
ReportCardApprovalResult ReportCardApprovalResult::fromJson(const Json& json) {
    return ReportCardApprovalResult{flagField(json, "success"), optionalFieldText(json, "message"),
                                    optionalFieldText(json, "file_name"), optionalFieldText(json, "file_data")};
}

QString PickedSignatureFile::sizeLabel() const {
    return fileSizeLabel(size);
}

}  // namespace zorvi
