#pragma once

// The seeded entries of the demo school's income and expense books.

#include <string>
#include <vector>

#include "demo_server.h"

namespace zorvi::demo {

// Two years of entries up to today (yyyy-MM-dd), a few this month, some without a description or a number, and
// one income in a category the school no longer lists. Ids are taken from nextId.
std::vector<Json> seededIncomeEntries(int& nextId, const std::string& today);
std::vector<Json> seededExpenseEntries(int& nextId, const std::string& today);

}  // namespace zorvi::demo
