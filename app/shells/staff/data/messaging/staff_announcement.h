#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace zorvi {

using Json = nlohmann::ordered_json;

// One school announcement of the list reply ("created_at" is not kept).
struct StaffAnnouncement {
    qint64 id = 0;  // absent or null reads as 0
    QString title;
    QString message;

    // An "id" that is neither a number nor null throws StaffParseError.
    static StaffAnnouncement fromJson(const Json& json);

    bool operator==(const StaffAnnouncement&) const = default;
};

}  // namespace zorvi
