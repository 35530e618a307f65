// The lifecycle from the application's state and the window's minimise/restore (following the GUI
// application is the desktop provider's part).

#include <QSignalSpy>
#include <QtTest>

#include "core/platform/app_lifecycle.h"
#include "tests/support/fake_platform.h"

using namespace Qt::StringLiterals;
using State = zorvi::AppLifecycle::State;

// Feeds AppLifecycle scripted inputs and checks both the states it announces and the one it ends
// in. Each data row spells its inputs as letters, which transitions() plays through the two
// setters, one for the application's state and one for the minimised window, while a signal spy
// records the changes. The start in Resumed is not announced, so the expected lists hold changes
// only.
class TstAppLifecycle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void transitions_data() {
        QTest::addColumn<QString>("steps");  // a: active, i: inactive, h: hidden, m: minimised, r: restored
        QTest::addColumn<QList<State>>("events");
        QTest::addColumn<State>("final");
        QTest::newRow("starts resumed, active changes nothing") << u"a"_s << QList<State>{} << State::Resumed;
        QTest::newRow("loses focus") << u"i"_s << QList<State>{State::Inactive} << State::Inactive;
        QTest::newRow("focus back") << u"ia"_s << QList<State>{State::Inactive, State::Resumed} << State::Resumed;
        QTest::newRow("application hidden") << u"h"_s << QList<State>{State::Hidden} << State::Hidden;
        QTest::newRow("minimised") << u"m"_s << QList<State>{State::Hidden} << State::Hidden;
        QTest::newRow("minimised then inactive stays hidden")
            << u"mi"_s << QList<State>{State::Hidden} << State::Hidden;
        // The inactive state that arrived while minimised was silent but not lost. Restoring the
        // window uncovers it, so the result is Inactive and not Resumed.
        QTest::newRow("restored while inactive")
            << u"mir"_s << QList<State>{State::Hidden, State::Inactive} << State::Inactive;
        QTest::newRow("restored and focused")
            << u"mira"_s << QList<State>{State::Hidden, State::Inactive, State::Resumed} << State::Resumed;
        // Four inputs, two events: the second i and the second m change nothing.
        QTest::newRow("repeats are not events")
            << u"iimm"_s << QList<State>{State::Inactive, State::Hidden} << State::Hidden;
    }
    void transitions() {
        QFETCH(QString, steps);
        QFETCH(QList<State>, events);
        QFETCH(State, final);
        zorvi::AppLifecycle lifecycle;
        QSignalSpy spy(&lifecycle, &zorvi::AppLifecycle::stateChanged);
        for (QChar step : steps) {
            // A letter without a case does nothing.
            switch (step.unicode()) {
                case u'a':
                    lifecycle.setApplicationState(Qt::ApplicationActive);
                    break;
                case u'i':
                    lifecycle.setApplicationState(Qt::ApplicationInactive);
                    break;
                case u'h':
                    lifecycle.setApplicationState(Qt::ApplicationHidden);
                    break;
                case u'm':
                    lifecycle.setWindowMinimized(true);
                    break;
                case u'r':
                    lifecycle.setWindowMinimized(false);
                    break;
            }
        }
        QList<State> seen;
        for (const QList<QVariant>& args : spy) {
            seen << args.at(0).value<State>();
        }
        QCOMPARE(seen, events);
        QCOMPARE(lifecycle.state(), final);
    }

    void testDriver() {
        zorvi::test::TestLifecycle lifecycle;
        QSignalSpy spy(&lifecycle, &zorvi::AppLifecycle::stateChanged);
        lifecycle.hide();
        lifecycle.resume();
        lifecycle.deactivate();
        // Starting from Resumed, each of the three calls leads to a different state, so each one
        // counts as a change.
        QCOMPARE(spy.size(), 3);
        QCOMPARE(lifecycle.state(), State::Inactive);
    }
};

// A core application is enough, since the states are passed in by hand.
QTEST_GUILESS_MAIN(TstAppLifecycle)
#include "tst_app_lifecycle.moc"
