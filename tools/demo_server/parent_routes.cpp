// What the parent workspace reads that the staff side does not serve: a child's attendance history and totals,
// report-card files, gate QR code, the latest announcements and the class teachers as parents get them; and the
// notes, announcements and documents the school holds for the demo parent's children. Fees and online payment
// are in finance_routes.cpp; the routes parents share with staff admit them through staffOrParent.

#include <algorithm>
#include <cmath>
#include <ctime>

#include "demo_files.h"
#include "staff_school.h"

namespace zorvi::demo {

namespace {

// The child's register: the school's rows for the child, and before them a few earlier school days made up from
// the child's id (the same on every run), newest first.
Json attendanceOf(const StaffSchool& staff, const Student& s, const std::string& term, const std::string& session) {
    Json rows = Json::array();
    for (const Json& row : staff.attendance) {
        if (row["student_id"] == s.id) {
            rows.push_back(row);
        }
    }
    const char* statuses[] = {"Present", "Present", "Late", "Present", "Present", "Absent", "Present"};
    int made = 0;
    for (int day = 2; made < 12; ++day) {
        const std::time_t at = std::time(nullptr) - static_cast<std::time_t>(day) * 86400;
        std::tm local{};
        localtime_r(&at, &local);
        if (local.tm_wday == 0 || local.tm_wday == 6) {
            continue;
        }
        const std::string status = statuses[(s.id + made++) % 7];
        rows.push_back(Json{
            {"id", 100000 + s.id * 100 + day},
            {"student_id", s.id},
            {"attendance_date", localDate(-day)},
            {"status", status},
            {"check_in_time", status == "Absent" ? Json(nullptr) : Json(status == "Late" ? "08:17:00" : "07:45:00")},
            {"check_out_time", status == "Absent" ? Json(nullptr) : Json("14:05:00")},
            {"term", staff.settings["current_term"]},
            {"session", staff.settings["current_session"]}});
    }
    Json kept = Json::array();
    for (const Json& row : rows) {
        if ((term.empty() || row["term"] == term) && (session.empty() || row["session"] == session)) {
            kept.push_back(row);
        }
    }
    std::sort(kept.begin(), kept.end(),
              [](const Json& a, const Json& b) { return a["attendance_date"] > b["attendance_date"]; });
    return kept;
}

std::string reportCardFile(const Student& s, const std::string& term) {
    std::string name = s.name + "_" + term + "_2025-2026.pdf";
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

}  // namespace

// The demo parent's children (Chidi, 12, in JS2; Amaka, 15, in Primary 5) get notes of every shape, and the school
// announcements for an audience and documents of several types.
void seedParentDemo(StaffSchool& staff) {
    addCommunicationNote(staff, 12, "Adaeze Okafor", "Basic Science: draw and label the parts of a flower.",
                         "Chidi asked good questions in the lab today.", "2026-03-05T13:20:00");
    addCommunicationNote(staff, 12, "Musa Bello", nullptr,
                         "Chidi was late twice this week. Please help him leave home earlier.", "2026-02-27");
    addCommunicationNote(staff, 12, "Adaeze Okafor", nullptr, nullptr, "2026-02-20T10:00:00");
    addCommunicationNote(staff, 15, "Kemi Alade", "Spelling: learn the ten words in the green book.",
                         "Amaka read aloud very well.", "2026-03-04T12:45:00");
    addCommunicationNote(staff, 15, "Kemi Alade", nullptr, "Please send a labelled water bottle for sports day.",
                         "2026-02-24T14:00:00");

    staff.announcements.push_back(Json{{"id", staff.nextAnnouncementId++},
                                       {"title", "PTA meeting"},
                                       {"message",
                                        "The PTA meets in the school hall on Saturday at 10 am. We will discuss the "
                                        "new bus routes and the sports day programme.\nLight refreshments will be "
                                        "served."},
                                       {"audience", "Parents"},
                                       {"created_at", "2026-03-06T10:00:00Z"}});
    staff.announcements.push_back(Json{{"id", staff.nextAnnouncementId++},
                                       {"title", "JS2 excursion"},
                                       {"message",
                                        "JS2 visits the National Museum on Friday. Pupils wear the house "
                                        "T-shirt and bring a packed lunch."},
                                       {"audience", "JS2 parents and students"},
                                       {"created_at", "2026-02-25T15:30:00Z"}});
    std::stable_sort(staff.announcements.begin(), staff.announcements.end(), [](const Json& a, const Json& b) {
        return a.value("created_at", "") > b.value("created_at", "");
    });

    for (const char* name : {"Parent handbook 2025-2026.pdf", "Book list JS2.docx", "Fee schedule Second Term.csv",
                             "Sports day map.png"}) {
        staff.publicDocuments.push_back(Json{{"name", name}, {"folder", "parent-students"}});
    }
}

// The class teachers as parents get them, staged so that the demo parent sees both cases of the class-teacher
// page: Primary 5's teacher written as a hand-typed record has it (lower case, blanks around the class), and
// none for JS2.
Json classTeachersForParents(const Json& rows) {
    Json shown = Json::array();
    for (Json row : rows) {
        const std::string className = row.value("class_name", "");
        if (className == "JS2") {
            continue;
        }
        if (className == "Primary 5") {
            row["class_name"] = "  primary 5 ";
        }
        shown.push_back(std::move(row));
    }
    return shown;
}

void registerParentRoutes(httplib::Server& server, DemoSchool& school) {
    server.Get(R"(/attendance/student/(\d+))",
               staffOrParent(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   const Student* s = studentOfPath(staff, req, res);
                   if (!s) {
                       return;
                   }
                   reply(res, 200,
                         Json{{"success", true},
                              {"records",
                               attendanceOf(staff, *s, req.get_param_value("term"), req.get_param_value("session"))}});
               }));

    server.Get(R"(/attendance/analytics/(\d+))",
               staffOrParent(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   const Student* s = studentOfPath(staff, req, res);
                   if (!s) {
                       return;
                   }
                   int present = 0;
                   int late = 0;
                   int absent = 0;
                   const Json rows = attendanceOf(staff, *s, staff.settings.value("current_term", ""),
                                                  staff.settings.value("current_session", ""));
                   for (const Json& row : rows) {
                       const std::string status = row.value("status", "");
                       present += status == "Present";
                       late += status == "Late";
                       absent += status == "Absent";
                   }
                   const int total = static_cast<int>(rows.size());
                   const double rate = total == 0 ? 0 : std::round((present + late) * 1000.0 / total) / 10;
                   reply(res, 200,
                         Json{{"success", true},
                              {"analytics",
                               {{"total_days", total},
                                {"present_count", present},
                                {"late_count", late},
                                {"absent_count", absent},
                                {"attendance_percentage", rate}}}});
               }));

    server.Get(R"(/results/student/(\d+)/pdfs)",
               staffOrParent(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   const Student* s = studentOfPath(staff, req, res);
                   if (!s) {
                       return;
                   }
                   reply(res, 200,
                         Json{{"success", true},
                              {"data", Json::array({Json{{"name", reportCardFile(*s, "First Term")},
                                                         {"size_formatted", "48.2 KB"},
                                                         {"modified", "2025-12-19 14:20:00"}}})}});
               }));
    server.Get(R"(/results/student/(\d+)/pdfs/([^/]+))",
               staffOrParent(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   const Student* s = findStudent(staff, toInt(req.matches[1].str()));
                   if (!s || req.matches[2].str() != reportCardFile(*s, "First Term")) {
                       reply(res, 404, Json{{"success", false}, {"detail", "Report card not found."}});
                       return;
                   }
                   res.set_content(placeholderPdf(std::vector<std::string>{"Report card", s->name + ", " + s->className,
                                                                           "First Term, 2025/2026"}),
                                   "application/pdf");
               }));

    // The parent's own child only: the gate code once the school has made it.
    server.Get(R"(/attendance/qr/my/(\d+))",
               staffOrParent(
                   school, [](StaffSchool&, Account&, auto&, auto& res) { fail(res, 403, "For parents only."); },
                   [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                       const Student* s = findStudent(staff, toInt(req.matches[1].str()));
                       const auto code = s ? staff.qrCodes.find(s->id) : staff.qrCodes.end();
                       reply(res, 200,
                             Json{{"success", true},
                                  {"student_name", s ? s->name : ""},
                                  {"class_name", s ? s->className : ""},
                                  {"image_base64", code == staff.qrCodes.end() ? "" : base64(qrPngBytes())}});
                   }));

    server.Get("/admin/communication/announcement/latest",
               staffOrParent(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   const int limit = std::max(1, toInt(req.get_param_value("limit"), 5));
                   if (staff.announcements.empty()) {
                       reply(res, 404, Json{{"success", false}, {"message", "No announcements found."}});
                       return;
                   }
                   Json latest = Json::array();
                   for (const Json& announcement : staff.announcements) {
                       if (static_cast<int>(latest.size()) < limit) {
                           latest.push_back(announcement);
                       }
                   }
                   reply(res, 200, Json{{"success", true}, {"data", latest}});
               }));
}

}  // namespace zorvi::demo
