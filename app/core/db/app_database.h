#pragma once

#include <QFuture>
#include <QLatin1StringView>
#include <QPromise>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

#include "core/db/db_connection.h"

class QThread;

namespace zorvi {

// The local SQLite database "zorvi_school.sqlite" with its one table, "outbox_entries".
//
// One worker thread owns the only connection and runs every request in the order it was posted; the
// caller co_awaits the returned QFuture, which resumes it on its own thread. The file is opened (and
// created, migrated and cleaned up) on the first request; an open that fails is tried again on the next
// request. Closing (or destroying) the database finishes the requests already posted, then closes the
// file; later requests fail with DatabaseError.
//
// Failures reach the awaiting caller as DatabaseError (DbValidationError for refused values).
class AppDatabase {
public:
    static constexpr int kSchemaVersion = 3;
    static constexpr QLatin1StringView kFileName{"zorvi_school.sqlite"};
    static constexpr int kBusyTimeoutMs = 5000;

    // Returns the application-support folder; called on the worker thread when the file is opened.
    // An empty text means the folder could not be found.
    using FolderLookup = std::function<QString()>;

    explicit AppDatabase(FolderLookup folderLookup);
    ~AppDatabase();
    AppDatabase(const AppDatabase&) = delete;
    AppDatabase& operator=(const AppDatabase&) = delete;

    // Runs the job on the worker with the open connection.
    template <typename R>
    QFuture<R> run(std::function<R(DbConnection&)> job);

    // Runs the job inside one transaction: committed when it returns, rolled back when it throws.
    template <typename R>
    QFuture<R> transaction(std::function<R(DbConnection&)> job);

    // Finishes the posted requests and closes the file. Idempotent; blocks until the worker is done.
    void close();
    bool isClosed() const;

    // Ids of the outbox rows that a drain has taken and not yet settled. Kept in memory only: after a
    // restart such a row is "pending" again, to be sent again under its own key. Worker thread only
    // (OutboxRepository's requests use it).
    QSet<qint64>& outboxClaims() { return m_outboxClaims; }

    // Test hook: the n-th statement from now (every statement counts, those of opening included) fails
    // once with DatabaseError; 0 turns it off.
    void failStatementForTesting(int n);
    // Whether that failure is still to come.
    bool failurePendingForTesting() const;
    // Statements run so far on this database, failed ones included.
    qint64 statementCount() const;

private:
    // Runs on the worker: the open connection, or the reason there is none.
    using Job = std::function<void(DbConnection* connection, std::exception_ptr openFailure)>;
    struct Shared;

    void post(Job job);
    static std::exception_ptr asDatabaseError(std::exception_ptr failure);
    static void workerLoop(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<QThread> m_thread;
    QSet<qint64> m_outboxClaims;
};

template <typename R>
QFuture<R> AppDatabase::run(std::function<R(DbConnection&)> job) {
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    post([promise, job = std::move(job)](DbConnection* connection, std::exception_ptr openFailure) {
        try {
            if (openFailure) {
                std::rethrow_exception(openFailure);
            }
            if constexpr (std::is_void_v<R>) {
                job(*connection);
            } else {
                promise->addResult(job(*connection));
            }
        } catch (...) {
            promise->setException(asDatabaseError(std::current_exception()));
        }
        promise->finish();
    });
    return future;
}

template <typename R>
QFuture<R> AppDatabase::transaction(std::function<R(DbConnection&)> job) {
    return run<R>([job = std::move(job)](DbConnection& connection) -> R {
        connection.begin();
        try {
            if constexpr (std::is_void_v<R>) {
                job(connection);
                connection.commit();
            } else {
                R result = job(connection);
                connection.commit();
                return result;
            }
        } catch (...) {
            // A failed rollback leaves the transaction open; the worker then drops the connection,
            // which rolls it back, and opens the file afresh for the next request.
            connection.rollback();
            throw;
        }
    });
}

}  // namespace zorvi
