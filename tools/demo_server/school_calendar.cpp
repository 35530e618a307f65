/*
 * Turns a day into the Nigerian school term it belongs to and the list of that term's school days
 * so far. Dates travel as yyyy-mm-dd text and become sys_days for arithmetic. The calendar is
 * built once, on first use, from the shifted clock, so setDemoToday has to run before that to
 * affect it. Loading the kept books then replaces it with one rebuilt from the saved day.
 */
#include "school_calendar.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "kept_books.h"

namespace zorvi::demo {

namespace {

using namespace std::chrono;

std::time_t& dayShift() {
    static std::time_t shift = 0;
    return shift;
}

std::optional<sys_days> parsedDay(const std::string& text) {
    int y = 0;
    unsigned m = 0;
    unsigned d = 0;
    char rest = 0;
    // The %c catches leftovers: "2026-9-141" has ten characters but gives four conversions, so it
    // is refused.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &rest) != 3) {
        return std::nullopt;
    }
    const year_month_day date{year{y}, month{m}, std::chrono::day{d}};
    // ok() refuses days the month lacks, such as 2026-02-30.
    return date.ok() ? std::optional<sys_days>(sys_days{date}) : std::nullopt;
}

std::string dayText(sys_days day) {
    // Zero padding makes text order match date order, which calendarOf relies on when it compares
    // days.
    const year_month_day date{day};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::string localDay(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

bool isWeekday(sys_days day) {
    const weekday w{day};
    return w != Saturday && w != Sunday;
}

// The Monday on or after the day, and the Friday on or before it.
sys_days mondayFrom(sys_days day) {
    // Weekday subtraction wraps to 0..6: from Tuesday 2026-09-08 it gives 6, hence Monday the
    // 14th.
    return day + (Monday - weekday{day});
}
sys_days fridayUpTo(sys_days day) {
    return day - (weekday{day} - Friday);
}

sys_days on(int y, unsigned m, unsigned d) {
    return sys_days{year{y} / month{m} / std::chrono::day{d}};
}

// The Nigerian school year that begins in September of `y`: First Term from the second Monday of September to
// mid-December, Second Term from the second Monday of January to early April, Third Term from the end of April to
// late July.
SchoolTerm firstTerm(int y) {
    return {"First Term", std::to_string(y) + "/" + std::to_string(y + 1), dayText(mondayFrom(on(y, 9, 8))),
            dayText(fridayUpTo(on(y, 12, 18)))};
}
SchoolTerm secondTerm(int y) {
    return {"Second Term", std::to_string(y) + "/" + std::to_string(y + 1), dayText(mondayFrom(on(y + 1, 1, 8))),
            dayText(fridayUpTo(on(y + 1, 4, 10)))};
}
SchoolTerm thirdTerm(int y) {
    return {"Third Term", std::to_string(y) + "/" + std::to_string(y + 1), dayText(mondayFrom(on(y + 1, 4, 27))),
            dayText(fridayUpTo(on(y + 1, 7, 24)))};
}

SchoolCalendar& theCalendar() {
    // Later changes of the clock do not reach this value.
    static SchoolCalendar calendar = calendarOf(localDay(demoNow()));
    return calendar;
}

}  // namespace

bool setDemoToday(const std::string& day) {
    const auto wanted = parsedDay(day);
    const auto today = parsedDay(localDay(std::time(nullptr)));
    if (!wanted || !today) {
        return false;
    }
    // Measured from the real clock, not demoNow, so a second call replaces the shift instead of
    // adding to it. Two days ahead gives 172800 seconds.
    dayShift() = static_cast<std::time_t>((*wanted - *today).count()) * 86400;
    return true;
}

std::time_t demoNow() {
    return system_clock::to_time_t(system_clock::now()) + dayShift();
}

SchoolCalendar calendarOf(const std::string& text) {
    SchoolCalendar calendar;
    // Text that is no day falls back to 1970-01-01.
    const sys_days day = parsedDay(text).value_or(sys_days{});
    calendar.day = dayText(day);
    const int y = static_cast<int>(year_month_day{day}.year());
    // A day in a holiday belongs to the term just ended.
    if (calendar.day >= firstTerm(y).resumption) {
        calendar = {calendar.day, firstTerm(y), thirdTerm(y - 1), secondTerm(y), {}};
    } else if (calendar.day >= thirdTerm(y - 1).resumption) {
        calendar = {calendar.day, thirdTerm(y - 1), secondTerm(y - 1), firstTerm(y), {}};
    } else if (calendar.day >= secondTerm(y - 1).resumption) {
        calendar = {calendar.day, secondTerm(y - 1), firstTerm(y - 1), thirdTerm(y - 1), {}};
    } else {
        // Early January: 2027-01-05 precedes the resumption on 2027-01-11, so the current term is
        // the First Term of 2026/2027.
        calendar = {calendar.day, firstTerm(y - 1), thirdTerm(y - 2), secondTerm(y - 1), {}};
    }
    // In a holiday the list stops at the closing day, so its last entry differs from `day`.
    const sys_days last = std::min(day, *parsedDay(calendar.current.closing));
    for (sys_days d = *parsedDay(calendar.current.resumption); d <= last; d += days{1}) {
        if (isWeekday(d)) {
            calendar.schoolDays.push_back(dayText(d));
        }
    }
    return calendar;
}

std::string SchoolCalendar::schoolDay(int back) const {
    if (schoolDays.empty()) {
        return day;
    }
    const int count = static_cast<int>(schoolDays.size());
    // With 10 school days, back 0 gives index 9, and back 12 gives -3, clamped to 0.
    return schoolDays[static_cast<std::size_t>(std::clamp(count - 1 - back, 0, count - 1))];
}

std::string SchoolCalendar::termDay(int n) const {
    // Turns n into a count back from the latest: with 10 days, n 3 becomes back 6, index 3.
    return schoolDay(static_cast<int>(schoolDays.size()) - 1 - n);
}

const SchoolCalendar& schoolCalendar() {
    return theCalendar();
}

void keepSchoolCalendar(DemoSchool& school) {
    school.keep(
        "calendar",
        [] {
            // The day is enough, as terms and school days are worked out from it.
            return Json{{"day", theCalendar().day}};
        },
        [](const Json& saved) {
            const std::string day = keptObject(saved, {{"day", 's'}})["day"].get<std::string>();
            // Checked before calendarOf, which would take a bad day for 1970-01-01.
            keptCheck(parsedDay(day).has_value(), "\"" + day + "\" is not a day");
            theCalendar() = calendarOf(day);
        });
}

}  // namespace zorvi::demo
