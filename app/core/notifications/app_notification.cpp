/*
 * Turns one JSON object into an AppNotification, then reads typed values out of its kept payload
 * on request. A missing key and a JSON null count as the same absence throughout. A root that is
 * not an object, or an id that is not a number, raises NotificationParseError; other unexpected
 * values fall back to text, a default or nothing.
 */
#include "app_notification.h"

#include <cmath>
#include <limits>

#include "core/format/text_format.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The pointer leads into object itself, so it is good only while that object lives unchanged.
const Json* member(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

std::optional<QString> optionalText(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value) {
        return std::nullopt;
    }
    return jsonValueAsText(*value);
}

}  // namespace

AppNotification AppNotification::fromJson(const Json& json) {
    if (!json.is_object()) {
        throw NotificationParseError("A notification could not be read.");
    }
    AppNotification n;
    if (const Json* id = member(json, "id")) {
        if (!id->is_number()) {
            throw NotificationParseError("A notification could not be read: its id is not a number.");
        }
        n.id = truncatedJsonNumber(*id);
    }
    n.title = optionalText(json, "title").value_or(QString());
    n.body = optionalText(json, "body");
    n.category = optionalText(json, "category");
    n.route = optionalText(json, "route");
    if (const auto created = optionalText(json, "created_at")) {
        // A date that does not parse leaves createdAt empty and the rest of the notification
        // intact.
        n.createdAt = parseIsoDateTime(*created);
    }
    const Json* read = member(json, "is_read");
    // Only a JSON true marks it read; 1 or "true" as text leaves it unread.
    n.isRead = read && read->is_boolean() && read->get<bool>();
    if (const Json* payload = member(json, "payload"); payload && payload->is_object()) {
        // A payload that is an array or text is dropped, which keeps the field's rule that it
        // holds an object.
        n.payload = *payload;
    }
    return n;
}

std::optional<QString> AppNotification::reportFile() const {
    if (!payload) {
        return std::nullopt;
    }
    auto file = optionalText(*payload, "report_file");
    if (!file || file->isEmpty()) {
        return std::nullopt;
    }
    return file;
}

qint64 AppNotification::mediaCount() const {
    if (!payload) {
        return 0;
    }
    const Json* count = member(*payload, "media_count");
    return count && count->is_number() ? truncatedJsonNumber(*count) : 0;
}

std::optional<qint64> AppNotification::broadcastId() const {
    if (!payload) {
        return std::nullopt;
    }
    const Json* id = member(*payload, "broadcast_id");
    if (!id || !id->is_number()) {
        return std::nullopt;
    }
    return truncatedJsonNumber(*id);
}

}  // namespace zorvi
