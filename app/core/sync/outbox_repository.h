#pragma once

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/db/tables/outbox_row.h"
#include "core/sync/enqueue_result.h"
#include "core/sync/send_outcome.h"

namespace zorvi {

class AppDatabase;
class ApiClient;
class Clock;

// The only door to the outbox table. Writes that must survive a lost connection are queued here and
// later sent one by one by the sync engine, which records each outcome with the mark operations.
//
// Owners: every row is queued for the session that made it (the owner: "user:<id>", "phone:<phone>"),
// and the draining queries, the counts and the replacement of waiting rows take the owner as an argument
// and see only that owner's rows and rows queued before rows had owners. So one person's queued writes
// are never sent under another person's sign-in. Student rows are the exception: they carry no
// credential (the server knows the attempt by its id), so the student scope owns them ("student") and
// the next student signed in on this computer sends them. An empty owner means nobody is signed in:
// nothing can be queued then, and only rows without owner are seen.
//
// Claims: a row is sent only after a claim took it from "pending" (claimNext, markInflight). A claimed
// row reads as "inflight", is out of reach of enqueue's replacement and is never claimed twice; the
// mark operations settle it. Claims are held in memory by the database (a restart finds such a row
// "pending", to be sent again under its own key), so a claim costs no write to the disk.
//
// Every operation runs its statements on the database worker; database failures reach the caller as
// DatabaseError. Members are read when an operation is called, never after it suspends, so an
// operation in progress does not need the repository to stay alive. The repository shares ownership
// of the database and the client, so a sync engine that keeps it keeps them working.
class OutboxRepository {
public:
    static constexpr int kDedupeKeyMax = 160;
    static constexpr int kLabelMax = 120;

    // The clock stamps last_attempt_at.
    OutboxRepository(std::shared_ptr<AppDatabase> database, std::shared_ptr<ApiClient> api,
                     std::shared_ptr<Clock> clock);

    // Queues one POST for the owner. In one transaction: with a key (an empty dedupeKey means none),
    // the owner's waiting rows of that scope and key ("pending", and "failed" too with replaceFailed)
    // are deleted, unless claimed, then the new row is inserted. The key is clipped to 160 characters,
    // the label to 120. Refused with DbValidationError, before anything is written, when the owner is
    // empty or the payload is not a JSON object.
    QCoro::Task<EnqueueResult> enqueue(QString dedupeKey, QString endpoint, bool idempotent, QString label,
                                       nlohmann::ordered_json payload, QString shellScope, QString owner,
                                       bool replaceFailed = false);

    // The first "pending" row of the scope and owner in the order rows were queued (by id, never by the
    // clock), neither claimed, in skipIds nor replaced by a newer waiting row of its key, or none.
    // Nothing is claimed.
    QCoro::Task<std::optional<OutboxRow>> nextPending(QString shellScope, QString owner, QSet<qint64> skipIds = {});

    // As nextPending, and the row is claimed in the same request, so nothing can replace it between
    // being chosen and being sent; replaced rows stepped over are deleted. newPass: the first claim of a
    // drain pass; claims that an earlier pass left (it ended on a failure) are dropped first, their rows
    // waiting again.
    QCoro::Task<std::optional<OutboxRow>> claimNext(QString shellScope, QString owner, QSet<qint64> skipIds = {},
                                                    bool newPass = false);

    // Claims the row; false when it is not "pending" (replaced, settled or already claimed).
    QCoro::Task<bool> markInflight(qint64 id);
    // Back to waiting, attempts and last error unchanged; the claim ends. A row that comes back while a
    // newer row of its key waits (queued while it was on its way) is deleted instead: that write replaced
    // it, and sending it again would land it last.
    QCoro::Task<> markPendingUntouched(qint64 id);
    // "pending" with the given attempts and last attempt now; the message replaces the last error
    // unless there is none. The claim ends. Deleted instead as markPendingUntouched says.
    QCoro::Task<> markRetry(qint64 id, int attempts, std::optional<QString> message);
    // "failed" with the given attempts, message and last attempt now. The claim ends.
    QCoro::Task<> markFailed(qint64 id, int attempts, std::optional<QString> message);
    // Delivered: the row is deleted and the claim ends. The delete does not wait for the disk: if a power
    // cut undoes it, the row is sent again under its own key, which the server answers as a repeat.
    QCoro::Task<> markSynced(qint64 id);

    // Rows of the scope and owner (and rows without owner) that are "pending" and not claimed /
    // "failed".
    QCoro::Task<int> pendingCount(QString shellScope, QString owner);
    QCoro::Task<int> failedCount(QString shellScope, QString owner);

    // The row with that client request id, in any scope, status or owner, or none.
    QCoro::Task<std::optional<OutboxRow>> findByRequestId(QString clientRequestId);

    // The rows of the scope and owner (and those without owner) still to be delivered under one of the
    // keys ("pending", claimed ones included), in the order they were queued: what a screen that writes
    // under these keys shows over the server's data when it is opened again.
    QCoro::Task<QList<OutboxRow>> waitingForKeys(QString shellScope, QString owner, QStringList dedupeKeys);

    // The owner's "student" rows (and those without owner) not yet delivered ("pending", claimed ones
    // included) whose label matches prefix + "%" (SQL LIKE), oldest first.
    QCoro::Task<QList<OutboxRow>> pendingForLabelPrefix(QString prefix, QString owner);

    // Deletes the owner's "student" rows (and those without owner) whose label matches prefix + "%"
    // (SQL LIKE); returns how many.
    QCoro::Task<int> deleteForLabelPrefix(QString prefix, QString owner);

    // Sends the row's stored request once, with the header "Idempotency-Key" equal to its client request
    // id (also put into the body as "client_request_id" unless the body has one), and classifies the
    // result. Never fails: every outcome is a SendOutcome.
    QCoro::Task<SendOutcome> sendOne(OutboxRow row);

private:
    std::shared_ptr<AppDatabase> m_database;
    AppDatabase* m_db;
    std::shared_ptr<ApiClient> m_api;
    std::shared_ptr<Clock> m_clock;
};

}  // namespace zorvi
