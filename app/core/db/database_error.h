#pragma once

#include <QString>
#include <stdexcept>

namespace zorvi {

// A failed request to the local database: the file could not be opened, a statement failed, or the
// database is closed. Thrown through the awaiting coroutine; what() is UTF-8.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message, int sqliteCode = 0)
        : std::runtime_error(message.toStdString()), m_sqliteCode(sqliteCode) {}

    QString message() const { return QString::fromUtf8(what()); }
    // SQLite's extended result code, 0 when the failure did not come from SQLite.
    int sqliteCode() const { return m_sqliteCode; }

private:
    int m_sqliteCode = 0;
};

// A value set refused before any SQL ran: a text outside its column's length limit, or a required
// column missing on insert.
class DbValidationError : public DatabaseError {
public:
    DbValidationError(QString column, const QString& message) : DatabaseError(message), m_column(std::move(column)) {}

    QString column() const { return m_column; }

private:
    QString m_column;
};

}  // namespace zorvi
