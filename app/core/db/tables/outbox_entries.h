#pragma once

#include <SQLiteCpp/Statement.h>

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/db/tables/outbox_entries_companion.h"
#include "core/db/tables/outbox_row.h"

namespace zorvi {

class DbConnection;

// The table "outbox_entries": its columns, limits, schema statements, and the insert, update and row
// reading that every statement on it goes through. Used on the database worker only.
class OutboxEntries {
public:
    static constexpr QLatin1StringView kTableName{"outbox_entries"};

    static constexpr QLatin1StringView kId{"id"};
    static constexpr QLatin1StringView kClientRequestId{"client_request_id"};
    static constexpr QLatin1StringView kShellScope{"shell_scope"};
    static constexpr QLatin1StringView kDedupeKey{"dedupe_key"};
    static constexpr QLatin1StringView kMethod{"method"};
    static constexpr QLatin1StringView kEndpoint{"endpoint"};
    static constexpr QLatin1StringView kPayload{"payload"};
    static constexpr QLatin1StringView kLabel{"label"};
    static constexpr QLatin1StringView kStatus{"status"};
    static constexpr QLatin1StringView kAttempts{"attempts"};
    static constexpr QLatin1StringView kLastError{"last_error"};
    static constexpr QLatin1StringView kCreatedAt{"created_at"};
    static constexpr QLatin1StringView kLastAttemptAt{"last_attempt_at"};
    static constexpr QLatin1StringView kIdempotent{"idempotent"};
    static constexpr QLatin1StringView kOwnerKey{"owner_key"};

    static constexpr QLatin1StringView kStatusPending{"pending"};
    static constexpr QLatin1StringView kStatusInflight{"inflight"};
    static constexpr QLatin1StringView kStatusFailed{"failed"};

    // Inclusive length limits in UTF-16 code units, checked before SQL runs; null passes.
    struct LengthLimit {
        QLatin1StringView column;
        int min;
        int max;
    };
    static const QList<LengthLimit>& lengthLimits();

    // Columns that later schema versions added, with their declarations, in the order they were added.
    struct AddedColumn {
        QLatin1StringView column;
        QLatin1StringView declaration;
    };
    static const QList<AddedColumn>& addedColumns();

    static QString createTableSql();
    static QStringList createIndexSql();
    // Every column in table order, for SELECTs read back with readRow().
    static QString selectColumnsSql();

    // The row under a statement that selected selectColumnsSql(). Throws DatabaseError when a NOT NULL
    // column holds null.
    static OutboxRow readRow(const SQLite::Statement& statement);

    // Throws DbValidationError for a text outside its limit, a null in a NOT NULL column, or (insert)
    // a required column that is absent.
    static void validate(const OutboxEntriesCompanion& values, bool forInsert);

    // Validates, then inserts; returns the new row's id.
    static qint64 insert(DbConnection& connection, const OutboxEntriesCompanion& values);
    // Validates, then writes the present columns of the row with that id; returns the rows changed.
    static int updateById(DbConnection& connection, qint64 id, const OutboxEntriesCompanion& values);

    static void bind(SQLite::Statement& statement, int index, const ColumnValue& value);
    static void bind(SQLite::Statement& statement, int index, const QString& value);
    static void bind(SQLite::Statement& statement, int index, const std::optional<QString>& value);
    static void bind(SQLite::Statement& statement, int index, qint64 value);
};

}  // namespace zorvi
