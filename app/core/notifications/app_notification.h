#pragma once

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "core/format/json_fields.h"

namespace zorvi {

using Json = nlohmann::ordered_json;

// Thrown by AppNotification::fromJson when a notification object cannot be read; the message is
// fit to show in the list's error pane.
class NotificationParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One in-app notification the server keeps for the signed-in person. Immutable.
class AppNotification {
public:
    qint64 id = 0;
    QString title;
    std::optional<QString> body;
    std::optional<QString> category;
    std::optional<QString> route;  // in-app location of the deep link
    std::optional<QDateTime> createdAt;
    bool isRead = false;
    std::optional<Json> payload;  // always a JSON object when present

    // Builds one from an object of the list reply. Missing keys and null give the defaults;
    // an "id" that is present but not a number throws NotificationParseError.
    static AppNotification fromJson(const Json& json);

    // The payload's "report_file", unless missing or empty.
    std::optional<QString> reportFile() const;
    // The payload's "media_count" truncated to an integer; 0 when absent or not a number.
    qint64 mediaCount() const;
    // The payload's "broadcast_id" truncated to an integer, when it is a number.
    std::optional<qint64> broadcastId() const;

    bool operator==(const AppNotification& other) const = default;
};

}  // namespace zorvi
