// The outbox in the provider container: the engine follows the scope and the owner, the counts follow
// the outbox after every flush, and the engine ends with the container.

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "core/api/api_client.h"
#include "core/auth/auth_providers.h"
#include "core/db/app_database.h"
#include "core/db/db_providers.h"
#include "core/platform/platform_providers.h"
#include "core/sync/outbox_repository.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_providers.h"
#include "tests/core/db/db_test_util.h"
#include "tests/support/fake_backend.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_clock.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zorvi;
using zorvi::test::await;
using zorvi::test::FakeBackend;
using zorvi::test::FakeReply;

namespace {

// Supplies the client's token as a free coroutine with no captures, so a suspended call refers to
// nothing in the fixture.
QCoro::Task<std::optional<QString>> fixedToken() {
    co_return std::optional<QString>(u"token-1"_s);
}

QCoro::Task<bool> ignoreSignOut() {
    co_return true;
}

QString writePath(int n) {
    return u"/w/"_s + QString::number(n);
}

// A container whose database, client, network and clock are the test's.
struct Wired {
    // Declaration order matters because members are destroyed in reverse: the backend goes last,
    // after everything that may talk to it, and the temporary folder outlives this struct's hold
    // on the database inside it.
    FakeBackend backend;
    QTemporaryDir dir;
    // The folder path is copied into the lambda, so the database can ask for it without reaching
    // back into this struct.
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>([folder = dir.path()] { return folder; });
    std::shared_ptr<test::FakeReachability> reachability = std::make_shared<test::FakeReachability>();
    std::shared_ptr<test::TestClock> clock = std::make_shared<test::TestClock>();
    std::unique_ptr<ProviderContainer> container;
    Subscription pendingWatch;
    Subscription failedWatch;
    // Weak on purpose: a strong pointer here would keep the client alive, and the destructor's
    // wait for it to expire could never succeed.
    std::weak_ptr<ApiClient> client;

    Wired() {
        if (!backend.start()) {
            qFatal("the fake backend did not start");
        }
        // Any write without a reply of its own succeeds, so tests script only the paths that must
        // fail.
        backend.setFallback(FakeReply::ok());
        auto api = std::make_shared<ApiClient>(backend.baseUrl(), &ignoreSignOut, &fixedToken);
        client = api;
        // The overrides are given at construction, before any provider is read, so nothing can be
        // built on the real database, client, network or clock.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            apiClientProvider.overrideWithValue(api),
            reachabilityProvider.overrideWithValue(std::shared_ptr<Reachability>(reachability)),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)),
        });
        setOwner(u"user:1"_s);
        // Screens keep the counts alive the same way.
        pendingWatch = container->listen(pendingCountProvider, [](const AsyncValue<int>&) {});
        failedWatch = container->listen(failedCountProvider, [](const AsyncValue<int>&) {});
    }

    // A flush still running keeps the client; it must close its connections before the server stops,
    // which otherwise waits for idle connections to time out.
    ~Wired() {
        pendingWatch = {};
        failedWatch = {};
        container.reset();
        // Waits up to ten seconds while events keep running, so that a flush can finish and let go
        // of the client. The result is dropped: a timeout does not fail the test.
        static_cast<void>(QTest::qWaitFor([this] { return client.expired(); }, 10000));
    }

    void setScope(std::optional<QString> scope) { container->read(currentShellScopeProvider.controller())->set(scope); }
    void setOwner(QString owner) { container->read(outboxOwnerProvider.controller())->set(owner); }

    // The row takes the owner set at the moment of the call, so a test must call setOwner first to
    // queue a write for someone else. A failed QVERIFY2 leaves only this helper, not the calling
    // test.
    void enqueue(int n, QString scope = u"staff"_s) {
        const auto result = await(container->read(outboxRepositoryProvider)
                                      ->enqueue({}, writePath(n), true, u"w"_s, Json{{"n", n}}, std::move(scope),
                                                container->read(outboxOwnerProvider)));
        QVERIFY2(result.ok(), qPrintable(result.error));
    }

    // The settled count, or -1 while it is being read.
    int pending() { return settled(container->read(pendingCountProvider)); }
    int failed() { return settled(container->read(failedCountProvider)); }
    // No real count is -1, so a QTRY_COMPARE on the result keeps polling until the provider has
    // settled with a value.
    static int settled(const AsyncValue<int>& value) {
        return value.isSettled() && value.hasValue() ? value.value() : -1;
    }

    QStringList sentPaths() const {
        QStringList paths;
        for (const auto& request : backend.requests()) {
            paths << request.path;
        }
        return paths;
    }
};

}  // namespace

class TstSyncEngineProviders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Points QStandardPaths at its test locations, away from the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void engineFollowsTheScopeAndTheCountsFollowEachFlush() {
        Wired w;
        // The two replies lead to different ends: after the 422 row 1 counts as failed, while the
        // 503 leaves row 2 pending. Row 3 gets the fallback and succeeds.
        w.backend.on("POST", writePath(1), FakeReply::json(422, R"({"success":false,"message":"Bad"})"));
        w.backend.on("POST", writePath(2), FakeReply::json(503, R"({"success":false,"message":"Busy"})"));
        w.enqueue(1);
        w.enqueue(2);
        w.enqueue(3);
        w.enqueue(4, u"parent"_s);

        const std::shared_ptr<SyncEngine> engine = w.container->read(syncEngineProvider);
        QCOMPARE(engine->shellScope(), std::nullopt);
        QTRY_COMPARE(w.pending(), 0);  // no scope, nothing counted
        QCOMPARE(w.failed(), 0);
        QVERIFY(!engine->isTimerRunning());

        w.setScope(u"staff"_s);
        QCOMPARE(engine->shellScope(), std::optional<QString>(u"staff"_s));
        QVERIFY(engine->isTimerRunning());
        // Rows 1, 2 and 3 are sent; row 4 belongs to the parent scope and stays behind. The 503
        // for row 2 does not keep row 3 from going out.
        QTRY_COMPARE(w.backend.requestCount(), 3);
        QTRY_VERIFY(!engine->isDraining());
        QTRY_COMPARE(w.pending(), 1);  // row 2, waiting to be sent again
        QTRY_COMPARE(w.failed(), 1);   // row 1, refused
        QCOMPARE(w.sentPaths(), QStringList({writePath(1), writePath(2), writePath(3)}));

        // A write queued later is counted once a flush has run.
        w.backend.on("POST", writePath(5), FakeReply::json(503, R"({"success":false,"message":"Busy"})"));
        w.enqueue(5);
        // Compared at once, without polling: two staff rows are now waiting, but the count still
        // shows 1 because no flush has run since the write was queued.
        QCOMPARE(w.pending(), 1);
        engine->requestFlush();
        // The three earlier requests plus two make 5. Row 1 was refused and is not sent again.
        QTRY_COMPARE(w.backend.requestCount(), 5);  // row 2 again, then row 5
        QTRY_VERIFY(!engine->isDraining());
        QTRY_COMPARE(w.pending(), 2);

        w.setScope(u"parent"_s);
        // Row 4 is the sixth request and succeeds. The failed count drops to 0 because row 1
        // belongs to staff, not because it was resolved.
        QTRY_COMPARE(w.backend.requestCount(), 6);
        QTRY_VERIFY(!engine->isDraining());
        QTRY_COMPARE(w.pending(), 0);
        QTRY_COMPARE(w.failed(), 0);

        w.setScope(std::nullopt);
        QCOMPARE(engine->shellScope(), std::nullopt);
        QVERIFY(!engine->isTimerRunning());
        QTRY_COMPARE(w.pending(), 0);
    }

    // Here the scope is set before the engine is first read, so there is no later scope change to
    // start the flush.
    void engineMadeAfterTheScopeWasSetTakesItAtOnce() {
        Wired w;
        w.enqueue(1);
        w.setScope(u"staff"_s);
        const std::shared_ptr<SyncEngine> engine = w.container->read(syncEngineProvider);
        QTRY_COMPARE(engine->shellScope(), std::optional<QString>(u"staff"_s));
        QTRY_COMPARE(w.backend.requestCount(), 1);
        QTRY_COMPARE(w.pending(), 0);
    }

    void onlyTheOwnersRowsAreCountedAndSent() {
        Wired w;
        // Every write is answered 503, so sent rows stay pending and each count equals the number
        // of rows that owner queued.
        w.backend.on("POST", u"/w/*"_s, FakeReply::json(503, R"({"success":false,"message":"Busy"})"));
        w.setOwner(u"user:1"_s);
        w.enqueue(1);
        w.enqueue(2);
        w.setOwner(u"student:9"_s);
        w.enqueue(3);

        // The first owner is restored before the engine exists, so its first flush sees rows 1 and
        // 2 but not row 3.
        w.setOwner(u"user:1"_s);
        const std::shared_ptr<SyncEngine> engine = w.container->read(syncEngineProvider);
        w.setScope(u"staff"_s);
        QTRY_COMPARE(w.backend.requestCount(), 2);
        QTRY_COMPARE(w.pending(), 2);
        QCOMPARE(w.sentPaths(), QStringList({writePath(1), writePath(2)}));

        // Another person signs in: their rows are counted and sent at once, the first person's are not.
        w.setOwner(u"student:9"_s);
        // The scope stays at staff, so the change of owner alone brings the third request.
        QTRY_COMPARE(w.backend.requestCount(), 3);
        QCOMPARE(w.sentPaths().last(), writePath(3));
        QTRY_COMPARE(w.pending(), 1);

        // Signed out: nobody's rows.
        w.setOwner(QString());
        QTRY_COMPARE(w.pending(), 0);
    }

    void engineEndsWithTheContainer() {
        Wired w;
        // The test's own pointer keeps the engine object alive past the container, so its state
        // can still be inspected after disposal.
        const std::shared_ptr<SyncEngine> engine = w.container->read(syncEngineProvider);
        w.setScope(u"staff"_s);
        QVERIFY(engine->isTimerRunning());
        // The watches are released before the container, in the same order as in the destructor,
        // which later repeats these steps harmlessly on empty members.
        w.pendingWatch = {};
        w.failedWatch = {};
        w.container.reset();
        QVERIFY(engine->isDisposed());
        QVERIFY(!engine->isTimerRunning());
        // A direct request, a network change and a minute on the clock are tried in turn, then
        // pending events are run before the requests are counted.
        engine->requestFlush();
        w.reachability->setConnectionKinds({ConnectionKind::Wifi});
        w.clock->advance(60s);
        QCoreApplication::processEvents();
        QCOMPARE(w.backend.requestCount(), 0);
    }
};

// Runs the tests under a QCoreApplication, which gives the polling and the coroutines an event
// loop without needing a display.
QTEST_GUILESS_MAIN(TstSyncEngineProviders)
#include "tst_sync_engine_providers.moc"
