#pragma once

#include <QtGlobal>
#include <optional>

#include "core/providers/provider_container.h"

namespace zorvi {

// The id of the student signed in through the student sign-in; none otherwise. The student sign-in sets
// it before it turns student mode on, and clears it when the student signs out. The root view's session
// effect makes it the outbox owner ("student:<id>") in student mode.
inline const auto currentStudentIdProvider = StateProvider<std::optional<qint64>>(std::nullopt);

}  // namespace zorvi
