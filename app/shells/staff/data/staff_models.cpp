/*
 * Turns the JSON objects of staff replies into the reference records the staff features share. A
 * required number that is missing or of another type throws StaffParseError out of fromJson, so
 * the caller never gets a half-read record. The label for staff pickers is put together here too.
 */
#include "shells/staff/data/staff_models.h"

#include <QStringList>

#include "core/format/text_format.h"
#include "shells/staff/data/staff_json.h"

namespace zorvi {

using namespace Qt::StringLiterals;

// The initialisers follow the field order of the struct; the name and the class name are both
// QString, so swapping them would still compile.
ClassStudent ClassStudent::fromJson(const Json& json) {
    return ClassStudent{requiredNumber(json, "id", "a student"), fieldText(json, "name"),
                        optionalFieldText(json, "admission_number"), fieldText(json, "class_name")};
}

Subject Subject::fromJson(const Json& json) {
    Subject subject;
    if (const Json* ids = presentField(json, "staff_ids"); ids && ids->is_array()) {
        for (const Json& item : *ids) {
            std::optional<qint64> id;
            if (item.is_number()) {
                id = truncatedJsonNumber(item);
            } else {
                // A text such as "12" becomes 12, while "12.5" or "abc" does not parse as an
                // integer and is skipped without failing the record.
                bool ok = false;
                const qint64 parsed = jsonValueAsText(item).toLongLong(&ok);
                if (ok) {
                    id = parsed;
                }
            }
            // Compared after conversion, so [7, "7", 3] gives 7, 3.
            if (id && !subject.teacherIds.contains(*id)) {
                subject.teacherIds.append(*id);
            }
        }
    }
    subject.id = requiredNumber(json, "id", "a subject");
    subject.subjectName = fieldText(json, "subject_name");
    return subject;
}

MyClassTeacher MyClassTeacher::fromJson(const Json& json) {
    MyClassTeacher row;
    row.className = fieldText(json, "class_name");
    if (presentField(json, "staff_id")) {
        row.staffId = requiredNumber(json, "staff_id", "a class-teacher row");
    }
    return row;
}

SignatureStatus SignatureStatus::fromJson(const Json& json) {
    return SignatureStatus{flagField(json, "has_signature")};
}

ActiveStaff ActiveStaff::fromJson(const Json& json) {
    return ActiveStaff{requiredNumber(json, "id", "a staff member"), optionalFieldText(json, "staff_id"),
                       fieldText(json, "full_name"), optionalFieldText(json, "department"),
                       optionalFieldText(json, "role_title")};
}

QString ActiveStaff::displayLabel() const {
    // Joining with one blank keeps the spacing right when a part is left out: without a staff id
    // the label reads "Ada Bello - Sciences".
    QStringList parts{fullName};
    if (staffId && !staffId->isEmpty()) {
        parts.append(u"(Staff ID: "_s + *staffId + u')');
    }
    if (department && !department->isEmpty()) {
        parts.append(u"- "_s + *department);
    }
    return parts.join(u' ');
}

}  // namespace zorvi
