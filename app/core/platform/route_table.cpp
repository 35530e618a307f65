#include "core/platform/route_table.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

// Linux's route flags (linux/route.h) and hardware type, as the tables and /sys write them.
constexpr uint kRouteUp = 0x0001;
constexpr uint kRouteReject = 0x0200;
constexpr int kEthernetType = 1;

QList<QByteArray> fields(const QByteArray& line) {
    return line.simplified().split(' ');
}

// Names come from the kernel; anything that could not name an interface is a line we misread.
bool usableInterface(const QByteArray& name) {
    return !name.isEmpty() && name != "lo" && name != "*" && name != "." && name != ".." && !name.contains('/');
}

std::optional<uint> hexFlags(const QByteArray& text) {
    bool ok = false;
    const uint flags = text.toUInt(&ok, 16);
    return ok ? std::optional(flags) : std::nullopt;
}

bool usableFlags(const QByteArray& text) {
    const std::optional<uint> flags = hexFlags(text);
    return flags && (*flags & kRouteUp) && !(*flags & kRouteReject);
}

// Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT (a header line first)
void addIpv4Defaults(QByteArrayView table, QList<DefaultRoute>& routes) {
    for (const QByteArray& line : table.toByteArray().split('\n')) {
        const QList<QByteArray> f = fields(line);
        if (f.size() < 8 || f[1] != "00000000" || f[7] != "00000000" || !usableFlags(f[3]) || !usableInterface(f[0])) {
            continue;
        }
        routes.append({QString::fromLatin1(f[0]), f[2]});
    }
}

// Destination PrefixLength Source SourcePrefixLength NextHop Metric RefCnt Use Flags Device
void addIpv6Defaults(QByteArrayView table, QList<DefaultRoute>& routes) {
    static const QByteArray anyAddress(32, '0');
    for (const QByteArray& line : table.toByteArray().split('\n')) {
        const QList<QByteArray> f = fields(line);
        if (f.size() < 10 || f[0] != anyAddress || f[1] != "00" || !usableFlags(f[8]) || !usableInterface(f[9])) {
            continue;
        }
        routes.append({QString::fromLatin1(f[9]), f[4]});
    }
}

QByteArray readFile(const QString& path, bool* ok = nullptr) {
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (ok) {
        *ok = opened;
    }
    return opened ? file.readAll() : QByteArray();
}

InterfaceInfo readInterfaceInfo(const QString& name) {
    const QString dir = u"/sys/class/net/"_s + name;
    InterfaceInfo info;
    bool known = false;
    const QByteArray state = readFile(dir + u"/operstate"_s, &known).trimmed();
    if (!known) {
        // A /sys of another network namespace (a sandbox that did not mount its own) does not list the interface:
        // the route table, which is always our own, is then trusted.
        info.up = true;
        return info;
    }
    // "unknown" is what drivers that do not track the carrier report for a working link.
    info.up = state == "up" || state == "unknown";
    info.wireless = QFileInfo::exists(dir + u"/wireless"_s) || QFileInfo::exists(dir + u"/phy80211"_s);
    bool ok = false;
    info.hardwareType = readFile(dir + u"/type"_s).trimmed().toInt(&ok);
    if (!ok) {
        info.hardwareType = -1;
    }
    return info;
}

}  // namespace

QList<DefaultRoute> defaultRoutes(QByteArrayView ipv4Table, QByteArrayView ipv6Table) {
    QList<DefaultRoute> routes;
    addIpv4Defaults(ipv4Table, routes);
    addIpv6Defaults(ipv6Table, routes);
    return routes;
}

ConnectionKind interfaceKind(const InterfaceInfo& info) {
    if (info.wireless) {
        return ConnectionKind::Wifi;
    }
    return info.hardwareType == kEthernetType ? ConnectionKind::Ethernet : ConnectionKind::Other;
}

DefaultRouteState defaultRouteState(QByteArrayView ipv4Table, QByteArrayView ipv6Table,
                                    const std::function<InterfaceInfo(const QString&)>& interfaceInfo) {
    DefaultRouteState state;
    state.kinds.clear();
    for (const DefaultRoute& route : defaultRoutes(ipv4Table, ipv6Table)) {
        const InterfaceInfo info = interfaceInfo(route.interface);
        if (!info.up) {
            continue;
        }
        state.routes.append(route);
        const ConnectionKind kind = interfaceKind(info);
        if (!state.kinds.contains(kind)) {
            state.kinds.append(kind);
        }
    }
    if (state.kinds.isEmpty()) {
        state.kinds = {ConnectionKind::None};
    }
    return state;
}

std::optional<DefaultRouteState> readDefaultRouteState() {
    bool ok = false;
    const QByteArray ipv4 = readFile(u"/proc/net/route"_s, &ok);
    if (!ok) {
        return std::nullopt;
    }
    // Absent where IPv6 is turned off.
    const QByteArray ipv6 = readFile(u"/proc/net/ipv6_route"_s);
    return defaultRouteState(ipv4, ipv6, readInterfaceInfo);
}

}  // namespace zorvi
