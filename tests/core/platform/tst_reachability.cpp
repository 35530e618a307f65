// Connection kinds as the sync engine receives them.

#include <sys/socket.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QtTest>

#include "core/platform/network_reachability.h"
#include "core/platform/route_table.h"
#include "tests/support/fake_platform.h"

using namespace Qt::StringLiterals;
using zorvi::ConnectionKind;
using zorvi::DefaultRouteState;
using zorvi::InterfaceInfo;
using zorvi::NetworkReachability;
using Kinds = QList<zorvi::ConnectionKind>;
using Interfaces = QHash<QString, zorvi::InterfaceInfo>;
using R = QNetworkInformation::Reachability;
using M = QNetworkInformation::TransportMedium;

namespace {

// Tables as the kernel writes them: IPv4 with its header line, IPv6 without one.
const QByteArray kIpv4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT           \n";
// Builds one line in the column order of the header above. Flags and mask are hexadecimal, and the
// default mask of zero makes a route with a zero destination a default route. On a little-endian
// machine the address bytes appear reversed, so 000200C0 is 192.0.2.0.
QByteArray ipv4Route(const char* iface, const char* destination, const char* flags, const char* mask = "00000000") {
    return QByteArray(iface) + "\t" + destination + "\t010200C0\t" + flags + "\t0\t0\t100\t" + mask +
           "\t0\t0\t0              \n";
}
// A route to the local subnet: destination and mask are both non-zero, so it must not count as a
// way out.
const QByteArray kIpv4Subnet = ipv4Route("eth0", "000200C0", "0001", "00FFFFFF");
// The IPv6 address :: as the table writes it, 32 hexadecimal digits without colons. It also fills
// the source column of each line.
const QByteArray kAny6(32, '0');
// The prefix length is hexadecimal as well: "00" is a default route's length, and "40" is 64.
QByteArray ipv6Route(const char* iface, const QByteArray& destination, const char* length, const char* flags) {
    return destination + " " + length + " " + kAny6 + " 00 fd000000000000000000000000000001 00000400 00000001 " +
           "00000000 " + flags + "     " + iface + "\n";
}
// Present on every machine with IPv6: the unreachable default of the loopback interface.
const QByteArray kIpv6LoopbackReject = ipv6Route("lo", kAny6, "00", "00200200");
const QByteArray kIpv6LinkLocal = ipv6Route("eth0", "fe800000000000000000000000000000", "40", "00000001");

// Wired and wireless links share hardware type 1, so only the wireless flag separates them. kPpp
// has another type and is expected to come out as Other.
const InterfaceInfo kEthernet{.up = true, .wireless = false, .hardwareType = 1};
const InterfaceInfo kWifi{.up = true, .wireless = true, .hardwareType = 1};
const InterfaceInfo kPpp{.up = true, .wireless = false, .hardwareType = 512};
const InterfaceInfo kEthernetDown{.up = false, .wireless = false, .hardwareType = 1};

// The gateway is a parameter so that two states can have the same kind and still be different
// routes, which the monitor test relies on.
DefaultRouteState stateWith(ConnectionKind kind, const char* gateway) {
    return DefaultRouteState{.routes = {zorvi::DefaultRoute{u"if0"_s, gateway}}, .kinds = {kind}};
}

}  // namespace

// The mapping and the table parsing are tested as plain functions with data rows. The monitor is
// then built from a socket and a state reader supplied by the test, so only
// realMonitorReportsThisMachine depends on the network of the machine it runs on.
class TstReachability : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kindsFor_data() {
        QTest::addColumn<R>("reachability");
        QTest::addColumn<M>("medium");
        QTest::addColumn<Kinds>("kinds");
        QTest::addColumn<bool>("connected");
        // Disconnected outweighs the medium: WiFi is given, yet the answer is None.
        QTest::newRow("offline") << R::Disconnected << M::WiFi << Kinds{ConnectionKind::None} << false;
        QTest::newRow("online over wifi") << R::Online << M::WiFi << Kinds{ConnectionKind::Wifi} << true;
        QTest::newRow("online over ethernet") << R::Online << M::Ethernet << Kinds{ConnectionKind::Ethernet} << true;
        QTest::newRow("cellular") << R::Site << M::Cellular << Kinds{ConnectionKind::Mobile} << true;
        QTest::newRow("bluetooth") << R::Online << M::Bluetooth << Kinds{ConnectionKind::Bluetooth} << true;
        // Reaching only the local network still counts as connected, and the kind comes from the
        // medium.
        QTest::newRow("local network only") << R::Local << M::WiFi << Kinds{ConnectionKind::Wifi} << true;
        QTest::newRow("medium unknown") << R::Online << M::Unknown << Kinds{ConnectionKind::Other} << true;
        // Lack of knowledge must not read as offline: the answer is Other, which isConnected
        // accepts.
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

    void defaultRouteState_data() {
        QTest::addColumn<QByteArray>("ipv4");
        QTest::addColumn<QByteArray>("ipv6");
        QTest::addColumn<Interfaces>("interfaces");
        QTest::addColumn<Kinds>("kinds");
        // eth9 and lo are left out on purpose; rows that use them either expect them to be missing
        // or bring their own table.
        const Interfaces machine{
            {u"eth0"_s, kEthernet}, {u"wlan0"_s, kWifi}, {u"ppp0"_s, kPpp}, {u"eth1"_s, kEthernetDown}};
        const QByteArray ipv6Default = ipv6Route("eth0", kAny6, "00", "00000003");
        // The subnet route and the loopback reject route are there as distractors; only the first
        // IPv4 line may contribute a kind.
        QTest::newRow("ethernet default route") << kIpv4Header + ipv4Route("eth0", "00000000", "0003") + kIpv4Subnet
                                                << kIpv6LoopbackReject << machine << Kinds{ConnectionKind::Ethernet};
        QTest::newRow("wireless") << kIpv4Header + ipv4Route("wlan0", "00000000", "0003") << QByteArray() << machine
                                  << Kinds{ConnectionKind::Wifi};
        QTest::newRow("modem over ppp") << kIpv4Header + ipv4Route("ppp0", "00000000", "0001") << QByteArray()
                                        << machine << Kinds{ConnectionKind::Other};
        QTest::newRow("no default route") << kIpv4Header + kIpv4Subnet << kIpv6LinkLocal + kIpv6LoopbackReject
                                          << machine << Kinds{ConnectionKind::None};
        QTest::newRow("nothing at all") << QByteArray() << QByteArray() << machine << Kinds{ConnectionKind::None};
        // Up, with usable flags in both tables, and still no way out: loopback is excluded by its
        // name, before its details are looked up.
        QTest::newRow("default route on lo")
            << kIpv4Header + ipv4Route("lo", "00000000", "0003") << ipv6Route("lo", kAny6, "00", "00000003")
            << Interfaces{{u"lo"_s, {.up = true, .wireless = false, .hardwareType = 772}}}
            << Kinds{ConnectionKind::None};
        QTest::newRow("interface down") << kIpv4Header + ipv4Route("eth1", "00000000", "0003") << QByteArray()
                                        << machine << Kinds{ConnectionKind::None};
        // The lookup returns a default InterfaceInfo for eth9, which must be treated as no usable
        // interface.
        QTest::newRow("interface gone") << kIpv4Header + ipv4Route("eth9", "00000000", "0003") << QByteArray()
                                        << machine << Kinds{ConnectionKind::None};
        // Flags 0002 lack the lowest bit, which marks a route as up; the accepted routes carry
        // 0001 or 0003.
        QTest::newRow("route not up") << kIpv4Header + ipv4Route("eth0", "00000000", "0002") << QByteArray() << machine
                                      << Kinds{ConnectionKind::None};
        // 0201 is the up bit together with the reject bit 0200, so testing for up alone would
        // wrongly accept it.
        QTest::newRow("ipv4 reject route") << kIpv4Header + ipv4Route("eth0", "00000000", "0201") << QByteArray()
                                           << machine << Kinds{ConnectionKind::None};
        // A zero destination is not enough: with a non-zero mask the route covers only part of the
        // address space.
        QTest::newRow("zero network, not default") << kIpv4Header + ipv4Route("eth0", "00000000", "0001", "000000FF")
                                                   << QByteArray() << machine << Kinds{ConnectionKind::None};
        QTest::newRow("ipv6 only") << kIpv4Header << kIpv6LinkLocal + ipv6Default + kIpv6LoopbackReject << machine
                                   << Kinds{ConnectionKind::Ethernet};
        // Unlike the loopback entry with 00200200, these flags include the up bit, so the reject
        // bit alone has to rule the route out.
        QTest::newRow("ipv6 reject route")
            << kIpv4Header << ipv6Route("eth0", kAny6, "00", "00200201") << machine << Kinds{ConnectionKind::None};
        QTest::newRow("ipv6 prefix of length 0 only counts from ::")
            << kIpv4Header << ipv6Route("eth0", "20010db8000000000000000000000000", "00", "00000001") << machine
            << Kinds{ConnectionKind::None};
        // eth0 has a default route in both tables but Ethernet is listed once. The kinds keep the
        // order in which they are first met, wlan0 before eth0.
        QTest::newRow("two ways out, each kind once")
            << kIpv4Header + ipv4Route("wlan0", "00000000", "0003") + ipv4Route("eth0", "00000000", "0003")
            << ipv6Default << machine << Kinds{ConnectionKind::Wifi, ConnectionKind::Ethernet};
        // The bad lines have too few columns, flags that are not hexadecimal, bytes that are not
        // text, nothing at all, or an interface name with a slash. The valid wlan0 line comes
        // last, so parsing must go on past them.
        QTest::newRow("garbage lines skipped")
            << kIpv4Header + "eth0\t00000000\n" + "eth0 00000000 0 zz 0 0 0 00000000\n" + "\xff\xfe\n\n" +
                   "../x\t00000000\t0\t0003\t0\t0\t0\t00000000\n" + ipv4Route("wlan0", "00000000", "0003")
            << QByteArray("0000 00\n") + kAny6 + " 00 garbage\n"
            << machine << Kinds{ConnectionKind::Wifi};
    }
    void defaultRouteState() {
        QFETCH(QByteArray, ipv4);
        QFETCH(QByteArray, ipv6);
        QFETCH(Interfaces, interfaces);
        QFETCH(Kinds, kinds);
        // Records each name handed to the lookup, so the test can also check which interfaces were
        // never asked about.
        QStringList asked;
        const DefaultRouteState state = zorvi::defaultRouteState(ipv4, ipv6, [&](const QString& name) {
            asked << name;
            return interfaces.value(name);
        });
        QCOMPARE(state.kinds, kinds);
        // The two halves of the state must agree: routes is empty exactly when the only kind is
        // None.
        QCOMPARE(state.routes.isEmpty(), kinds == Kinds{ConnectionKind::None});
        // Skipping lo in the result is not enough; neither it nor a name like ../x may reach the
        // lookup.
        QVERIFY2(!asked.contains(u"lo"_s) && !asked.contains(u"../x"_s), qPrintable(asked.join(u' ')));
    }

    void isConnectedWithSeveralKinds() {
        // One usable kind is enough even beside None, while an empty list counts as not connected.
        QVERIFY(zorvi::Reachability::isConnected({ConnectionKind::None, ConnectionKind::Wifi}));
        QVERIFY(!zorvi::Reachability::isConnected({}));
    }

    void realMonitorReportsThisMachine() {
        NetworkReachability reachability;
        if (!reachability.hasBackend()) {
            // Nothing can tell: treated as connected, so queued work is still tried.
            QCOMPARE(reachability.connectionKinds(), Kinds{ConnectionKind::Other});
            QSKIP("no routing socket or table here");
        }
        // A second, direct reading to compare with the monitor's own. A network change between the
        // two could make them differ.
        const std::optional<DefaultRouteState> state = zorvi::readDefaultRouteState();
        QVERIFY(state);
        QCOMPARE(reachability.connectionKinds(), state->kinds);
    }

    // The kernel's messages stand in as datagrams on a socket pair; the state comes from the test.
    void monitorEmitsOncePerBurstThatChangesTheWayOut() {
        int sockets[2];
        // Datagrams keep each send a separate message, and the non-blocking mode lets a reader
        // empty the queue without getting stuck at its end.
        QCOMPARE(::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sockets), 0);
        // Shared with the reader function, so assigning to *state changes what the monitor sees
        // the next time it reads.
        auto state = std::make_shared<DefaultRouteState>(stateWith(ConnectionKind::Ethernet, "0102A8C0"));
        // The monitor is given sockets[0]; the test writes to sockets[1] and closes only that end.
        NetworkReachability reachability(sockets[0], [state] { return std::optional(*state); });
        QSignalSpy spy(&reachability, &zorvi::Reachability::connectionKindsChanged);
        const auto notify = [&](int messages) {
            for (int i = 0; i < messages; ++i) {
                // A failed QCOMPARE in here leaves only the lambda: the failure is recorded, but
                // the test itself goes on.
                QCOMPARE(::send(sockets[1], "m", 1, 0), 1);
            }
        };
        QVERIFY(reachability.hasBackend());
        QCOMPARE(reachability.connectionKinds(), Kinds{ConnectionKind::Ethernet});

        *state = stateWith(ConnectionKind::None, "");
        // All twelve messages are queued before the event loop runs, so they reach the monitor as
        // one burst.
        notify(12);
        QVERIFY(spy.wait());
        QCOMPARE(spy.at(0).at(0).value<Kinds>(), Kinds{ConnectionKind::None});
        QCOMPARE(reachability.connectionKinds(), Kinds{ConnectionKind::None});

        // Noise that leaves the way out as it was is not an event.
        notify(3);
        // Returns false only after the full 400 ms have passed without a signal, so this step
        // always takes that long.
        QVERIFY(!spy.wait(400));

        // Another network on the same kind of link is.
        *state = stateWith(ConnectionKind::Ethernet, "0101A8C0");
        notify(1);
        QVERIFY(spy.wait());
        *state = stateWith(ConnectionKind::Ethernet, "0102A8C0");
        // Only the gateway changes, from 0101A8C0 to 0102A8C0. The list of kinds stays Ethernet,
        // yet the signal must still come.
        notify(1);
        QVERIFY(spy.wait());
        // One signal for the burst of twelve, none for the noise, and one for each of the two
        // later changes.
        QCOMPARE(spy.size(), 3);
        QCOMPARE(spy.at(2).at(0).value<Kinds>(), Kinds{ConnectionKind::Ethernet});
        ::close(sockets[1]);
    }

    void monitorWithoutSocketOrTableIsOther() {
        // The reader would answer Wifi, but without a socket that answer must not be used: the
        // kind is Other.
        NetworkReachability noSocket(-1, [] { return std::optional(stateWith(ConnectionKind::Wifi, "1")); });
        QVERIFY(!noSocket.hasBackend());
        QCOMPARE(noSocket.connectionKinds(), Kinds{ConnectionKind::Other});
        int sockets[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, sockets), 0);
        // The opposite case: the socket is valid but no table can be read. Both are needed for a
        // backend.
        NetworkReachability noTable(sockets[0], [] { return std::optional<DefaultRouteState>(); });
        QVERIFY(!noTable.hasBackend());
        QCOMPARE(noTable.connectionKinds(), Kinds{ConnectionKind::Other});
        ::close(sockets[1]);
    }

    void fakeEmitsChanges() {
        zorvi::test::FakeReachability fake;
        QSignalSpy spy(&fake, &zorvi::Reachability::connectionKindsChanged);
        QCOMPARE(fake.connectionKinds(), Kinds{ConnectionKind::Wifi});
        fake.setConnectionKinds({ConnectionKind::None});
        fake.setConnectionKinds({ConnectionKind::Ethernet});
        // No event loop has run, so the fake must emit directly from each setter call.
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(0).at(0).value<Kinds>(), Kinds{ConnectionKind::None});
        QCOMPARE(fake.connectionKinds(), Kinds{ConnectionKind::Ethernet});
    }
};

QTEST_GUILESS_MAIN(TstReachability)
#include "tst_reachability.moc"
