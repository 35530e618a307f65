#include "shells/staff/data/admin/activity_log.h"

#include "core/format/json_fields.h"
#include "shells/staff/data/staff_json.h"

namespace zorvi {

namespace {

std::optional<QString> trimmedText(const Json& json, std::string_view key) {
    const QString text = fieldText(json, key).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

ActivityLogEntry ActivityLogEntry::fromJson(const Json& json) {
    const RecordReader r(json, "an activity log entry");
    return ActivityLogEntry{r.id("id"),
                            localDateTimeField(json, "occurred_at"),
                            trimmedText(json, "actor_name"),
                            trimmedText(json, "actor_role"),
                            trimmedText(json, "actor_phone"),
                            trimmedText(json, "shell"),
                            r.text("action"),
                            trimmedText(json, "summary"),
                            r.text("status", QStringLiteral("success")),
                            r.maybeInteger("status_code"),
                            trimmedText(json, "ip")};
}

}  // namespace zorvi
