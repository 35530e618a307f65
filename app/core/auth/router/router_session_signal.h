#pragma once

#include <QObject>

#include "core/providers/provider_container.h"

namespace zorvi {

// The router's refresh signal: fires on every change of the app mode, and whenever the session settles
// on a new value or error. A session that is still (re)loading stays quiet, so the redirect never runs
// on a half-restored session.
class RouterSessionSignal : public QObject {
    Q_OBJECT
public:
    // Listens for as long as the build of `ref` lives.
    explicit RouterSessionSignal(Ref& ref, QObject* parent = nullptr);

Q_SIGNALS:
    void changed();
};

}  // namespace zorvi
