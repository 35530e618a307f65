#include "core/platform/network_reachability.h"

#ifdef Q_OS_LINUX
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#endif

namespace zorvi {

QList<ConnectionKind> NetworkReachability::kindsFor(QNetworkInformation::Reachability reachability,
                                                    QNetworkInformation::TransportMedium medium) {
    if (reachability == QNetworkInformation::Reachability::Disconnected) {
        return {ConnectionKind::None};
    }
    switch (medium) {
        case QNetworkInformation::TransportMedium::WiFi:
            return {ConnectionKind::Wifi};
        case QNetworkInformation::TransportMedium::Ethernet:
            return {ConnectionKind::Ethernet};
        case QNetworkInformation::TransportMedium::Cellular:
            return {ConnectionKind::Mobile};
        case QNetworkInformation::TransportMedium::Bluetooth:
            return {ConnectionKind::Bluetooth};
        case QNetworkInformation::TransportMedium::Unknown:
            break;
    }
    return {ConnectionKind::Other};
}

#ifdef Q_OS_LINUX

// QNetworkInformation's backend here loads GLib's network monitor (GIO and its plug-ins, over 2 MB resident) for
// what the kernel tells any process that asks.
NetworkReachability::NetworkReachability(QObject* parent)
    : NetworkReachability(openRouteMonitor(), readDefaultRouteState, parent) {}

NetworkReachability::NetworkReachability(int socket, StateReader readState, QObject* parent)
    : Reachability(parent), m_socket(socket), m_readState(std::move(readState)) {
    if (m_socket < 0) {
        return;
    }
    // Read after the socket is listening, so that no change falls between the two.
    const std::optional<DefaultRouteState> state = m_readState();
    if (!state) {
        ::close(m_socket);
        m_socket = -1;
        return;
    }
    m_hasBackend = true;
    m_state = *state;
    m_kinds = m_state.kinds;
    m_settle.setSingleShot(true);
    m_settle.setInterval(100);
    connect(&m_settle, &QTimer::timeout, this, &NetworkReachability::reread);
    m_notifier = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &NetworkReachability::drain);
}

NetworkReachability::~NetworkReachability() {
    delete m_notifier;
    if (m_socket >= 0) {
        ::close(m_socket);
    }
}

int NetworkReachability::openRouteMonitor() {
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) {
        return -1;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void NetworkReachability::drain() {
    // What the messages say does not matter: the tables are read again. A bounded number per wake-up, so that a
    // flood cannot hold the event loop; the notifier calls again for the rest.
    char buffer[4096];
    for (int i = 0; i < 64; ++i) {
        if (::recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT) >= 0 || errno == EINTR) {
            continue;
        }
        // ENOBUFS: messages were dropped, which is a change like any other.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOBUFS) {
            m_notifier->setEnabled(false);
        }
        break;
    }
    if (!m_settle.isActive()) {
        m_settle.start();
    }
}

void NetworkReachability::reread() {
    const std::optional<DefaultRouteState> state = m_readState();
    // Only a new way out is worth an event: address lifetimes and other links come and go all the time. A new
    // gateway counts even with the same kinds, as the new network may reach the server where the last did not.
    if (!state || *state == m_state) {
        return;
    }
    m_state = *state;
    m_kinds = m_state.kinds;
    Q_EMIT connectionKindsChanged(m_kinds);
}

#else

NetworkReachability::NetworkReachability(QObject* parent) : Reachability(parent) {
    if (!QNetworkInformation::instance()) {
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    }
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info || !info->supports(QNetworkInformation::Feature::Reachability)) {
        return;
    }
    m_hasBackend = true;
    connect(info, &QNetworkInformation::reachabilityChanged, this, &NetworkReachability::update);
    connect(info, &QNetworkInformation::transportMediumChanged, this, &NetworkReachability::update);
    m_kinds = kindsFor(info->reachability(), info->transportMedium());
}

NetworkReachability::~NetworkReachability() = default;

void NetworkReachability::update() {
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info) {
        return;
    }
    // Every backend change is passed on, even with the same kinds: a network that now reaches the
    // internet is worth a new attempt.
    m_kinds = kindsFor(info->reachability(), info->transportMedium());
    Q_EMIT connectionKindsChanged(m_kinds);
}

#endif

}  // namespace zorvi
