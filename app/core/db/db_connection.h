#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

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

// The one SQLite connection, used only on the database worker. Every statement goes through
// prepare() or exec(), so each is counted and may be made to fail by the test hook.
class DbConnection {
public:
    DbConnection(const QString& filePath, std::shared_ptr<DbStatementCounter> counter);
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    SQLite::Statement prepare(const QString& sql);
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

    SQLite::Database& database() { return m_db; }

private:
    void countStatement(const QString& sql);

    SQLite::Database m_db;
    std::shared_ptr<DbStatementCounter> m_counter;
};

}  // namespace zorvi
