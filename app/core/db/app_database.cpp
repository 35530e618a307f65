#include "core/db/app_database.h"

#include <SQLiteCpp/Exception.h>

#include <QDir>
#include <QSet>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "core/db/database_error.h"
#include "core/db/tables/outbox_entries.h"

using namespace Qt::StringLiterals;

namespace zorvi {

struct AppDatabase::Shared {
    FolderLookup folderLookup;
    std::shared_ptr<DbStatementCounter> counter = std::make_shared<DbStatementCounter>();
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> queue;
    bool closing = false;
};

namespace {

qint64 queryInteger(DbConnection& connection, const QString& sql) {
    SQLite::Statement statement = connection.prepare(sql);
    if (!statement.executeStep()) {
        throw DatabaseError(sql + u" returned no row."_s);
    }
    return statement.getColumn(0).getInt64();
}

QSet<QString> tableColumns(DbConnection& connection) {
    SQLite::Statement statement = connection.prepare(u"PRAGMA table_info(\"outbox_entries\")"_s);
    QSet<QString> names;
    while (statement.executeStep()) {
        names.insert(QString::fromStdString(statement.getColumn(1).getString()));
    }
    return names;
}

// Brings any file to the current schema. A table from any version keeps its rows: columns that later
// versions added are added only where they are absent, so a file an older or newer build touched opens.
void migrate(DbConnection& connection, qint64 storedVersion) {
    connection.exec(OutboxEntries::createTableSql());
    const QSet<QString> present = tableColumns(connection);
    for (const OutboxEntries::AddedColumn& added : OutboxEntries::addedColumns()) {
        if (!present.contains(QString(added.column))) {
            connection.exec(u"ALTER TABLE \"outbox_entries\" ADD COLUMN "_s + QString(added.declaration));
        }
    }
    for (const QString& sql : OutboxEntries::createIndexSql()) {
        connection.exec(sql);
    }
    // A row that was being sent when the application stopped waits again, attempts unchanged.
    connection.exec(u"UPDATE outbox_entries SET status = 'pending' WHERE status = 'inflight'"_s);
    // Student answers once belonged to one student ("student:<id>"); they belong to the scope now, so
    // whichever student signs in next sends them.
    connection.exec(
        u"UPDATE outbox_entries SET owner_key = 'student' WHERE shell_scope = 'student' AND owner_key LIKE 'student:%'"_s);
    if (storedVersion != AppDatabase::kSchemaVersion) {
        connection.exec(u"PRAGMA user_version = "_s + QString::number(AppDatabase::kSchemaVersion));
    }
}

std::unique_ptr<DbConnection> openConnection(const AppDatabase::FolderLookup& folderLookup,
                                             const std::shared_ptr<DbStatementCounter>& counter) {
    const QString folder = folderLookup ? folderLookup() : QString();
    if (folder.isEmpty()) {
        throw DatabaseError(u"The application-support folder could not be found."_s);
    }
    if (!QDir().mkpath(folder)) {
        throw DatabaseError(u"The folder "_s + folder + u" could not be created."_s);
    }
    auto connection = std::make_unique<DbConnection>(QDir(folder).filePath(QString(AppDatabase::kFileName)), counter);
    connection->database().setBusyTimeout(AppDatabase::kBusyTimeoutMs);

    // WAL where the file system allows it; either way synchronous=FULL makes a commit survive a power
    // cut, which is what the outbox promises the user, so that one is checked.
    connection->exec(u"PRAGMA journal_mode = WAL"_s);
    connection->exec(u"PRAGMA synchronous = FULL"_s);
    if (queryInteger(*connection, u"PRAGMA synchronous"_s) != 2) {
        throw DatabaseError(u"The database refused synchronous writes."_s);
    }
    connection->exec(u"PRAGMA foreign_keys = ON"_s);
    const qint64 storedVersion = queryInteger(*connection, u"PRAGMA user_version"_s);

    connection->begin();
    try {
        migrate(*connection, storedVersion);
        connection->commit();
    } catch (...) {
        connection->rollback();
        throw;
    }
    return connection;
}

}  // namespace

AppDatabase::AppDatabase(FolderLookup folderLookup) : m_shared(std::make_shared<Shared>()) {
    m_shared->folderLookup = std::move(folderLookup);
    m_thread.reset(QThread::create([shared = m_shared] { workerLoop(shared); }));
    m_thread->setObjectName(u"zorvi-database"_s);
    m_thread->start();
}

AppDatabase::~AppDatabase() {
    close();
}

void AppDatabase::close() {
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->closing) {
            return;
        }
        m_shared->closing = true;
    }
    m_shared->wake.notify_all();
    m_thread->wait();
}

bool AppDatabase::isClosed() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->closing;
}

void AppDatabase::failStatementForTesting(int n) {
    m_shared->counter->failCountdown.store(n);
}

bool AppDatabase::failurePendingForTesting() const {
    return m_shared->counter->failCountdown.load() > 0;
}

qint64 AppDatabase::statementCount() const {
    return m_shared->counter->executed.load();
}

void AppDatabase::post(Job job) {
    {
        std::lock_guard lock(m_shared->mutex);
        if (!m_shared->closing) {
            m_shared->queue.push_back(std::move(job));
            m_shared->wake.notify_one();
            return;
        }
    }
    job(nullptr, std::make_exception_ptr(DatabaseError(u"The database is closed."_s)));
}

std::exception_ptr AppDatabase::asDatabaseError(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const DatabaseError&) {
        return failure;
    } catch (const SQLite::Exception& e) {
        return std::make_exception_ptr(DatabaseError(QString::fromUtf8(e.what()), e.getExtendedErrorCode()));
    } catch (const std::exception& e) {
        return std::make_exception_ptr(DatabaseError(QString::fromUtf8(e.what())));
    } catch (...) {
        return std::make_exception_ptr(DatabaseError(u"Unknown database failure."_s));
    }
}

void AppDatabase::workerLoop(const std::shared_ptr<Shared>& shared) {
    std::unique_ptr<DbConnection> connection;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&] { return !shared->queue.empty() || shared->closing; });
            if (shared->queue.empty()) {
                break;
            }
            job = std::move(shared->queue.front());
            shared->queue.pop_front();
        }
        std::exception_ptr openFailure;
        if (!connection) {
            try {
                connection = openConnection(shared->folderLookup, shared->counter);
            } catch (...) {
                openFailure = asDatabaseError(std::current_exception());
            }
        }
        job(connection.get(), openFailure);
        // Never leave a transaction open or synchronous writes off for the next request: drop a
        // connection whose rollback or return to synchronous writes failed.
        if (connection && (connection->broken() || (connection->inTransaction() && !connection->rollback()))) {
            connection.reset();
        }
    }
}

}  // namespace zorvi
