#pragma once

// The demo's clock and the school year it lives in. A new data folder's school is in the term that contains the day
// it was made (a day in a holiday belongs to the term just ended), and that day is kept with the books, so a restart
// on another day shows the same calendar. Seeds date what they hold from this calendar, never from the clock.

#include <ctime>
#include <string>
#include <vector>

#include "demo_server.h"

namespace zorvi::demo {

// Moves the demo's clock to the day (yyyy-mm-dd), keeping the time of day; false when it is no real day.
bool setDemoToday(const std::string& day);
// The present moment as the demo reads it.
std::time_t demoNow();

struct SchoolTerm {
    std::string name;        // "First Term", "Second Term" or "Third Term"
    std::string session;     // "2026/2027"
    std::string resumption;  // its first school day (a Monday)
    std::string closing;     // its last school day (a Friday)
};

struct SchoolCalendar {
    std::string day;  // the day the school was made: the seeds' "today"
    SchoolTerm current;
    SchoolTerm previous;
    SchoolTerm next;
    std::vector<std::string> schoolDays;  // Monday to Friday of the current term up to `day`, oldest first

    // Whether `day` itself is a school day (not a weekend, not a holiday).
    bool inSession() const { return !schoolDays.empty() && schoolDays.back() == day; }
    // The school day `back` school days before the latest one (0: the latest), never before the resumption.
    std::string schoolDay(int back) const;
    // The school day `n` school days after the resumption (0: the resumption), never after the latest one.
    std::string termDay(int n) const;
};

// The calendar of the day.
SchoolCalendar calendarOf(const std::string& day);
// The school's calendar: the kept one, or the one of today for a new folder.
const SchoolCalendar& schoolCalendar();
// Keeps the calendar in the data folder; kept before every other book, whose seeds read it.
void keepSchoolCalendar(DemoSchool& school);

}  // namespace zorvi::demo
