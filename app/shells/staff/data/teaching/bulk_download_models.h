#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zorvi {

using Json = nlohmann::ordered_json;

// The server's log of lesson-plan bulk downloads. Integer keys ("id", "file_size", "plan_count",
// "total_approved_plans") must hold numbers when present; anything else throws StaffParseError.

// One row of the log.
struct BulkDownloadEntry {
    std::optional<qint64> id;
    QString session;
    QString term;
    QString fileName;
    QString fileSizeText;  // formatted by the server
    qint64 planCount = 0;
    std::optional<QString> downloadedAt;

    static BulkDownloadEntry fromJson(const Json& json);

    // "DD/MM/YYYY HH:MM" from a time stamp of at least 16 characters; a shorter text as it is; "—" when none.
    QString displayTimestamp() const;

    bool operator==(const BulkDownloadEntry&) const = default;
};

// The status reply: how many plans are approved and the last download.
struct BulkDownloadStatus {
    qint64 totalApprovedPlans = 0;
    std::optional<BulkDownloadEntry> lastDownload;  // only when "last_download" is an object

    static BulkDownloadStatus fromJson(const Json& json);
    bool operator==(const BulkDownloadStatus&) const = default;
};

}  // namespace zorvi
