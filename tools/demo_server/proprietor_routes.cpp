// What the proprietor workspace reads: the dashboard, the week's attendance, results and report-card progress,
// enrolment, the term's fees, statements and documents, each for the seeded school. The public document list
// and class rankings come from the staff side, which admits the proprietor.

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "account_book_seed.h"
#include "proprietor_academics_seed.h"
#include "school_calendar.h"
#include "staff_school.h"

namespace zorvi::demo {

namespace {

// Runs the handler for a proprietor session, under the school's lock; otherwise 401 or 403.
httplib::Server::Handler proprietorOnly(DemoSchool& school, std::function<Json(StaffSchool&)> body) {
    // The school is held by reference and must outlive the server. The body only returns its own
    // keys; the wrapper adds "success" and sends the reply.
    return [&school, body = std::move(body)](const httplib::Request& req, httplib::Response& res) {
        // Held through the body and the reply, so the bodies can read the staff book, and keep
        // pointers into the fee records, without locking themselves.
        std::lock_guard lock(school.mutex);
        const auto session = school.sessionOf(req);
        if (!session) {
            reply(res, 401, Json{{"success", false}, {"message", "Your session has ended. Please sign in again."}});
        } else if (session->second != "proprietor") {
            reply(res, 403, Json{{"success", false}, {"message", "Access denied: proprietor only."}});
        } else {
            Json answer{{"success", true}};
            // update overwrites keys that are already there, so a body should not return a
            // "success" of its own.
            answer.update(body(staffSchool()));
            reply(res, 200, answer);
        }
    };
}

// Gives "" both when the key is missing and when its value is not text, so callers need no null
// check but cannot tell the two apart.
std::string textOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The term and session the rest of the school works in.
std::string setting(const StaffSchool& staff, const char* key) {
    return textOf(staff.settings, key);
}

// The classes to report on: the school's, then any other a student on the roll is in.
std::vector<std::string> classesOnRoll(const StaffSchool& staff) {
    std::vector<std::string> classes = staff.classes;
    for (const Student& s : staff.students) {
        // Searching the growing list adds each extra class once, in the order of the students:
        // classes A and B with two students in C give A, B, C.
        if (std::find(classes.begin(), classes.end(), s.className) == classes.end()) {
            classes.push_back(s.className);
        }
    }
    return classes;
}

// One student's fees this term, from the finance book: the bill, what was paid and the balance left.
struct StudentFees {
    std::string name;
    std::string className;
    // The bill on the latest record, not a sum over records.
    double expected = 0;
    // The sum of amount_paid over the student's records of the term.
    double collected = 0;
    // The latest record's new_balance. The dashboard counts a balance below zero as nothing owed.
    double balance = 0;
};

// The current term's fee records, gathered per student id, with the payments kept apart. The
// payments are pointers to entries of feeRecords() and not copies, so they must be used before
// those records are changed.
struct TermFees {
    std::map<int, StudentFees> students;
    std::vector<const Json*> payments;  // oldest first
};

// Makes one pass over the fee records and relies on their being in the order written: later
// records overwrite the bill and the balance, while the amounts paid add up.
TermFees termFees(const StaffSchool& staff) {
    const std::string term = setting(staff, "current_term");
    const std::string session = setting(staff, "current_session");
    TermFees fees;
    for (const Json& fee : feeRecords()) {
        if (fee["term"] != term || fee["session"] != session) {
            continue;
        }
        // The first record of a student creates the entry, and later ones find the same entry
        // again.
        StudentFees& student = fees.students[fee["student_id"].get<int>()];
        student.name = textOf(fee, "student_name");
        student.className = textOf(fee, "class_name");
        // Each record carries the term's bill and the balance after it, so the newest one holds both.
        student.expected = jsonReal(fee["term_total"]);
        student.balance = jsonReal(fee["new_balance"]);
        const double paid = jsonReal(fee["amount_paid"]);
        // With a bill of 100,000 and payments of 40,000 and then 25,000, the balances run 60,000
        // and 35,000, and the student ends with 100,000 expected, 65,000 collected and 35,000
        // left.
        student.collected += paid;
        // A record with nothing paid still sets the bill and the balance above, but it is not
        // listed as a payment.
        if (paid > 0) {
            fees.payments.push_back(&fee);
        }
    }
    return fees;
}

// Rounds to the given number of decimals by scaling up and back: 66.666 to 2 places becomes
// 6666.6, then 6667, then 66.67.
double rounded(double value, double places) {
    const double scale = std::pow(10.0, places);
    return std::round(value * scale) / scale;
}

// The classes with students on the roll that hold no mark of today; none on a day without school.
std::vector<std::string> classesUnmarkedToday(const StaffSchool& staff) {
    std::vector<std::string> unmarked;
    const std::string today = localDate();
    // Without this, every class with active students would show as unmarked on a weekend or a
    // holiday.
    if (!calendarOf(today).inSession()) {
        return unmarked;
    }
    // One row dated today is enough to count its whole class as marked.
    std::set<std::string> marked;
    for (const Json& row : staff.attendance) {
        if (row.value("attendance_date", Json()) == Json(today) && row.value("class_name", Json()).is_string()) {
            marked.insert(row["class_name"].get<std::string>());
        }
    }
    for (const std::string& name : classesOnRoll(staff)) {
        // Only active students make a class due for marking, although the dashboard's roll counts
        // inactive ones as well.
        const bool hasStudents = std::any_of(staff.students.begin(), staff.students.end(),
                                             [&name](const Student& s) { return s.className == name && s.active; });
        if (hasStudents && !marked.count(name)) {
            unmarked.push_back(name);
        }
    }
    return unmarked;
}

// Gives 0 when nothing is expected, which avoids dividing by zero. 45,000 collected of 120,000
// gives 37.5.
double collectedPercent(double collected, double expected) {
    return expected > 0 ? rounded(collected * 100 / expected, 2) : 0.0;
}

// Puts together figures counted from the books (attendance, fees, roll, unmarked classes) and
// fixed demo values: the staff total and three of the attention items.
Json dashboard(StaffSchool& staff) {
    // Today's register of the students on the roll.
    std::set<int> onRoll;
    for (const Student& s : staff.students) {
        onRoll.insert(s.id);
    }
    int marked = 0;
    int present = 0;
    int late = 0;
    int absent = 0;
    const std::string today = localDate();
    for (const Json& row : staff.attendance) {
        // Marks of students who are not on the roll are skipped, so that the register is measured
        // against the same students as total_students.
        if (row.value("attendance_date", Json()) != today || !onRoll.count(jsonInt(row.value("student_id", Json())))) {
            continue;
        }
        const Json status = row.value("status", Json());
        // Counts the row whatever its status, so marked can be higher than present, late and
        // absent together.
        ++marked;
        present += status == "Present" ? 1 : 0;
        late += status == "Late" ? 1 : 0;
        absent += status == "Absent" ? 1 : 0;
    }
    double expected = 0;
    double collected = 0;
    double outstanding = 0;
    for (const auto& [id, student] : termFees(staff).students) {
        expected += student.expected;
        collected += student.collected;
        // An overpaid student must not reduce what others owe: balances of 20,000 and -5,000 leave
        // 20,000 outstanding.
        outstanding += std::max(0.0, student.balance);
    }
    const int roll = static_cast<int>(staff.students.size());
    Json attention = Json::array();
    // This item comes first in the list and is left out when no class is unmarked.
    if (const std::vector<std::string> unmarked = classesUnmarkedToday(staff); !unmarked.empty()) {
        std::string names;
        for (const std::string& name : unmarked) {
            // The comma goes before each name but the first, as in "JS1, JS2".
            names += (names.empty() ? "" : ", ") + name;
        }
        attention.push_back(Json{{"kind", "attendance_unmarked"},
                                 {"label", unmarked.size() == 1 ? std::string("1 class has not marked attendance today")
                                                                : std::to_string(unmarked.size()) +
                                                                      " classes have not marked attendance today"},
                                 {"detail", names}});
    }
    for (Json item :
         Json::array({{{"kind", "chronic_absence"},
                       {"label", "3 students absent 5+ days this term"},
                       {"detail", "Most in Primary 5"}},
                      {{"kind", "results_missing"}, {"label", "Results missing for 4 subjects"}, {"detail", ""}},
                      {{"kind", "fees_deadline"},
                       {"label", "Fee deadline is in 7 days"},
                       {"detail", "Reminders go out on Monday"}}})) {
        // The loop variable is a copy, so it can be moved from.
        attention.push_back(std::move(item));
    }
    // The same roll figure serves attendance and enrolment, inactive students included. The front
    // announcement is read only when there is one; an empty list gets a sample one dated two days
    // ago.
    return Json{
        {"term", setting(staff, "current_term")},
        {"session", setting(staff, "current_session")},
        {"attendance",
         {{"total_students", roll}, {"marked", marked}, {"present", present}, {"late", late}, {"absent", absent}}},
        {"fees",
         {{"expected", expected},
          {"collected", collected},
          {"outstanding", outstanding},
          {"collected_percent", collectedPercent(collected, expected)}}},
        {"enrolment", {{"total", roll}}},
        {"staff", {{"total", 38}}},
        {"attention", attention},
        {"last_announcement",
         staff.announcements.empty()
             ? Json{{"title", "Inter-house sports on Friday"}, {"created_at", localDate(-2) + "T09:15:00Z"}}
             : Json{{"title", staff.announcements.front().value("title", "")},
                    {"created_at", staff.announcements.front().value("created_at", localDate(-2))}}}};
}

// The roll by class; it adds up to the dashboard's total.
Json enrolment(StaffSchool& staff) {
    // classesOnRoll covers the class of every student, so no student falls outside the rows. A
    // school class without students is listed with a count of 0.
    Json byClass = Json::array();
    for (const std::string& name : classesOnRoll(staff)) {
        const auto count = std::count_if(staff.students.begin(), staff.students.end(),
                                         [&name](const Student& s) { return s.className == name; });
        byClass.push_back(Json{{"class_name", name}, {"count", count}});
    }
    // Joiners and leavers are fixed samples whose dates are counted back from today. They mix
    // timestamps with a space and with a T, and have null fields, so a reader of this answer has
    // to cope with each of these.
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

// The term's bills and payments as the bursar recorded them, online payments included.
Json feesSummary(StaffSchool& staff) {
    // Kept as a local for the whole function because the owing list below points into it.
    const TermFees fees = termFees(staff);
    std::vector<std::string> classes = classesOnRoll(staff);
    // Fee records may name a class that is neither the school's nor on the roll. Adding it keeps
    // the sum of by_class equal to the dashboard's expected and collected figures.
    for (const auto& [id, student] : fees.students) {
        if (std::find(classes.begin(), classes.end(), student.className) == classes.end()) {
            classes.push_back(student.className);
        }
    }
    Json byClass = Json::array();
    for (const std::string& name : classes) {
        double expected = 0;
        double collected = 0;
        for (const auto& [id, student] : fees.students) {
            if (student.className == name) {
                expected += student.expected;
                collected += student.collected;
            }
        }
        // The percentage has one decimal here, while collectedPercent gives the dashboard two. A
        // class with nothing expected shows 0.
        byClass.push_back(Json{{"class_name", name},
                               {"expected", expected},
                               {"collected", collected},
                               {"percent", expected > 0 ? rounded(collected * 100 / expected, 1) : 0.0}});
    }

    std::vector<std::pair<int, const StudentFees*>> owing;
    for (const auto& [id, student] : fees.students) {
        // Half a hundredth is the cut-off, so that a remainder left by floating point sums, such
        // as 0.001, does not list a student as owing.
        if (student.balance > 0.005) {
            owing.emplace_back(id, &student);
        }
    }
    // Largest balance first. Equal balances stay in order of student id, the order of the map they
    // came from.
    std::stable_sort(owing.begin(), owing.end(),
                     [](const auto& a, const auto& b) { return a.second->balance > b.second->balance; });
    Json topOutstanding = Json::array();
    // Only the five largest balances are sent.
    for (std::size_t i = 0; i < owing.size() && i < 5; ++i) {
        const StudentFees& s = *owing[i].second;
        topOutstanding.push_back(Json{{"student_id", owing[i].first},
                                      {"name", s.name},
                                      {"class_name", s.className},
                                      {"expected", s.expected},
                                      {"collected", s.collected},
                                      {"balance", s.balance}});
    }

    // The vector keeps the methods in order of first use, and the map holds each one's number of
    // payments and total.
    std::vector<std::string> methods;
    std::map<std::string, std::pair<int, double>> byMethod;
    for (const Json* fee : fees.payments) {
        const Json method = fee->value("payment_method", Json());
        // A missing, non-text or empty method is counted under "Other", together with payments
        // recorded under that very name.
        const std::string name =
            method.is_string() && !method.get<std::string>().empty() ? method.get<std::string>() : std::string("Other");
        // This test must come before the increment, because byMethod[name] creates the entry and
        // the method would then never be listed.
        if (!byMethod.count(name)) {
            methods.push_back(name);
        }
        ++byMethod[name].first;
        byMethod[name].second += jsonReal((*fee)["amount_paid"]);
    }
    // Ranked by money and not by number of payments. Each name already has its entry, so the
    // lookups in the comparison add nothing to the map.
    std::stable_sort(methods.begin(), methods.end(), [&byMethod](const std::string& a, const std::string& b) {
        return byMethod[a].second > byMethod[b].second;
    });
    Json methodRows = Json::array();
    for (const std::string& name : methods) {
        methodRows.push_back(Json{{"method", name}, {"count", byMethod[name].first}, {"total", byMethod[name].second}});
    }

    // Newest first: by payment date, then by when the record was written.
    std::vector<const Json*> recent = fees.payments;
    // Pairs compare by the first part and then the second, so created_at decides only between
    // payments of the same date. A missing date reads as "" and sorts last.
    const auto when = [](const Json* fee) {
        return std::pair{textOf(*fee, "payment_date"), textOf(*fee, "created_at")};
    };
    std::stable_sort(recent.begin(), recent.end(), [&when](const Json* a, const Json* b) { return when(a) > when(b); });
    Json recentRows = Json::array();
    // At most ten payments are sent, while the totals by method above cover the whole term.
    for (std::size_t i = 0; i < recent.size() && i < 10; ++i) {
        const Json& fee = *recent[i];
        // Fields read with value() come out as null when the record lacks them.
        recentRows.push_back(Json{{"id", fee["id"]},
                                  {"student_name", fee.value("student_name", Json())},
                                  {"class_name", fee.value("class_name", Json())},
                                  {"amount_paid", fee["amount_paid"]},
                                  {"payment_date", fee.value("payment_date", Json())},
                                  {"payment_method", fee.value("payment_method", Json())},
                                  {"payment_purpose", fee.value("payment_purpose", Json())}});
    }
    return Json{{"term", setting(staff, "current_term")},
                {"session", setting(staff, "current_session")},
                {"by_class", byClass},
                {"top_outstanding", topOutstanding},
                {"by_method", methodRows},
                {"recent_payments", recentRows}};
}

// The names come from the function the download route checks against, so a listed statement can be
// fetched. The sizes are fixed figures and are not measured from the files served.
Json statements(StaffSchool&) {
    return Json{{"statements", Json::array({{{"name", lastTermStatementName("fees", ".pdf")},
                                             {"kind", "fees"},
                                             {"size", 48213},
                                             {"size_formatted", "47.1 KB"}},
                                            {{"name", lastTermStatementName("expenses", ".csv")},
                                             {"kind", "expenses"},
                                             {"size", 5120},
                                             {"size_formatted", "5.0 KB"}}})}};
}

// These names and folders must match kDocuments in serveProprietorDocument, which answers 404 for
// any other pair.
Json documents(StaffSchool&) {
    return Json{{"audiences",
                 {{"public", Json::array({{{"name", "School calendar 2025-2026.pdf"}, {"folder", "public"}}})},
                  {"staff", Json::array({{{"name", "Staff handbook.pdf"}, {"folder", "staff"}}})},
                  {"reports", Json::array({{{"name", "Term report summary.pdf"}, {"folder", "reports"}}})},
                  {"board", Json::array({{{"name", "Board minutes September.pdf"}, {"folder", "board"}}})}}}};
}

}  // namespace

// Makes the same sums as the dashboard and uses the same rounding, so both show one percentage. It
// takes no lock itself.
double termFeesCollectedPercent(StaffSchool& staff) {
    double expected = 0;
    double collected = 0;
    for (const auto& [id, student] : termFees(staff).students) {
        expected += student.expected;
        collected += student.collected;
    }
    return collectedPercent(collected, expected);
}

// Every route here is a GET behind proprietorOnly, so the functions passed in need no session
// check of their own. The lists only name the files; the downloads are registered by
// registerProprietorOpsRoutes.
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
