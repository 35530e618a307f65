// The inactivity rules driven by the test clock: warning, countdown, sign-out, saves, lifecycle.

#include <qcorotask.h>
#include <QtTest>

#include "core/auth/inactivity_guard_model.h"
#include "tests/support/test_clock.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using zorvi::AppLifecycle;
using zorvi::AppMode;
using zorvi::InactivityGuardModel;
using zorvi::test::TestClock;

namespace {

// QCoro tasks start running when they are called and this body never suspends, so the time is
// already in the list when the call returns. Tests can therefore check the saves straight after
// the event, without an event loop.
QCoro::Task<> recordSave(QList<QDateTime>* saves, QDateTime time) {
    saves->append(time);
    co_return;
}

// The unreachable co_return is what makes this a coroutine. It puts the exception inside the
// returned task; without it this would be a plain function that throws straight at its caller.
QCoro::Task<> failingSave(QDateTime) {
    throw std::runtime_error("store unavailable");
    co_return;
}

// Must stay where it was built: the hooks capture this and the model is given the clock member, so
// a copied or moved fixture would leave the model pointing at the old one.
struct Fixture {
    TestClock clock;
    QList<QDateTime> saves;
    QStringList calls;  // "close", "signOut" in order
    // How many of the coming sign-out attempts still fail; each failed attempt takes one off.
    int signOutFailures = 0;
    // Declared last so that the clock, the lists and the counter exist before the model is built,
    // and outlive it on destruction.
    InactivityGuardModel model{clock, hooks()};

    InactivityGuardModel::Hooks hooks() {
        return {
            [this](QDateTime t) { return recordSave(&saves, t); },
            [this] { calls.append(u"close"_s); },
            [this]() -> QCoro::Task<bool> { return signOut(this); },
        };
    }
    // Records the call before deciding the result, so failed attempts are counted too. With
    // signOutFailures at 1, the first attempt returns false and the second true.
    static QCoro::Task<bool> signOut(Fixture* f) {
        f->calls.append(u"signOut"_s);
        if (f->signOutFailures > 0) {
            --f->signOutFailures;
            co_return false;
        }
        co_return true;
    }
    void advance(std::chrono::milliseconds by) { clock.advance(by); }
};

}  // namespace

// Each test builds its own guard and moves time by hand, so ten minutes of inactivity pass at
// once. The figures checked are a 600 s limit and a warning from 570 s.
class TstInactivityGuardModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsOnlyForAdultSessions_data() {
        QTest::addColumn<AppMode>("mode");
        QTest::addColumn<bool>("running");
        QTest::newRow("none") << AppMode::None << false;
        QTest::newRow("loading") << AppMode::Loading << false;
        QTest::newRow("student") << AppMode::Student << false;
        QTest::newRow("must change password") << AppMode::MustChangePassword << true;
        QTest::newRow("adult") << AppMode::Adult << true;
    }
    void runsOnlyForAdultSessions() {
        QFETCH(AppMode, mode);
        QFETCH(bool, running);
        Fixture f;
        f.model.setMode(mode);
        QCOMPARE(f.model.isRunning(), running);
        // 700 s is past the limit, so a running guard has signed out and hidden its warning again,
        // while the other modes have done nothing.
        f.advance(700s);
        QCOMPARE(f.calls.contains(u"signOut"_s), running);
        QVERIFY(!f.model.isWarningShown());
    }

    void warnsInTheLastThirtySecondsThenSignsOut() {
        Fixture f;
        QSignalSpy warning(&f.model, &InactivityGuardModel::warningShownChanged);
        f.model.setMode(AppMode::Adult);
        f.advance(569s);
        QVERIFY(!f.model.isWarningShown());
        f.advance(1s);  // 570 s
        QVERIFY(f.model.isWarningShown());
        QCOMPARE(f.model.secondsLeft(), 30);
        f.advance(29s);  // 599 s
        QCOMPARE(f.model.secondsLeft(), 1);
        QVERIFY(f.calls.isEmpty());
        f.advance(1s);  // 600 s
        QCOMPARE(f.calls, (QStringList{u"close"_s, u"signOut"_s}));
        QVERIFY(!f.model.isWarningShown());
        QVERIFY(!f.model.isRunning());
        QVERIFY(f.model.isExpiring());
        // The countdown from 30 to 1 must not emit this signal; only showing and hiding do.
        QCOMPARE(warning.count(), 2);  // shown once, hidden once
        f.advance(60s);
        QCOMPARE(f.calls.count(u"signOut"_s), 1);
    }

    void countdownRoundsUp() {
        Fixture f;
        f.model.setMode(AppMode::Adult);
        f.advance(400ms);
        f.model.onPointerActivity();  // ticks now fall 0.6 s after each whole second of inactivity
        f.advance(598600ms);          // 598.6 s of inactivity: 1.4 s left
        // Rounding up keeps the display from reaching 0 while the user is still signed in: 1.4 s
        // shows as 2 and 0.4 s as 1. The next tick, at 600.6 s of inactivity, signs out.
        QCOMPARE(f.model.secondsLeft(), 2);
        f.advance(1s);  // 599.6 s: 0.4 s left
        QCOMPARE(f.model.secondsLeft(), 1);
        QVERIFY(f.calls.isEmpty());
        f.advance(1s);
        QCOMPARE(f.calls.count(u"signOut"_s), 1);
    }

    void staySignedInRestartsTheCount() {
        Fixture f;
        f.model.setMode(AppMode::Adult);
        f.advance(580s);
        QVERIFY(f.model.isWarningShown());
        f.model.staySignedIn();
        QVERIFY(!f.model.isWarningShown());
        f.advance(569s);
        QVERIFY(!f.model.isWarningShown());
        f.advance(1s);
        QVERIFY(f.model.isWarningShown());
        QCOMPARE(f.model.secondsLeft(), 30);
        QVERIFY(f.calls.isEmpty());
    }

    // Once the warning is up, a key press leaves the last activity alone and the countdown goes
    // on. Here the press at 300 s restarts the count, and the one at 880 s, after 580 s idle, does
    // not.
    void keyPressCountsOnlyWhileTheWarningIsHidden() {
        Fixture f;
        f.model.setMode(AppMode::Adult);
        f.advance(300s);
        f.model.onKeyPress();
        QCOMPARE(f.model.lastActivity(), f.clock.now());
        f.advance(580s);
        QVERIFY(f.model.isWarningShown());
        const QDateTime before = f.model.lastActivity();
        f.model.onKeyPress();
        QCOMPARE(f.model.lastActivity(), before);
        f.advance(1s);
        QVERIFY(f.model.isWarningShown());
    }

    void constantMovementSavesAboutEveryThirtySeconds() {
        Fixture f;
        f.model.setMode(AppMode::Adult);
        for (int i = 0; i < 6000; ++i) {  // a move every 100 ms for ten minutes
            f.advance(100ms);
            f.model.onPointerActivity();
        }
        QVERIFY(!f.model.isWarningShown());
        QVERIFY(f.calls.isEmpty());
        // 6000 moves of 100 ms make 600 s, and one save per 30 s gives 20.
        QCOMPARE(f.saves.size(), 20);
        for (qsizetype i = 1; i < f.saves.size(); ++i) {
            QVERIFY(f.saves[i - 1].msecsTo(f.saves[i]) >= 30000);
        }
    }

    void failingSaveIsIgnored() {
        TestClock clock;
        // The close and sign-out hooks can stay empty because the test ends after 1 s, long before
        // expiry.
        InactivityGuardModel model(clock, {&failingSave, {}, {}});
        model.setMode(AppMode::Adult);
        clock.advance(1s);
        model.onPointerActivity();
        QCOMPARE(model.lastActivity(), clock.now());
        QVERIFY(model.isRunning());
    }

    void hidingSavesTheLastActivityNotNow() {
        Fixture f;
        f.model.setMode(AppMode::Adult);
        f.advance(10s);
        f.model.onPointerActivity();
        const QDateTime active = f.clock.now();
        f.advance(20s);
        // Drops any save made by the pointer activity, so the list holds only what hiding writes:
        // the activity at 10 s, not the time of hiding at 30 s.
        f.saves.clear();
        f.model.onLifecycle(AppLifecycle::State::Hidden);
        QCOMPARE(f.saves, QList<QDateTime>{active});
        f.model.onLifecycle(AppLifecycle::State::Inactive);
        QCOMPARE(f.saves.size(), 1);
    }

    void resumingAfterTheLimitSignsOutAtOnce_data() {
        QTest::addColumn<int>("awaySeconds");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("11 minutes") << 660 << true;
        // The limit is inclusive: exactly 600 s away already signs out.
        QTest::newRow("exactly 600 s") << 600 << true;
        QTest::newRow("5 minutes") << 300 << false;
    }
    void resumingAfterTheLimitSignsOutAtOnce() {
        QFETCH(int, awaySeconds);
        QFETCH(bool, signedOut);
        Fixture f;
        f.model.setMode(AppMode::Adult);
        f.model.onLifecycle(AppLifecycle::State::Hidden);
        // The machine slept: the wall clock jumps and no tick ran in between.
        f.clock.setNow(f.clock.now().addSecs(awaySeconds));
        // Checked without advancing the clock afterwards, so the sign-out has to come from the
        // resume itself and not from a later tick.
        f.model.onLifecycle(AppLifecycle::State::Resumed);
        QCOMPARE(f.calls.contains(u"signOut"_s), signedOut);
        if (!signedOut) {
            QCOMPARE(f.model.lastActivity(), f.clock.now());  // the return counts as activity
        }
    }

    void goingIdleStopsTheTimerAndHidesTheWarning() {
        Fixture f;
        f.model.setMode(AppMode::Adult);
        f.advance(590s);
        QVERIFY(f.model.isWarningShown());
        f.model.setMode(AppMode::None);
        QVERIFY(!f.model.isWarningShown());
        QVERIFY(!f.model.isRunning());
        // With the mode at None, neither activity nor a resume may start the count again.
        f.model.onPointerActivity();
        f.model.onLifecycle(AppLifecycle::State::Resumed);
        f.advance(700s);
        QVERIFY(f.calls.isEmpty());
        // Active again: the count starts from now.
        f.model.setMode(AppMode::Adult);
        // Had the earlier 590 s been carried over, this would expire after 10 s.
        f.advance(599s);
        QVERIFY(f.calls.isEmpty());
    }

    void signOutNowExpiresOnce() {
        Fixture f;
        f.model.setMode(AppMode::Adult);
        f.advance(580s);
        f.model.expire();
        // Expiry is already under way, so the second call and the pointer activity after it change
        // nothing.
        f.model.expire();
        f.model.onPointerActivity();
        QCOMPARE(f.calls, (QStringList{u"close"_s, u"signOut"_s}));
        // The flag stays set until the mode is next active.
        f.model.setMode(AppMode::None);
        QVERIFY(f.model.isExpiring());
        f.model.setMode(AppMode::Adult);
        QVERIFY(!f.model.isExpiring());
    }

    void failedSignOutIsRetriedOnTheNextTick() {
        Fixture f;
        f.signOutFailures = 1;
        f.model.setMode(AppMode::Adult);
        f.advance(600s);
        // Polls because the guard runs again only once the failed result has come back to it.
        QTRY_VERIFY(f.model.isRunning());
        QCOMPARE(f.calls.count(u"signOut"_s), 1);
        // No activity has reset the count, so the tick at 601 s tries again; this attempt succeeds
        // and the guard stops.
        f.advance(1s);
        QCOMPARE(f.calls.count(u"signOut"_s), 2);
        QVERIFY(!f.model.isRunning());
    }
};

QTEST_GUILESS_MAIN(TstInactivityGuardModel)
#include "tst_inactivity_guard_model.moc"
