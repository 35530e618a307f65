#pragma once

// What the outbox tests share: reading the table behind the repository's back, a server that applies
// each idempotency key once, and an engine wired to a fake backend.

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "core/api/api_client.h"
#include "core/db/app_database.h"
#include "core/db/tables/outbox_entries.h"
#include "core/sync/outbox_repository.h"
#include "core/sync/sync_engine.h"
#include "tests/core/db/db_test_util.h"
#include "tests/support/fake_backend.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_clock.h"

namespace zorvi::test {

inline QCoro::Task<bool> ignoreSignOut() {
    co_return true;
}

inline QCoro::Task<std::optional<QString>> outboxToken() {
    co_return std::optional<QString>(QStringLiteral("token-1"));
}

// Completes once no flush of the engine runs (a flush asked for meanwhile returns at once).
inline QCoro::Task<> untilIdle(SyncEngine* engine) {
    while (engine->isDraining()) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    }
}

// A client for repositories whose rows are never sent.
inline std::shared_ptr<ApiClient> unusedClient() {
    return std::make_shared<ApiClient>(QUrl(QStringLiteral("http://127.0.0.1:9")), &ignoreSignOut, &outboxToken);
}

// Every row of the outbox in the folder, by id, read through a connection of its own: it neither waits
// for the database worker nor counts towards its failing statement.
inline QList<OutboxRow> tableRows(const QString& folder) {
    const QString file = QDir(folder).filePath(QString(AppDatabase::kFileName));
    QList<OutboxRow> rows;
    if (!QFile::exists(file)) {
        return rows;
    }
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
    if (!db.tableExists("outbox_entries")) {
        return rows;  // the first open has not got that far
    }
    const QString sql = QStringLiteral("SELECT ") + OutboxEntries::selectColumnsSql() +
                        QStringLiteral(" FROM outbox_entries ORDER BY id");
    SQLite::Statement select(db, sql.toStdString());
    while (select.executeStep()) {
        rows.append(OutboxEntries::readRow(select));
    }
    return rows;
}

inline void execSql(AppDatabase& db, const QString& sql) {
    const auto done = await(db.run<int>([sql](DbConnection& c) { return c.exec(sql); }));
    QVERIFY2(done.ok(), qPrintable(done.error));
}

// A server that applies each "Idempotency-Key" once and answers repeats as successes.
struct ApplyOnce {
    std::mutex mutex;
    QMap<QByteArray, QByteArray> applied;  // key -> body
    int requests = 0;

    FakeBackend::Handler handler() {
        return [this](const RecordedRequest& request) {
            std::lock_guard lock(mutex);
            ++requests;
            const QByteArray key = request.header("idempotency-key");
            if (!applied.contains(key)) {
                applied.insert(key, request.body);
            }
            return FakeReply::ok();
        };
    }
};

// Holds the server's answer, or the database worker, until the test opens it (never longer than ten
// seconds).
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    bool reached = false;

    void wait() {
        std::unique_lock lock(mutex);
        reached = true;
        opened.wait_for(lock, std::chrono::seconds(10), [this] { return open; });
    }
    bool isReached() {
        std::lock_guard lock(mutex);
        return reached;
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

// A database in a temporary folder, the client on the fake backend, the repository and the engine.
struct EngineRig {
    FakeBackend backend;
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<test::TestClock> clock = std::make_shared<test::TestClock>();
    std::shared_ptr<OutboxRepository> repo;
    std::shared_ptr<test::FakeReachability> reachability = std::make_shared<test::FakeReachability>();
    std::unique_ptr<SyncEngine> engine;
    QString owner = QStringLiteral("user:1");
    int drained = 0;

    EngineRig() {
        if (!backend.start()) {
            qFatal("the fake backend did not start");
        }
        backend.setFallback(FakeReply::ok());
        db = std::make_shared<AppDatabase>([folder = dir.path()] { return folder; });
        api = std::make_shared<ApiClient>(backend.baseUrl(), &ignoreSignOut, &outboxToken);
        repo = std::make_shared<OutboxRepository>(db, api, clock);
        engine = std::make_unique<SyncEngine>(repo, reachability, clock);
        engine->setOwner(owner);
        engine->setDrainedCallback([this] { ++drained; });
    }

    ~EngineRig() { shutDown(); }

    // Ends the engine and the client, then the server. A rig whose own members serve requests calls it from its
    // destructor, so that no request still arriving reaches them after they are gone. A flush still running keeps
    // the client; it must close its connections before the server stops, which otherwise waits for idle
    // connections to time out.
    void shutDown() {
        const std::weak_ptr<ApiClient> client = api;
        engine.reset();
        repo.reset();
        api.reset();
        static_cast<void>(QTest::qWaitFor([&] { return client.expired(); }, 10000));
        backend.stop();
    }

    QList<OutboxRow> rows() const { return tableRows(dir.path()); }

    std::optional<OutboxRow> row(const QString& requestId) {
        const auto found = await(repo->findByRequestId(requestId));
        if (!found.ok()) {
            qFatal("lookup failed: %s", qPrintable(found.error));
        }
        return *found.value;
    }

    // Paths of the requests the server received, in order.
    QStringList sentPaths() const {
        QStringList paths;
        for (const RecordedRequest& request : backend.requests()) {
            paths << request.path;
        }
        return paths;
    }

    // Holds the database worker until the gate opens: requests posted meanwhile wait, in order.
    std::shared_ptr<Gate> holdWorker() {
        auto gate = std::make_shared<Gate>();
        static_cast<void>(db->run<int>([gate](DbConnection&) {
            gate->wait();
            return 0;
        }));
        if (!QTest::qWaitFor([&] { return gate->isReached(); })) {
            qFatal("the database worker was not held");
        }
        return gate;
    }
};

}  // namespace zorvi::test
