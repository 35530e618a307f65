// The system clock's timers and the test clock that the rest of the tests rely on.

#include <QtTest>
#include <memory>

#include "core/platform/system_clock.h"
#include "tests/support/test_clock.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using zorvi::ClockTimer;
using zorvi::test::TestClock;

// Puts the system clock and the test clock through the same two calls, singleShot() and
// createTimer(). The system clock's tests wait in the event loop with generous timeouts. The test
// clock moves only when advance() is called, so its tests can compare order and times exactly.
// Several tests also destroy the owner, the timer or the clock to settle what is left afterwards.
class TstClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void systemSingleShotFiresOnce() {
        zorvi::SystemClock clock;
        QObject context;
        int calls = 0;
        clock.singleShot(1ms, &context, [&calls] { ++calls; });
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 10000);
        QCoreApplication::processEvents();
        // processEvents() does not carry out deleteLater() here, so deferred deletes are sent by
        // hand before the children are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(calls, 1);
        QVERIFY(context.findChildren<ClockTimer*>().isEmpty());
    }

    void systemSingleShotDiesWithItsContext() {
        zorvi::SystemClock clock;
        auto context = std::make_unique<QObject>();
        bool called = false;
        clock.singleShot(0ms, context.get(), [&called] { called = true; });
        // The event loop has not run since the call, so even a delay of zero cannot have fired
        // yet.
        context.reset();
        // A later single-shot on the same clock has fired, so the first one would have too.
        QObject other;
        bool later = false;
        clock.singleShot(1ms, &other, [&later] { later = true; });
        QTRY_VERIFY_WITH_TIMEOUT(later, 10000);
        QVERIFY(!called);
    }

    void systemTimerRepeatsUntilStopped() {
        zorvi::SystemClock clock;
        QObject owner;
        ClockTimer* timer = clock.createTimer(&owner);
        QCOMPARE(timer->parent(), &owner);
        QVERIFY(!timer->isActive());
        int ticks = 0;
        connect(timer, &ClockTimer::timeout, &owner, [&] {
            // Stopping inside the callback holds the count at 3, so the polling below cannot miss
            // it.
            if (++ticks == 3) {
                timer->stop();
            }
        });
        timer->start(1ms);
        QVERIFY(timer->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(ticks, 3, 10000);
        QVERIFY(!timer->isActive());
    }

    void testClockFiresInDueOrderAndMovesNow() {
        const QDateTime start(QDate(2026, 3, 1), QTime(8, 0));
        TestClock clock(start);
        QObject owner;
        QStringList fired;
        clock.singleShot(600s, &owner, [&] { fired << u"600s at "_s + clock.now().toString(u"HH:mm:ss"_s); });
        clock.singleShot(30s, &owner, [&] { fired << u"30s"_s; });
        clock.singleShot(30s, &owner, [&] { fired << u"30s second"_s; });
        ClockTimer* tick = clock.createTimer(&owner);
        connect(tick, &ClockTimer::timeout, &owner,
                [&] { fired << u"tick at "_s + clock.now().toString(u"HH:mm:ss"_s); });
        tick->start(250s);

        // Covers both 30 s shots, in the order they were started, and the ticks at 250 s and 500
        // s. The shot at 600 s and the tick at 750 s are still to come.
        clock.advance(599s);
        QCOMPARE(fired, (QStringList{u"30s"_s, u"30s second"_s, u"tick at 08:04:10"_s, u"tick at 08:08:20"_s}));
        QCOMPARE(clock.now(), start.addSecs(599));
        clock.advance(1s);
        QCOMPARE(fired.last(), u"600s at 08:10:00"_s);
        // Finished single shots no longer count; the repeating timer is the one left.
        QCOMPARE(clock.activeTimerCount(), 1);
    }

    void testClockRunsTimersStartedByCallbacks() {
        TestClock clock;
        QObject owner;
        QList<qint64> firedAt;
        const QDateTime start = clock.now();
        auto elapsed = [&] { return start.msecsTo(clock.now()); };
        // Each callback starts the next one; all fall due within one advance.
        int links = 0;
        // Captured by reference so that it can start itself again, which means it has to outlive
        // the advance() below.
        std::function<void()> chain = [&] {
            firedAt << elapsed();
            if (++links < 4) {
                clock.singleShot(100ms, &owner, chain);
            }
        };
        clock.singleShot(100ms, &owner, chain);
        // Started at zero delay by a callback: fires within the same advance, at that moment.
        clock.singleShot(150ms, &owner, [&] { clock.singleShot(0ms, &owner, [&] { firedAt << -elapsed(); }); });
        clock.advance(1s);
        // The negative entry marks the zero-delay shot. It fires at 150 ms, between two links of
        // the chain, so the clock shows each due moment during a callback and not the end of the
        // advance.
        QCOMPARE(firedAt, (QList<qint64>{100, -150, 200, 300, 400}));
        QCOMPARE(elapsed(), 1000);
    }

    void testClockTimerStopRestartAndDestroy() {
        TestClock clock;
        QObject owner;
        ClockTimer* timer = clock.createTimer(&owner);
        int ticks = 0;
        connect(timer, &ClockTimer::timeout, &owner, [&] { ++ticks; });
        timer->start(10s);
        clock.advance(5s);
        timer->start(10s);  // restarting counts from now
        // This is 14 s after the first start, which would have fired at 10 s. No tick shows that
        // restarting dropped the old due time.
        clock.advance(9s);
        QCOMPARE(ticks, 0);
        clock.advance(1s);
        QCOMPARE(ticks, 1);
        timer->stop();
        clock.advance(1min);
        QCOMPARE(ticks, 1);
        timer->setSingleShot(true);
        timer->start(0ms);
        // Advancing by nothing still fires what is already due.
        clock.advance(0ms);
        QCOMPARE(ticks, 2);
        QVERIFY(!timer->isActive());

        // A timer deleted by its own callback, and one whose owner goes, are simply gone.
        auto* doomed = clock.createTimer(nullptr);
        // The timer goes while its own signal is being delivered, so the clock must not touch it
        // afterwards.
        connect(doomed, &ClockTimer::timeout, doomed, [doomed] { delete doomed; });
        doomed->start(1s);
        auto gone = std::make_unique<QObject>();
        clock.createTimer(gone.get())->start(1s);
        gone.reset();
        clock.advance(3s);
        QCOMPARE(clock.activeTimerCount(), 0);
    }

    void timersOutliveTheirTestClock() {
        QObject owner;
        ClockTimer* timer = nullptr;
        {
            TestClock clock;
            // The timer belongs to owner, so it survives the clock and is merely stopped when the
            // clock goes.
            timer = clock.createTimer(&owner);
            timer->start(1s);
        }
        QVERIFY(!timer->isActive());
        timer->start(1s);  // harmless without its clock
        timer->stop();
    }
};

QTEST_GUILESS_MAIN(TstClock)
#include "tst_clock.moc"
