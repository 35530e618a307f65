// In-app notifications of every category per seeded account (read state kept in the data folder), the
// files of the broadcast they carry and the PDF of an appraisal report.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "demo_files.h"
#include "kept_books.h"
#include "school_calendar.h"
#include "staff_school.h"

namespace zorvi::demo {

namespace {

// The image attachment of the seeded broadcast.
const unsigned char kHouseColoursPng[] = {
#include "demo_qr_png.inc"
};

// A broadcast with files, as every account receives it.
constexpr int kSportsBroadcast = 501;

// The seeded broadcast's files are described here without their contents; mediaBytes() makes those
// from the type and the name when a route asks. The ids share one number space with uploaded
// files, because the download route looks a file up by its id alone.
struct Media {
    int id;
    std::string mediaType;
    std::string fileName;
};

// Built once, at the first call. Both the media_count in the notification and the files from
// filesOf() come from this list, so a file added here shows up in both; a notification list
// already seeded keeps the count it was given then.
const std::vector<Media>& sportsMedia() {
    static const std::vector<Media> media = {{9001, "document", "Inter-house sports programme.pdf"},
                                             {9002, "image", "House colours.png"}};
    return media;
}

// The type alone picks the content: "image" gives the built-in picture whatever the file name, and
// anything else gives a PDF made from the name. A second image entry would therefore show the same
// picture.
std::string mediaBytes(const Media& media) {
    if (media.mediaType == "image") {
        // The length is passed because a PNG holds zero bytes; a string built from the pointer
        // alone would end at the first of them.
        return std::string(reinterpret_cast<const char*>(kHouseColoursPng), sizeof kHouseColoursPng);
    }
    return placeholderPdf(media.fileName);
}

// UTC time stamp (ISO-8601, "Z") minutes before now, so the list reads "5 min ago", "2 h ago" …
std::string minutesAgo(int minutes) {
    // The cast comes before the multiplication, so the seconds are worked out as time_t: 95
    // minutes give 5700 seconds to take off.
    const std::time_t when = demoNow() - static_cast<std::time_t>(minutes) * 60;
    std::tm utc{};
    gmtime_r(&when, &utc);
    // The stamp takes 20 characters and its terminator, as in 2025-01-31T08:05:00Z, so 32 leaves
    // room.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Builds one entry in the shape the routes read and restore() accepts. The age in minutes is
// turned into a fixed time here, so an entry seeded as 12 minutes old goes on ageing while its
// list is kept.
Json notification(int id, const std::string& title, const std::string& body, const std::string& category,
                  const std::string& route, int minutes, bool read, Json payload = nullptr) {
    Json n{{"id", id},       {"title", title},
           {"body", body},   {"category", category},
           {"route", route}, {"created_at", minutesAgo(minutes)},
           {"is_read", read}};
    // The payload has to be an object even when there is nothing to carry: restore() refuses a row
    // where it is not one, and the report route calls contains() on it.
    n["payload"] = payload.is_null() ? Json::object() : std::move(payload);
    return n;
}

// The id is the notification's own and differs by account and shell, while broadcast_id in the
// payload is the same for everyone and is the number the media route takes.
Json sportsBroadcast(int id, int minutes, bool read) {
    return notification(
        id, "Inter-house sports",
        "Our inter-house sports hold on Saturday from 8 am. The programme and the house colours "
        "are attached.",
        "broadcast", "", minutes, read,
        Json{{"broadcast_id", kSportsBroadcast}, {"media_count", static_cast<int>(sportsMedia().size())}});
}

// "second term" of "Second Term".
std::string lowerTerm(const SchoolTerm& term) {
    std::string text = term.name;
    for (char& c : text) {
        // tolower() is undefined for negative values, which a plain char may hold for bytes beyond
        // ASCII, hence the step through unsigned char.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Whether the school's register marks the student absent today.
bool absentToday(const StaffSchool& staff, int studentId) {
    const std::string today = localDate();
    return std::any_of(staff.attendance.begin(), staff.attendance.end(), [&](const Json& row) {
        // The fields are compared as Json values, so a row with a missing field or one of another
        // type just fails to match, where reading it as an int or a string could throw. A missing
        // student_id becomes null, which does not equal 0 either.
        return row.value("student_id", Json()) == Json(studentId) &&
               row.value("attendance_date", Json()) == Json(today) && row.value("status", Json()) == Json("Absent");
    });
}

// Minutes since midnight, so that a notice of today is dated today.
int minutesIntoToday() {
    // Local time, unlike the UTC stamps, since the day in question is the school's own: 01:30
    // gives 90.
    const std::time_t now = demoNow();
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_hour * 60 + local.tm_min;
}

// The seeded notifications of an account, newest first, by its active shell: every category a workspace
// receives, with deep links into it. What they say of the school (an absence, the fees collected, failed
// deliveries) is what its books hold when the list is first read.
Json seededFor(const Account& account, const std::string& shell) {
    // User 7 gets ids from 701 on, which leaves 99 before those of user 8 begin. The shells of one
    // user reuse the same ids; that works because an id is looked up only within the list of the
    // session's own shell.
    const int base = account.userId() * 100;
    const SchoolCalendar& calendar = schoolCalendar();
    StaffSchool& staff = staffSchool();
    Json list = Json::array();
    if (shell == "parent") {
        const Json children = account.data.value("children", Json::array());
        const Json first = children.empty() ? Json::object() : children.front();
        const Json second = children.size() > 1 ? children[1] : first;
        const std::string firstId = std::to_string(first.value("id", 0));
        const std::string secondId = std::to_string(second.value("id", 0));
        const std::string firstName = first.value("name", "Your child");
        const std::string secondName = second.value("name", "Your child");
        // Only the first letter keeps its capital: "Second Term" gives "S" and "econd term", so
        // the text opens with "Second term". The term name must not be empty, as substr(1) throws
        // on an empty string.
        list.push_back(notification(base + 1, "Fee reminder",
                                    std::string(1, calendar.current.name[0]) + lowerTerm(calendar.current).substr(1) +
                                        " fees for " + firstName + " are due on Friday.",
                                    "fee", "/parent/home?tab=fees&child=" + firstId, 12, false));
        // Entries stand in the list by age, not by id, which is why base + 9 comes second. The
        // routes page through the list as it stands and do not sort it, so a new seed has to be
        // placed by its minutes.
        list.push_back(notification(base + 9, "Fee balance",
                                    secondName + "'s " + lowerTerm(calendar.current) + " fee balance is ready to view.",
                                    "fee", "/parent/home?tab=fees&child=" + secondId, 40, false));
        // One notice at most, for the first child marked absent. A second would repeat the id base
        // + 2, and the read route stops at the first entry with the id, so the other could not be
        // marked on its own.
        for (const Json& child : children) {
            if (absentToday(staff, child.value("id", 0))) {
                // Half the minutes since midnight keeps the notice within today when the list is
                // read early: at 01:00 it is dated 30 minutes back, at 00:30. From 03:10 on, half
                // is 95 or more and the fixed 95 applies.
                list.push_back(notification(
                    base + 2, "Absence notice", child.value("name", "Your child") + " was marked absent today.",
                    "attendance", "/parent/home?tab=attendance&child=" + std::to_string(child.value("id", 0)),
                    std::min(95, minutesIntoToday() / 2), false));
                break;
            }
        }
        list.push_back(sportsBroadcast(base + 3, 180, false));
        list.push_back(notification(base + 4, "Results published",
                                    secondName + "'s " + lowerTerm(calendar.previous) + " results are ready to view.",
                                    "result", "/parent/home?tab=results&child=" + secondId, 26 * 60, false));
        list.push_back(notification(base + 5, "Note from the class teacher",
                                    "Please check " + firstName + "'s communication book.", "communication",
                                    "/parent/home?tab=communication&child=" + firstId, 2 * 24 * 60, true));
        list.push_back(notification(base + 6, "Gate pass ready", secondName + "'s gate QR code has been issued.", "qr",
                                    "/parent/home?tab=qr&child=" + secondId, 3 * 24 * 60, true));
        list.push_back(notification(base + 7, "Mid-term break", "School closes on Thursday for the mid-term break.",
                                    "announcement", "", 9 * 24 * 60, true));
        list.push_back(notification(base + 8, "Welcome to Zorvi Academy",
                                    "Fee alerts, absence notices and school news will reach you here.", "general", "",
                                    30 * 24 * 60, true));
    } else if (shell == "proprietor") {
        // The percentage is rounded to the nearest whole number, halves away from zero: 62.5 reads
        // as 63%.
        list.push_back(notification(base + 1, "Term fees summary",
                                    std::to_string(std::lround(termFeesCollectedPercent(staff))) + "% of " +
                                        lowerTerm(calendar.current) + " fees have been collected.",
                                    "fee", "", 40, false));
        list.push_back(notification(base + 2, "Low stock", "Exercise books are below their minimum level.",
                                    "inventory_low", "", 5 * 60, false));
        list.push_back(sportsBroadcast(base + 3, 180, true));
        list.push_back(notification(base + 4, "Staff meeting", "All staff meet on Monday at 2 pm.", "announcement", "",
                                    4 * 24 * 60, true));
    } else {
        // Every shell other than parent and proprietor lands here, so a new shell would get the
        // staff list until it has a branch of its own.
        list.push_back(notification(base + 1, "Attendance reminder", "Mark attendance for your class before 9 am.",
                                    "attendance", "/staff/home?tab=attendance", 8, false));
        list.push_back(notification(base + 2, "Lesson plan to review",
                                    "Musa Bello submitted a lesson plan for JS1 Basic Science, week 3.", "lesson_plan",
                                    "/staff/home?tab=lesson_plans&plan=3&review=1", 50, false));
        // The report_file in the payload is what makes this entry downloadable: the report route
        // answers 404 for a notification without it.
        list.push_back(notification(
            base + 3, "Appraisal report ready", "Your " + lowerTerm(calendar.previous) + " appraisal report is ready.",
            "appraisal_report", "", 3 * 60, false, Json{{"report_file", "appraisal_first_term.pdf"}}));
        list.push_back(sportsBroadcast(base + 4, 5 * 60, false));
        list.push_back(notification(base + 5, "Chalk is running low", "White chalk is below its minimum of 10 boxes.",
                                    "inventory_low", "/staff/home?tab=inventory", 20 * 60, false));
        list.push_back(notification(base + 6, "Scores due",
                                    std::string(1, calendar.current.name[0]) + lowerTerm(calendar.current).substr(1) +
                                        " CA scores are due by Friday.",
                                    "result", "/staff/home?tab=results", 26 * 60, true));
        list.push_back(notification(base + 7, "Lesson plan approved",
                                    "Your JS1 Mathematics plan for week 2 was approved.", "lesson_plan",
                                    "/staff/home?tab=lesson_plans", 2 * 24 * 60, true));
        list.push_back(notification(base + 8, "Parent replied", "A parent replied in the communication book.",
                                    "communication", "/staff/home?tab=communication", 2 * 24 * 60 + 60, true));
        list.push_back(notification(base + 9, "Appraisal window open", "Self-appraisal closes in two weeks.",
                                    "appraisal", "/staff/home?tab=appraisal", 3 * 24 * 60, true));
        list.push_back(notification(base + 10, "Stock received", "40 boxes of exercise books were added.", "inventory",
                                    "/staff/home?tab=inventory", 4 * 24 * 60, true));
        // A delivery counts as failed unless its row says resolved is true; a row without the
        // field counts too.
        const auto failed = std::count_if(staff.failedDeliveries.begin(), staff.failedDeliveries.end(),
                                          [](const Json& row) { return row.value("resolved", Json()) != Json(true); });
        // The entry is added even when nothing failed, and then reads "0 gate codes"; only exactly
        // 1 takes the singular.
        list.push_back(notification(
            base + 11, "QR deliveries failed",
            std::to_string(failed) + (failed == 1 ? " gate code" : " gate codes") + " could not be delivered.", "qr",
            "/staff/home?tab=qr_management", 5 * 24 * 60, true));
        list.push_back(notification(base + 12, "Fee payment recorded", "A payment was recorded for Chidi Eze.", "fee",
                                    "/staff/home?tab=fees", 6 * 24 * 60, true));
        list.push_back(notification(base + 13, "Staff meeting", "All staff meet on Monday at 2 pm.", "announcement", "",
                                    8 * 24 * 60, true));
    }
    return list;
}

// The account's notifications in the shell; the caller holds the school's mutex.
Json& listOf(DemoSchool& school, const Account& account, const std::string& shell) {
    // The shell is part of the key, so a person who works in two shells has two separate lists,
    // each with its own read marks.
    const auto key = std::make_pair(account.userId(), shell);
    auto it = school.notifications.find(key);
    if (it == school.notifications.end()) {
        // Seeding happens once per key; later reads find the stored list, so changes in the
        // school's books no longer alter it. The seeds are built before emplace() runs, so if that
        // throws, no empty list is left behind to pass for a seeded one.
        it = school.notifications.emplace(key, seededFor(account, shell)).first;
    }
    return it->second;
}

void unauthorized(httplib::Response& res) {
    reply(res, 401, Json{{"success", false}, {"message", "Your session has ended. Please sign in again."}});
}

// The fallback serves a missing parameter and is also handed to toInt() for the text that is
// there. The result is not limited to a range; the caller does that.
int queryInt(const httplib::Request& req, const char* name, int fallback) {
    return req.has_param(name) ? toInt(req.get_param_value(name), fallback) : fallback;
}

// A broadcast's files: the seeded one's, or those uploaded while the server runs.
std::vector<DemoSchool::BroadcastFile> filesOf(const DemoSchool& school, int broadcastId) {
    std::vector<DemoSchool::BroadcastFile> files;
    // The seeded broadcast is tested first, so uploads stored under its number would not be
    // listed. An unknown number gives an empty list, which the media route answers as a success
    // with no files.
    if (broadcastId == kSportsBroadcast) {
        for (const Media& m : sportsMedia()) {
            files.push_back({m.id, m.mediaType, m.fileName, m.mediaType == "image" ? "image/png" : "application/pdf",
                             mediaBytes(m)});
        }
    } else if (const auto it = school.broadcastFiles.find(broadcastId); it != school.broadcastFiles.end()) {
        files = it->second;
    }
    return files;
}

}  // namespace

// Going through listOf() seeds the list first if nobody has read it yet. Writing straight into the
// map would create the key, and the account would then miss its seeds for good. Inserting at the
// front keeps the newest first. The caller holds the school's mutex, as for listOf(), and passes
// an object as the payload.
void deliverNotification(DemoSchool& school, const Account& account, const std::string& shell, Json notification) {
    Json& list = listOf(school, account, shell);
    list.insert(list.begin(), std::move(notification));
}

// Called while the server is set up, before startKeeping(). The handlers hold the school by
// reference, so it must outlive the server. Each one locks the school, finds the session and
// answers 401 without one; the notification routes then work on the list of the session's account
// and shell, which may seed it.
void registerNotificationRoutes(httplib::Server& server, DemoSchool& school) {
    // Lists once seeded are kept with what was read, in the data folder.
    school.keep(
        "notifications",
        [&school] {
            // The book is written as a list of rows because its key is a pair, which cannot be the
            // name of a JSON field.
            Json lists = Json::array();
            for (const auto& [key, list] : school.notifications) {
                lists.push_back(Json{{"user_id", key.first}, {"shell", key.second}, {"notifications", list}});
            }
            return lists;
        },
        [&school](const Json& saved) {
            keptCheck(saved.is_array(), "the book is not a list");
            for (const Json& list : saved) {
                keptObject(list, {{"user_id", 'i'}, {"shell", 's'}, {"notifications", 'a'}}, "a list of notifications");
                // These are the fields the handlers rely on by type. The payload matters most: the
                // report route reads it from a const entry with [], which must not be used there
                // for a missing key. Titles, texts and routes are passed on as they are and go
                // unchecked.
                keptRows(list, "notifications", {{"id", 'i'}, {"is_read", 'b'}, {"payload", 'o'}});
            }
            // Reached only once every row has passed. Accounts that are not in the saved book end
            // up without a list, and listOf() seeds them at their next read.
            school.notifications.clear();
            for (const Json& list : saved) {
                school.notifications[{list["user_id"].get<int>(), list["shell"].get<std::string>()}] =
                    list["notifications"];
            }
        });
    server.Get("/admin/push/notifications", [&school](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        const auto session = school.sessionOf(req);
        if (!session) {
            unauthorized(res);
            return;
        }
        const Json& all = listOf(school, *session->first, session->second);
        // Out-of-range values are pulled in, not refused: limit=500 gives 100, and limit=-5 gives
        // 0 and so an empty page.
        const int limit = std::clamp(queryInt(req, "limit", 100), 0, 100);
        const int offset = std::max(queryInt(req, "offset", 0), 0);
        Json page = Json::array();
        // An offset past the end yields an empty page with status 200. On a freshly seeded staff
        // list of 13, offset=10 and limit=100 return the last three.
        for (int i = offset; i < static_cast<int>(all.size()) && static_cast<int>(page.size()) < limit; ++i) {
            page.push_back(all[static_cast<size_t>(i)]);
        }
        reply(res, 200, Json{{"success", true}, {"data", page}});
    });

    server.Get("/admin/push/notifications/unread-count",
               [&school](const httplib::Request& req, httplib::Response& res) {
                   std::lock_guard lock(school.mutex);
                   const auto session = school.sessionOf(req);
                   if (!session) {
                       unauthorized(res);
                       return;
                   }
                   const Json& all = listOf(school, *session->first, session->second);
                   // Counts over the whole list, not a page of it: a freshly seeded staff list
                   // gives 5.
                   const auto unread =
                       std::count_if(all.begin(), all.end(), [](const Json& n) { return !n.value("is_read", false); });
                   reply(res, 200, Json{{"success", true}, {"count", unread}});
               });

    server.Post(R"(/admin/push/notifications/(\d+)/read)",
                [&school](const httplib::Request& req, httplib::Response& res) {
                    std::lock_guard lock(school.mutex);
                    const auto session = school.sessionOf(req);
                    if (!session) {
                        unauthorized(res);
                        return;
                    }
                    const int id = toInt(req.matches[1].str());
                    // listOf() returns a reference and n is one too, so the mark lands in the kept
                    // book and not in a copy. An id from another account or shell is not in this
                    // list and ends in the 404 below. Marking an entry twice succeeds both times.
                    for (Json& n : listOf(school, *session->first, session->second)) {
                        if (n.value("id", 0) == id) {
                            n["is_read"] = true;
                            reply(res, 200, Json{{"success", true}});
                            return;
                        }
                    }
                    reply(res, 404, Json{{"success", false}, {"message", "Notification not found."}});
                });

    server.Post("/admin/push/notifications/read-all", [&school](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        const auto session = school.sessionOf(req);
        if (!session) {
            unauthorized(res);
            return;
        }
        for (Json& n : listOf(school, *session->first, session->second)) {
            n["is_read"] = true;
        }
        reply(res, 200, Json{{"success", true}});
    });

    server.Get(R"(/admin/push/notifications/(\d+)/report)", [&school](const httplib::Request& req,
                                                                      httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        const auto session = school.sessionOf(req);
        if (!session) {
            unauthorized(res);
            return;
        }
        const int id = toInt(req.matches[1].str());
        for (const Json& n : listOf(school, *session->first, session->second)) {
            // The id alone is not enough: an entry that carries no report falls through to the
            // same 404 as an unknown id.
            if (n.value("id", 0) == id && n["payload"].contains("report_file")) {
                // The PDF is made on the spot from the name in the payload; no file of that name
                // is opened.
                res.set_content(placeholderPdf("Appraisal report: " + n["payload"]["report_file"].get<std::string>()),
                                "application/pdf");
                return;
            }
        }
        reply(res, 404, Json{{"success", false}, {"detail", "Report not found."}});
    });

    // The files of a broadcast, for every account it reached.
    server.Get(R"(/admin/broadcast/(\d+)/media)", [&school](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        if (!school.sessionOf(req)) {
            unauthorized(res);
            return;
        }
        Json data = Json::array();
        // filesOf() returns copies with their contents, so size_bytes is measured from real bytes,
        // even for the seeded files that are made on request.
        for (const DemoSchool::BroadcastFile& f : filesOf(school, toInt(req.matches[1].str()))) {
            data.push_back(Json{
                {"id", f.id}, {"media_type", f.mediaType}, {"file_name", f.fileName}, {"size_bytes", f.bytes.size()}});
        }
        reply(res, 200, Json{{"success", true}, {"data", data}});
    });

    server.Get(R"(/admin/broadcast/media/(\d+)/file)", [&school](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        if (!school.sessionOf(req)) {
            unauthorized(res);
            return;
        }
        const int id = toInt(req.matches[1].str());
        // The path names a file but not its broadcast, so the files of every broadcast are
        // gathered before the search. The seeded ones go in first and the first match is served,
        // so an upload needs an id other than 9001, 9002 and those of other uploads to be
        // reachable.
        std::vector<DemoSchool::BroadcastFile> all = filesOf(school, kSportsBroadcast);
        for (const auto& [broadcastId, files] : school.broadcastFiles) {
            all.insert(all.end(), files.begin(), files.end());
        }
        for (const DemoSchool::BroadcastFile& f : all) {
            if (f.id == id) {
                res.set_content(f.bytes, f.contentType);
                return;
            }
        }
        reply(res, 404, Json{{"success", false}, {"detail", "That file is no longer available."}});
    });
}

}  // namespace zorvi::demo
