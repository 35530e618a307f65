#include "core/platform/network_reachability.h"

namespace zorvi {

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

}  // namespace zorvi
