/*
 * Builds the demo school's income and expense rows from two fixed monthly tables, so the same day
 * and starting id give the same books. Both public functions hand their table to seededEntries,
 * which walks the months and turns each due line into a JSON entry. Ids come from the caller's
 * counter, which is advanced in place, so the order in which the books are built decides their
 * ids. Income adds one more entry by hand after the monthly ones.
 */
#include "account_book_seed.h"

#include <cstdio>

namespace zorvi::demo {

namespace {

struct SeedLine {
    // seedDate does no calendar check, so the tables keep to days that every month has; 27 is the
    // highest.
    int day;
    const char* category;
    const char* description;  // null: none
    double amount;
    const char* method;
    bool numbered;
};

std::string seedDate(int year, int month, int day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

// One set of lines a month from January of last year to this month; this month's stop at today.
std::vector<Json> seededEntries(int& nextId, const std::string& today, const std::vector<SeedLine>& lines,
                                const char* prefix, const char* numberKey) {
    // Reads fixed positions of yyyy-MM-dd; std::stoi throws if there is no number there.
    const int year = std::stoi(today.substr(0, 4));
    const int month = std::stoi(today.substr(5, 2));
    const int day = std::stoi(today.substr(8, 2));
    std::vector<Json> entries;
    int serial = 1000;
    for (int y = year - 1; y <= year; ++y) {
        for (int m = 1; m <= 12 && (y < year || m <= month); ++m) {
            for (const SeedLine& line : lines) {
                // Skips the line instead of ending the loop, so a table need not be in day order.
                if (y == year && m == month && line.day > day) {
                    continue;
                }
                // Day 1 in April gives 4 + 1 = 5, which divides by 5, so that entry gets a null
                // number. The serial does not move then, so the numbers run from 1001 without
                // gaps.
                const bool numbered = line.numbered && (m + line.day) % 5 != 0;
                const std::string date = seedDate(y, m, line.day);
                // The amount shifts with the month: January adds 2500, March 7500, April nothing.
                entries.push_back(Json{{"id", nextId++},
                                       {"date", date},
                                       {"category", line.category},
                                       {"description", line.description ? Json(line.description) : Json(nullptr)},
                                       {"amount", line.amount + (m % 4) * 2500},
                                       {"payment_method", line.method},
                                       {numberKey, numbered ? Json(prefix + std::to_string(++serial)) : Json(nullptr)},
                                       {"created_at", date + "T12:00:00"}});
            }
        }
    }
    return entries;
}

}  // namespace

std::vector<Json> seededIncomeEntries(int& nextId, const std::string& today) {
    std::vector<Json> entries =
        seededEntries(nextId, today,
                      {{1, "School Fees", "Fees paid at the bursary", 420000, "Bank Transfer", true},
                       {9, "Uniform Sales", nullptr, 36000, "Cash", false},
                       {17, "Bus Service", "Bus fares for the month", 98000, "POS", true},
                       {25, "Donations", nullptr, 150000, "Bank Transfer", true}},
                      "RC-", "receipt_number");
    // A category the school has since stopped using.
    entries.push_back(Json{{"id", nextId++},
                           {"date", today.substr(0, 4) + "-01-03"},
                           {"category", "Canteen Sales"},
                           {"description", "Canteen takings before the vendor took it over"},
                           {"amount", 45500.5},
                           {"payment_method", "Cash"},
                           {"receipt_number", "RC-0999"},
                           {"created_at", today.substr(0, 4) + "-01-03T12:00:00"}});
    // The extra entry comes last with the highest id, whatever its date.
    return entries;
}

std::vector<Json> seededExpenseEntries(int& nextId, const std::string& today) {
    return seededEntries(nextId, today,
                         {{1, "Utilities", "Electricity and water", 48000, "Bank Transfer", true},
                          {6, "Stationery", nullptr, 22500, "Cash", false},
                          {14, "Repairs", "Classroom repairs", 65000, "Cash", true},
                          {27, "Salaries", "Staff salaries", 1480000, "Bank Transfer", true}},
                         "INV-", "invoice_number");
}

}  // namespace zorvi::demo
