#pragma once

#include <QList>
#include <QObject>

namespace zorvi {

// The kinds of network connection that are up; a list of only None means no network.
enum class ConnectionKind { None, Wifi, Ethernet, Mobile, Bluetooth, Other };

// Network reachability with change events. Each event carries the current connection kinds.
class Reachability : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QList<ConnectionKind> connectionKinds() const = 0;

    // True when any kind other than None is up.
    static bool isConnected(const QList<ConnectionKind>& kinds);

Q_SIGNALS:
    void connectionKindsChanged(const QList<zorvi::ConnectionKind>& kinds);
};

}  // namespace zorvi
