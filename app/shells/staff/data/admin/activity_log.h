#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zorvi {

using Json = nlohmann::ordered_json;

// One record of the server's audit trail. "id" is required and "status_code" must be a number when present
// (StaffParseError otherwise).
struct ActivityLogEntry {
    qint64 id = 0;
    std::optional<QDateTime> occurredAt;  // local time; none when absent or unreadable
    // Trimmed; none when absent or blank.
    std::optional<QString> actorName;
    std::optional<QString> actorRole;
    std::optional<QString> actorPhone;
    std::optional<QString> shell;  // the workspace the request was made in
    QString action;                // the action code, such as "auth.login", as sent
    std::optional<QString> summary;
    QString status = QStringLiteral("success");  // "success" or "failed"
    std::optional<qint64> statusCode;            // the logged request's HTTP status
    std::optional<QString> ip;

    static ActivityLogEntry fromJson(const Json& json);

    bool isFailure() const { return status == QStringLiteral("failed"); }

    bool operator==(const ActivityLogEntry&) const = default;
};

// One page of the log, newest first, and the cursor of the next page (none: the log ends here).
struct ActivityLogPage {
    QList<ActivityLogEntry> entries;
    std::optional<qint64> nextCursor;

    bool operator==(const ActivityLogPage&) const = default;
};

}  // namespace zorvi
