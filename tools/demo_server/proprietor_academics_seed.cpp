#include "proprietor_academics_seed.h"

#include <cmath>
#include <string>

#include "staff_school.h"

namespace zorvi::demo {

Json proprietorAttendanceSummary(StaffSchool& staff) {
    const double percents[] = {85.0, 84.6, 70.0, 69.99};
    Json rows = Json::array();
    std::size_t i = 0;
    for (const std::string& name : staff.classes) {
        const int total = 110 + static_cast<int>(i) * 7;
        const double percent = i < std::size(percents) ? percents[i] : 90.0;
        const int present = static_cast<int>(std::lround(total * percent / 100));
        const int late = 2 + static_cast<int>(i);
        rows.push_back(Json{{"class_name", name},
                            {"total", total},
                            {"present", present},
                            {"late", late},
                            {"absent", total - present},
                            {"percent", percent}});
        ++i;
    }
    return Json{{"week_start", localDate(-3)}, {"by_class", rows}};
}

Json proprietorResultsSummary(StaffSchool& staff) {
    const int drafts[] = {3, 2, 0};
    const int approved[] = {0, 3, 4};
    Json submission = Json::array();
    Json reports = Json::array();
    std::size_t i = 0;
    for (const std::string& name : staff.classes) {
        submission.push_back(Json{{"class_name", name}, {"expected", 12}, {"entered", 12 - static_cast<int>(i)}});
        if (i < std::size(drafts)) {
            reports.push_back(Json{{"class_name", name}, {"draft", drafts[i]}, {"approved", approved[i]}});
        }
        ++i;
    }
    // The school's current term and session, as the dashboard has them.
    const auto setting = [&staff](const char* key) {
        const auto it = staff.settings.find(key);
        return it != staff.settings.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    return Json{{"term", setting("current_term")},
                {"session", setting("current_session")},
                {"submission", submission},
                {"report_status", reports}};
}

}  // namespace zorvi::demo
