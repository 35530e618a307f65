/*
 * Tells whether a list of kinds means a network; an empty list gives false.
 */
#include "core/platform/reachability.h"

#include <algorithm>

namespace zorvi {

bool Reachability::isConnected(const QList<ConnectionKind>& kinds) {
    return std::any_of(kinds.begin(), kinds.end(), [](ConnectionKind kind) { return kind != ConnectionKind::None; });
}

}  // namespace zorvi
