// Writes survive the program being killed: a helper program queues and sends numbered writes to a
// server that applies each idempotency key once; it is killed at chosen moments (before the server
// applies a write, after it applied one but before the reply, right after a write was queued) and
// started again, and in the end every write reached the server exactly once.

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <mutex>
#include <random>
#include <thread>

#include "core/db/app_database.h"
#include "nlohmann/json.hpp"
#include "tests/core/db/db_test_util.h"
#include "tests/support/fake_backend.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using zorvi::test::FakeBackend;
using zorvi::test::FakeReply;
using zorvi::test::RecordedRequest;

namespace {

constexpr int kWrites = 24;
constexpr int kRounds = 12;
constexpr unsigned kSeed = 20261214;
constexpr int kHelperTimeoutMs = 60'000;

enum class KillAt { BeforeApply, AfterApply, AfterQueued };

// The server: applies each "Idempotency-Key" once (a replay is answered as a success without being
// applied again), answers some first sends with 503, and kills the helper at the planned request.
struct Server {
    std::mutex mutex;
    std::mt19937 random{kSeed};
    QHash<QByteArray, int> applied;  // key -> write number
    QList<int> appliedWrites;
    int replays = 0;
    int requests = 0;
    std::optional<KillAt> plan;
    int planAt = 0;
    std::atomic<qint64> helperPid{0};

    FakeReply handle(const RecordedRequest& request) {
        std::lock_guard lock(mutex);
        ++requests;
        const bool planned = plan && plan != KillAt::AfterQueued && requests == planAt;
        if (planned && plan == KillAt::BeforeApply) {
            kill();
            return FakeReply::json(503, R"({"success":false,"message":"Gone"})");
        }
        const QByteArray key = request.header("idempotency-key");
        if (applied.contains(key)) {
            ++replays;
        } else {
            if (!planned && std::uniform_int_distribution<int>(0, 9)(random) < 2) {
                return FakeReply::json(503, R"({"success":false,"message":"Busy"})");
            }
            const auto body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
            const int n = body.is_object() && body.contains("n") ? body["n"].get<int>() : -1;
            applied.insert(key, n);
            appliedWrites << n;
        }
        if (planned) {
            kill();  // applied, but the reply never arrives
        }
        return FakeReply::ok();
    }

    void kill() {
        plan.reset();
        // The test stores the id right after the start; a request cannot come much sooner.
        for (int i = 0; i < 5000 && helperPid.load() == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (const qint64 pid = helperPid.load(); pid > 0) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
    }
};

QString helperPath() {
    return QCoreApplication::applicationDirPath() + u"/outbox_crash_helper"_s;
}

}  // namespace

class TstOutboxCrashSafety : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(QFile::exists(helperPath()), qPrintable(helperPath()));
    }

    void everyWriteReachesTheServerExactlyOnceDespiteKills() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        auto server = std::make_shared<Server>();
        FakeBackend backend;
        backend.on("POST", u"/crash"_s, [server](const RecordedRequest& request) { return server->handle(request); });
        QVERIFY(backend.start());

        std::mt19937 random(kSeed);
        int killed = 0;
        int killedAfterApply = 0;
        bool finished = false;
        for (int round = 0; round <= kRounds && !finished; ++round) {
            const bool last = round == kRounds;
            std::optional<KillAt> plan;
            int planAt = 0;
            if (!last) {
                plan = static_cast<KillAt>(std::uniform_int_distribution<int>(0, 2)(random));
                planAt = std::uniform_int_distribution<int>(1, 4)(random);
            }
            {
                std::lock_guard lock(server->mutex);
                server->plan = plan;
                server->planAt = planAt;
                server->requests = 0;
                server->helperPid = 0;
            }

            QProcess helper;
            int queuedLines = 0;
            QByteArray output;
            connect(&helper, &QProcess::readyReadStandardOutput, &helper, [&] {
                while (helper.canReadLine()) {
                    const QByteArray line = helper.readLine();
                    output += line;
                    if (line.startsWith("enqueued ") && plan == KillAt::AfterQueued && ++queuedLines == planAt) {
                        helper.kill();
                    }
                }
            });
            helper.setProcessChannelMode(QProcess::SeparateChannels);
            helper.start(helperPath(), {QString::number(backend.port()), folder.path(), QString::number(kWrites)});
            QVERIFY(helper.waitForStarted());
            server->helperPid = helper.processId();
            QTRY_VERIFY_WITH_TIMEOUT(helper.state() == QProcess::NotRunning, kHelperTimeoutMs);
            output += helper.readAllStandardOutput();

            if (helper.exitStatus() == QProcess::CrashExit) {
                ++killed;
                std::lock_guard lock(server->mutex);
                if (plan == KillAt::AfterApply && !server->plan) {
                    ++killedAfterApply;
                }
            } else {
                QVERIFY2(helper.exitCode() == 0, helper.readAllStandardError().constData());
                QVERIFY(output.contains("done\n"));
                finished = true;
            }
            QVERIFY2(!last || finished, "the last run, not killed, did not finish");
        }

        QVERIFY(killed >= kRounds / 2);
        std::lock_guard lock(server->mutex);
        QList<int> writes = server->appliedWrites;
        std::sort(writes.begin(), writes.end());
        QList<int> expected;
        for (int n = 0; n < kWrites; ++n) {
            expected << n;
        }
        QStringList appliedText;
        for (const int n : std::as_const(writes)) {
            appliedText << QString::number(n);
        }
        QVERIFY2(writes == expected, qPrintable(u"applied: "_s + appliedText.join(u' ')));
        // Each write killed after it was applied was sent again with its key and not applied twice.
        QVERIFY(server->replays >= killedAfterApply);
        QVERIFY(killedAfterApply > 0);

        QFile log(folder.filePath(u"enqueued.log"_s));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll().count('\n'), kWrites);

        // Nothing is left behind in the outbox.
        AppDatabase db([path = folder.path()] { return path; });
        const auto left = test::await(db.run<int>([](DbConnection& c) {
            SQLite::Statement count = c.prepare(u"SELECT COUNT(*) FROM outbox_entries"_s);
            return count.executeStep() ? count.getColumn(0).getInt() : -1;
        }));
        QVERIFY2(left.ok(), qPrintable(left.error));
        QCOMPARE(*left.value, 0);
    }
};

QTEST_GUILESS_MAIN(TstOutboxCrashSafety)
#include "tst_outbox_crash_safety.moc"
