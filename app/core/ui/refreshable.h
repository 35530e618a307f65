#pragma once

#include <QCoroTask>

namespace zorvi {

// A page body that its page's refresh action (the app-bar button and F5) reloads.
class Refreshable {
public:
    virtual ~Refreshable() = default;
    virtual QCoro::Task<> refresh() = 0;
};

}  // namespace zorvi
