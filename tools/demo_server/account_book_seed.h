#pragma once

// The seeded entries of the demo school's income and expense books, and the fee records the other workspaces read.

#include <string>
#include <vector>

#include "demo_server.h"

namespace zorvi::demo {

// Two years of entries up to today (yyyy-MM-dd), a few this month, some without a description or a number, and
// one income in a category the school no longer lists. Ids are taken from nextId.
std::vector<Json> seededIncomeEntries(int& nextId, const std::string& today);
std::vector<Json> seededExpenseEntries(int& nextId, const std::string& today);

// The finance book's fee records (bills and payments, online ones too), oldest first; the caller holds the lock.
const std::vector<Json>& feeRecords();

}  // namespace zorvi::demo
