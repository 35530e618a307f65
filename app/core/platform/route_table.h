#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "core/platform/reachability.h"

namespace zorvi {

// What the system tells of one network interface.
struct InterfaceInfo {
    bool up = false;
    bool wireless = false;
    int hardwareType = -1;  // ARPHRD_* (1 is Ethernet)
};

// A default route: the interface it leaves through and its gateway as the table writes it.
struct DefaultRoute {
    QString interface;
    QByteArray gateway;
    bool operator==(const DefaultRoute&) const = default;
};

// The way out to the internet: the default routes on interfaces that are up, and the kinds of connection
// they go through ({None} when there is none).
struct DefaultRouteState {
    QList<DefaultRoute> routes;
    QList<ConnectionKind> kinds{ConnectionKind::None};
    bool operator==(const DefaultRouteState&) const = default;
};

// The usable default routes of the kernel's IPv4 table (/proc/net/route) and IPv6 table (/proc/net/ipv6_route),
// in that order: up, not a reject route, not on the loopback interface. Lines that do not parse are skipped.
QList<DefaultRoute> defaultRoutes(QByteArrayView ipv4Table, QByteArrayView ipv6Table);

// The state for the two tables; `interfaceInfo` tells of each interface a default route leaves through.
DefaultRouteState defaultRouteState(QByteArrayView ipv4Table, QByteArrayView ipv6Table,
                                    const std::function<InterfaceInfo(const QString&)>& interfaceInfo);

// Wifi for a wireless interface, Ethernet for an Ethernet one, Other for anything else (PPP, tunnels, modems).
ConnectionKind interfaceKind(const InterfaceInfo& info);

// The state of this machine from /proc and /sys; nothing when the IPv4 table cannot be read.
std::optional<DefaultRouteState> readDefaultRouteState();

}  // namespace zorvi
