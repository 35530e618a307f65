#pragma once

#include <QString>
#include <optional>

#include "core/auth/app_mode.h"

namespace zorvi {

// The router's one top-level redirect: puts the user on the page that fits the app mode. It keeps
// one piece of state, the forced-change flag: the user is on "/change-password" because the server
// demands it, not by choice.
class RouterRedirect {
public:
    // The location to go to instead of `matchedLocation` (the path without its query), or nothing
    // to stay. `shell` is the session's active shell, when the session has a settled value.
    std::optional<QString> operator()(AppMode mode, const QString& matchedLocation,
                                      const std::optional<QString>& shell);

    bool forcedChange() const { return m_forcedChange; }

    // "/<shell>/home" for the three adult workspaces; any other shell lands in the staff one.
    static QString homeFor(const std::optional<QString>& shell);

private:
    bool m_forcedChange = false;
};

}  // namespace zorvi
