// Queues numbered writes and drains them, so that a test can kill it at any moment and start it again.
//   outbox_crash_helper <port> <folder> <writes>
// The database lives in <folder>; after each write is queued, its number is appended to
// <folder>/enqueued.log and printed as "enqueued <n>"; a restart goes on after the last logged write.
// When every write is queued and the outbox is empty it prints "done" and exits with 0.

#include <unistd.h>
#include <QCoreApplication>
#include <QCoroTimer>
#include <QFile>
#include <QTextStream>
#include <QUrl>
#include <cstdio>

#include "core/api/api_client.h"
#include "core/db/app_database.h"
#include "core/db/database_error.h"
#include "core/sync/outbox_repository.h"
#include "core/sync/sync_engine.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_clock.h"

using namespace Qt::StringLiterals;
using namespace zorvi;

namespace {

constexpr int kMaxDrainFlushes = 500;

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
    while (engine->isDraining()) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    }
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
    auto repo = std::make_shared<OutboxRepository>(db, api);
    repo->setOwnerKey(u"user:1"_s);
    // No pass may take a write before it is logged: a write queued but not logged is queued again
    // after a restart (its key replaces the waiting copy), so the copy must never have been sent. The
    // scope is set only while nothing unlogged is queued; a pass ends before its next row once it is unset.
    SyncEngine engine(repo, std::make_shared<test::FakeReachability>(), std::make_shared<test::TestClock>());
    const QString logPath = folder + u"/enqueued.log"_s;

    try {
        for (int n = loggedWrites(logPath); n < writes; ++n) {
            engine.setShellScope(std::nullopt);
            while (engine.isDraining()) {
                co_await QCoro::sleepFor(std::chrono::milliseconds(2));
            }
            auto queued = repo->enqueue(u"crash:"_s + QString::number(n), u"/crash"_s, true,
                                        u"write "_s + QString::number(n), Json{{"n", n}}, u"staff"_s);
            co_await queued;
            if (!logWrite(logPath, n)) {
                std::fprintf(stderr, "cannot write the log\n");
                co_return 3;
            }
            std::printf("enqueued %d\n", n);
            std::fflush(stdout);
            engine.setShellScope(u"staff"_s);
            auto sent = flush(&engine);
            co_await sent;
        }
        engine.setShellScope(u"staff"_s);
        for (int i = 0; i < kMaxDrainFlushes; ++i) {
            auto sent = flush(&engine);
            if (!co_await sent) {
                continue;
            }
            auto pending = repo->pendingCount(u"staff"_s);
            const int left = co_await pending;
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
