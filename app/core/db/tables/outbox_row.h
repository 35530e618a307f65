#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zorvi {

using Json = nlohmann::ordered_json;

// One row of "outbox_entries": a queued HTTP request with the bookkeeping of its delivery.
// Fields in column order; date-times are local and of whole seconds.
struct OutboxRow {
    qint64 id = 0;
    QString clientRequestId;
    QString shellScope;
    std::optional<QString> dedupeKey;
    QString method;
    QString endpoint;
    QString payload;
    QString label;
    QString status;
    int attempts = 0;
    std::optional<QString> lastError;
    QDateTime createdAt;
    std::optional<QDateTime> lastAttemptAt;
    bool idempotent = true;
    // The session that queued the row ("user:<id>", "phone:<phone>", "student:<id>"); none for rows
    // queued before rows were tied to an owner, which every session may send.
    std::optional<QString> ownerKey;

    bool operator==(const OutboxRow& other) const = default;

    // "OutboxRow(id: 1, clientRequestId: …, …, ownerKey: null)".
    QString toString() const;
    // Keys are the field names; date-times as milliseconds since the epoch; absent values null.
    Json toJson() const;

    // A hidden friend, so that it does not hide ::qHash from other code in this namespace.
    friend size_t qHash(const OutboxRow& row, size_t seed = 0) noexcept { return row.hash(seed); }

private:
    size_t hash(size_t seed) const noexcept;
};

}  // namespace zorvi
