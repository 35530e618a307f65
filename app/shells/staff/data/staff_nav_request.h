#pragma once

#include <QString>
#include <optional>

#include "core/providers/provider_container.h"

namespace zorvi {

// A request to open the staff workspace on a destination (tab: a destination id such as "lesson_plans"),
// possibly with a lesson plan to show (in review mode when review is set). The notification list sets it;
// the staff shell applies it once and sets it back to none.
struct StaffNavRequest {
    std::optional<qint64> planId;
    bool review = false;
    QString tab;

    bool operator==(const StaffNavRequest&) const = default;
};

inline const auto staffNavRequestProvider = StateProvider<std::optional<StaffNavRequest>>(std::nullopt);

}  // namespace zorvi
