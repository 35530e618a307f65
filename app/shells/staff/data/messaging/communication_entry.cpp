/*
 * Builds a note from the server's JSON, strict about the ids and lenient about optional texts.
 */
#include "shells/staff/data/messaging/communication_entry.h"

#include "shells/staff/data/staff_json.h"

namespace zorvi {

CommunicationEntry CommunicationEntry::fromJson(const Json& json) {
    const char* const record = "a communication note";
    if (presentField(json, "student_id")) {
        // Called only for its check: the result is dropped, as the entry keeps no student id.
        requiredNumber(json, "student_id", record);
    }
    return CommunicationEntry{requiredNumber(json, "id", record), fieldText(json, "teacher_name"),
                              optionalFieldText(json, "assignment"), optionalFieldText(json, "teacher_comment"),
                              fieldText(json, "created_at")};
}

}  // namespace zorvi
