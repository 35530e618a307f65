/*
 * Reads a broadcast reply leniently, so an odd or missing detail leaves a field empty instead of
 * losing the whole report.
 */
#include "shells/staff/data/messaging/broadcast_records.h"

#include <cmath>

#include "core/format/json_fields.h"
#include "core/format/text_format.h"
#include "shells/staff/data/staff_json.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// A missing field gives none, and so does a number sent as text, such as "12"; absent is thereby
// kept apart from a real count of 0.
std::optional<qint64> optionalCount(const Json& json, std::string_view key) {
    const Json* value = presentField(json, key);
    if (!value || !value->is_number()) {
        return std::nullopt;
    }
    return truncatedJsonNumber(*value);
}

}  // namespace

QString PickedBroadcastFile::sizeLabel() const {
    return fileSizeLabel(size);
}

BroadcastResult BroadcastResult::fromJson(const Json& json) {
    // Lowercased so that "Completed" matches. Either sign is enough: "success" false with status
    // "Completed" still counts as a success.
    const QString status = fieldText(json, "status").toLower();
    return BroadcastResult{flagField(json, "success") || status == u"success"_s || status == u"completed"_s,
                           optionalCount(json, "broadcast_id"), optionalCount(json, "recipients"),
                           optionalCount(json, "sent"), optionalFieldText(json, "message")};
}

}  // namespace zorvi
