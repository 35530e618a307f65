// Queues numbered writes while the sync engine drains them, so that a test can kill it at any moment
// and start it again.
//   outbox_crash_helper <port> <folder> <writes>
// The database lives in <folder>. After each write is queued its number is appended to
// <folder>/enqueued.log and printed as "enqueued <n>" ("ready" comes first, once it has started); a restart goes on
// after the last logged write, queueing that one again if it was not logged. Each write carries its own
// "client_request_id" in the body ("write-<n>"), as writes that may be queued twice do, so the server applies it once
// however many rows carried it. When every write is queued and the outbox is empty it prints "done" and exits with 0.

#include <unistd.h>
#include <QCoreApplication>
#include <QCoroTimer>
#include <QFile>
#include <QUrl>
#include <cstdio>

#include "core/api/api_client.h"
#include "core/db/app_database.h"
#include "core/db/database_error.h"
#include "core/sync/outbox_repository.h"
#include "core/sync/sync_engine.h"
#include "tests/core/sync/outbox_test_rig.h"

using namespace Qt::StringLiterals;
using namespace zorvi;

namespace {

constexpr int kMaxDrainFlushes = 500;
const QString kOwner = u"user:1"_s;

QCoro::Task<std::optional<QString>> helperToken() {
    co_return std::optional<QString>(u"helper-token"_s);
}

QCoro::Task<bool> noSignOut() {
    co_return true;
}

int loggedWrites(const QString& logPath) {
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly)) {
        return 0;
    }
    int lines = 0;
    while (!log.atEnd()) {
        if (log.readLine().endsWith('\n')) {
            ++lines;
        }
    }
    return lines;
}

// Appended and synced before the write counts as queued.
bool logWrite(const QString& logPath, int n) {
    QFile log(logPath);
    if (!log.open(QIODevice::Append)) {
        return false;
    }
    log.write(QByteArray::number(n) + '\n');
    log.flush();
    return ::fsync(log.handle()) == 0;
}

// A full flush: one asked for while another runs returns at once, so the running one is let finish first.
QCoro::Task<bool> flush(SyncEngine* engine) {
    auto idle = test::untilIdle(engine);
    co_await idle;
    try {
        auto flushed = engine->flushCurrentShell();
        co_await flushed;
        co_return true;
    } catch (const DatabaseError&) {
        co_return false;
    }
}

QCoro::Task<int> run(quint16 port, QString folder, int writes) {
    QUrl base;
    base.setScheme(u"http"_s);
    base.setHost(u"127.0.0.1"_s);
    base.setPort(port);
    auto db = std::make_shared<AppDatabase>([folder] { return folder; });
    auto api = std::make_shared<ApiClient>(base, &noSignOut, &helperToken);
    auto clock = std::make_shared<test::TestClock>();
    auto repo = std::make_shared<OutboxRepository>(db, api, clock);
    SyncEngine engine(repo, std::make_shared<test::FakeReachability>(), clock);
    engine.setOwner(kOwner);
    engine.setShellScope(u"staff"_s);  // the first flush opens the database
    const QString logPath = folder + u"/enqueued.log"_s;
    std::printf("ready\n");
    std::fflush(stdout);

    try {
        // Queued while the engine drains: every write asks for a flush, which folds into the running one.
        for (int n = loggedWrites(logPath); n < writes; ++n) {
            const QString id = u"write-"_s + QString::number(n);
            auto queued = repo->enqueue(u"crash:"_s + QString::number(n), u"/crash"_s, n % 3 != 0,
                                        u"write "_s + QString::number(n),
                                        Json{{"n", n}, {"client_request_id", id.toStdString()}}, u"staff"_s, kOwner);
            co_await queued;
            if (!logWrite(logPath, n)) {
                std::fprintf(stderr, "cannot write the log\n");
                co_return 3;
            }
            std::printf("enqueued %d\n", n);
            std::fflush(stdout);
            engine.requestFlush();
            if (n % 4 == 0) {
                co_await QCoro::sleepFor(std::chrono::milliseconds(1));  // let a send or two through
            }
        }
        for (int i = 0; i < kMaxDrainFlushes; ++i) {
            auto sent = flush(&engine);
            if (!co_await sent) {
                continue;
            }
            auto pending = repo->pendingCount(u"staff"_s, kOwner);
            auto failed = repo->failedCount(u"staff"_s, kOwner);
            const int left = co_await pending;
            const int refused = co_await failed;
            if (refused > 0) {
                std::fprintf(stderr, "%d writes were refused\n", refused);
                co_return 5;
            }
            if (left == 0) {
                std::printf("done\n");
                std::fflush(stdout);
                co_return 0;
            }
        }
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "database: %s\n", e.what());
        co_return 4;
    }
    std::fprintf(stderr, "the outbox did not empty\n");
    co_return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: outbox_crash_helper <port> <folder> <writes>\n");
        return 64;
    }
    auto task = run(args[1].toUShort(), args[2], args[3].toInt());
    return QCoro::waitFor(task);
}
