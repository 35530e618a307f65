#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zorvi {

using Json = nlohmann::ordered_json;

// One media file of a broadcast, from an object of the media list.
struct BroadcastAttachment {
    qint64 id = 0;                    // "id" truncated; missing gives 0
    QString mediaType;                // "media_type"; "image", "video", "audio" or another
    QString fileName;                 // "file_name"; missing gives "attachment"
    std::optional<qint64> sizeBytes;  // "size_bytes" truncated, when a number

    static BroadcastAttachment fromJson(const Json& json);

    bool operator==(const BroadcastAttachment&) const = default;
};

}  // namespace zorvi
