#include "shells/staff/data/staff_models.h"

#include "core/format/text_format.h"
#include "shells/staff/data/staff_json.h"

namespace zorvi {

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
                bool ok = false;
                const qint64 parsed = jsonValueAsText(item).toLongLong(&ok);
                if (ok) {
                    id = parsed;
                }
            }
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
    const Json* value = presentField(json, "has_signature");
    return SignatureStatus{value && value->is_boolean() && value->get<bool>()};
}

}  // namespace zorvi
