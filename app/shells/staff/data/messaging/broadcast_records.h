#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zorvi {

using Json = nlohmann::ordered_json;

// A local file chosen for a broadcast upload.
struct PickedBroadcastFile {
    QString path;  // full path on this computer; identifies the attachment
    QString name;  // shown and sent
    qint64 size = 0;

    // "1023 B", "2 KB" (whole kilobytes, halves up), "1.0 MB" (one decimal) from 1,048,576 bytes on.
    QString sizeLabel() const;

    bool operator==(const PickedBroadcastFile&) const = default;
};

// The server's report on one broadcast, read from the whole reply.
struct BroadcastResult {
    bool success = false;  // "success" true, or "status" "success"/"completed" in any case
    std::optional<qint64> broadcastId;
    std::optional<qint64> recipients;
    std::optional<qint64> sent;
    std::optional<QString> message;

    // Never fails: counts that are not numbers are none.
    static BroadcastResult fromJson(const Json& json);

    bool operator==(const BroadcastResult&) const = default;
};

}  // namespace zorvi
