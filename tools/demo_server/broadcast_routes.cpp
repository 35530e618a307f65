// Broadcasts with attachments, and the school's document library with its downloads.

#include <algorithm>

#include "demo_files.h"
#include "staff_school.h"

namespace zorvi::demo {

namespace {

const char* const kClassTargets[] = {"Creche",    "Nursery 1", "Nursery 2", "Reception", "Primary 1", "Primary 2",
                                     "Primary 3", "Primary 4", "Primary 5", "Primary 6", "JS1",       "JS2",
                                     "JS3",       "SS1",       "SS2",       "SS3"};

// Who a target reaches in the demo school: parents of students, or staff accounts.
int recipientsOf(const StaffSchool& staff, const std::vector<Account>& accounts, const std::string& target) {
    const auto parentsWhere = [&staff](auto keep) {
        std::set<int> parents;
        for (const Student& s : staff.students) {
            if (s.parentId != 0 && keep(s)) {
                parents.insert(s.parentId);
            }
        }
        return static_cast<int>(parents.size());
    };
    if (std::find(std::begin(kClassTargets), std::end(kClassTargets), target) != std::end(kClassTargets)) {
        return parentsWhere([&target](const Student& s) { return s.className == target; });
    }
    if (target.find("staff") != std::string::npos) {
        return static_cast<int>(std::count_if(accounts.begin(), accounts.end(),
                                              [](const Account& a) { return a.data.value("shell", "") == "staff"; }));
    }
    if (target == "absent") {
        return parentsWhere([&staff](const Student& s) {
            return std::any_of(staff.attendance.begin(), staff.attendance.end(), [&s](const Json& row) {
                return row["student_id"] == s.id && row["attendance_date"] == localDate() && row["status"] == "Absent";
            });
        });
    }
    return parentsWhere([](const Student&) { return true; });
}

void serveShelf(httplib::Server& server, DemoSchool& school, const std::string& folder, Json StaffSchool::*shelf) {
    const std::string base = "/admin/settings/documents/" + folder;
    server.Get(base, staffOnly(school, [shelf](StaffSchool& staff, Account&, auto&, httplib::Response& res) {
                   reply(res, 200, Json{{"success", true}, {"data", staff.*shelf}});
               }));
    server.Get(base + "/view/(.+)", staffOnly(school, [shelf](StaffSchool& staff, Account&, const httplib::Request& req,
                                                              httplib::Response& res) {
                   const std::string name = req.matches[1].str();  // the path arrives decoded
                   for (const Json& document : staff.*shelf) {
                       if (document["name"] == name) {
                           res.set_content(placeholderPdf(name), "application/pdf");
                           return;
                       }
                   }
                   reply(res, 404, Json{{"success", false}, {"detail", "Document not found."}});
               }));
}

}  // namespace

void registerBroadcastRoutes(httplib::Server& server, DemoSchool& school) {
    server.Post(
        "/admin/broadcast",
        staffOnly(school, [&school](StaffSchool& staff, Account&, const httplib::Request& req, httplib::Response& res) {
            const auto field = [&req](const char* name) {
                return req.has_file(name) ? req.get_file_value(name).content : std::string();
            };
            const std::string target = field("target_type");
            if (field("title").empty() || field("message").empty() || target.empty()) {
                reply(res, 400, Json{{"success", false}, {"message", "A title, a message and a target are required."}});
                return;
            }
            if (target == "department_staff" && field("department").empty()) {
                reply(res, 400, Json{{"success", false}, {"message", "Choose a department."}});
                return;
            }
            if (target == "leadership_staff" && field("leadership_cadre").empty()) {
                reply(res, 400, Json{{"success", false}, {"message", "Choose a leadership cadre."}});
                return;
            }
            int media = 0;
            while (media < 10 && req.has_file("media" + std::to_string(media + 1))) {
                ++media;
            }
            const int recipients = recipientsOf(staff, school.accounts, target);
            reply(res, 200,
                  Json{{"success", true},
                       {"broadcast_id", staff.nextBroadcastId++},
                       {"recipients", recipients},
                       {"sent", recipients},
                       {"media_count", media},
                       {"message", "Broadcast sent to " + std::to_string(recipients) + " recipients."}});
        }));
    serveShelf(server, school, "parent-students", &StaffSchool::publicDocuments);
    serveShelf(server, school, "staff", &StaffSchool::staffDocuments);
}

}  // namespace zorvi::demo
