// Broadcasts with attachments, and the school's document library with its downloads.

#include <algorithm>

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

// A one-page PDF that names the document, standing in for the school's files.
std::string placeholderPdf(const std::string& title) {
    std::string text;
    for (const char c : title) {
        if (c == '(' || c == ')' || c == '\\') {
            text += '\\';
        }
        text += c;
    }
    const std::string stream = "BT /F1 18 Tf 72 720 Td (" + text + ") Tj ET";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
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
