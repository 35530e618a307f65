#pragma once

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/db/tables/outbox_row.h"
#include "core/sync/enqueue_result.h"
#include "core/sync/send_outcome.h"

namespace zorvi {

class AppDatabase;
class ApiClient;

// The only door to the outbox table. Writes that must survive a lost connection are queued here and
// later sent one by one by the sync engine, which records each outcome with the mark operations.
//
// Rows are tied to the session that queued them (the owner key: "user:<id>", "phone:<phone>",
// "student:<id>"): the draining queries, the counts and the replacement of waiting rows see only the
// current owner's rows and rows queued before rows had owners, so one person's queued writes are
// never sent under another person's sign-in.
//
// Every operation runs its statements on the database worker; database failures reach the caller as
// DatabaseError. Members are read when an operation is called, never after it suspends, so an
// operation in progress does not need the repository to stay alive. The repository shares ownership
// of the database and the client, so a sync engine that keeps it keeps them working.
class OutboxRepository {
public:
    static constexpr int kDedupeKeyMax = 160;
    static constexpr int kLabelMax = 120;

    OutboxRepository(std::shared_ptr<AppDatabase> database, std::shared_ptr<ApiClient> api);

    // The owner of the signed-in session; none while nobody is signed in.
    void setOwnerKey(std::optional<QString> ownerKey);
    std::optional<QString> ownerKey() const { return m_ownerKey; }

    // Queues one POST. In one transaction: with a key (an empty dedupeKey means none), the current
    // owner's waiting rows of that scope and key ("pending", and "failed" too with replaceFailed) are
    // deleted, then the new row is inserted. The key is clipped to 160 characters, the label to 120.
    // A payload that is not a JSON object is refused with DbValidationError, before anything is written.
    QCoro::Task<EnqueueResult> enqueue(QString dedupeKey, QString endpoint, bool idempotent, QString label,
                                       nlohmann::ordered_json payload, QString shellScope, bool replaceFailed = false);

    // The oldest "pending" row of the scope (by created_at, then id) not in skipIds, or none.
    QCoro::Task<std::optional<OutboxRow>> nextPending(QString shellScope, QSet<qint64> skipIds = {});

    QCoro::Task<> markInflight(qint64 id);
    // Back to "pending", attempts and last error unchanged.
    QCoro::Task<> markPendingUntouched(qint64 id);
    // "pending" with the given attempts and last attempt now; the message replaces the last error
    // unless there is none.
    QCoro::Task<> markRetry(qint64 id, int attempts, std::optional<QString> message);
    // "failed" with the given attempts, message and last attempt now.
    QCoro::Task<> markFailed(qint64 id, int attempts, std::optional<QString> message);
    // Delivered: the row is deleted.
    QCoro::Task<> markSynced(qint64 id);

    // Puts the scope's "inflight" rows back to "pending", attempts unchanged, so a row left in flight
    // by a failed pass is counted and sent again. Returns how many rows it changed.
    QCoro::Task<int> requeueInflight(QString shellScope);

    QCoro::Task<int> pendingCount(QString shellScope);
    QCoro::Task<int> failedCount(QString shellScope);

    // The row with that client request id, in any scope, status or owner, or none.
    QCoro::Task<std::optional<OutboxRow>> findByRequestId(QString clientRequestId);

    // Deletes the "student" rows whose label matches prefix + "%" (SQL LIKE); returns how many.
    QCoro::Task<int> deleteForLabelPrefix(QString prefix);

    // Sends the row's stored request once, with the header "Idempotency-Key" equal to its client request
    // id (also put into the body as "client_request_id" unless the body has one), and classifies the
    // result. Never fails: every outcome is a SendOutcome.
    QCoro::Task<SendOutcome> sendOne(OutboxRow row);

private:
    std::shared_ptr<AppDatabase> m_database;
    AppDatabase* m_db;
    std::shared_ptr<ApiClient> m_api;
    std::optional<QString> m_ownerKey;
};

}  // namespace zorvi
