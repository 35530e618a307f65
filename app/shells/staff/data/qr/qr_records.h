#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zorvi {

using Json = nlohmann::ordered_json;

// The replies of the gate QR-code operations. Reading is forgiving: a missing key, a null or a value of
// another type never fails; each field falls back as its comment says, and lists skip what they cannot read.
// Counts read numbers (truncated) and texts that spell a whole number; anything else is 0.

// School-wide counts.
struct QrStatistics {
    qint64 totalGenerated = 0;
    qint64 sentCount = 0;
    qint64 pendingCount = 0;
    qint64 failedCount = 0;
    qint64 pendingFailedDeliveries = 0;

    static QrStatistics fromJson(const Json& json);
    bool operator==(const QrStatistics&) const = default;
};

// One row of the per-class breakdown.
struct QrClassCoverage {
    QString className;  // "Unknown" when missing or empty
    qint64 totalStudents = 0;
    qint64 hasQr = 0;

    static QrClassCoverage fromJson(const Json& json);
    bool operator==(const QrClassCoverage&) const = default;
};

// The statistics reply.
struct QrStatusResponse {
    QrStatistics statistics;  // all 0 unless "statistics" is an object
    QList<QrClassCoverage> classBreakdown;

    static QrStatusResponse fromJson(const Json& json);
    bool operator==(const QrStatusResponse&) const = default;
};

// The outcome for one student of a generate request.
struct QrGenerateStudentEntry {
    std::optional<qint64> studentId;
    QString studentName;  // "Unknown" when missing or empty
    QString className;    // "Unknown" when missing or empty
    bool qrGenerated = false;
    bool sent = false;
    std::optional<QString> error;  // none when missing or empty

    static QrGenerateStudentEntry fromJson(const Json& json);
    bool operator==(const QrGenerateStudentEntry&) const = default;
};

// The reply of a generate request.
struct QrGenerateResult {
    qint64 generated = 0;
    qint64 sent = 0;
    qint64 failed = 0;
    QString message;
    QList<QrGenerateStudentEntry> results;

    static QrGenerateResult fromJson(const Json& json);
    bool operator==(const QrGenerateResult&) const = default;
};

// The reply of a resend request.
struct QrResendResult {
    qint64 sent = 0;
    qint64 failed = 0;
    qint64 skipped = 0;

    static QrResendResult fromJson(const Json& json);
    bool operator==(const QrResendResult&) const = default;
};

// The reply of a retry of the failed-delivery queue.
struct QrRetryResult {
    qint64 sent = 0;
    qint64 failed = 0;
    qint64 skippedNoParent = 0;

    static QrRetryResult fromJson(const Json& json);
    bool operator==(const QrRetryResult&) const = default;
};

// The reply of clearing the failed-delivery queue.
struct QrClearResult {
    qint64 cleared = 0;
    QString message;

    static QrClearResult fromJson(const Json& json);
    bool operator==(const QrClearResult&) const = default;
};

// The reply of deleting one student's code.
struct QrDeleteResult {
    QString message;

    static QrDeleteResult fromJson(const Json& json);
    bool operator==(const QrDeleteResult&) const = default;
};

// One row of the failed-delivery queue.
struct QrFailedDelivery {
    qint64 id = 0;
    qint64 studentId = 0;
    QString studentName;             // "Unknown" when missing or empty
    QString className;               // "Unknown" when missing or empty
    std::optional<qint64> parentId;  // none: the row cannot be retried
    std::optional<QString> parentName;
    std::optional<QString> parentPhone;
    QString failureReason;  // "Unknown error" when missing or empty
    QString failedAt;       // server time stamp, kept as text
    qint64 retryCount = 0;
    std::optional<QString> lastRetryAt;

    static QrFailedDelivery fromJson(const Json& json);
    bool operator==(const QrFailedDelivery&) const = default;
};

// One student's code record.
struct QrStudentStatus {
    qint64 id = 0;
    qint64 studentId = 0;
    QString studentName;  // "Unknown" when missing or empty
    QString className;    // "Unknown" when missing or empty
    QString generatedAt;
    std::optional<QString> sentAt;  // none while the code has not been delivered
    QString sentStatus;             // "pending" when missing or empty
    qint64 retryCount = 0;
    std::optional<QString> failedStatus;

    static QrStudentStatus fromJson(const Json& json);
    bool operator==(const QrStudentStatus&) const = default;
};

}  // namespace zorvi
