// In-app notifications: a few per seeded account, read state kept per account while the server runs.

#include <algorithm>
#include <string>

#include "demo_server.h"

namespace zorvi::demo {

namespace {

Json notification(int id, const std::string& title, const std::string& body, const std::string& category,
                  const std::string& route, const std::string& createdAt, bool read, Json payload = nullptr) {
    Json n{{"id", id},       {"title", title},          {"body", body},   {"category", category},
           {"route", route}, {"created_at", createdAt}, {"is_read", read}};
    n["payload"] = payload.is_null() ? Json::object() : std::move(payload);
    return n;
}

// The seeded notifications of an account, newest first, by its active shell.
Json seededFor(const Account& account, const std::string& shell) {
    const int base = account.userId() * 100;
    Json list = Json::array();
    if (shell == "parent") {
        const Json children = account.data.value("children", Json::array());
        const int child = children.empty() ? 0 : children.front().value("id", 0);
        const std::string name = children.empty() ? "Your child" : children.front().value("name", "Your child");
        list.push_back(notification(base + 1, "Fee reminder", "Second term fees are due on Friday.", "fee",
                                    "/parent/home?tab=fees&child=" + std::to_string(child), "2026-03-02T08:15:00Z",
                                    false));
        list.push_back(notification(base + 2, "Absence notice", name + " was marked absent today.", "attendance",
                                    "/parent/home?tab=attendance&child=" + std::to_string(child),
                                    "2026-03-01T10:05:00Z", false));
        list.push_back(notification(base + 3, "Mid-term break", "School closes on Thursday for the mid-term break.",
                                    "broadcast", "", "2026-02-26T12:00:00Z", true,
                                    Json{{"broadcast_id", 7}, {"media_count", 1}}));
    } else if (shell == "proprietor") {
        list.push_back(notification(base + 1, "Term fees summary", "72% of second term fees have been collected.",
                                    "fee", "", "2026-03-02T07:00:00Z", false));
        list.push_back(notification(base + 2, "Staff meeting", "All staff meet on Monday at 2 pm.", "announcement", "",
                                    "2026-02-27T09:30:00Z", true));
    } else {
        list.push_back(notification(base + 1, "Attendance reminder", "Mark attendance for your class before 9 am.",
                                    "attendance", "/staff/home?tab=attendance", "2026-03-02T07:45:00Z", false));
        list.push_back(notification(base + 2, "Appraisal report ready", "Your first term appraisal report is ready.",
                                    "appraisal_report", "", "2026-02-28T15:20:00Z", false,
                                    Json{{"report_file", "appraisal_first_term.pdf"}}));
        list.push_back(notification(base + 3, "Staff meeting", "All staff meet on Monday at 2 pm.", "announcement", "",
                                    "2026-02-27T09:30:00Z", true));
    }
    return list;
}

// The account's notifications in the shell; the caller holds the school's mutex.
Json& listOf(DemoSchool& school, const Account& account, const std::string& shell) {
    const auto key = std::make_pair(account.userId(), shell);
    auto it = school.notifications.find(key);
    if (it == school.notifications.end()) {
        it = school.notifications.emplace(key, seededFor(account, shell)).first;
    }
    return it->second;
}

void unauthorized(httplib::Response& res) {
    reply(res, 401, Json{{"success", false}, {"message", "Your session has ended. Please sign in again."}});
}

int queryInt(const httplib::Request& req, const char* name, int fallback) {
    if (!req.has_param(name)) {
        return fallback;
    }
    try {
        return std::stoi(req.get_param_value(name));
    } catch (...) {
        return fallback;
    }
}

}  // namespace

void registerNotificationRoutes(httplib::Server& server, DemoSchool& school) {
    server.Get("/admin/push/notifications", [&school](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        const auto session = school.sessionOf(req);
        if (!session) {
            unauthorized(res);
            return;
        }
        const Json& all = listOf(school, *session->first, session->second);
        const int limit = std::clamp(queryInt(req, "limit", 100), 0, 100);
        const int offset = std::max(queryInt(req, "offset", 0), 0);
        Json page = Json::array();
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
                    int id = 0;
                    try {
                        id = std::stoi(req.matches[1].str());
                    } catch (...) {
                        id = 0;
                    }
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
}

}  // namespace zorvi::demo
