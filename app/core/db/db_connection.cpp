/*
 * Wraps the SQLite connection so that statements are counted before they run. prepare(), reuse()
 * and exec() first pass through countStatement(), which may throw in place of the statement;
 * rollback() and restoreSync() raise the counter directly, because they are noexcept and must not
 * meet that throw.
 */
#include "core/db/db_connection.h"

#include <sqlite3.h>

#include "core/db/database_error.h"

using namespace Qt::StringLiterals;

namespace zorvi {

DbConnection::DbConnection(const QString& filePath, std::shared_ptr<DbStatementCounter> counter)
    : m_db(filePath.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE), m_counter(std::move(counter)) {}

DbConnection::~DbConnection() = default;

void DbConnection::countStatement(const QString& sql) {
    m_counter->executed.fetch_add(1, std::memory_order_relaxed);
    // A failed exchange reloads left, so after the loop it holds the value this call lowered. With
    // a countdown of 3, successive statements see 3, 2 and 1, and the third throws.
    int left = m_counter->failCountdown.load();
    while (left > 0 && !m_counter->failCountdown.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 1) {
        throw DatabaseError(u"Injected failure of statement: "_s + sql, SQLITE_IOERR);
    }
}

SQLite::Statement DbConnection::prepare(const QString& sql) {
    countStatement(sql);
    return SQLite::Statement(m_db, sql.toStdString());
}

ReusedStatement DbConnection::reuse(const QString& sql) {
    countStatement(sql);
    // If preparing throws, the entry stays null and the next call tries again.
    std::shared_ptr<SQLite::Statement>& statement = m_reused[sql];
    if (!statement) {
        statement = std::make_shared<SQLite::Statement>(m_db, sql.toStdString());
    } else {
        // Resetting a statement keeps its bindings, so old values would otherwise reach the next
        // use.
        statement->clearBindings();
    }
    return ReusedStatement(*statement);
}

int DbConnection::exec(const QString& sql) {
    countStatement(sql);
    return m_db.exec(sql.toStdString());
}

int DbConnection::changes() const {
    return m_db.getChanges();
}

qint64 DbConnection::lastInsertRowId() const {
    return m_db.getLastInsertRowid();
}

void DbConnection::begin() {
    exec(u"BEGIN IMMEDIATE"_s);
}

void DbConnection::commit() {
    exec(u"COMMIT"_s);
}

bool DbConnection::rollback() noexcept {
    // SQLite ends the transaction itself on some errors, and a ROLLBACK would then fail.
    if (!inTransaction()) {
        return true;
    }
    m_counter->executed.fetch_add(1, std::memory_order_relaxed);
    return m_db.tryExec("ROLLBACK") == SQLITE_OK && !inTransaction();
}

void DbConnection::restoreSync() noexcept {
    // Like a rollback, never made to fail by the test hook: it is the way back to the promised state.
    m_counter->executed.fetch_add(1, std::memory_order_relaxed);
    if (m_db.tryExec("PRAGMA synchronous = FULL") != SQLITE_OK) {
        m_broken = true;
    }
}

bool DbConnection::inTransaction() const {
    // SQLite leaves autocommit mode at BEGIN, so 0 means a transaction is open.
    return sqlite3_get_autocommit(m_db.getHandle()) == 0;
}

}  // namespace zorvi
