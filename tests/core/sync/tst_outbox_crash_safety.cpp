// Writes survive the program being killed: a helper program queues numbered writes while its sync engine drains
// them to a server that applies each write once; it is killed at random moments (before the server applies a
// request, after it applied one but before the reply, right after a write was queued, or a few milliseconds after
// it started: while it opens, queues, sends or records) and started again, and in the end every write reached the
// server exactly once and the outbox is empty. The moments come from a fixed seed.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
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

constexpr int kWrites = 400;
constexpr int kMaxRounds = 150;
constexpr int kMinKills = 15;  // usually twice as many or more within the budget
// Once this has passed and the run has been killed often enough, rounds are no longer killed, so that a slow
// or busy machine still ends in reasonable time.
constexpr qint64 kKillingBudgetMs = 25'000;
constexpr unsigned kSeed = 20261214;
constexpr int kHelperTimeoutMs = 60'000;

enum class KillAt { BeforeApply, AfterApply, AfterQueued, AfterDelay };
constexpr int kKillKinds = 4;

// The server: applies each write once, by the id its body carries (a repeat is answered as a success),
// answers some requests with 503, and kills the helper at the planned request.
struct Server {
    std::mutex mutex;
    std::mt19937 random{kSeed};
    QHash<std::string, int> applied;          // body id -> write number
    QHash<QByteArray, QByteArray> bodyOfKey;  // Idempotency-Key -> the body it first came with
    QList<int> appliedWrites;
    int replays = 0;
    int requests = 0;
    bool changedBody = false;
    std::optional<KillAt> plan;
    int planAt = 0;
    std::atomic<qint64> helperPid{0};

    FakeReply handle(const RecordedRequest& request) {
        std::lock_guard lock(mutex);
        ++requests;
        const bool planned = (plan == KillAt::BeforeApply || plan == KillAt::AfterApply) && requests == planAt;
        if (planned && plan == KillAt::BeforeApply) {
            kill();
            return FakeReply::json(503, R"({"success":false,"message":"Gone"})");
        }
        const QByteArray key = request.header("idempotency-key");
        const auto known = bodyOfKey.constFind(key);
        if (known == bodyOfKey.cend()) {
            bodyOfKey.insert(key, request.body);
        } else if (*known != request.body) {
            changedBody = true;  // one row, one write: a key never comes with another body
        }
        const auto body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
        const std::string id = body.is_object() ? body.value("client_request_id", "") : "";
        if (applied.contains(id)) {
            ++replays;
        } else {
            if (!planned && std::uniform_int_distribution<int>(0, 9)(random) < 2) {
                return FakeReply::json(503, R"({"success":false,"message":"Busy"})");
            }
            const int n = body.is_object() ? body.value("n", -1) : -1;
            applied.insert(id, n);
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
        QList<int> killsOfKind(kKillKinds, 0);
        bool finished = false;
        QElapsedTimer elapsed;
        elapsed.start();
        for (int round = 0; round < kMaxRounds && !finished; ++round) {
            // The last rounds are not killed, so the run ends.
            const bool spare = round >= kMaxRounds - 2 || (killed >= kMinKills && elapsed.hasExpired(kKillingBudgetMs));
            std::optional<KillAt> plan;
            int planAt = 0;
            if (!spare) {
                plan = static_cast<KillAt>(std::uniform_int_distribution<int>(0, kKillKinds - 1)(random));
                // AfterDelay: milliseconds after the helper reported it started.
                planAt = plan == KillAt::AfterDelay ? std::uniform_int_distribution<int>(0, 40)(random)
                                                    : std::uniform_int_distribution<int>(1, 10)(random);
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
                    } else if (line == "ready\n" && plan == KillAt::AfterDelay) {
                        QTimer::singleShot(planAt, &helper, [&helper] { helper.kill(); });
                    }
                }
            });
            helper.setProcessChannelMode(QProcess::SeparateChannels);
            // Woken by the end itself: a polling wait would add its interval to every round.
            QSignalSpy ended(&helper, &QProcess::finished);
            helper.start(helperPath(), {QString::number(backend.port()), folder.path(), QString::number(kWrites)});
            QVERIFY(helper.waitForStarted());
            server->helperPid = helper.processId();
            QVERIFY(helper.state() == QProcess::NotRunning || ended.wait(kHelperTimeoutMs));
            output += helper.readAllStandardOutput();

            if (helper.exitStatus() == QProcess::CrashExit) {
                ++killed;
                ++killsOfKind[static_cast<int>(*plan)];
                std::lock_guard lock(server->mutex);
                if (plan == KillAt::AfterApply && !server->plan) {
                    ++killedAfterApply;
                }
            } else {
                QVERIFY2(helper.exitCode() == 0, helper.readAllStandardError().constData());
                QVERIFY(output.contains("done\n"));
                finished = true;
            }
        }
        QVERIFY2(finished, "the runs that were not killed did not finish");
        qInfo("killed %d times in %lld ms, %d of them after the server applied a write", killed, elapsed.elapsed(),
              killedAfterApply);

        QVERIFY2(killed >= kMinKills, qPrintable(u"killed "_s + QString::number(killed)));
        for (int kind = 0; kind < kKillKinds; ++kind) {
            QVERIFY2(killsOfKind[kind] > 0, qPrintable(u"no kill of kind "_s + QString::number(kind)));
        }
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
        QVERIFY(!server->changedBody);
        // Each write killed after it was applied was sent again and not applied twice.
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
