/*
 * Converts a partly filled set of outbox fields into the column list that validation, inserts and
 * updates work from. Each field is an optional whose empty state means "leave this column out",
 * which differs from a present field holding null. The value() overloads reduce the field types to
 * 64-bit integer, text or null, and add() drops the absent fields.
 */
#include "core/db/tables/outbox_entries_companion.h"

#include "core/db/tables/outbox_entries.h"
#include "core/format/text_format.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

ColumnValue value(const QString& v) {
    return v;
}
ColumnValue value(qint64 v) {
    return v;
}
ColumnValue value(int v) {
    return qint64{v};
}
ColumnValue value(bool v) {
    return qint64{v ? 1 : 0};
}
// Drops the milliseconds, so a time read back may be slightly earlier than the one written.
ColumnValue value(const QDateTime& v) {
    return v.toSecsSinceEpoch();
}
// Handles the inner optional of a nullable column, with empty becoming null. The overloads above
// must come first: for built-in types such as qint64, a template finds just those declared before
// it.
template <typename T>
ColumnValue value(const std::optional<T>& v) {
    return v ? value(*v) : ColumnValue{};
}

template <typename T>
void add(ColumnMap& map, QLatin1StringView column, const std::optional<T>& field) {
    // Tests the outer optional alone: an absent field adds nothing, while a field set to null adds
    // a column with a null value.
    if (field) {
        map.append({QString(column), value(*field)});
    }
}

template <typename T>
QString field(const char* name, const std::optional<T>& v) {
    return QLatin1StringView(name) + u": "_s + (v ? recordFieldText(*v) : u"absent"_s);
}

}  // namespace

// Leaves id, attempts, lastError, createdAt and lastAttemptAt absent, so the table supplies them:
// a new id, 0 attempts, the current time and nulls.
OutboxEntriesCompanion OutboxEntriesCompanion::insert(QString clientRequestId, QString shellScope,
                                                      std::optional<QString> dedupeKey, QString method,
                                                      QString endpoint, QString payload, QString label, QString status,
                                                      bool idempotent, QString ownerKey) {
    OutboxEntriesCompanion c;
    c.clientRequestId = std::move(clientRequestId);
    c.shellScope = std::move(shellScope);
    c.dedupeKey = std::move(dedupeKey);
    c.method = std::move(method);
    c.endpoint = std::move(endpoint);
    c.payload = std::move(payload);
    c.label = std::move(label);
    c.status = std::move(status);
    c.idempotent = idempotent;
    c.ownerKey = std::optional<QString>(std::move(ownerKey));
    return c;
}

ColumnMap OutboxEntriesCompanion::toColumns() const {
    using T = OutboxEntries;
    // Added in table order, which becomes the order of columns and parameters in the SQL.
    ColumnMap map;
    add(map, T::kId, id);
    add(map, T::kClientRequestId, clientRequestId);
    add(map, T::kShellScope, shellScope);
    add(map, T::kDedupeKey, dedupeKey);
    add(map, T::kMethod, method);
    add(map, T::kEndpoint, endpoint);
    add(map, T::kPayload, payload);
    add(map, T::kLabel, label);
    add(map, T::kStatus, status);
    add(map, T::kAttempts, attempts);
    add(map, T::kLastError, lastError);
    add(map, T::kCreatedAt, createdAt);
    add(map, T::kLastAttemptAt, lastAttemptAt);
    add(map, T::kIdempotent, idempotent);
    add(map, T::kOwnerKey, ownerKey);
    return map;
}

QString OutboxEntriesCompanion::toString() const {
    const QStringList fields = {
        field("id", id),
        field("clientRequestId", clientRequestId),
        field("shellScope", shellScope),
        field("dedupeKey", dedupeKey),
        field("method", method),
        field("endpoint", endpoint),
        field("payload", payload),
        field("label", label),
        field("status", status),
        field("attempts", attempts),
        field("lastError", lastError),
        field("createdAt", createdAt),
        field("lastAttemptAt", lastAttemptAt),
        field("idempotent", idempotent),
        field("ownerKey", ownerKey),
    };
    return u"OutboxEntriesCompanion("_s + fields.join(u", "_s) + u")"_s;
}

}  // namespace zorvi
