/*
 * Turns companions into SQL and result rows back into OutboxRow. A write is validated first, then
 * toColumns() supplies one list that gives both the column names and the bound values, so the two
 * stay in step. A read relies on selectColumnsSql() and readRow() sharing the order of
 * columnNames(). Times are kept as whole seconds since the epoch and flags as 0 or 1.
 */
#include "core/db/tables/outbox_entries.h"

#include <SQLiteCpp/Column.h>

#include "core/db/database_error.h"
#include "core/db/db_connection.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

// Table order; readRow() reads by these positions.
const QStringList& columnNames() {
    using T = OutboxEntries;
    // Moving or adding a name here shifts the positions that readRow() uses, so both must change
    // together.
    static const QStringList names = {
        T::kId,        T::kClientRequestId, T::kShellScope,    T::kDedupeKey,  T::kMethod,
        T::kEndpoint,  T::kPayload,         T::kLabel,         T::kStatus,     T::kAttempts,
        T::kLastError, T::kCreatedAt,       T::kLastAttemptAt, T::kIdempotent, T::kOwnerKey,
    };
    return names;
}

const QStringList& requiredOnInsert() {
    using T = OutboxEntries;
    // The owner too: rows without one (from before rows had owners) may be read, never written.
    static const QStringList names = {T::kClientRequestId, T::kShellScope, T::kMethod, T::kEndpoint,
                                      T::kPayload,         T::kLabel,      T::kStatus, T::kOwnerKey};
    return names;
}

// Columns that may not be set to null. The id, attempts, created_at and idempotent are here but
// not in requiredOnInsert(): an insert may leave them out, and SQLite then fills them in, but an
// explicit null is refused.
const QStringList& notNull() {
    using T = OutboxEntries;
    static const QStringList names = {T::kId,       T::kClientRequestId, T::kShellScope, T::kMethod,
                                      T::kEndpoint, T::kPayload,         T::kLabel,      T::kStatus,
                                      T::kAttempts, T::kCreatedAt,       T::kIdempotent};
    return names;
}

QString qualified(const QString& column) {
    return QString(OutboxEntries::kTableName) + u'.' + column;
}

QString text(const SQLite::Column& column) {
    return QString::fromStdString(column.getString());
}

QString requiredText(const SQLite::Statement& statement, int index) {
    const SQLite::Column column = statement.getColumn(index);
    // Checked before reading, since SQLite converts null to empty text or 0 and the bad row would
    // pass as a real value.
    if (column.isNull()) {
        throw DatabaseError(qualified(columnNames().at(index)) + u" holds null but may not."_s);
    }
    return text(column);
}

qint64 requiredInteger(const SQLite::Statement& statement, int index) {
    const SQLite::Column column = statement.getColumn(index);
    if (column.isNull()) {
        throw DatabaseError(qualified(columnNames().at(index)) + u" holds null but may not."_s);
    }
    return column.getInt64();
}

std::optional<QString> optionalText(const SQLite::Statement& statement, int index) {
    const SQLite::Column column = statement.getColumn(index);
    return column.isNull() ? std::nullopt : std::optional<QString>(text(column));
}

std::optional<QDateTime> optionalTime(const SQLite::Statement& statement, int index) {
    const SQLite::Column column = statement.getColumn(index);
    return column.isNull() ? std::nullopt : std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(column.getInt64()));
}

}  // namespace

// The payload and last_error have no entry and so no limit. A minimum of 0 lets the label be
// empty, while an empty dedupe key is refused and a null one passes.
const QList<OutboxEntries::LengthLimit>& OutboxEntries::lengthLimits() {
    static const QList<LengthLimit> limits = {
        {kClientRequestId, 1, 64}, {kShellScope, 1, 32}, {kDedupeKey, 1, 160}, {kMethod, 1, 8},
        {kEndpoint, 1, 255},       {kLabel, 0, 120},     {kStatus, 1, 16},     {kOwnerKey, 1, 64},
    };
    return limits;
}

// Both declarations allow null because SQLite cannot add a NOT NULL column without a non-null
// default to an existing table. They must agree with the same columns in createTableSql().
const QList<OutboxEntries::AddedColumn>& OutboxEntries::addedColumns() {
    static const QList<AddedColumn> columns = {
        {kDedupeKey, QLatin1StringView("\"dedupe_key\" TEXT NULL")},
        {kOwnerKey, QLatin1StringView("\"owner_key\" TEXT NULL")},
    };
    return columns;
}

// An existing table is left as it is, so a new column must also go into addedColumns() to reach
// older files. AUTOINCREMENT keeps the id of a deleted row from being given out again. strftime
// yields text, hence the cast to integer seconds, the form readRow() expects.
QString OutboxEntries::createTableSql() {
    return uR"(CREATE TABLE IF NOT EXISTS "outbox_entries" (
 "id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
 "client_request_id" TEXT NOT NULL UNIQUE,
 "shell_scope" TEXT NOT NULL,
 "dedupe_key" TEXT NULL,
 "method" TEXT NOT NULL,
 "endpoint" TEXT NOT NULL,
 "payload" TEXT NOT NULL,
 "label" TEXT NOT NULL,
 "status" TEXT NOT NULL,
 "attempts" INTEGER NOT NULL DEFAULT 0,
 "last_error" TEXT NULL,
 "created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)),
 "last_attempt_at" INTEGER NULL,
 "idempotent" INTEGER NOT NULL DEFAULT 1 CHECK ("idempotent" IN (0, 1)),
 "owner_key" TEXT NULL))"_s;
}

// The first index finds the rows of one scope and status already sorted by creation time; the
// second serves lookups by dedupe key. The second names an added column, so on an older file that
// column must exist before this runs.
QStringList OutboxEntries::createIndexSql() {
    return {
        u"CREATE INDEX IF NOT EXISTS idx_outbox_pending ON outbox_entries (shell_scope, status, created_at)"_s,
        u"CREATE INDEX IF NOT EXISTS idx_outbox_dedupe ON outbox_entries (shell_scope, dedupe_key, status)"_s,
    };
}

// Names are listed rather than selected with a star: in an upgraded table the added columns stand
// at the end, which would break the positions in readRow().
QString OutboxEntries::selectColumnsSql() {
    QStringList quoted;
    for (const QString& name : columnNames()) {
        quoted.append(u'"' + name + u'"');
    }
    return quoted.join(u", "_s);
}

OutboxRow OutboxEntries::readRow(const SQLite::Statement& statement) {
    OutboxRow row;
    row.id = requiredInteger(statement, 0);
    row.clientRequestId = requiredText(statement, 1);
    row.shellScope = requiredText(statement, 2);
    row.dedupeKey = optionalText(statement, 3);
    row.method = requiredText(statement, 4);
    row.endpoint = requiredText(statement, 5);
    row.payload = requiredText(statement, 6);
    row.label = requiredText(statement, 7);
    row.status = requiredText(statement, 8);
    row.attempts = static_cast<int>(requiredInteger(statement, 9));
    row.lastError = optionalText(statement, 10);
    row.createdAt = QDateTime::fromSecsSinceEpoch(requiredInteger(statement, 11));
    row.lastAttemptAt = optionalTime(statement, 12);
    row.idempotent = requiredInteger(statement, 13) != 0;
    row.ownerKey = optionalText(statement, 14);
    return row;
}

// Tells three states apart: a column missing from the list, one present with null, and one present
// with a value. An update skips the required check, so a companion with just a status passes. The
// first broken rule throws.
void OutboxEntries::validate(const OutboxEntriesCompanion& values, bool forInsert) {
    const ColumnMap columns = values.toColumns();
    auto find = [&columns](const QString& name) -> const ColumnValue* {
        for (const auto& [column, value] : columns) {
            if (column == name) {
                return &value;
            }
        }
        return nullptr;
    };
    if (forInsert) {
        for (const QString& name : requiredOnInsert()) {
            if (!find(name)) {
                throw DbValidationError(name, qualified(name) + u" is required on insert."_s);
            }
        }
    }
    for (const QString& name : notNull()) {
        const ColumnValue* value = find(name);
        if (value && std::holds_alternative<std::monostate>(*value)) {
            throw DbValidationError(name, qualified(name) + u" may not be null."_s);
        }
    }
    for (const LengthLimit& limit : lengthLimits()) {
        const ColumnValue* value = find(QString(limit.column));
        // Absent columns and nulls have no length to check. For a label of 121 units the maximum
        // of 120 is exceeded, and the message gives both numbers.
        if (!value || !std::holds_alternative<QString>(*value)) {
            continue;
        }
        const qsizetype length = std::get<QString>(*value).size();
        if (length < limit.min) {
            throw DbValidationError(limit.column, qualified(limit.column) + u" must have at least "_s +
                                                      QString::number(limit.min) + u" characters, has "_s +
                                                      QString::number(length) + u'.');
        }
        if (length > limit.max) {
            throw DbValidationError(limit.column, qualified(limit.column) + u" must have at most "_s +
                                                      QString::number(limit.max) + u" characters, has "_s +
                                                      QString::number(length) + u'.');
        }
    }
}

qint64 OutboxEntries::insert(DbConnection& connection, const OutboxEntriesCompanion& values) {
    validate(values, true);
    const ColumnMap columns = values.toColumns();
    QStringList names;
    QStringList marks;
    for (const auto& [column, value] : columns) {
        names.append(u'"' + column + u'"');
        marks.append(u"?"_s);
    }
    SQLite::Statement statement = connection.prepare(u"INSERT INTO outbox_entries ("_s + names.join(u", "_s) +
                                                     u") VALUES ("_s + marks.join(u", "_s) + u')');
    // SQLite numbers its parameters from 1, and this loop walks the same list that produced the
    // names and marks.
    int index = 1;
    for (const auto& [column, value] : columns) {
        bind(statement, index++, value);
    }
    statement.exec();
    // The id column is an alias of SQLite's rowid. The value belongs to the connection, so it must
    // be read before another insert runs.
    return connection.lastInsertRowId();
}

int OutboxEntries::updateById(DbConnection& connection, qint64 id, const OutboxEntriesCompanion& values) {
    validate(values, false);
    const ColumnMap columns = values.toColumns();
    // Without this, SET would be followed by no assignment and the SQL would not parse. The result
    // is 0, as it is when no row has the id.
    if (columns.isEmpty()) {
        return 0;
    }
    QStringList sets;
    for (const auto& [column, value] : columns) {
        sets.append(u'"' + column + u"\" = ?"_s);
    }
    SQLite::Statement statement =
        connection.prepare(u"UPDATE outbox_entries SET "_s + sets.join(u", "_s) + u" WHERE \"id\" = ?"_s);
    int index = 1;
    for (const auto& [column, value] : columns) {
        bind(statement, index++, value);
    }
    // The index is now one past the last value. With status and attempts present, they take 1 and
    // 2 and the id takes 3.
    bind(statement, index, id);
    return statement.exec();
}

// Picks the bind by the type the variant holds; what is neither number nor text is bound as null.
void OutboxEntries::bind(SQLite::Statement& statement, int index, const ColumnValue& value) {
    if (const auto* number = std::get_if<qint64>(&value)) {
        bind(statement, index, *number);
    } else if (const auto* string = std::get_if<QString>(&value)) {
        bind(statement, index, *string);
    } else {
        statement.bind(index);
    }
}

void OutboxEntries::bind(SQLite::Statement& statement, int index, const QString& value) {
    // SQLite receives UTF-8. This bind copies the text, so the temporary string may end with the
    // line.
    statement.bind(index, value.toStdString());
}

void OutboxEntries::bind(SQLite::Statement& statement, int index, const std::optional<QString>& value) {
    if (value) {
        bind(statement, index, *value);
    } else {
        statement.bind(index);
    }
}

void OutboxEntries::bind(SQLite::Statement& statement, int index, qint64 value) {
    // Where int64_t is long and qint64 is long long, the call would be ambiguous among the
    // library's overloads without the cast.
    statement.bind(index, static_cast<int64_t>(value));
}

}  // namespace zorvi
