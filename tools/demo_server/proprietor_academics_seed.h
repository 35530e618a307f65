#pragma once

// The week's attendance and the results and report-card progress the proprietor reads, from the school's books.

#include "demo_server.h"

namespace zorvi::demo {

struct StaffSchool;

// Each class's marks of this week so far, from the attendance book.
Json proprietorAttendanceSummary(StaffSchool& staff);
// Each class's score entries of this term and its report cards, from the results book; a class without report
// cards is not listed among them.
Json proprietorResultsSummary(StaffSchool& staff);

}  // namespace zorvi::demo
