#include "core/sync/outbox_repository.h"

#include <QCoroFuture>
#include <QUuid>

#include "core/api/api_client.h"
#include "core/db/app_database.h"
#include "core/db/database_error.h"
#include "core/db/tables/outbox_entries.h"
#include "core/platform/clock.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

using T = OutboxEntries;
using Claims = QSet<qint64>;

// Rows of the owner and rows queued before rows had owners; binding a null owner (nobody signed in)
// leaves only the latter.
const QString kOwnerFilter = u"(owner_key IS NULL OR owner_key = ?)"_s;

// A row of outbox_entries for which a newer row (queued later: a greater id) of the same scope, key and
// owner waits: that write replaced it, so it is never sent. Rows without a key are never replaced.
const QString kReplacedSql =
    u"EXISTS (SELECT 1 FROM outbox_entries AS newer WHERE newer.shell_scope = "
    "outbox_entries.shell_scope AND newer.dedupe_key = outbox_entries.dedupe_key AND "
    "newer.owner_key IS outbox_entries.owner_key AND newer.status = 'pending' AND "
    "newer.id > outbox_entries.id)"_s;

// The waiting rows of a scope and owner in the order they were queued (by id: the clock that stamps
// created_at may be set back between two rows), each with whether a newer row of its key replaced it.
const QString kWaitingRowsSql = u"SELECT "_s + T::selectColumnsSql() + u", "_s + kReplacedSql +
                                u" FROM outbox_entries WHERE shell_scope = ? AND status = '"_s + T::kStatusPending +
                                u"' AND "_s + kOwnerFilter + u" ORDER BY id ASC"_s;

// Where kWaitingRowsSql puts whether the row was replaced: after the table's columns.
const int kReplacedColumn = int(T::selectColumnsSql().count(u',')) + 1;

const QString kDeleteByIdSql = u"DELETE FROM outbox_entries WHERE id = ?"_s;

// Deletes the row when a newer row of its key waits; answers whether it did.
const QString kDeleteIfReplacedSql = u"DELETE FROM outbox_entries WHERE id = ? AND "_s + kReplacedSql;

bool deleteIfReplaced(DbConnection& connection, qint64 id) {
    ReusedStatement remove = connection.reuse(kDeleteIfReplacedSql);
    T::bind(*remove, 1, id);
    return remove->exec() > 0;
}

void bindOwner(SQLite::Statement& statement, int index, const QString& owner) {
    T::bind(statement, index, owner.isEmpty() ? std::optional<QString>() : std::optional<QString>(owner));
}

// " AND id NOT IN (?, …)" for n ids, nothing for none.
QString idsExcluded(qsizetype n) {
    if (n == 0) {
        return {};
    }
    QStringList marks;
    marks.fill(u"?"_s, n);
    return u" AND id NOT IN ("_s + marks.join(u", "_s) + u')';
}

void bindIds(SQLite::Statement& statement, int firstIndex, const Claims& ids) {
    int index = firstIndex;
    for (const qint64 id : ids) {
        T::bind(statement, index++, id);
    }
}

// The first `max` UTF-16 units, one fewer when the cut would split a surrogate pair.
QString clipped(const QString& text, int max) {
    if (text.size() <= max) {
        return text;
    }
    return text.left(text.at(max - 1).isHighSurrogate() ? max - 1 : max);
}

QString payloadText(const nlohmann::ordered_json& payload) {
    if (!payload.is_object()) {
        throw DbValidationError(QString(T::kPayload), u"outbox_entries.payload must be a JSON object."_s);
    }
    try {
        return QString::fromStdString(payload.dump());
    } catch (const nlohmann::json::exception&) {
        throw DbValidationError(QString(T::kPayload), u"outbox_entries.payload holds text that is not UTF-8."_s);
    }
}

// A claimed row reads as being sent.
OutboxRow asSeen(OutboxRow row, const Claims& claims) {
    if (row.status == T::kStatusPending && claims.contains(row.id)) {
        row.status = QString(T::kStatusInflight);
    }
    return row;
}

// On the worker: the first waiting row of the scope and owner that is neither claimed, skipped nor
// replaced by a newer row of its key. The replaced rows stepped over are added to `replaced`.
std::optional<OutboxRow> firstWaiting(DbConnection& connection, const QString& shellScope, const QString& owner,
                                      const Claims& claims, const QSet<qint64>& skipIds, QList<qint64>* replaced) {
    ReusedStatement select = connection.reuse(kWaitingRowsSql);
    T::bind(*select, 1, shellScope);
    bindOwner(*select, 2, owner);
    // Claimed and skipped rows are few, so they are stepped over rather than spelled into the SQL,
    // which keeps one prepared statement.
    while (select->executeStep()) {
        const qint64 id = select->getColumn(0).getInt64();
        if (claims.contains(id) || skipIds.contains(id)) {
            continue;
        }
        if (select->getColumn(kReplacedColumn).getInt() != 0) {
            if (replaced) {
                replaced->append(id);
            }
            continue;
        }
        return T::readRow(*select);
    }
    return std::nullopt;
}

// The statements of each operation, posted to the database worker. The coroutines below build nothing
// inside a co_await expression and only await a named future: GCC 12 frees the captures of a lambda made
// in the same expression as a co_await twice.

QFuture<void> postEnqueue(AppDatabase* db, OutboxEntriesCompanion values, bool replaceFailed) {
    // Checked before the transaction starts, so a refused write costs nothing; insert() checks again.
    OutboxEntries::validate(values, true);
    Claims* claims = &db->outboxClaims();
    return db->transaction<void>([values = std::move(values), replaceFailed, claims](DbConnection& connection) {
        const std::optional<QString> key = values.dedupeKey.value_or(std::nullopt);
        if (key) {
            // A claimed row is being sent: the new row waits behind it instead of replacing it.
            SQLite::Statement remove =
                connection.prepare(u"DELETE FROM outbox_entries WHERE shell_scope = ? AND dedupe_key = ? AND "_s +
                                   (replaceFailed ? u"status IN (?, ?)"_s : u"status IN (?)"_s) + u" AND "_s +
                                   kOwnerFilter + idsExcluded(claims->size()));
            int index = 1;
            T::bind(remove, index++, *values.shellScope);
            T::bind(remove, index++, *key);
            T::bind(remove, index++, QString(T::kStatusPending));
            if (replaceFailed) {
                T::bind(remove, index++, QString(T::kStatusFailed));
            }
            T::bind(remove, index++, values.ownerKey.value_or(std::nullopt));
            bindIds(remove, index, *claims);
            remove.exec();
        }
        OutboxEntries::insert(connection, values);
    });
}

QFuture<std::optional<OutboxRow>> postNextPending(AppDatabase* db, QString shellScope, QString owner,
                                                  QSet<qint64> skipIds, bool claim, bool newPass) {
    Claims* claims = &db->outboxClaims();
    return db->run<std::optional<OutboxRow>>(
        [shellScope, owner, skipIds, claim, newPass, claims](DbConnection& connection) -> std::optional<OutboxRow> {
            if (newPass) {
                claims->clear();
            }
            QList<qint64> replaced;
            std::optional<OutboxRow> row =
                firstWaiting(connection, shellScope, owner, *claims, skipIds, claim ? &replaced : nullptr);
            // Rows a newer write of their key replaced while they were on their way (or before a restart
            // or a failed pass let them wait again): never sent, so they go.
            for (const qint64 id : std::as_const(replaced)) {
                deleteIfReplaced(connection, id);
            }
            if (row && claim) {
                // Chosen and claimed in one request: no enqueue can run in between.
                claims->insert(row->id);
                row->status = QString(T::kStatusInflight);
            }
            return row;
        });
}

QFuture<bool> postClaim(AppDatabase* db, qint64 id) {
    Claims* claims = &db->outboxClaims();
    return db->run<bool>([id, claims](DbConnection& connection) {
        if (claims->contains(id)) {
            return false;
        }
        SQLite::Statement select = connection.prepare(u"SELECT 1 FROM outbox_entries WHERE id = ? AND status = ?"_s);
        T::bind(select, 1, id);
        T::bind(select, 2, QString(T::kStatusPending));
        if (!select.executeStep()) {
            return false;
        }
        claims->insert(id);
        return true;
    });
}

// A row back to waiting after a failed send is dropped when a newer row of its key waits: that write
// replaced it while it was on its way, and sending it again would land it after the newer one.
QFuture<void> postRelease(AppDatabase* db, qint64 id) {
    Claims* claims = &db->outboxClaims();
    return db->run<void>([id, claims](DbConnection& connection) {
        deleteIfReplaced(connection, id);
        claims->remove(id);
    });
}

QFuture<void> postSettle(AppDatabase* db, qint64 id, OutboxEntriesCompanion values) {
    Claims* claims = &db->outboxClaims();
    const bool waitsAgain = values.status == std::optional<QString>(QString(T::kStatusPending));
    return db->run<void>([id, values = std::move(values), waitsAgain, claims](DbConnection& connection) {
        if (!waitsAgain || !deleteIfReplaced(connection, id)) {
            OutboxEntries::updateById(connection, id, values);
        }
        claims->remove(id);
    });
}

QFuture<void> postDelivered(AppDatabase* db, qint64 id) {
    Claims* claims = &db->outboxClaims();
    return db->run<void>([id, claims](DbConnection& connection) {
        connection.withoutSync([&] {
            ReusedStatement remove = connection.reuse(kDeleteByIdSql);
            T::bind(*remove, 1, id);
            remove->exec();
        });
        claims->remove(id);
    });
}

OutboxEntriesCompanion attemptRecord(QLatin1StringView status, int attempts, std::optional<QString> message,
                                     bool keepErrorWithoutMessage, const QDateTime& now) {
    OutboxEntriesCompanion values;
    values.status = QString(status);
    values.attempts = attempts;
    if (message || !keepErrorWithoutMessage) {
        values.lastError = std::move(message);
    }
    values.lastAttemptAt = std::optional<QDateTime>(now);
    return values;
}

QFuture<int> postCount(AppDatabase* db, QString shellScope, QLatin1StringView status, QString owner) {
    Claims* claims = &db->outboxClaims();
    return db->run<int>([shellScope, status, owner, claims](DbConnection& connection) {
        // Claimed rows are being sent, so they are not waiting.
        const Claims excluded = status == T::kStatusPending ? *claims : Claims();
        SQLite::Statement count =
            connection.prepare(u"SELECT COUNT(id) FROM outbox_entries WHERE shell_scope = ? AND status = ? AND "_s +
                               kOwnerFilter + idsExcluded(excluded.size()));
        T::bind(count, 1, shellScope);
        T::bind(count, 2, QString(status));
        bindOwner(count, 3, owner);
        bindIds(count, 4, excluded);
        return count.executeStep() ? count.getColumn(0).getInt() : 0;
    });
}

QFuture<std::optional<OutboxRow>> postFindByRequestId(AppDatabase* db, QString clientRequestId) {
    Claims* claims = &db->outboxClaims();
    return db->run<std::optional<OutboxRow>>([clientRequestId,
                                              claims](DbConnection& connection) -> std::optional<OutboxRow> {
        SQLite::Statement select = connection.prepare(u"SELECT "_s + T::selectColumnsSql() +
                                                      u" FROM outbox_entries WHERE client_request_id = ? LIMIT 1"_s);
        T::bind(select, 1, clientRequestId);
        if (!select.executeStep()) {
            return std::nullopt;
        }
        return asSeen(T::readRow(select), *claims);
    });
}

QFuture<int> postDeleteForLabelPrefix(AppDatabase* db, QString prefix, QString owner) {
    return db->run<int>([prefix, owner](DbConnection& connection) {
        SQLite::Statement remove = connection.prepare(
            u"DELETE FROM outbox_entries WHERE shell_scope = 'student' AND label LIKE ? AND "_s + kOwnerFilter);
        T::bind(remove, 1, QString(prefix + u'%'));
        bindOwner(remove, 2, owner);
        return remove.exec();
    });
}

QFuture<QList<OutboxRow>> postPendingForLabelPrefix(AppDatabase* db, QString prefix, QString owner) {
    return db->run<QList<OutboxRow>>([prefix, owner](DbConnection& connection) {
        SQLite::Statement select = connection.prepare(
            u"SELECT "_s + T::selectColumnsSql() +
            u" FROM outbox_entries WHERE shell_scope = 'student' AND status = ? AND label LIKE ? AND "_s +
            kOwnerFilter + u" ORDER BY id ASC"_s);
        T::bind(select, 1, QString(T::kStatusPending));
        T::bind(select, 2, QString(prefix + u'%'));
        bindOwner(select, 3, owner);
        QList<OutboxRow> rows;
        while (select.executeStep()) {
            rows.append(T::readRow(select));
        }
        return rows;
    });
}

QFuture<QList<OutboxRow>> postWaitingForKeys(AppDatabase* db, QString shellScope, QString owner, QStringList keys) {
    Claims* claims = &db->outboxClaims();
    return db->run<QList<OutboxRow>>([shellScope, owner, keys, claims](DbConnection& connection) {
        QList<OutboxRow> rows;
        if (keys.isEmpty()) {
            return rows;
        }
        QStringList marks;
        marks.fill(u"?"_s, keys.size());
        SQLite::Statement select = connection.prepare(
            u"SELECT "_s + T::selectColumnsSql() + u" FROM outbox_entries WHERE shell_scope = ? AND status = '"_s +
            T::kStatusPending + u"' AND dedupe_key IN ("_s + marks.join(u", "_s) + u") AND "_s + kOwnerFilter +
            u" ORDER BY id ASC"_s);
        int index = 1;
        T::bind(select, index++, shellScope);
        for (const QString& key : keys) {
            T::bind(select, index++, key);
        }
        bindOwner(select, index, owner);
        while (select.executeStep()) {
            rows.append(asSeen(T::readRow(select), *claims));
        }
        return rows;
    });
}

// The request a row stands for: its method, and its payload as an object that carries the row's client
// request id. A payload that is not a JSON object is sent as an object holding only that id.
std::optional<Json> bodyFor(const OutboxRow& row, const QString& method) {
    if (method == u"GET" || method == u"DELETE") {
        return std::nullopt;
    }
    Json body = Json::parse(row.payload.toStdString(), nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        body = Json::object();
    }
    if (!body.contains("client_request_id")) {
        body["client_request_id"] = row.clientRequestId.toStdString();
    }
    return body;
}

}  // namespace

OutboxRepository::OutboxRepository(std::shared_ptr<AppDatabase> database, std::shared_ptr<ApiClient> api,
                                   std::shared_ptr<Clock> clock)
    : m_database(std::move(database)), m_db(m_database.get()), m_api(std::move(api)), m_clock(std::move(clock)) {}

QCoro::Task<EnqueueResult> OutboxRepository::enqueue(QString dedupeKey, QString endpoint, bool idempotent,
                                                     QString label, nlohmann::ordered_json payload, QString shellScope,
                                                     QString owner, bool replaceFailed) {
    if (owner.isEmpty()) {
        throw DbValidationError(QString(T::kOwnerKey),
                                u"outbox_entries.owner_key is required: writes are queued only for a signed-in "
                                "person."_s);
    }
    EnqueueResult result{QUuid::createUuid().toString(QUuid::WithoutBraces)};
    QFuture<void> done =
        postEnqueue(m_db,
                    OutboxEntriesCompanion::insert(
                        result.clientRequestId, std::move(shellScope),
                        dedupeKey.isEmpty() ? std::nullopt : std::optional<QString>(clipped(dedupeKey, kDedupeKeyMax)),
                        u"POST"_s, std::move(endpoint), payloadText(payload), clipped(label, kLabelMax),
                        QString(T::kStatusPending), idempotent, std::move(owner)),
                    replaceFailed);
    co_await done;
    co_return result;
}

QCoro::Task<std::optional<OutboxRow>> OutboxRepository::nextPending(QString shellScope, QString owner,
                                                                    QSet<qint64> skipIds) {
    auto reply = postNextPending(m_db, std::move(shellScope), std::move(owner), std::move(skipIds), false, false);
    co_return co_await reply;
}

QCoro::Task<std::optional<OutboxRow>> OutboxRepository::claimNext(QString shellScope, QString owner,
                                                                  QSet<qint64> skipIds, bool newPass) {
    auto reply = postNextPending(m_db, std::move(shellScope), std::move(owner), std::move(skipIds), true, newPass);
    co_return co_await reply;
}

QCoro::Task<bool> OutboxRepository::markInflight(qint64 id) {
    auto reply = postClaim(m_db, id);
    co_return co_await reply;
}

QCoro::Task<> OutboxRepository::markPendingUntouched(qint64 id) {
    // The row never stopped being "pending" in the table; only the claim ends.
    auto reply = postRelease(m_db, id);
    co_await reply;
}

QCoro::Task<> OutboxRepository::markRetry(qint64 id, int attempts, std::optional<QString> message) {
    auto reply =
        postSettle(m_db, id, attemptRecord(T::kStatusPending, attempts, std::move(message), true, m_clock->now()));
    co_await reply;
}

QCoro::Task<> OutboxRepository::markFailed(qint64 id, int attempts, std::optional<QString> message) {
    auto reply =
        postSettle(m_db, id, attemptRecord(T::kStatusFailed, attempts, std::move(message), false, m_clock->now()));
    co_await reply;
}

QCoro::Task<> OutboxRepository::markSynced(qint64 id) {
    auto reply = postDelivered(m_db, id);
    co_await reply;
}

QCoro::Task<int> OutboxRepository::pendingCount(QString shellScope, QString owner) {
    auto reply = postCount(m_db, std::move(shellScope), T::kStatusPending, std::move(owner));
    co_return co_await reply;
}

QCoro::Task<int> OutboxRepository::failedCount(QString shellScope, QString owner) {
    auto reply = postCount(m_db, std::move(shellScope), T::kStatusFailed, std::move(owner));
    co_return co_await reply;
}

QCoro::Task<std::optional<OutboxRow>> OutboxRepository::findByRequestId(QString clientRequestId) {
    auto reply = postFindByRequestId(m_db, std::move(clientRequestId));
    co_return co_await reply;
}

QCoro::Task<QList<OutboxRow>> OutboxRepository::pendingForLabelPrefix(QString prefix, QString owner) {
    auto reply = postPendingForLabelPrefix(m_db, std::move(prefix), std::move(owner));
    co_return co_await reply;
}

QCoro::Task<QList<OutboxRow>> OutboxRepository::waitingForKeys(QString shellScope, QString owner,
                                                               QStringList dedupeKeys) {
    for (QString& key : dedupeKeys) {
        key = clipped(key, kDedupeKeyMax);
    }
    auto reply = postWaitingForKeys(m_db, std::move(shellScope), std::move(owner), std::move(dedupeKeys));
    co_return co_await reply;
}

QCoro::Task<int> OutboxRepository::deleteForLabelPrefix(QString prefix, QString owner) {
    auto reply = postDeleteForLabelPrefix(m_db, std::move(prefix), std::move(owner));
    co_return co_await reply;
}

QCoro::Task<SendOutcome> OutboxRepository::sendOne(OutboxRow row) {
    // Held for the exchange: the client must outlive it even if the repository does not.
    const std::shared_ptr<ApiClient> api = m_api;
    const QString method = row.method.toUpper();
    ApiClient::SendOptions options;
    if (std::optional<Json> body = bodyFor(row, method)) {
        options.body = std::move(*body);
    }
    options.headers = {{u"Idempotency-Key"_s, row.clientRequestId}};
    try {
        auto reply = api->send(method, row.endpoint, std::move(options));
        const ApiResult<Json> result = co_await reply;
        co_return SendOutcome::fromResult(result, row.idempotent);
    } catch (const std::exception& e) {
        // The client reports failures as results; anything else is a local failure all the same.
        co_return SendOutcome::fromResult(ApiResult<Json>(ClientError{QString::fromUtf8(e.what())}), row.idempotent);
    }
}

}  // namespace zorvi
