#pragma once

#include <QNetworkInformation>
#include <QTimer>
#include <functional>
#include <optional>

#include "core/platform/reachability.h"
#include "core/platform/route_table.h"

class QSocketNotifier;

namespace zorvi {

// The machine's connection kinds. On Linux from the default routes, read again after each burst of the kernel's
// routing messages (links, addresses, routes); elsewhere from QNetworkInformation. When neither can be used the
// state cannot be known: it then reports one connection of kind Other (so nothing waits for a network event that
// never comes) and never changes.
class NetworkReachability : public Reachability {
    Q_OBJECT
public:
    explicit NetworkReachability(QObject* parent = nullptr);
    ~NetworkReachability() override;

    QList<ConnectionKind> connectionKinds() const override { return m_kinds; }
    bool hasBackend() const { return m_hasBackend; }

    // The kinds that a reachability and transport medium stand for. Any reachability but
    // Disconnected counts as up (a network without internet still lets the server be tried).
    static QList<ConnectionKind> kindsFor(QNetworkInformation::Reachability reachability,
                                          QNetworkInformation::TransportMedium medium);

#ifdef Q_OS_LINUX
    using StateReader = std::function<std::optional<DefaultRouteState>()>;
    // Reads the state with `readState`, and again shortly after anything arrives on `socket`, which it takes
    // over (-1: none, the state is not known). A change event follows each new state.
    NetworkReachability(int socket, StateReader readState, QObject* parent = nullptr);

    // A socket that receives the kernel's link, address and route changes; -1 when it cannot be had.
    static int openRouteMonitor();

private:
    void drain();
    void reread();

    int m_socket = -1;
    QSocketNotifier* m_notifier = nullptr;
    StateReader m_readState;
    DefaultRouteState m_state;
    // One reread per burst: a link going down brings a dozen messages within a few milliseconds.
    QTimer m_settle;
#else
private:
    void update();
#endif

    QList<ConnectionKind> m_kinds{ConnectionKind::Other};
    bool m_hasBackend = false;
};

}  // namespace zorvi
