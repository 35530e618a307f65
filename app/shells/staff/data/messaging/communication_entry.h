#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zorvi {

using Json = nlohmann::ordered_json;

// One communication-book note as the server returns it.
struct CommunicationEntry {
    qint64 id = 0;
    QString teacherName;
    std::optional<QString> assignment;
    std::optional<QString> teacherComment;
    QString createdAt;  // shown as sent

    // "id" must be a number, and "student_id" a number when present (StaffParseError otherwise).
    static CommunicationEntry fromJson(const Json& json);

    bool operator==(const CommunicationEntry&) const = default;
};

}  // namespace zorvi
