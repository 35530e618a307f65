#pragma once

// The week's attendance and the report-card progress the proprietor reads, for the seeded school's classes.

#include "demo_server.h"

namespace zorvi::demo {

struct StaffSchool;

// Percentages on and around the colour bands: 85.0, 84.6 (shown as 85%), 70.0 and 69.99 (shown as 70%).
Json proprietorAttendanceSummary(StaffSchool& staff);
// Report cards of the three classes with results; the class without any has none.
Json proprietorResultsSummary(StaffSchool& staff);

}  // namespace zorvi::demo
