#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QHash>
#include <QString>
#include <atomic>
#include <memory>

namespace zorvi {

// Counts the statements of a connection and, for tests, makes a chosen one fail.
struct DbStatementCounter {
    std::atomic<qint64> executed{0};
    // When above 0: counts down with each statement, and the statement that brings it to 0 fails.
    std::atomic<int> failCountdown{0};
};

// A statement the connection keeps prepared for reuse; reset (its read or write finished) when the
// handle ends, its bindings cleared when it is handed out again.
class ReusedStatement {
public:
    explicit ReusedStatement(SQLite::Statement& statement) : m_statement(statement) {}
    ~ReusedStatement() { m_statement.tryReset(); }
    ReusedStatement(const ReusedStatement&) = delete;
    ReusedStatement& operator=(const ReusedStatement&) = delete;

    SQLite::Statement& operator*() const { return m_statement; }
    SQLite::Statement* operator->() const { return &m_statement; }

private:
    SQLite::Statement& m_statement;
};

// The one SQLite connection, used only on the database worker. Every statement goes through
// prepare(), reuse() or exec(), so each is counted and may be made to fail by the test hook.
class DbConnection {
public:
    DbConnection(const QString& filePath, std::shared_ptr<DbStatementCounter> counter);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    SQLite::Statement prepare(const QString& sql);
    // The statement prepared once and kept, for statements of fixed text that run often.
    ReusedStatement reuse(const QString& sql);
    // Runs statements that take no parameters; returns the number of rows changed.
    int exec(const QString& sql);
    // Rows changed by the last insert, update or delete.
    int changes() const;
    qint64 lastInsertRowId() const;

    // BEGIN IMMEDIATE / COMMIT / ROLLBACK. A rollback is never made to fail by the test hook: it is the
    // way back to a consistent state. Returns false when even the rollback failed.
    void begin();
    void commit();
    bool rollback() noexcept;
    bool inTransaction() const;

    // Runs fn, whose statements must each commit on their own, with synchronous=NORMAL: its commits
    // survive the program ending but not necessarily a power cut, until the next synchronous commit
    // (or checkpoint) makes them durable too. Only for writes whose loss is harmless. Afterwards the
    // connection is synchronous again; if that cannot be set, it is broken().
    template <typename F>
    decltype(auto) withoutSync(F&& fn) {
        exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        const SyncRestorer restorer{this};
        return fn();
    }

    // The connection cannot be trusted with another request; the worker drops it.
    bool broken() const { return m_broken; }

    SQLite::Database& database() { return m_db; }

private:
    struct SyncRestorer {
        DbConnection* connection;
        ~SyncRestorer() { connection->restoreSync(); }
    };

    void countStatement(const QString& sql);
    void restoreSync() noexcept;

    SQLite::Database m_db;
    std::shared_ptr<DbStatementCounter> m_counter;
    // Keyed by SQL text; declared after m_db, so finalized before the database closes.
    QHash<QString, std::shared_ptr<SQLite::Statement>> m_reused;
    bool m_broken = false;
};

}  // namespace zorvi
