// What the proprietor workspace reads: the dashboard, the week's attendance, results and report-card progress,
// enrolment, the term's fees, statements and documents, each for the seeded school. The public document list
// and class rankings come from the staff side, which admits the proprietor.

#include <cmath>
#include <functional>
#include <mutex>
#include <string>

#include "proprietor_academics_seed.h"
#include "staff_school.h"

namespace zorvi::demo {

namespace {

// Runs the handler for a proprietor session, under the school's lock; otherwise 401 or 403.
httplib::Server::Handler proprietorOnly(DemoSchool& school, std::function<Json(StaffSchool&)> body) {
    return [&school, body = std::move(body)](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        const auto session = school.sessionOf(req);
        if (!session) {
            reply(res, 401, Json{{"success", false}, {"message", "Your session has ended. Please sign in again."}});
        } else if (session->second != "proprietor") {
            reply(res, 403, Json{{"success", false}, {"message", "Access denied: proprietor only."}});
        } else {
            Json answer{{"success", true}};
            answer.update(body(staffSchool()));
            reply(res, 200, answer);
        }
    };
}

const char* const kTerm = "First Term";
const char* const kSession = "2025/2026";

Json dashboard(StaffSchool& staff) {
    return Json{
        {"term", kTerm},
        {"session", kSession},
        {"attendance", {{"total_students", 450}, {"marked", 412}, {"present", 371}, {"late", 18}, {"absent", 23}}},
        {"fees",
         {{"expected", 18500000.0},
          {"collected", 12460000.0},
          {"outstanding", 6040000.0},
          {"collected_percent", 67.35}}},
        {"enrolment", {{"total", 450}}},
        {"staff", {{"total", 38}}},
        {"attention",
         Json::array({{{"kind", "attendance_unmarked"},
                       {"label", "2 classes have not marked attendance today"},
                       {"detail", "JS2, SS1"}},
                      {{"kind", "chronic_absence"},
                       {"label", "3 students absent 5+ days this term"},
                       {"detail", "Most in Primary 5"}},
                      {{"kind", "results_missing"}, {"label", "Results missing for 4 subjects"}, {"detail", ""}},
                      {{"kind", "fees_deadline"},
                       {"label", "Fee deadline is in 7 days"},
                       {"detail", "Reminders go out on Monday"}}})},
        {"last_announcement",
         staff.announcements.empty()
             ? Json{{"title", "Inter-house sports on Friday"}, {"created_at", localDate(-2) + "T09:15:00Z"}}
             : Json{{"title", staff.announcements.front().value("title", "")},
                    {"created_at", staff.announcements.front().value("created_at", localDate(-2))}}}};
}

Json enrolment(StaffSchool& staff) {
    Json byClass = Json::array();
    int i = 0;
    for (const std::string& name : staff.classes) {
        byClass.push_back(Json{{"class_name", name}, {"count", 110 + i * 7}});
        ++i;
    }
    return Json{{"by_class", byClass},
                {"new_joiners", Json::array({{{"id", 901},
                                              {"name", "Ifeoma Nwankwo"},
                                              {"class_name", "JS1"},
                                              {"admission_number", "ZA/2025/091"},
                                              {"created_at", localDate(-5) + " 10:00:00"}},
                                             {{"id", 902},
                                              {"name", "Samuel Okoro"},
                                              {"class_name", "Primary 5"},
                                              {"admission_number", nullptr},
                                              {"created_at", localDate(-12) + "T08:30:00Z"}}})},
                {"leavers", Json::array({{{"id", 777},
                                          {"name", "Bola Ahmed"},
                                          {"class_name", "SS1"},
                                          {"admission_number", "ZA/2021/014"},
                                          {"created_at", nullptr},
                                          {"updated_at", localDate(-20) + " 14:00:00"}}})}};
}

Json feesSummary(StaffSchool& staff) {
    Json byClass = Json::array();
    const double rates[] = {82.5, 64.0, 38.2, 0};
    int i = 0;
    for (const std::string& name : staff.classes) {
        const double expected = i == 3 ? 0 : 4000000.0 + i * 500000.0;
        const double percent = i < 4 ? rates[i] : 50;
        byClass.push_back(Json{{"class_name", name},
                               {"expected", expected},
                               {"collected", std::round(expected * percent / 100)},
                               {"percent", percent}});
        ++i;
    }
    return Json{{"term", kTerm},
                {"session", kSession},
                {"by_class", byClass},
                {"top_outstanding", Json::array({{{"student_id", 31},
                                                  {"name", "Emeka Obi"},
                                                  {"class_name", "SS1"},
                                                  {"expected", 185000.0},
                                                  {"collected", 0.0},
                                                  {"balance", 185000.0}},
                                                 {{"student_id", 27},
                                                  {"name", "Halima Musa"},
                                                  {"class_name", "JS2"},
                                                  {"expected", 160000.0},
                                                  {"collected", 40000.0},
                                                  {"balance", 120000.0}}})},
                {"by_method", Json::array({{{"method", "Bank transfer"}, {"count", 214}, {"total", 8120000.0}},
                                           {{"method", "Cash"}, {"count", 96}, {"total", 2840000.0}},
                                           {{"method", "Card (online)"}, {"count", 41}, {"total", 1500000.0}}})},
                {"recent_payments", Json::array({{{"id", 5012},
                                                  {"student_name", "Chidi Eze"},
                                                  {"class_name", "JS1"},
                                                  {"amount_paid", 75000.0},
                                                  {"payment_date", localDate(-1) + "T11:20:00Z"},
                                                  {"payment_method", "Bank transfer"},
                                                  {"payment_purpose", "School fees"}},
                                                 {{"id", 5011},
                                                  {"student_name", "Ada Eze"},
                                                  {"class_name", "Primary 5"},
                                                  {"amount_paid", 30000.0},
                                                  {"payment_date", localDate(-2)},
                                                  {"payment_method", nullptr},
                                                  {"payment_purpose", "Uniform"}}})}};
}

Json statements(StaffSchool&) {
    return Json{{"statements", Json::array({{{"name", "fees_statement_first_term_2025.pdf"},
                                             {"kind", "fees"},
                                             {"size", 48213},
                                             {"size_formatted", "47.1 KB"}},
                                            {{"name", "expenses_statement_first_term_2025.csv"},
                                             {"kind", "expenses"},
                                             {"size", 5120},
                                             {"size_formatted", "5.0 KB"}}})}};
}

Json documents(StaffSchool&) {
    return Json{{"audiences",
                 {{"public", Json::array({{{"name", "School calendar 2025-2026.pdf"}, {"folder", "public"}}})},
                  {"staff", Json::array({{{"name", "Staff handbook.pdf"}, {"folder", "staff"}}})},
                  {"reports", Json::array({{{"name", "Term report summary.pdf"}, {"folder", "reports"}}})},
                  {"board", Json::array({{{"name", "Board minutes September.pdf"}, {"folder", "board"}}})}}}};
}

}  // namespace

void registerProprietorRoutes(httplib::Server& server, DemoSchool& school) {
    const std::string base = "/admin/proprietor";
    server.Get(base + "/dashboard", proprietorOnly(school, &dashboard));
    server.Get(base + "/attendance-summary", proprietorOnly(school, &proprietorAttendanceSummary));
    server.Get(base + "/results-summary", proprietorOnly(school, &proprietorResultsSummary));
    server.Get(base + "/enrolment", proprietorOnly(school, &enrolment));
    server.Get(base + "/fees-summary", proprietorOnly(school, &feesSummary));
    server.Get(base + "/statements/list", proprietorOnly(school, &statements));
    server.Get(base + "/documents/list", proprietorOnly(school, &documents));
}

}  // namespace zorvi::demo
