// What the parent workspace reads that the staff side does not serve: a child's attendance history and totals,
// report-card files, gate QR code, the latest announcements and the class teachers as parents get them; and the
// notes, announcements and documents the school holds for the demo parent's children. Fees and online payment
// are in finance_routes.cpp; the routes parents share with staff admit them through staffOrParent.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "demo_files.h"
#include "school_calendar.h"
#include "staff_school.h"

namespace zorvi::demo {

namespace {

// The child's register: the school's rows for the child, newest first.
Json attendanceOf(const StaffSchool& staff, const Student& s, const std::string& term, const std::string& session) {
    // A const JSON row read at a missing key is undefined, so each row in staff.attendance must
    // carry student_id and, for the filters and the sort below, term, session and attendance_date.
    Json rows = Json::array();
    for (const Json& row : staff.attendance) {
        if (row["student_id"] == s.id) {
            rows.push_back(row);
        }
    }
    // An empty term or session switches that filter off: "First Term" with an empty session keeps
    // the child's first-term rows of every year, and two empty texts keep the whole register.
    Json kept = Json::array();
    for (const Json& row : rows) {
        if ((term.empty() || row["term"] == term) && (session.empty() || row["session"] == session)) {
            kept.push_back(row);
        }
    }
    // Dates are compared as text, which gives the newest first only while they are written year
    // first with padded months and days. The sort is not stable, so two rows of one date may come
    // out in either order.
    std::sort(kept.begin(), kept.end(),
              [](const Json& a, const Json& b) { return a["attendance_date"] > b["attendance_date"]; });
    return kept;
}

// A report card the school has published for a child: the term it covers and the lines on its one page.
struct PublishedReportCard {
    // The term and session go into both the printed page and the file name, so two cards of one
    // child must differ in at least one of them to be downloaded separately.
    std::string term;
    std::string session;
    // Date and time as one text, sent to the parent unchanged.
    std::string modified;
    std::vector<std::string> lines;
};

// Chidi has two report cards on file; Amaka, in a primary class whose cards are handed out on paper, none.
std::vector<PublishedReportCard> publishedReportCards(const Student& s) {
    // Everyone but student 12 gets an empty list, which the listing route turns into a successful
    // answer without files.
    if (s.id != 12) {
        return {};
    }
    // The cards of the two terms before this one, each published on its closing day.
    const SchoolTerm& last = schoolCalendar().previous;
    // The day before the previous term resumed is handed to the calendar, and the term that is
    // current on that day becomes the older card. Working from the calendar keeps both cards in
    // the past whatever the present term is.
    const SchoolTerm before = calendarOf(dayAfter(last.resumption, -1)).current;
    // Only a card for the third term, which ends the school year, speaks of promotion; the remark
    // therefore follows the term's name and moves between the two cards as the calendar advances.
    const auto closing = [](const SchoolTerm& term) {
        return term.name == "Third Term" ? "Class teacher: Promoted to JS2."
                                         : "Class teacher: A steady term; keep reading.";
    };
    // The later term stands first, and the listing route keeps this order. The remark is the last
    // line of each card, after three subjects.
    return {{last.name,
             last.session,
             last.closing + " 14:20:00",
             {"Mathematics: 78 (A)", "English Language: 71 (B)", "Basic Science: 66 (B)", closing(last)}},
            {before.name,
             before.session,
             before.closing + " 10:05:00",
             {"Mathematics: 69 (B)", "English Language: 74 (B)", "Basic Science: 58 (C)", closing(before)}}};
}

// The listing and the download both build the name here, so a listed name finds its card again. A
// student "A B" with the card "First Term", "2025/2026" gives "A_B_First_Term_2025-2026.pdf".
std::string reportCardFile(const Student& s, const PublishedReportCard& card) {
    std::string name = s.name + "_" + card.term + "_" + card.session + ".pdf";
    std::replace(name.begin(), name.end(), ' ', '_');
    // The slash has to go because the download route accepts a name of one path segment, [^/]+,
    // and a session written with a slash would otherwise split it.
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

// The page is made anew on each call from the heading, the child, the term and the card's own
// lines. The listing measures this same result, so the size shown belongs to the file that is
// later sent.
std::string reportCardPdf(const Student& s, const PublishedReportCard& card) {
    std::vector<std::string> lines = {"Report card", s.name + ", " + s.className, card.term + ", " + card.session};
    lines.insert(lines.end(), card.lines.begin(), card.lines.end());
    return placeholderPdf(lines);
}

}  // namespace

// The demo parent's children (Chidi, 12, in JS2; Amaka, 15, in Primary 5) get notes of every shape, and the school
// announcements for an audience and documents of several types.
void seedParentDemo(StaffSchool& staff) {
    const SchoolCalendar& calendar = schoolCalendar();
    // The five notes vary in what they leave out. This one has both texts and a date with a time.
    addCommunicationNote(staff, 12, "Adaeze Okafor", "Basic Science: draw and label the parts of a flower.",
                         "Chidi asked good questions in the lab today.", calendar.schoolDay(1) + "T13:20:00");
    // No first text here, and a bare date without a time, so readers of the notes have to accept
    // both date forms.
    addCommunicationNote(staff, 12, "Musa Bello", nullptr,
                         "Chidi was late twice this week. Please help him leave home earlier.", calendar.schoolDay(5));
    // Both texts are null: a note that has only an author and a date.
    addCommunicationNote(staff, 12, "Adaeze Okafor", nullptr, nullptr, calendar.schoolDay(9) + "T10:00:00");
    addCommunicationNote(staff, 15, "Kemi Alade", "Spelling: learn the ten words in the green book.",
                         "Amaka read aloud very well.", calendar.schoolDay(2) + "T12:45:00");
    addCommunicationNote(staff, 15, "Kemi Alade", nullptr, "Please send a labelled water bottle for sports day.",
                         calendar.schoolDay(7) + "T14:00:00");

    // The post-increment gives the row the present number and moves the counter on, so the next
    // announcement, here or elsewhere through the same counter, gets another id. The line break
    // inside the message is part of the sample.
    staff.announcements.push_back(Json{{"id", staff.nextAnnouncementId++},
                                       {"title", "PTA meeting"},
                                       {"message",
                                        "The PTA meets in the school hall on Saturday at 10 am. We will discuss the "
                                        "new bus routes and the sports day programme.\nLight refreshments will be "
                                        "served."},
                                       {"audience", "Parents"},
                                       {"created_at", calendar.schoolDay(1) + "T10:00:00Z"}});
    staff.announcements.push_back(Json{{"id", staff.nextAnnouncementId++},
                                       {"title", "JS2 excursion"},
                                       {"message",
                                        "JS2 visits the National Museum on Friday. Pupils wear the house "
                                        "T-shirt and bring a packed lunch."},
                                       {"audience", "JS2 parents and students"},
                                       {"created_at", calendar.schoolDay(6) + "T15:30:00Z"}});
    // Rows already in the list are sorted together with the two new ones, newest first, and the
    // latest-announcements route relies on that order. The times compare as text because they
    // share one year-first form; a row without created_at counts as empty and goes last, and equal
    // times keep their order.
    std::stable_sort(staff.announcements.begin(), staff.announcements.end(), [](const Json& a, const Json& b) {
        return a.value("created_at", "") > b.value("created_at", "");
    });

    // Four file types under one folder name, with spaces in the names, so that a client meets each
    // of these cases.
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
    // Each row is taken by value, so the changes below touch the copy and the caller's rows stay
    // as they were.
    for (Json row : rows) {
        const std::string className = row.value("class_name", "");
        if (className == "JS2") {
            continue;
        }
        // Only the exact text "Primary 5" is restyled. A client that matches classes letter by
        // letter will miss the result; it has to trim the blanks and ignore case to find the
        // teacher.
        if (className == "Primary 5") {
            row["class_name"] = "  primary 5 ";
        }
        // Moving is fine here because the row is this loop's own copy and is not read again.
        shown.push_back(std::move(row));
    }
    return shown;
}

void registerParentRoutes(httplib::Server& server, DemoSchool& school) {
    server.Get(R"(/attendance/student/(\d+))",
               staffOrParent(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   // When no student comes back, the handler leaves at once and adds nothing to
                   // the response.
                   const Student* s = studentOfPath(staff, req, res);
                   if (!s) {
                       return;
                   }
                   // A query parameter that is not given reads as an empty text, which
                   // attendanceOf takes as no filter, so a plain request returns the full history.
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
                   // The totals cover the current term and session from the settings, not the
                   // whole history. If either setting is absent it becomes an empty text and the
                   // count widens to all terms or sessions.
                   const Json rows = attendanceOf(staff, *s, staff.settings.value("current_term", ""),
                                                  staff.settings.value("current_session", ""));
                   for (const Json& row : rows) {
                       std::string status = row.value("status", "");
                       // Lower case makes "Present" and "present" count alike. The unsigned char
                       // parameter matters because std::tolower is undefined for negative
                       // character values.
                       std::transform(status.begin(), status.end(), status.begin(),
                                      [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                       // Each comparison adds 0 or 1. A row with some other status raises none of
                       // the three counts but still belongs to the total, so they need not add up
                       // to it.
                       present += status == "present";
                       late += status == "late";
                       absent += status == "absent";
                   }
                   const int total = static_cast<int>(rows.size());
                   // Late days count as attended, and the rate is rounded to one decimal: 17
                   // present and 2 late of 21 days give 19 * 1000 / 21 = 904.76, rounded to 905,
                   // then 90.5. An empty register gives 0 instead of a division by zero.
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
                   Json files = Json::array();
                   for (const PublishedReportCard& card : publishedReportCards(*s)) {
                       // The page is built only to learn its length; nothing is stored between
                       // this request and the download.
                       const std::size_t bytes = reportCardPdf(*s, card).size();
                       char size[32];
                       // Kilobytes of 1024 bytes with one decimal, so 1536 bytes read "1.5 KB".
                       std::snprintf(size, sizeof size, "%.1f KB", static_cast<double>(bytes) / 1024);
                       files.push_back(Json{
                           {"name", reportCardFile(*s, card)}, {"size_formatted", size}, {"modified", card.modified}});
                   }
                   reply(res, 200, Json{{"success", true}, {"data", files}});
               }));
    server.Get(R"(/results/student/(\d+)/pdfs/([^/]+))",
               staffOrParent(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   const Student* s = findStudent(staff, toInt(req.matches[1].str()));
                   if (s) {
                       for (const PublishedReportCard& card : publishedReportCards(*s)) {
                           // The requested name is compared with the names the child's cards would
                           // have, and the page is generated on a match, so the text from the path
                           // never opens a file on disk.
                           if (req.matches[2].str() == reportCardFile(*s, card)) {
                               res.set_content(reportCardPdf(*s, card), "application/pdf");
                               return;
                           }
                       }
                   }
                   reply(res, 404, Json{{"success", false}, {"detail", "Report card not found."}});
               }));

    // The parent's own child only: the gate code once the school has made it.
    server.Get(R"(/attendance/qr/my/(\d+))",
               staffOrParent(
                   school, [](StaffSchool&, Account&, auto&, auto& res) { fail(res, 403, "For parents only."); },
                   [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                       const Student* s = findStudent(staff, toInt(req.matches[1].str()));
                       // An unknown student gets the end iterator, so the reply below needs a
                       // single test for both "no such student" and "no code made yet".
                       const auto code = s ? staff.qrCodes.find(s->id) : staff.qrCodes.end();
                       // The answer is 200 in each case, and an empty image_base64 tells the
                       // client there is no code to show. The entry in qrCodes only decides
                       // whether a picture is sent; its content is not used here.
                       reply(res, 200,
                             Json{{"success", true},
                                  {"student_name", s ? s->name : ""},
                                  {"class_name", s ? s->className : ""},
                                  {"image_base64", code == staff.qrCodes.end() ? "" : base64(qrPngBytes())}});
                   }));

    server.Get("/admin/communication/announcement/latest",
               staffOrParent(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   // Five is the fallback given to toInt, and a result of 0 or less is raised to
                   // 1, so a successful answer holds at least one announcement.
                   const int limit = std::max(1, toInt(req.get_param_value("limit"), 5));
                   if (staff.announcements.empty()) {
                       reply(res, 404, Json{{"success", false}, {"message", "No announcements found."}});
                       return;
                   }
                   Json latest = Json::array();
                   // The first rows are taken as they stand, without sorting, so whoever adds an
                   // announcement has to keep the newest at the front. With 7 rows and a limit of
                   // 5, the last two are passed over.
                   for (const Json& announcement : staff.announcements) {
                       if (static_cast<int>(latest.size()) < limit) {
                           latest.push_back(announcement);
                       }
                   }
                   reply(res, 200, Json{{"success", true}, {"data", latest}});
               }));
}

}  // namespace zorvi::demo
