#pragma once

#include <chrono>

namespace zorvi {

// How long a signed-in session may go without pointer or key input: the inactivity guard signs out after
// it, and a stored session whose last activity lies this far back is not restored.
inline constexpr std::chrono::seconds kInactivityLimit{600};

}  // namespace zorvi
