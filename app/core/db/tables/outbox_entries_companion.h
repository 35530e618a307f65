#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <utility>
#include <variant>

namespace zorvi {

// A value as SQLite stores it: null, an integer (also booleans and date-times in whole seconds) or text.
using ColumnValue = std::variant<std::monostate, qint64, QString>;
// Column name to value, in column order, present columns only.
using ColumnMap = QList<std::pair<QString, ColumnValue>>;

// The value set of one insert into or update of "outbox_entries": each column is either absent
// (std::nullopt: not written, so the default applies on insert and the stored value stays on update)
// or present. Nullable columns nest a second optional for a present null.
struct OutboxEntriesCompanion {
    std::optional<qint64> id;
    std::optional<QString> clientRequestId;
    std::optional<QString> shellScope;
    std::optional<std::optional<QString>> dedupeKey;
    std::optional<QString> method;
    std::optional<QString> endpoint;
    std::optional<QString> payload;
    std::optional<QString> label;
    std::optional<QString> status;
    std::optional<int> attempts;
    std::optional<std::optional<QString>> lastError;
    std::optional<QDateTime> createdAt;
    std::optional<std::optional<QDateTime>> lastAttemptAt;
    std::optional<bool> idempotent;
    std::optional<std::optional<QString>> ownerKey;

    // The value set of a new row; every other column is absent.
    static OutboxEntriesCompanion insert(QString clientRequestId, QString shellScope, std::optional<QString> dedupeKey,
                                         QString method, QString endpoint, QString payload, QString label,
                                         QString status, bool idempotent, QString ownerKey);

    ColumnMap toColumns() const;
    // "OutboxEntriesCompanion(id: absent, clientRequestId: …, …)"; a present null is written "null".
    QString toString() const;

    bool operator==(const OutboxEntriesCompanion& other) const { return toColumns() == other.toColumns(); }
};

}  // namespace zorvi
