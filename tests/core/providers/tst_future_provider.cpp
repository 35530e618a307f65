// Asynchronous providers: AsyncValue states, stale results, errors, refresh and tasks that outlive their provider.

#include <QCoreApplication>
#include <QTest>

#include <coroutine>
#include <deque>

#include "core/providers/provider_container.h"

namespace zorvi {
namespace {

using namespace Qt::StringLiterals;

// A server whose replies the test hands out one call at a time.
struct Call {
    QString what;
    // Value and error both empty means the call is still pending; settle() fills exactly one of
    // them, through reply() or fail().
    std::optional<int> value;
    std::optional<QString> error;
    // Null until a coroutine suspends on this call, and null again once settle() has taken the
    // handle.
    std::coroutine_handle<> waiter;
    bool done() const { return value || error; }
};

// Holds a share of the call, so the suspended coroutine keeps it alive even after the server's
// list is gone.
struct CallAwaiter {
    std::shared_ptr<Call> call;
    // A call answered before it is awaited must not suspend: settle() has already run for it, so
    // nothing would resume the coroutine.
    bool await_ready() const noexcept { return call->done(); }
    // There is one slot for a waiter, which is enough because fetch() makes a new Call for each
    // coroutine.
    void await_suspend(std::coroutine_handle<> h) noexcept { call->waiter = h; }
    void await_resume() const noexcept {}
};

// The shared pointer is taken by value so that it is stored in the coroutine frame. A QCoro task
// starts running at once, so the waiter is registered before fetch() returns.
QCoro::Task<int> awaitCall(std::shared_ptr<Call> call) {
    CallAwaiter awaiter{call};  // named: GCC 12 destroys a temporary awaiter twice
    co_await awaiter;
    // The error has to be tested first, since a failed call has no value to dereference. The
    // exception travels through the task and comes out at the provider's co_await.
    if (call->error) {
        throw std::runtime_error(call->error->toStdString());
    }
    co_return *call->value;
}

class FakeServer {
public:
    // Coroutines still suspended are resumed with an error so that they can finish and release
    // their frames. The destructor body runs before m_calls is destroyed, so settle() can still
    // use the list.
    ~FakeServer() { failAll(u"server gone"_s); }

    // An ordinary function, not a coroutine: the call is in the list before anything is awaited.
    // Its position there is the index that reply() and fail() take.
    QCoro::Task<int> fetch(QString what) {
        auto call = std::make_shared<Call>();
        call->what = std::move(what);
        m_calls.push_back(call);
        return awaitCall(call);
    }
    int callCount() const { return int(m_calls.size()); }
    // Answered calls stay in the list, so indexes never shift and the pending ones have to be
    // counted.
    int pending() const {
        return int(std::count_if(m_calls.begin(), m_calls.end(), [](const auto& c) { return !c->done(); }));
    }
    // Answers call i (in the order made).
    void reply(int i, int value) { settle(i, value, {}); }
    void fail(int i, const QString& message) { settle(i, {}, message); }
    void failAll(const QString& message) {
        // Loops by index and reads the size again each time, because a resumed coroutine may call
        // fetch() and grow the vector, which would invalidate iterators.
        for (int i = 0; i < int(m_calls.size()); ++i) {
            if (!m_calls[size_t(i)]->done()) {
                fail(i, message);
            }
        }
    }

private:
    // The outcome is stored before the coroutine is resumed, as the coroutine reads it inside
    // resume(). at() throws for an index that was never fetched, so a load that did not start
    // shows up as a test failure.
    void settle(int i, std::optional<int> value, std::optional<QString> error) {
        auto call = m_calls.at(size_t(i));
        call->value = value;
        call->error = error;
        // The handle is cleared before it is used, so one suspension is resumed once. resume()
        // runs the coroutine inside this call, which is why tests can check the provider right
        // after a reply.
        if (auto h = std::exchange(call->waiter, {})) {
            h.resume();
        }
    }
    std::vector<std::shared_ptr<Call>> m_calls;
};

// Each container builds its own server, and a test that reads this provider gets the same instance
// the loads fetch from.
inline const auto serverProvider =
    Provider<std::shared_ptr<FakeServer>>([](Ref&) { return std::make_shared<FakeServer>(); });
inline const auto bonusProvider = StateProvider<int>(0);
inline const auto tokenProvider = StateProvider<QString>(u"t1"_s);

// Uses its Ref again after the reply: a stale run must fail there, not touch freed memory.
QCoro::Task<int> loadScore(Ref& ref) {
    // Both dependencies are watched before the first co_await. The token's value is not used: it
    // is watched so that changing it starts the load again.
    auto server = ref.watch(serverProvider);
    ref.watch(tokenProvider);
    const int score = co_await server->fetch(u"score"_s);
    // The bonus is read, not watched, so changing it does not start a new load. It is 0 by
    // default, so a reply of 40 gives a score of 40.
    co_return score + ref.read(bonusProvider);
}
inline const auto scoreProvider = FutureProvider<int>(&loadScore);

// Takes its Ref by value where loadScore takes a reference, so both forms of factory are
// exercised. It does not use the Ref after the reply, so a stale run simply returns a result.
QCoro::Task<int> loadRank(Ref ref, QString subject) {
    auto server = ref.watch(serverProvider);
    co_return co_await server->fetch(subject);
}
inline const auto rankProvider = FutureProviderFamily<int, QString>(&loadRank, Lifetime::AutoDispose);

// Derived while the score recomputes: keeps following the last settled value.
inline const auto gradeProvider = Provider<QString>([](Ref& ref) {
    const AsyncValue<int> score = ref.watch(scoreProvider);
    // An error counts only when there is no value. With a value, 50 is the lowest pass: 60 gives
    // "pass" and 30 gives "fail".
    if (!score.hasValue()) {
        return score.hasError() ? u"none"_s : u"loading"_s;
    }
    return score.value() >= 50 ? u"pass"_s : u"fail"_s;
});

// Counts the starts of loadLabel, including runs that later fail. It is global and outlives the
// containers, so init() resets it.
int gLabelRuns = 0;
QCoro::Task<QString> loadLabel(Ref& ref) {
    ++gLabelRuns;
    // Waits for the score and also depends on it. If the score fails, the exception leaves through
    // this co_await and becomes the label's own error.
    const int score = co_await ref.watchFuture(scoreProvider);
    co_return u"score %1"_s.arg(score);
}
inline const auto labelProvider = FutureProvider<QString>(&loadLabel);

void processTurn() {
    QCoreApplication::processEvents();
}

}  // namespace

class TestFutureProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { gLabelRuns = 0; }

    void loadsThenSettles() {
        ProviderContainer container;
        auto server = container.read(serverProvider);
        QList<AsyncValue<int>> seen;
        auto sub = container.listen(scoreProvider, [&seen](const AsyncValue<int>& next) { seen << next; });
        const auto loading = container.read(scoreProvider);
        QVERIFY(loading.isLoading());
        QVERIFY(!loading.hasValue());
        QVERIFY(!loading.isRefreshing());
        // The provider has been both listened to and read, yet one load serves both.
        QCOMPARE(server->pending(), 1);

        server->reply(0, 40);
        QCOMPARE(container.read(scoreProvider), AsyncValue<int>::data(40));
        // The listener was added without asking for the current value, so the loading state is not
        // in the list.
        QCOMPARE(seen, QList<AsyncValue<int>>{AsyncValue<int>::data(40)});
        QCOMPARE(container.read(gradeProvider), u"fail"_s);
        QCOMPARE(server->callCount(), 1);  // cached
    }

    void refreshKeepsPreviousValue() {
        ProviderContainer container;
        auto server = container.read(serverProvider);
        QList<QString> grades;
        // The last argument delivers the current value at once, which is why "loading" is the
        // first entry.
        auto sub = container.listen(
            gradeProvider, [&grades](const QString& next) { grades << next; }, true);
        server->reply(0, 60);
        QTRY_COMPARE(grades, (QList<QString>{u"loading"_s, u"pass"_s}));

        container.invalidate(scoreProvider);
        // This read starts the second run, which becomes call 1. The state is loading again but
        // still carries the 60.
        const auto refreshing = container.read(scoreProvider);
        QVERIFY(refreshing.isLoading());
        QVERIFY(refreshing.isRefreshing());
        // Invalidated by hand, the load runs again with the same inputs, so it is a refresh and
        // not a reload.
        QVERIFY(!refreshing.isReloading());
        QCOMPARE(refreshing.valueOrPrevious(), std::optional<int>(60));
        processTurn();
        QCOMPARE(grades.size(), 2);  // the grade did not fall back to "loading"

        server->reply(1, 30);
        QCOMPARE(container.read(scoreProvider), AsyncValue<int>::data(30));
        QTRY_COMPARE(grades, (QList<QString>{u"loading"_s, u"pass"_s, u"fail"_s}));

        // A change of something it watches is a reload: the carried value belongs to other inputs.
        container.read(tokenProvider.controller())->set(u"t2"_s);
        // loadScore watches the token, so this read starts call 2 and the carried value is the 30
        // from call 1.
        const auto reloading = container.read(scoreProvider);
        QVERIFY(reloading.isRefreshing());
        QVERIFY(reloading.isReloading());
        server->reply(2, 31);
        QCOMPARE(container.read(scoreProvider), AsyncValue<int>::data(31));
    }

    void staleResultIsDropped_data() {
        QTest::addColumn<bool>("oldAnswersFirst");
        QTest::newRow("old reply first") << true;
        QTest::newRow("old reply last") << false;
    }
    void staleResultIsDropped() {
        QFETCH(bool, oldAnswersFirst);
        ProviderContainer container;
        auto server = container.read(serverProvider);
        auto sub = container.listen(scoreProvider, [](const AsyncValue<int>&) {});
        container.invalidate(scoreProvider);
        container.read(scoreProvider);  // a second run starts while the first is in flight
        QCOMPARE(server->pending(), 2);

        if (oldAnswersFirst) {
            server->reply(0, 10);
            // Run 0 was replaced by the invalidation, so its 10 must not end the loading state of
            // run 1.
            QVERIFY(container.read(scoreProvider).isLoading());
            server->reply(1, 20);
        } else {
            // The current run settles first here, and the late 10 must not overwrite its 20.
            server->reply(1, 20);
            server->reply(0, 10);
        }
        QCOMPARE(container.read(scoreProvider), AsyncValue<int>::data(20));
    }

    void staleRunOutlivingItsProvider_data() {
        QTest::addColumn<QString>("ending");
        QTest::newRow("rebuilt") << u"rebuilt"_s;
        QTest::newRow("auto-disposed") << u"auto-disposed"_s;
        QTest::newRow("container destroyed") << u"container destroyed"_s;
    }
    void staleRunOutlivingItsProvider() {
        QFETCH(QString, ending);
        // The server is kept by the test so that it can answer after the container is gone.
        auto server = std::make_shared<FakeServer>();
        auto container = std::make_unique<ProviderContainer>(
            std::initializer_list<Override>{serverProvider.overrideWithValue(server)});
        {
            // Listening starts the loads, so call 0 is the score and call 1 the rank. Both
            // subscriptions end with this block, before the other two endings are played out.
            auto sub = container->listen(scoreProvider, [](const AsyncValue<int>&) {});
            auto rankSub = container->listen(rankProvider(u"maths"_s), [](const AsyncValue<int>&) {});
            QCOMPARE(server->pending(), 2);
            // This has to happen while the listeners exist: they make the invalidated providers
            // run again on the next turn without a read. The new runs are calls 2 and 3, which
            // makes four pending.
            if (ending == u"rebuilt"_s) {
                container->invalidate(scoreProvider);
                container->invalidate(rankProvider);
                processTurn();
                QCOMPARE(server->pending(), 4);
            }
        }
        if (ending == u"auto-disposed"_s) {
            processTurn();
            QVERIFY(!container->exists(rankProvider(u"maths"_s)));
        } else if (ending == u"container destroyed"_s) {
            container.reset();
        }
        // The stale runs resume: their Ref throws, their results go nowhere.
        server->reply(0, 1);
        server->reply(1, 2);
        if (ending == u"rebuilt"_s) {
            // The answer to call 0 belongs to the old run, so the new one keeps loading until call
            // 2 is answered.
            QVERIFY(container->read(scoreProvider).isLoading());
            server->reply(2, 3);
            QCOMPARE(container->read(scoreProvider), AsyncValue<int>::data(3));
        }
        // In the rebuilt case call 3, the second rank load, is still open; in the other two
        // nothing is left to fail.
        server->failAll(u"done"_s);
    }

    void errorIsKeptLikeAValue() {
        ProviderContainer container;
        auto server = container.read(serverProvider);
        auto sub = container.listen(scoreProvider, [](const AsyncValue<int>&) {});
        server->fail(0, u"Could not load scores."_s);
        const auto failed = container.read(scoreProvider);
        QVERIFY(failed.hasError());
        QVERIFY(!failed.isLoading());
        QCOMPARE(failed.error(), u"Could not load scores."_s);
        processTurn();
        QCOMPARE(container.read(gradeProvider), u"none"_s);
        // Reading a failed provider returns the stored error and does not try again; it takes an
        // invalidation to make call 1.
        QCOMPARE(server->callCount(), 1);

        container.invalidate(scoreProvider);
        const auto retrying = container.read(scoreProvider);
        QVERIFY(retrying.isRefreshing());
        // While the retry is in flight the old error is carried along, just as an old value would
        // be.
        QCOMPARE(retrying.error(), u"Could not load scores."_s);
        server->reply(1, 70);
        QCOMPARE(container.read(scoreProvider), AsyncValue<int>::data(70));
    }

    void refreshWaitsForTheNewValue() {
        ProviderContainer container;
        auto server = container.read(serverProvider);
        container.read(scoreProvider);
        server->reply(0, 1);

        // The refresh starts its run straight away as call 1. Its task stays unfinished until that
        // call is answered, even though the old value 1 is available.
        auto task = container.refresh(scoreProvider);
        QVERIFY(!task.isReady());
        QVERIFY(container.read(scoreProvider).isRefreshing());
        server->reply(1, 2);
        const AsyncValue<int> result = QCoro::waitFor(task);
        QCOMPARE(result, AsyncValue<int>::data(2));
    }

    void refreshAllWaitsForAll() {
        ProviderContainer container;
        auto server = container.read(serverProvider);
        // The listener comes before the score is read, so the rank is call 0 and the score call 1.
        auto rankSub = container.listen(rankProvider(u"maths"_s), [](const AsyncValue<int>&) {});
        container.read(scoreProvider);
        server->reply(0, 5);
        server->reply(1, 9);

        // Starts three loads in argument order: score is call 2, maths 3 and english 4. English
        // was not loaded before, so this is its first run.
        auto all = container.refreshAll(scoreProvider, rankProvider(u"maths"_s), rankProvider(u"english"_s));
        QCOMPARE(server->pending(), 3);
        // A failure also counts as settled. It does not come out of waitFor() below, but is found
        // in the provider's own state.
        server->fail(3, u"no rank"_s);
        server->reply(2, 6);
        QVERIFY(!all.isReady());
        server->reply(4, 3);
        QCoro::waitFor(all);
        QCOMPARE(container.read(scoreProvider), AsyncValue<int>::data(6));
        QCOMPARE(container.read(rankProvider(u"maths"_s)).error(), u"no rank"_s);
        QCOMPARE(container.read(rankProvider(u"english"_s)), AsyncValue<int>::data(3));
    }

    void refreshOfUnwatchedAutoDisposeSettles() {
        ProviderContainer container;
        auto server = container.read(serverProvider);
        auto task = container.refresh(rankProvider(u"art"_s));
        processTurn();  // a pending refresh keeps it alive
        QVERIFY(container.exists(rankProvider(u"art"_s)));
        server->reply(0, 4);
        QCOMPARE(QCoro::waitFor(task), AsyncValue<int>::data(4));
        // With the refresh finished and no listener, nothing holds the provider any longer and it
        // goes on a later turn.
        QTRY_VERIFY(!container.exists(rankProvider(u"art"_s)));
    }

    void watchFutureFollowsSettledResults() {
        ProviderContainer container;
        auto server = container.read(serverProvider);
        QList<AsyncValue<QString>> labels;
        auto sub = container.listen(labelProvider, [&labels](const AsyncValue<QString>& next) { labels << next; });
        QVERIFY(container.read(labelProvider).isLoading());
        server->reply(0, 12);
        QTRY_COMPARE(container.read(labelProvider), AsyncValue<QString>::data(u"score 12"_s));
        QCOMPARE(gLabelRuns, 1);

        // The score recomputes to the same result: the label stays as it is.
        container.invalidate(scoreProvider);
        // The label is listened to, so a turn of the event loop is enough to start the score's new
        // load as call 1.
        processTurn();
        server->reply(1, 12);
        processTurn();
        QCOMPARE(gLabelRuns, 1);
        QCOMPARE(container.read(labelProvider), AsyncValue<QString>::data(u"score 12"_s));

        // A different result, then a failure, reach the label.
        container.invalidate(scoreProvider);
        processTurn();
        server->reply(2, 13);
        QTRY_COMPARE(container.read(labelProvider), AsyncValue<QString>::data(u"score 13"_s));
        container.invalidate(scoreProvider);
        processTurn();
        server->fail(3, u"offline"_s);
        QTRY_VERIFY(container.read(labelProvider).hasError());
        QCOMPARE(container.read(labelProvider).error(), u"offline"_s);
        // One run for 12, one for 13 and one for the failure, although the score was loaded four
        // times.
        QCOMPARE(gLabelRuns, 3);
    }

    void overridesOfAsyncProviders() {
        ProviderContainer container({
            scoreProvider.overrideWithValue(55),
            rankProvider(u"maths"_s).overrideWith([](Ref&) { return readyTask(1); }),
            rankProvider.overrideWith([](Ref&, QString subject) { return readyTask(int(subject.size())); }),
        });
        QCOMPARE(container.read(scoreProvider), AsyncValue<int>::data(55));
        QCOMPARE(container.read(gradeProvider), u"pass"_s);
        // The override of a single member wins over the one for the whole family, which would have
        // given 5, the length of "maths". "english" has no override of its own and gets 7.
        QCOMPARE(container.read(rankProvider(u"maths"_s)), AsyncValue<int>::data(1));
        QCOMPARE(container.read(rankProvider(u"english"_s)), AsyncValue<int>::data(7));
        QCOMPARE(QCoro::waitFor(container.readFuture(scoreProvider)), 55);
        // The overrides replace the loads completely, so no request reaches the server.
        QCOMPARE(container.read(serverProvider)->callCount(), 0);
    }
};

}  // namespace zorvi

QTEST_GUILESS_MAIN(zorvi::TestFutureProvider)
#include "tst_future_provider.moc"
