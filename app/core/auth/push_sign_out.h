#pragma once

#include <QCoroTask>

namespace zorvi {

// Run on every sign-out, so that a push channel can be told the device no longer belongs to the user.
// There is no such channel yet: the operation does nothing and completes at once.
class PushSignOut {
public:
    virtual ~PushSignOut() = default;

    virtual QCoro::Task<> signOut() { co_return; }
};

}  // namespace zorvi
