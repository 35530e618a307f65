// Administration: the activity log, the active staff lists, staff appraisal (factors, templates, score uploads,
// comments, reports); the inventory is in inventory_routes.cpp.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include "demo_files.h"
#include "kept_books.h"
#include "school_calendar.h"
#include "staff_school.h"

namespace zorvi::demo {

namespace {

// seedAppraisal picks from this list by index, so its order matters. The routes that add factors
// or take scores accept these exact spellings and refuse others.
const std::vector<std::string> kCategories = {"General Appraisal", "Leaders Appraisal", "Academic Staff Appraisal",
                                              "Non-academic Staff Appraisal", "Other Appraisal Factors"};

// The appraisal of one staff member in one term: each category's scores and the feedback.
struct Appraisal {
    // Holds totals, not the single scores, so uploading a category again replaces its pair. The
    // possible score must stay above zero, because the upload route divides by the sum of them.
    std::map<std::string, std::pair<int, int>> segments;  // category -> (obtained, possible)
    Json comment;
};

// The one store behind the log and appraisal routes, reached through adminBook(). The staff list
// is not written to the kept book and comes from the seed at each start; the log's additions,
// factors, appraisals and reports are written out by keepAdminBook.
struct AdminBook {
    std::vector<Json> log;  // newest last
    std::vector<Json> staff;
    std::vector<Json> factors;
    // An entry may hold a comment and no segments, since the comment route creates it when no
    // scores came first.
    std::map<std::tuple<int, std::string, std::string>, Appraisal> appraisals;  // (appraisee, term, session)
    std::map<std::string, std::vector<std::string>> reports;                    // file name -> its PDF's lines
    int nextLogId = 1;
    // Rises with each added factor and is not lowered by a delete, so a deleted factor's id is not
    // given out again.
    int nextFactorId = 1;
    // The seeded year of activity ends the day before this (yyyy-mm-dd); a kept book is seeded from the same day,
    // so only what was logged after the seed need be written.
    std::string logSeededOn;
    // The dividing line for saving: entries with a higher id are written to the kept book, the
    // others are made again by seedLog.
    int lastSeededLogId = 0;
};

// Appends one entry with the next id, so callers must add entries in time order. An empty name or
// role is stored as null, while the phone stays a string even when empty, because the log's filter
// reads it as one. The shell is derived from the role here; logActivity overwrites it with the
// real one.
void logEntry(AdminBook& book, const std::string& at, const std::string& name, const std::string& role,
              const std::string& phone, const std::string& action, const std::string& summary, bool failed,
              int statusCode) {
    // Braced lists are evaluated from left to right, so the id is taken and the counter raised
    // before the last field reads it. The first entry has id 1 and its made-up address ends in 10
    // + 2 % 40 = 12.
    book.log.push_back(Json{{"id", book.nextLogId++},
                            {"occurred_at", at},
                            {"actor_name", name.empty() ? Json(nullptr) : Json(name)},
                            {"actor_role", role.empty() ? Json(nullptr) : Json(role)},
                            {"actor_phone", phone},
                            {"shell", role == "parent" ? "parent" : "staff"},
                            {"action", action},
                            {"summary", summary},
                            {"status", failed ? "failed" : "success"},
                            {"status_code", statusCode},
                            {"ip", "10.0.0." + std::to_string(10 + book.nextLogId % 40)}});
}

bool isDay(const Json& value) {
    // Static, so the pattern is compiled once. It checks the shape of the text: four, two and two
    // digits with dashes between.
    static const std::regex kDay(R"(\d{4}-\d{2}-\d{2})");
    // The type test must come first, since get<std::string>() throws on any other kind of value.
    return value.is_string() && std::regex_match(value.get<std::string>(), kDay);
}

// The year of activity before the given day.
void seedLog(AdminBook& book, const std::string& seededOn) {
    // One row of the repeating script below. An empty name and role stand for someone who was not
    // signed in.
    struct Event {
        const char* name;
        const char* role;
        const char* phone;
        const char* action;
        const char* summary;
        bool failed;
        int code;
    };
    // Ten events against eight hours a day, so the days do not look alike: the first school day
    // uses rows 0 to 7, the next starts at row 8 and wraps round to row 5.
    const Event events[] = {
        {"Musa Bello", "teacher", "08030000002", "auth.login", "POST /app-login", false, 200},
        {"Adaeze Okafor", "Super Admin", "08030000001", "auth.login", "POST /app-login", false, 200},
        {"", "", "08039999999", "auth.login_failed", "POST /app-login", true, 401},
        {"Adaeze Okafor", "Super Admin", "08030000001", "fee.delete", "DELETE /admin/fee/7", false, 200},
        {"Musa Bello", "teacher", "08030000002", "report_card.stage1", "POST /results/report-card/submit", false, 200},
        {"Ngozi Eze", "parent", "08030000003", "auth.login", "POST /app-login", false, 200},
        {"Kemi Alade", "teacher", "08030000005", "auth.change_password", "POST /app/change-password", false, 200},
        {"Musa Bello", "teacher", "08030000002", "inventory.item.delete", "DELETE /admin/inventory/9", true, 403},
        {"Musa Bello", "teacher", "08030000002", "auth.switch_shell", "POST /switch-shell", false, 200},
        {"Adaeze Okafor", "Super Admin", "08030000001", "permission.assign", "POST /admin/permissions/grant", false,
         200},
    };
    // A year of activity, one event an hour of each school day of its terms: a few thousand entries, dozens of
    // pages.
    int n = 0;
    // Counts down from 365 days ago to yesterday, so ids rise with time. The number of entries
    // made here fixes which ids count as seeded: if a change made the seed longer, the restore
    // would drop kept entries whose ids fall inside it.
    for (int day = 365; day >= 1; --day) {
        // Days outside a term get no entries and use up neither an id nor a row of the script.
        if (!calendarOf(dayAfter(seededOn, -day)).inSession()) {
            continue;
        }
        for (int hour = 8; hour <= 15; ++hour) {
            const Event& e = events[n++ % std::size(events)];
            char at[32];
            // n was already raised when the event was picked, so the first entry is stamped 07:07
            // and the ninth 3 minutes past its hour (63 % 60). With one event in each hour, the
            // minutes cannot upset the order.
            std::snprintf(at, sizeof at, "T%02d:%02d:00Z", hour - 1, (n * 7) % 60);
            logEntry(book, dayAfter(seededOn, -day) + at, e.name, e.role, e.phone, e.action, e.summary, e.failed,
                     e.code);
        }
    }
    book.logSeededOn = seededOn;
    // Must follow the loop: the counter already points at the next free id, so the last seeded one
    // is one less.
    book.lastSeededLogId = book.nextLogId - 1;
}

// Adds to the lists without clearing them, so it belongs in the first building of the book. The
// restore replaces the factors but leaves the staff as seeded here.
void seedAppraisal(AdminBook& book) {
    const auto member = [&book](int id, const char* staffId, const char* name, const char* department,
                                const char* role) {
        book.staff.push_back(Json{{"id", id},
                                  {"staff_id", staffId},
                                  {"full_name", name},
                                  {"department", department ? Json(department) : Json(nullptr)},
                                  {"role_title", role}});
    };
    member(1, "ST-001", "Adaeze Okafor", "Administration", "Principal");
    member(2, "ST-014", "Musa Bello", "Sciences", "Class Teacher");
    member(5, "ST-022", "Kemi Alade", "Primary", "Teacher");
    // A null department becomes JSON null, giving the lists one member without a department; the
    // next one has an empty staff id instead.
    member(7, "ST-030", "Ibrahim Yusuf", nullptr, "Bursar");
    member(8, "", "Grace Okon", "Languages", "Teacher");

    // The number is an index into kCategories: 0 is General Appraisal, 4 is Other Appraisal
    // Factors.
    const std::pair<const char*, int> factors[] = {{"Arrives on time and signs the register", 0},
                                                   {"Prepares lesson notes ahead of each week", 0},
                                                   {"Keeps accurate student records", 0},
                                                   {"Relates well with parents", 0},
                                                   {"Leads departmental meetings effectively", 1},
                                                   {"Mentors new members of staff", 1},
                                                   {"Covers the scheme of work for the term", 2},
                                                   {"Marks scripts and returns them promptly", 2},
                                                   {"Uses teaching aids in class", 2},
                                                   {"Keeps the office and stores in order", 3},
                                                   {"Handles school property with care", 3},
                                                   {"Takes part in school events", 4}};
    for (const auto& [text, category] : factors) {
        book.factors.push_back(
            Json{{"id", book.nextFactorId++}, {"factor", text}, {"category", kCategories[category]}});
    }
    // Filed under a category the school no longer uses: listed after the five.
    book.factors.push_back(Json{{"id", book.nextFactorId++},
                                {"factor", "Plans lessons around the pupils' needs"},
                                {"category", "Teaching Skills"}});
}

// Builds and seeds the book on the first call, using the calendar's day at that moment; later
// calls return the same object. Callers get a reference, so what they change is seen by the other
// routes and by the saving code.
AdminBook& adminBook() {
    static AdminBook book = [] {
        AdminBook b;
        seedLog(b, schoolCalendar().day);
        seedAppraisal(b);
        return b;
    }();
    return book;
}

// Checks the fields the activity log route reads without testing them again, plus the action.
// is_object() must come first, since value() throws on anything else; for a missing key it gives
// null, which then fails the type test.
bool wellFormedLogEntry(const Json& e) {
    return e.is_object() && keptInt(e.value("id", Json())) && e.value("occurred_at", Json()).is_string() &&
           e.value("actor_phone", Json()).is_string() && e.value("action", Json()).is_string() &&
           e.value("status", Json()).is_string();
}

// Kept in the data folder: the log's entries after its seed (the seed is made again from its day), the factors,
// the appraisals and the reports generated, so a restart shows the same administration.
void keepAdminBook(DemoSchool& school) {
    // The first function turns the book into JSON for saving, the second puts saved JSON back. A
    // field added to one needs its counterpart in the other, and a default there if older kept
    // books are still to load.
    school.keep(
        "administration",
        [] {
            AdminBook& book = adminBook();
            Json added = Json::array();
            for (const Json& e : book.log) {
                // Seeded entries are left out, which keeps thousands of rows out of the kept book.
                if (e["id"].get<int>() > book.lastSeededLogId) {
                    added.push_back(e);
                }
            }
            Json appraisals = Json::array();
            for (const auto& [key, appraisal] : book.appraisals) {
                Json segments = Json::object();
                for (const auto& [category, segment] : appraisal.segments) {
                    segments[category] = Json::array({segment.first, segment.second});
                }
                // The three-part key is spread over named fields, because a JSON object's key can
                // only be a single string.
                appraisals.push_back(Json{{"appraisee_id", std::get<0>(key)},
                                          {"term", std::get<1>(key)},
                                          {"session", std::get<2>(key)},
                                          {"segments", segments},
                                          {"comment", appraisal.comment}});
            }
            // The next ids are saved as well as the rows, because the newest row may have been
            // deleted. The seed ends at factor 13; if 14 is added and deleted, the kept 15 stops
            // 14 from being used again.
            return Json{{"log_seeded_on", book.logSeededOn},
                        {"log", added},
                        {"next_log_id", book.nextLogId},
                        {"factors", book.factors},
                        {"next_factor_id", book.nextFactorId},
                        {"appraisals", appraisals},
                        {"reports", book.reports}};
        },
        [](const Json& saved) {
            keptObject(saved, {{"log_seeded_on", 's'}, {"log", 'a'}, {"factors", 'a'}});
            // Comes before the log is cleared and seeded again, as seedLog counts its days back
            // from this text.
            keptCheck(isDay(saved["log_seeded_on"]), "\"log_seeded_on\" is not a day");
            AdminBook& book = adminBook();
            book.log.clear();
            // adminBook() has already seeded itself, so the counter must go back to 1. Otherwise
            // the second seed would get higher ids, and the kept entries would fail the id test
            // below and be lost.
            book.nextLogId = 1;
            seedLog(book, saved["log_seeded_on"].get<std::string>());
            for (const Json& e : saved["log"]) {
                keptCheck(wellFormedLogEntry(e), "an entry of \"log\" is not whole");
                // Ids only rise, so the screen's pages (by id) stay newest first.
                if (e["id"].get<int>() >= book.nextLogId) {
                    book.log.push_back(e);
                    book.nextLogId = e["id"].get<int>() + 1;
                }
            }
            // The larger of the two wins, so a missing or low saved counter cannot lead to an id
            // that is already in the log.
            book.nextLogId = std::max(book.nextLogId, jsonInt(saved.value("next_log_id", Json()), 1));

            book.factors.clear();
            book.nextFactorId = jsonInt(saved.value("next_factor_id", Json()), 1);
            for (const Json& f : keptRows(saved, "factors", {{"id", 'i'}, {"factor", 's'}, {"category", 's'}})) {
                book.factors.push_back(f);
                // Same rule as for the log: the counter ends above the highest id read, even if
                // the saved value is lower.
                book.nextFactorId = std::max(book.nextFactorId, f["id"].get<int>() + 1);
            }

            // Books kept before appraisals and reports were have neither.
            book.appraisals.clear();
            const KeptFields appraisalFields{{"appraisee_id", 'i'}, {"term", 's'}, {"session", 's'}, {"segments", 'o'}};
            for (const Json& a :
                 saved.contains("appraisals") ? keptRows(saved, "appraisals", appraisalFields) : Json::array()) {
                Appraisal appraisal;
                for (const auto& [category, segment] : a["segments"].items()) {
                    // A possible score of zero is refused here because the upload route adds these
                    // up and divides by the sum.
                    keptCheck(segment.is_array() && segment.size() == 2 && keptInt(segment[0]) && keptInt(segment[1]) &&
                                  segment[1].get<int>() > 0,
                              "a segment of an appraisal is not a score out of a positive whole number");
                    appraisal.segments[category] = {segment[0].get<int>(), segment[1].get<int>()};
                }
                appraisal.comment = a.value("comment", Json());
                // Two saved rows with the same staff member, term and session do not add up; the
                // later one replaces the earlier.
                book.appraisals[{a["appraisee_id"].get<int>(), a["term"].get<std::string>(),
                                 a["session"].get<std::string>()}] = appraisal;
            }

            book.reports.clear();
            // Held in a named value because items() refers to the object it was called on, which
            // has to outlive the loop.
            const Json reports = saved.value("reports", Json::object());
            keptCheck(reports.is_object(), "\"reports\" is not an object");
            for (const auto& [file, lines] : reports.items()) {
                // Each line is checked before the conversion below, which would throw on a line
                // that is not a string.
                keptCheck(lines.is_array() && std::all_of(lines.begin(), lines.end(),
                                                          [](const Json& line) { return line.is_string(); }),
                          "a report of \"reports\" is not a list of lines");
                book.reports[file] = lines.get<std::vector<std::string>>();
            }
        });
}

// The error shape of most appraisal routes. The activity log answers with "success": false
// instead, and the sheet and download routes put their text under "detail", so the shapes are not
// interchangeable for a client.
void refuse(httplib::Response& res, int status, const std::string& message) {
    reply(res, status, Json{{"status", "error"}, {"message", message}});
}

// An ISO-8601 UTC stamp ("…Z") as comparable text: the log keeps its times in UTC, so they sort alike.
std::string utcKey(const std::string& stamp) {
    // Nineteen characters reach to the seconds, as in 2025-03-04T07:07:00, dropping fractions and
    // the Z. A shorter text stays whole: the bare day 2025-03-04 sorts before every time on that
    // day, so as date_from it takes the day in and as date_to it leaves it out.
    return stamp.substr(0, 19);
}

void registerActivityLogRoutes(httplib::Server& server, DemoSchool& school) {
    server.Get(
        "/admin/activity-log",
        // Reading the log, with any filter, is not itself an entry of it.
        staffOnly(school, [](StaffSchool&, Account& caller, const httplib::Request& req, auto& res) {
            AdminBook& book = adminBook();
            if (!mayUse(caller, "activity_log.read")) {
                reply(res, 403, Json{{"success", false}, {"message", "Access denied."}});
                return;
            }
            // Without a cursor the limit is 1 << 30, higher than the ids in use, so the first page
            // starts at the newest entry.
            const int before = req.has_param("before_id") ? toInt(req.get_param_value("before_id")) : 1 << 30;
            // The lower bound of 1 also protects the reply: with a limit of 0 the loop would
            // report more entries while data was empty, and data.back() would have nothing to
            // return.
            const auto limit = static_cast<std::size_t>(std::clamp(toInt(req.get_param_value("limit"), 50), 1, 200));
            const std::string from = req.has_param("date_from") ? utcKey(req.get_param_value("date_from")) : "";
            const std::string to = req.has_param("date_to") ? utcKey(req.get_param_value("date_to")) : "";
            Json data = Json::array();
            bool more = false;
            // Walks backwards through a log kept in id order, which gives newest first without
            // sorting.
            for (auto it = book.log.rbegin(); it != book.log.rend(); ++it) {
                const Json& e = *it;
                const std::string at = utcKey(e["occurred_at"].get<std::string>());
                const std::string phone = e["actor_phone"].get<std::string>();
                // The cursor and date_to are exclusive, date_from is inclusive. The status must
                // match exactly, while the phone filter accepts any part of the number.
                if (e["id"].get<int>() >= before || (!from.empty() && at < from) || (!to.empty() && at >= to) ||
                    (req.has_param("status") && e["status"] != req.get_param_value("status")) ||
                    (req.has_param("phone") && phone.find(req.get_param_value("phone")) == std::string::npos)) {
                    continue;
                }
                // Tested after the filters, so more is set when a further matching entry really
                // exists. With a limit of 50, exactly 50 matches give a null cursor; a 51st gives
                // the id of the 50th, and the next page starts below it.
                if (data.size() == limit) {
                    more = true;
                    break;
                }
                data.push_back(e);
            }
            reply(res, 200,
                  Json{{"success", true}, {"data", data}, {"next_cursor", more ? data.back()["id"] : Json(nullptr)}});
        }));

    const auto activeStaff = [](StaffSchool&, Account&, auto&, httplib::Response& res) {
        reply(res, 200, Json{{"status", "success"}, {"data", adminBook().staff}});
    };
    server.Get("/admin/staff/permission/active-staff",
               staffOnly(school, [](StaffSchool&, Account&, auto&, httplib::Response& res) {
                   // Works on a copy, so the extra member appears in this list and is not added to
                   // the book's staff, which the appraisal list returns as it is.
                   Json staff = Json(adminBook().staff);
                   staff.push_back(permissionOnlyStaff());
                   reply(res, 200, Json{{"status", "success"}, {"data", staff}});
               }));
    server.Get("/admin/staff/appraisal/active-staff", staffOnly(school, activeStaff));
}

}  // namespace

// Joins rows into CSV text, each ending in a newline. A cell with a comma or a quote is wrapped in
// quotes and its own quotes are doubled, the form csvLine undoes: Say "hi" becomes "Say ""hi""".
std::string csvRows(const std::vector<std::vector<std::string>>& rows) {
    std::string csv;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            const bool quote = row[i].find_first_of(",\"") != std::string::npos;
            std::string cell = row[i];
            // After the insert the original quote sits at at + 1, so the search goes on from at +
            // 2. Starting one earlier would find the same quote again and never end.
            for (std::size_t at = cell.find('"'); at != std::string::npos; at = cell.find('"', at + 2)) {
                cell.insert(at, "\"");
            }
            csv += (i ? "," : "") + (quote ? "\"" + cell + "\"" : cell);
        }
        csv += "\n";
    }
    return csv;
}

// Splits one line, already cut by std::getline, into cells. Quotes switch the quoted state and are
// dropped, and commas inside them are kept: "a,b",c gives the cells a,b and c. There is at least
// one cell, even for an empty line.
std::vector<std::string> csvLine(const std::string& line) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            // Inside quotes, two quotes in a row stand for one literal quote; the second is
            // stepped over so that it does not end the quoted part.
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                cells.back() += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (line[i] == ',' && !quoted) {
            // A comma opens a new cell at once, so a line ending in a comma yields an empty last
            // cell.
            cells.emplace_back();
        } else if (line[i] != '\r') {
            // Carriage returns are dropped, since std::getline leaves them on lines from files
            // with CRLF endings and they would spoil the comparison of the last cell.
            cells.back() += line[i];
        }
    }
    return cells;
}

namespace {

void registerAppraisalRoutes(httplib::Server& server, DemoSchool& school) {
    const std::string factors = "/admin/staff/appraisal/factors";
    server.Get(factors, staffOnly(school, [](StaffSchool&, Account&, const httplib::Request& req, auto& res) {
                   Json data = Json::array();
                   // An unknown category gives an empty list with status 200, not an error.
                   for (const Json& f : adminBook().factors) {
                       if (!req.has_param("category") || f["category"] == req.get_param_value("category")) {
                           data.push_back(f);
                       }
                   }
                   reply(res, 200, Json{{"status", "success"}, {"data", data}});
               }));
    server.Post(
        factors, staffOnly(school, [](StaffSchool&, Account&, const httplib::Request& req, auto& res) {
            AdminBook& book = adminBook();
            const Json body = jsonBody(req);
            const std::string category = body.value("category", "");
            const std::string text = body.value("factor", "");
            // The category must be one of the five, so nothing new can be filed under the seeded
            // Teaching Skills, though its factor is listed and can be deleted.
            if (std::find(kCategories.begin(), kCategories.end(), category) == kCategories.end() || text.empty()) {
                refuse(res, 400, "Give the factor and one of the five categories.");
                return;
            }
            // The comparison is exact and covers text and category together, so the same factor
            // may stand in two categories.
            for (const Json& f : book.factors) {
                if (f["factor"] == text && f["category"] == category) {
                    refuse(res, 400, "That factor is already in " + category + ".");
                    return;
                }
            }
            book.factors.push_back(Json{{"id", book.nextFactorId++}, {"factor", text}, {"category", category}});
            reply(res, 200, Json{{"status", "success"}, {"message", "Factor added."}, {"data", book.factors.back()}});
        }));
    server.Delete(factors + R"(/(\d+))",
                  staffOnly(school, [](StaffSchool&, Account&, const httplib::Request& req, auto& res) {
                      const int id = toInt(req.matches[1].str());
                      // std::erase_if returns how many it removed, so zero means the id was
                      // unknown. Scores already uploaded are not affected, because an appraisal
                      // holds totals and no factor ids.
                      if (std::erase_if(adminBook().factors, [id](const Json& f) { return f["id"] == id; }) == 0) {
                          refuse(res, 404, "Factor not found.");
                          return;
                      }
                      reply(res, 200, Json{{"status", "success"}, {"message", "Factor deleted."}});
                  }));
    // A sample in the column order the bulk upload reads. Both sample rows are also seeded
    // factors, so on a fresh book, uploading the template unchanged imports nothing and reports
    // two duplicates.
    server.Get(factors + "/template", staffOnly(school, [](StaffSchool&, Account&, auto&, auto& res) {
                   res.set_content(csvRows({{"factor", "category"},
                                            {"Arrives on time and signs the register", "General Appraisal"},
                                            {"Mentors new members of staff", "Leaders Appraisal"}}),
                                   "text/csv");
               }));
    // Rows of factor and category; the header row is skipped, duplicates and unknown categories reported.
    server.Post(
        factors + "/bulk-upload", staffOnly(school, [](StaffSchool&, Account&, const httplib::Request& req, auto& res) {
            AdminBook& book = adminBook();
            if (!req.has_file("file")) {
                refuse(res, 400, "Choose the filled template.");
                return;
            }
            std::istringstream lines(req.get_file_value("file").content);
            std::string line;
            Json errors = Json::array();
            int imported = 0;
            // Counts every line from 1, header and blank ones included, so the row in an error is
            // the line's place in the file.
            for (int row = 1; std::getline(lines, line); ++row) {
                const std::vector<std::string> cells = csvLine(line);
                // Lines with nothing but spaces and commas, as spreadsheets often leave at the
                // end, are passed over and not reported as errors.
                if (row == 1 || line.find_first_not_of(" \r,") == std::string::npos) {
                    continue;
                }
                // The size test must stand first, because the second half reads cells[1].
                if (cells.size() < 2 ||
                    std::find(kCategories.begin(), kCategories.end(), cells[1]) == kCategories.end()) {
                    errors.push_back(Json{{"row", row}, {"error", "Unknown category."}});
                    continue;
                }
                // Looks in the book itself, to which earlier rows of this file have already been
                // added, so a factor repeated within one file is caught too.
                const bool known = std::any_of(book.factors.begin(), book.factors.end(), [&](const Json& f) {
                    return f["factor"] == cells[0] && f["category"] == cells[1];
                });
                if (cells[0].empty() || known) {
                    errors.push_back(Json{{"row", row}, {"error", known ? "Duplicate factor." : "No factor."}});
                    continue;
                }
                book.factors.push_back(Json{{"id", book.nextFactorId++}, {"factor", cells[0]}, {"category", cells[1]}});
                ++imported;
            }
            // A bad row does not stop the good ones, so the status is 200 even when some or all
            // rows failed. The skipped count is the number of errors; the header and blank lines
            // are in neither count.
            reply(res, 200,
                  Json{{"status", "success"},
                       {"imported", imported},
                       {"skipped", errors.size()},
                       {"message", ""},
                       {"errors", errors}});
        }));

    // The scoring sheet of one category: its factors with an empty score (1 to 5) each.
    server.Get(R"(/admin/staff/appraisal/template/([^/]+))",
               staffOnly(school, [](StaffSchool&, Account&, const httplib::Request& req, auto& res) {
                   std::string category = req.matches[1].str();
                   // The path carries underscores for spaces: Leaders_Appraisal becomes Leaders
                   // Appraisal. The name is compared with the factors and not with kCategories, so
                   // a category outside the five still gets its sheet.
                   std::replace(category.begin(), category.end(), '_', ' ');
                   std::vector<std::vector<std::string>> rows = {{"factor", "score (1-5)"}};
                   for (const Json& f : adminBook().factors) {
                       if (f["category"] == category) {
                           rows.push_back({f["factor"].get<std::string>(), ""});
                       }
                   }
                   // The header is always there, so a size of 1 means no factor matched.
                   if (rows.size() == 1) {
                       reply(res, 404, Json{{"status", "error"}, {"detail", "No factors in that category."}});
                       return;
                   }
                   res.set_content(csvRows(rows), "text/csv");
               }));

    server.Post(
        "/admin/staff/appraisal/upload",
        staffOnly(school, [](StaffSchool&, Account&, const httplib::Request& req, auto& res) {
            AdminBook& book = adminBook();
            const std::string category = formField(req, "category");
            const int appraisee = toInt(formField(req, "appraisee_id"));
            // An id of 0 counts as missing, for the appraiser as well as the appraisee. The
            // appraiser is required but not stored with the scores.
            if (std::find(kCategories.begin(), kCategories.end(), category) == kCategories.end() || appraisee == 0 ||
                toInt(formField(req, "appraiser_id")) == 0 || !req.has_file("file")) {
                refuse(res, 400, "Choose the appraiser, the appraisee, the category and the filled sheet.");
                return;
            }
            std::istringstream lines(req.get_file_value("file").content);
            std::string line;
            int obtained = 0;
            int possible = 0;
            for (int row = 1; std::getline(lines, line); ++row) {
                const std::vector<std::string> cells = csvLine(line);
                // -1 marks a row without a score: the second cell is absent or holds no number.
                const int score = cells.size() > 1 ? toInt(cells[1], -1) : -1;
                // An unscored row is left out of both totals, so it does not pull the percentage
                // down.
                if (row == 1 || score < 0) {
                    continue;
                }
                // Negative numbers were passed over above, so this catches 0 and anything over 5.
                // One such row refuses the whole sheet, and since the book has not been touched
                // yet, nothing of it is kept.
                if (score < 1 || score > 5) {
                    refuse(res, 400, "Row " + std::to_string(row) + ": a score must be from 1 to 5.");
                    return;
                }
                obtained += score;
                // Each scored row is worth 5: scores of 4, 5, blank and 3 give 12 out of 15, and
                // 15 / 5 reports three factors.
                possible += 5;
            }
            // Without this a blank sheet would be stored with a possible score of 0, and the
            // percentage could divide by zero.
            if (possible == 0) {
                refuse(res, 400, "The sheet holds no scores.");
                return;
            }
            // The brackets create the appraisal if there is none, so this waits until the refusals
            // are behind it; a refused sheet leaves no empty entry.
            Appraisal& appraisal = book.appraisals[{appraisee, formField(req, "term"), formField(req, "session")}];
            appraisal.segments[category] = {obtained, possible};
            int overallObtained = 0;
            int overallPossible = 0;
            // Sums the categories uploaded so far for this staff member, term and session,
            // including the one just replaced. With 12/15 and 8/10 the overall total is 20/25,
            // which is 80 percent.
            for (const auto& [name, segment] : appraisal.segments) {
                overallObtained += segment.first;
                overallPossible += segment.second;
            }
            reply(res, 200,
                  Json{{"status", "success"},
                       {"segment_total", std::to_string(obtained) + "/" + std::to_string(possible)},
                       {"segment_factors", possible / 5},
                       {"overall_obtained", overallObtained},
                       {"overall_possible", overallPossible},
                       {"overall_total", std::to_string(overallObtained) + "/" + std::to_string(overallPossible)},
                       {"percentage", 100.0 * overallObtained / overallPossible}});
        }));

    server.Post("/admin/staff/appraisal/comment",
                staffOnly(school, [](StaffSchool&, Account&, const httplib::Request& req, auto& res) {
                    const Json body = jsonBody(req);
                    // Creates the appraisal if no scores have come yet, and replaces an earlier
                    // comment. The whole request body is kept, and the report later takes its
                    // "comment" field. Term and session must be spelled as in the score upload, or
                    // the two land in different appraisals.
                    adminBook()
                        .appraisals[{jsonInt(body.value("staff_id", Json())), body.value("term", ""),
                                     body.value("session", "")}]
                        .comment = body;
                    reply(res, 200, Json{{"status", "success"}, {"message", "Comment saved."}});
                }));

    server.Post(
        "/admin/staff/appraisal/generate-report",
        staffOnly(school, [](StaffSchool&, Account&, const httplib::Request& req, auto& res) {
            AdminBook& book = adminBook();
            const Json body = jsonBody(req);
            const int staffId = jsonInt(body.value("staff_id", Json()));
            // Uses find and not the brackets, so asking for a report does not create an empty
            // appraisal.
            const auto found = book.appraisals.find({staffId, body.value("term", ""), body.value("session", "")});
            // The second test is for an appraisal that holds a comment but no scores.
            if (found == book.appraisals.end() || found->second.segments.empty()) {
                refuse(res, 400, "No scores were uploaded for this staff member this term.");
                return;
            }
            // Stays as it is when the id is not in the staff list, so the report still has a
            // heading.
            std::string name = "Staff member";
            for (const Json& s : book.staff) {
                if (s["id"] == staffId) {
                    name = s["full_name"];
                }
            }
            std::vector<std::string> lines = {"Staff appraisal: " + name,
                                              body.value("term", "") + " " + body.value("session", "")};
            // The map sorts by name, so the categories come out alphabetically and not in the
            // order of kCategories.
            for (const auto& [category, segment] : found->second.segments) {
                lines.push_back(category + ": " + std::to_string(segment.first) + "/" + std::to_string(segment.second));
            }
            const Json& comment = found->second.comment;
            // The comment is null until one is saved, and value() throws on null, so the object
            // test has to come first.
            if (comment.is_object() && comment.value("comment", Json()).is_string()) {
                lines.push_back("Comment: " + comment["comment"].get<std::string>());
            }
            // The number counts the reports of all staff: the third report in the book, made for
            // staff member 2, is appraisal_2_3.pdf. Making it again gives a new name and leaves
            // the old one downloadable. This relies on reports not being removed one by one, which
            // could make a name come round twice.
            const std::string file =
                "appraisal_" + std::to_string(staffId) + "_" + std::to_string(book.reports.size() + 1) + ".pdf";
            // Keeps the lines and not a PDF; the download route builds the document from them on
            // each request.
            book.reports[file] = lines;
            reply(res, 200,
                  Json{{"status", "success"},
                       {"message", "Report generated and sent."},
                       {"pdf_path", "/reports/appraisal/" + file},
                       {"download_url", "/admin/staff/appraisal/download/" + file}});
        }));

    server.Get(R"(/admin/staff/appraisal/download/([^/]+))",
               staffOnly(school, [](StaffSchool&, Account&, const httplib::Request& req, auto& res) {
                   const auto& reports = adminBook().reports;
                   // The name from the path is looked up as a key in the map; no file on disk is
                   // opened.
                   const auto it = reports.find(req.matches[1].str());
                   if (it == reports.end()) {
                       reply(res, 404, Json{{"status", "error"}, {"detail", "Report not found."}});
                       return;
                   }
                   res.set_content(placeholderPdf(it->second), "application/pdf");
               }));
}

}  // namespace

namespace {

// Writes named as the seeded log names them; the first whose "METHOD /path" prefix matches.
const std::pair<const char*, const char*> kNamedWrites[] = {
    {"POST /admin/permissions/grant", "permission.assign"},
    {"POST /admin/permissions/revoke", "permission.revoke"},
    {"POST /admin/permissions/scope", "permission.scope"},
    {"POST /app/change-password", "auth.change_password"},
    {"POST /switch-shell", "auth.switch_shell"},
    {"POST /admin/fee/create", "fee.create"},
    {"PUT /admin/fee/update/", "fee.update"},
    {"DELETE /admin/fee/", "fee.delete"},
    {"POST /admin/fee/paystack/init", "fee.payment.start"},
    {"POST /admin/inventory/create", "inventory.item.create"},
    {"POST /admin/inventory/add-stock", "inventory.stock.add"},
    {"POST /admin/inventory/remove-stock", "inventory.stock.remove"},
    {"POST /admin/staff/appraisal/factors/bulk-upload", "appraisal.factor.upload"},
    {"POST /admin/staff/appraisal/factors", "appraisal.factor.create"},
    {"DELETE /admin/staff/appraisal/factors/", "appraisal.factor.delete"},
    {"POST /admin/staff/appraisal/upload", "appraisal.score.upload"},
    {"POST /admin/staff/appraisal/comment", "appraisal.comment"},
    {"POST /admin/staff/appraisal/generate-report", "appraisal.report"},
    {"POST /attendance/mark", "attendance.mark"},
    {"PUT /attendance/update/", "attendance.update"},
    {"POST /results/batch", "result.edit"},
    {"POST /results/report-card/submit", "report_card.stage1"},
};

// Any other write is named after its path: up to three words of it (not "admin", not numbers), then "delete" or
// "update" for those methods: "POST /admin/lesson-plans/approve/5" is "lesson_plans.approve".
std::string actionOf(const std::string& method, const std::string& path) {
    const std::string request = method + " " + path;
    // The first match wins, so a longer path must be listed before its own beginning: a bulk
    // upload of factors also starts with the prefix for creating one and would otherwise be logged
    // as that.
    for (const auto& [prefix, action] : kNamedWrites) {
        // rfind with position 0 tests the start alone, so ids after a prefix such as "PUT
        // /admin/fee/update/" do not matter.
        if (request.rfind(prefix, 0) == 0) {
            return action;
        }
    }
    std::vector<std::string> words;
    std::istringstream parts(path);
    // The word count is tested before the next part is read, so at most three words come from the
    // path.
    for (std::string part; words.size() < 3 && std::getline(parts, part, '/');) {
        // Has to happen before the character test, which accepts underscores and not dashes.
        std::replace(part.begin(), part.end(), '-', '_');
        const bool word = !part.empty() && std::all_of(part.begin(), part.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        });
        if (!word) {
            // The leading slash yields an empty part, which is skipped. Any other part with, say,
            // a capital letter or a dot ends the name there, so names and files in a path stay out
            // of the action.
            if (part.empty()) {
                continue;
            }
            break;
        }
        // Numbers and "admin" are passed over without ending the name:
        // /admin/lesson-plans/5/approve still gives lesson_plans.approve.
        if (part != "admin" && part.find_first_not_of("0123456789") != std::string::npos) {
            words.push_back(part);
        }
    }
    const std::string verb = method == "DELETE" ? "delete" : method == "PUT" || method == "PATCH" ? "update" : "";
    // Avoids saying the verb twice: DELETE /timetable/delete/4 stays timetable.delete, while
    // DELETE /timetable/4 gains the verb and gives the same. The verb may come as a fourth word.
    if (!verb.empty() && (words.empty() || words.back() != verb)) {
        words.push_back(verb);
    }
    std::string action;
    for (const std::string& word : words) {
        action += (action.empty() ? "" : ".") + word;
    }
    // A path with no usable word, such as POST /admin/5, falls back to a fixed name so that the
    // action is not empty.
    return action.empty() ? "request" : action;
}

// The log is sent and kept as JSON: a path's bytes that are not UTF-8 become U+FFFD, and a long one is cut.
std::string loggable(std::string text) {
    // The limit is in bytes, so the cut may split a character. It therefore comes before the
    // repair below, which replaces the broken piece.
    if (text.size() > 300) {
        text.resize(300);
    }
    // A plain dump() throws on bytes that are not UTF-8; this mode replaces them, and parsing the
    // result gives ordinary text back.
    return Json::parse(Json(text).dump(-1, ' ', false, Json::error_handler_t::replace)).get<std::string>();
}

// Adds a live entry, stamped with the present time. Any status from 400 up counts as failed, so
// refused writes are logged as well as successful ones.
void logActivity(const std::string& name, const std::string& role, const std::string& phone, const std::string& shell,
                 const std::string& action, const std::string& summary, int status, const std::string& ip) {
    AdminBook& book = adminBook();
    logEntry(book, utcStamp(), name, role, phone, action, summary, status >= 400, status);
    // logEntry has just filled these two fields with derived values; back() is that same entry, so
    // nothing may be appended in between.
    book.log.back()["shell"] = shell;
    book.log.back()["ip"] = ip;
}

}  // namespace

// Records a write by a signed-in account. It reads the status from the response, so it must run
// after the route has set it.
void logWrite(DemoSchool& school, const httplib::Request& req, const httplib::Response& res) {
    static const std::set<std::string> kWrites = {"POST", "PUT", "PATCH", "DELETE"};
    // A sign-in is logged by its route, which knows whose it was.
    if (!kWrites.count(req.method) || req.path == "/app-login") {
        return;
    }
    const auto session = school.sessionOf(req);
    if (!session) {
        return;
    }
    // The session pairs the account with the shell in use, and that shell is logged in place of
    // one guessed from the role.
    const Account& actor = *session->first;
    logActivity(actor.data.value("display_name", ""), actor.data.value("role", ""), actor.phone(), session->second,
                actionOf(req.method, req.path), loggable(req.method + " " + req.path), res.status, req.remote_addr);
}

// A null account means the sign-in failed. On success the phone is taken from the account and not
// from what was typed.
void logSignIn(const httplib::Request& req, const Account* account, const std::string& phone) {
    // Built from the path alone, so nothing from the request body reaches the summary.
    const std::string summary = "POST " + req.path;
    if (account) {
        logActivity(account->data.value("display_name", ""), account->data.value("role", ""), account->phone(),
                    account->data.value("shell", "staff"), "auth.login", summary, 200, req.remote_addr);
        return;
    }
    // Only what looks like a phone number: someone may type the password in the phone's place.
    const bool phoneLike = phone.size() <= 20 && phone.find_first_not_of("+0123456789 ") == std::string::npos;
    // Other text is logged as an empty phone, not null, because the log's phone filter and the
    // check on kept entries both need a string. The 401 marks the entry as failed.
    logActivity("", "", phoneLike ? phone : "", "staff", "auth.login_failed", summary, 401, req.remote_addr);
}

// The book is handed to the keeping code before the routes that change it are added. httplib tries
// patterns in the order they were registered, so a new route that overlaps an earlier one would
// not be reached.
void registerAdminRoutes(httplib::Server& server, DemoSchool& school) {
    keepAdminBook(school);
    registerActivityLogRoutes(server, school);
    registerAppraisalRoutes(server, school);
    registerInventoryRoutes(server, school);
    registerPermissionRoutes(server, school);
}

}  // namespace zorvi::demo
