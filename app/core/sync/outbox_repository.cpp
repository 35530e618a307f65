#include "core/sync/outbox_repository.h"

#include <QCoroFuture>
#include <QUuid>

#include "core/api/api_client.h"
#include "core/db/app_database.h"
#include "core/db/database_error.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

using T = OutboxEntries;

// Rows of the current owner and rows queued before rows had owners. Binding a null owner (nobody
// signed in) leaves only the latter.
const QString kOwnerFilter = u"(owner_key IS NULL OR owner_key = ?)"_s;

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

std::optional<OutboxRow> firstRow(SQLite::Statement& statement) {
    if (!statement.executeStep()) {
        return std::nullopt;
    }
    return OutboxEntries::readRow(statement);
}

// The statements of each operation, posted to the database worker. The coroutines below build nothing
// inside a co_await expression and only await a named future: GCC 12 frees the captures of a lambda made
// in the same expression as a co_await twice.

QFuture<void> postEnqueue(AppDatabase* db, OutboxEntriesCompanion values, bool replaceFailed) {
    // Checked before the transaction starts, so a refused write costs nothing; insert() checks again.
    OutboxEntries::validate(values, true);
    return db->transaction<void>([values = std::move(values), replaceFailed](DbConnection& connection) {
        const std::optional<QString> key = values.dedupeKey.value_or(std::nullopt);
        if (key) {
            SQLite::Statement remove = connection.prepare(
                u"DELETE FROM outbox_entries WHERE shell_scope = ? AND dedupe_key = ? AND "_s +
                (replaceFailed ? u"status IN (?, ?)"_s : u"status IN (?)"_s) + u" AND "_s + kOwnerFilter);
            int index = 1;
            T::bind(remove, index++, *values.shellScope);
            T::bind(remove, index++, *key);
            T::bind(remove, index++, QString(T::kStatusPending));
            if (replaceFailed) {
                T::bind(remove, index++, QString(T::kStatusFailed));
            }
            T::bind(remove, index, values.ownerKey.value_or(std::nullopt));
            remove.exec();
        }
        OutboxEntries::insert(connection, values);
    });
}

QFuture<std::optional<OutboxRow>> postNextPending(AppDatabase* db, QString shellScope, QSet<qint64> skipIds,
                                                  std::optional<QString> owner) {
    return db->run<std::optional<OutboxRow>>([=](DbConnection& connection) {
        QString skip;
        if (!skipIds.isEmpty()) {
            QStringList marks;
            marks.fill(u"?"_s, skipIds.size());
            skip = u" AND id NOT IN ("_s + marks.join(u", "_s) + u')';
        }
        SQLite::Statement select = connection.prepare(
            u"SELECT "_s + T::selectColumnsSql() + u" FROM outbox_entries WHERE shell_scope = ? AND status = ? AND "_s +
            kOwnerFilter + skip + u" ORDER BY created_at ASC, id ASC LIMIT 1"_s);
        int index = 1;
        T::bind(select, index++, shellScope);
        T::bind(select, index++, QString(T::kStatusPending));
        T::bind(select, index++, owner);
        for (const qint64 id : skipIds) {
            T::bind(select, index++, id);
        }
        return firstRow(select);
    });
}

QFuture<int> postUpdate(AppDatabase* db, qint64 id, OutboxEntriesCompanion values) {
    return db->run<int>([id, values = std::move(values)](DbConnection& connection) {
        return OutboxEntries::updateById(connection, id, values);
    });
}

OutboxEntriesCompanion statusChange(QLatin1StringView status) {
    OutboxEntriesCompanion values;
    values.status = QString(status);
    return values;
}

OutboxEntriesCompanion attemptRecord(QLatin1StringView status, int attempts, std::optional<QString> message,
                                     bool keepErrorWithoutMessage) {
    OutboxEntriesCompanion values = statusChange(status);
    values.attempts = attempts;
    if (message || !keepErrorWithoutMessage) {
        values.lastError = std::move(message);
    }
    values.lastAttemptAt = std::optional<QDateTime>(QDateTime::currentDateTime());
    return values;
}

QFuture<int> postDelete(AppDatabase* db, qint64 id) {
    return db->run<int>([id](DbConnection& connection) {
        SQLite::Statement remove = connection.prepare(u"DELETE FROM outbox_entries WHERE id = ?"_s);
        T::bind(remove, 1, id);
        return remove.exec();
    });
}

QFuture<int> postRequeueInflight(AppDatabase* db, QString shellScope, std::optional<QString> owner) {
    return db->run<int>([=](DbConnection& connection) {
        SQLite::Statement update = connection.prepare(
            u"UPDATE outbox_entries SET status = ? WHERE shell_scope = ? AND status = ? AND "_s + kOwnerFilter);
        T::bind(update, 1, QString(T::kStatusPending));
        T::bind(update, 2, shellScope);
        T::bind(update, 3, QString(T::kStatusInflight));
        T::bind(update, 4, owner);
        return update.exec();
    });
}

QFuture<int> postCount(AppDatabase* db, QString shellScope, QString status, std::optional<QString> owner) {
    return db->run<int>([=](DbConnection& connection) {
        SQLite::Statement count = connection.prepare(
            u"SELECT COUNT(id) FROM outbox_entries WHERE shell_scope = ? AND status = ? AND "_s + kOwnerFilter);
        T::bind(count, 1, shellScope);
        T::bind(count, 2, status);
        T::bind(count, 3, owner);
        return count.executeStep() ? count.getColumn(0).getInt() : 0;
    });
}

QFuture<std::optional<OutboxRow>> postFindByRequestId(AppDatabase* db, QString clientRequestId) {
    return db->run<std::optional<OutboxRow>>([=](DbConnection& connection) {
        SQLite::Statement select = connection.prepare(u"SELECT "_s + T::selectColumnsSql() +
                                                      u" FROM outbox_entries WHERE client_request_id = ? LIMIT 1"_s);
        T::bind(select, 1, clientRequestId);
        return firstRow(select);
    });
}

QFuture<int> postDeleteForLabelPrefix(AppDatabase* db, QString prefix, std::optional<QString> owner) {
    return db->run<int>([=](DbConnection& connection) {
        SQLite::Statement remove = connection.prepare(
            u"DELETE FROM outbox_entries WHERE shell_scope = 'student' AND label LIKE ? AND "_s + kOwnerFilter);
        T::bind(remove, 1, QString(prefix + u'%'));
        T::bind(remove, 2, owner);
        return remove.exec();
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

OutboxRepository::OutboxRepository(std::shared_ptr<AppDatabase> database, std::shared_ptr<ApiClient> api)
    : m_database(std::move(database)), m_db(m_database.get()), m_api(std::move(api)) {}

void OutboxRepository::setOwnerKey(std::optional<QString> ownerKey) {
    m_ownerKey = std::move(ownerKey);
}

QCoro::Task<EnqueueResult> OutboxRepository::enqueue(QString dedupeKey, QString endpoint, bool idempotent,
                                                     QString label, nlohmann::ordered_json payload, QString shellScope,
                                                     bool replaceFailed) {
    EnqueueResult result{QUuid::createUuid().toString(QUuid::WithoutBraces)};
    QFuture<void> done =
        postEnqueue(m_db,
                    OutboxEntriesCompanion::insert(
                        result.clientRequestId, std::move(shellScope),
                        dedupeKey.isEmpty() ? std::nullopt : std::optional<QString>(clipped(dedupeKey, kDedupeKeyMax)),
                        u"POST"_s, std::move(endpoint), payloadText(payload), clipped(label, kLabelMax),
                        QString(T::kStatusPending), idempotent, m_ownerKey),
                    replaceFailed);
    co_await done;
    co_return result;
}

QCoro::Task<std::optional<OutboxRow>> OutboxRepository::nextPending(QString shellScope, QSet<qint64> skipIds) {
    auto reply = postNextPending(m_db, std::move(shellScope), std::move(skipIds), m_ownerKey);
    co_return co_await reply;
}

QCoro::Task<> OutboxRepository::markInflight(qint64 id) {
    auto reply = postUpdate(m_db, id, statusChange(T::kStatusInflight));
    co_await reply;
}

QCoro::Task<> OutboxRepository::markPendingUntouched(qint64 id) {
    auto reply = postUpdate(m_db, id, statusChange(T::kStatusPending));
    co_await reply;
}

QCoro::Task<> OutboxRepository::markRetry(qint64 id, int attempts, std::optional<QString> message) {
    auto reply = postUpdate(m_db, id, attemptRecord(T::kStatusPending, attempts, std::move(message), true));
    co_await reply;
}

QCoro::Task<> OutboxRepository::markFailed(qint64 id, int attempts, std::optional<QString> message) {
    auto reply = postUpdate(m_db, id, attemptRecord(T::kStatusFailed, attempts, std::move(message), false));
    co_await reply;
}

QCoro::Task<> OutboxRepository::markSynced(qint64 id) {
    auto reply = postDelete(m_db, id);
    co_await reply;
}

QCoro::Task<int> OutboxRepository::requeueInflight(QString shellScope) {
    auto reply = postRequeueInflight(m_db, std::move(shellScope), m_ownerKey);
    co_return co_await reply;
}

QCoro::Task<int> OutboxRepository::pendingCount(QString shellScope) {
    auto reply = postCount(m_db, std::move(shellScope), QString(T::kStatusPending), m_ownerKey);
    co_return co_await reply;
}

QCoro::Task<int> OutboxRepository::failedCount(QString shellScope) {
    auto reply = postCount(m_db, std::move(shellScope), QString(T::kStatusFailed), m_ownerKey);
    co_return co_await reply;
}

QCoro::Task<std::optional<OutboxRow>> OutboxRepository::findByRequestId(QString clientRequestId) {
    auto reply = postFindByRequestId(m_db, std::move(clientRequestId));
    co_return co_await reply;
}

QCoro::Task<int> OutboxRepository::deleteForLabelPrefix(QString prefix) {
    auto reply = postDeleteForLabelPrefix(m_db, std::move(prefix), m_ownerKey);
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
