/*
 * Builds two JSON summaries for the proprietor, the week's attendance and the term's results, from
 * the StaffSchool handed in. The attendance one goes through the whole attendance book once per
 * class and keeps the rows dated from Monday to today. The results one reads the current term and
 * session from the settings, fetches counts keyed by class and lays them out as rows. Neither
 * takes a lock: proprietorOnly in proprietor_routes.cpp calls them with the school's mutex held.
 */
#include "proprietor_academics_seed.h"

#include <cmath>
#include <ctime>
#include <map>
#include <string>

#include "school_calendar.h"
#include "staff_school.h"

namespace zorvi::demo {

Json proprietorAttendanceSummary(StaffSchool& staff) {
    // Monday of this week to today.
    const std::string today = localDate();
    std::tm local{};
    const std::time_t now = demoNow();
    localtime_r(&now, &local);
    // tm_wday counts from Sunday as 0, so (tm_wday + 6) % 7 is the days since Monday: Monday gives
    // 0, Wednesday 2 and Sunday 6, which keeps Sunday in the week that is ending.
    const std::string monday = dayAfter(today, -((local.tm_wday + 6) % 7));
    Json rows = Json::array();
    for (const std::string& name : staff.classes) {
        int present = 0;
        int late = 0;
        int absent = 0;
        for (const Json& row : staff.attendance) {
            const Json date = row.value("attendance_date", Json());
            // Dates in yyyy-mm-dd order the same as text and as days. The is_string test keeps a
            // missing or null date out of those comparisons.
            if (row.value("class_name", Json()) != Json(name) || !date.is_string() || date < Json(monday) ||
                date > Json(today)) {
                continue;
            }
            const Json status = row.value("status", Json());
            present += status == "Present" ? 1 : 0;
            late += status == "Late" ? 1 : 0;
            absent += status == "Absent" ? 1 : 0;
        }
        // A row with some other status adds to none of the three, so it is left out of the total
        // and the percentage too.
        const int total = present + late + absent;
        // Late counts as attended. Scaling by 10000 before rounding leaves two decimals: 2 of 3
        // gives 6666.67, then 6667, then 66.67.
        rows.push_back(Json{{"class_name", name},
                            {"total", total},
                            {"present", present},
                            {"late", late},
                            {"absent", absent},
                            {"percent", total > 0 ? std::round((present + late) * 10000.0 / total) / 100 : 0.0}});
    }
    return Json{{"week_start", monday}, {"by_class", rows}};
}

Json proprietorResultsSummary(StaffSchool& staff) {
    // The school's current term and session, as the dashboard has them.
    const auto setting = [&staff](const char* key) {
        const auto it = staff.settings.find(key);
        return it != staff.settings.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::string term = setting("current_term");
    const std::string session = setting("current_session");
    const std::map<std::string, std::pair<int, int>> entries = scoreEntriesByClass(staff, term, session);
    const std::map<std::string, std::pair<int, int>> cards = reportCardsByClass(staff);
    Json submission = Json::array();
    Json reports = Json::array();
    for (const std::string& name : staff.classes) {
        // A class without score entries still gets a row, with 0 expected and 0 entered.
        const auto entered = entries.find(name);
        submission.push_back(Json{{"class_name", name},
                                  {"expected", entered != entries.end() ? entered->second.first : 0},
                                  {"entered", entered != entries.end() ? entered->second.second : 0}});
    }
    // These rows follow the map's order, by class name, and not the order of staff.classes.
    for (const auto& [name, counts] : cards) {
        reports.push_back(Json{{"class_name", name}, {"draft", counts.first}, {"approved", counts.second}});
    }
    return Json{{"term", term}, {"session", session}, {"submission", submission}, {"report_status", reports}};
}

}  // namespace zorvi::demo
