#pragma once

#include <QtGlobal>
#include <optional>

#include "core/providers/provider_container.h"

namespace zorvi {

// The id of the child whose data the parent workspace shows; none at start. The root view keeps it one
// of the signed-in parent's children; the parent workspace reads and changes it.
extern const StateProvider<std::optional<qint64>> selectedChildIdProvider;

}  // namespace zorvi
