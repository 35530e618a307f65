// Connection kinds as the sync engine receives them.

#include <QSignalSpy>
#include <QtTest>

#include "core/platform/network_reachability.h"
#include "tests/support/fake_platform.h"

using namespace Qt::StringLiterals;
using zorvi::ConnectionKind;
using zorvi::NetworkReachability;
using Kinds = QList<zorvi::ConnectionKind>;
using R = QNetworkInformation::Reachability;
using M = QNetworkInformation::TransportMedium;

class TstReachability : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kindsFor_data() {
        QTest::addColumn<R>("reachability");
        QTest::addColumn<M>("medium");
        QTest::addColumn<Kinds>("kinds");
        QTest::addColumn<bool>("connected");
        QTest::newRow("offline") << R::Disconnected << M::WiFi << Kinds{ConnectionKind::None} << false;
        QTest::newRow("online over wifi") << R::Online << M::WiFi << Kinds{ConnectionKind::Wifi} << true;
        QTest::newRow("online over ethernet") << R::Online << M::Ethernet << Kinds{ConnectionKind::Ethernet} << true;
        QTest::newRow("cellular") << R::Site << M::Cellular << Kinds{ConnectionKind::Mobile} << true;
        QTest::newRow("bluetooth") << R::Online << M::Bluetooth << Kinds{ConnectionKind::Bluetooth} << true;
        QTest::newRow("local network only") << R::Local << M::WiFi << Kinds{ConnectionKind::Wifi} << true;
        QTest::newRow("medium unknown") << R::Online << M::Unknown << Kinds{ConnectionKind::Other} << true;
        QTest::newRow("nothing known yet") << R::Unknown << M::Unknown << Kinds{ConnectionKind::Other} << true;
    }
    void kindsFor() {
        QFETCH(R, reachability);
        QFETCH(M, medium);
        QFETCH(Kinds, kinds);
        QFETCH(bool, connected);
        QCOMPARE(NetworkReachability::kindsFor(reachability, medium), kinds);
        QCOMPARE(zorvi::Reachability::isConnected(kinds), connected);
    }

    void isConnectedWithSeveralKinds() {
        QVERIFY(zorvi::Reachability::isConnected({ConnectionKind::None, ConnectionKind::Wifi}));
        QVERIFY(!zorvi::Reachability::isConnected({}));
    }

    void realMonitorAlwaysReportsSomething() {
        NetworkReachability reachability;
        const Kinds kinds = reachability.connectionKinds();
        QCOMPARE(kinds.size(), 1);
        if (!reachability.hasBackend()) {
            // Nothing can tell: treated as connected, so queued work is still tried.
            QCOMPARE(kinds, Kinds{ConnectionKind::Other});
        }
    }

    void fakeEmitsChanges() {
        zorvi::test::FakeReachability fake;
        QSignalSpy spy(&fake, &zorvi::Reachability::connectionKindsChanged);
        QCOMPARE(fake.connectionKinds(), Kinds{ConnectionKind::Wifi});
        fake.setConnectionKinds({ConnectionKind::None});
        fake.setConnectionKinds({ConnectionKind::Ethernet});
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(0).at(0).value<Kinds>(), Kinds{ConnectionKind::None});
        QCOMPARE(fake.connectionKinds(), Kinds{ConnectionKind::Ethernet});
    }
};

QTEST_GUILESS_MAIN(TstReachability)
#include "tst_reachability.moc"
