#pragma once

#include <QNetworkInformation>

#include "core/platform/reachability.h"

namespace zorvi {

// Reachability from QNetworkInformation. Without a usable backend the state cannot be known; it then
// reports one connection of kind Other (so nothing waits for a network event that never comes) and
// never changes.
class NetworkReachability : public Reachability {
    Q_OBJECT
public:
    explicit NetworkReachability(QObject* parent = nullptr);

    QList<ConnectionKind> connectionKinds() const override { return m_kinds; }
    bool hasBackend() const { return m_hasBackend; }

    // The kinds that a reachability and transport medium stand for. Any reachability but
    // Disconnected counts as up (a network without internet still lets the server be tried).
    static QList<ConnectionKind> kindsFor(QNetworkInformation::Reachability reachability,
                                          QNetworkInformation::TransportMedium medium);

private:
    void update();

    QList<ConnectionKind> m_kinds{ConnectionKind::Other};
    bool m_hasBackend = false;
};

}  // namespace zorvi
