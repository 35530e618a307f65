#pragma once

#include <QString>
#include <optional>

#include "core/providers/provider_container.h"

namespace zorvi {

// A request to open the parent workspace on a destination (and child). Writers set it and then go to
// "/parent/home"; the workspace applies it once and sets it back to none.
struct ParentNavRequest {
    std::optional<qint64> childId;
    QString tab;

    bool operator==(const ParentNavRequest&) const = default;
};

extern const StateProvider<std::optional<ParentNavRequest>> parentNavRequestProvider;

}  // namespace zorvi
