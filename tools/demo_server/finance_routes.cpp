// Finance: fee records, balances, payments and term bills with the balance brought forward; the income and
// expense books with their categories, bulk CSV imports and the term and monthly statements.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>

#include "account_book_seed.h"
#include "demo_files.h"
#include "kept_books.h"
#include "school_calendar.h"
#include "staff_school.h"

namespace zorvi::demo {

namespace {

// The school's money records in memory. Each bill and each payment is a row of its own in fees and
// carries the running balance, so the order of the rows matters: the newest row of a student's
// term tells what is owed. New incomes and expenses draw their ids from the one counter
// nextEntryId. Reports are keyed by kind and file name, such as "term/term_report_7.pdf".
struct FinanceBook {
    std::vector<Json> fees;
    std::vector<Json> incomes;
    std::vector<Json> expenses;
    std::map<std::string, std::string> reports;  // file name -> PDF
    int nextFeeId = 1;
    int nextEntryId = 1;
    int nextReportId = 1;
};

// The seed picks from this list by position, so the order matters there, and the payment-methods
// route sends the list as it stands. The checkout route writes the last name as a text of its own,
// so a new name for it has to be set in both places.
const std::vector<std::string> kPaymentMethods = {"Cash", "Bank Transfer", "POS", "Online (Paystack)"};
// Categories are matched letter for letter, in typed entries and uploaded sheets alike. An upload
// also accepts the names in kSheetCategories; a typed entry does not.
const std::vector<std::string> kIncomeCategories = {"School Fees", "Donations", "Uniform Sales", "Bus Service",
                                                    "Other Income"};
// The expense book's counterpart, matched in the same way. Both lists are also what the categories
// routes send to the client.
const std::vector<std::string> kExpenseCategories = {"Salaries",  "Repairs",   "Stationery",
                                                     "Utilities", "Transport", "Other Expenses"};

// The categories the client's templates and export filters name, also accepted from a sheet.
const std::vector<std::string> kSheetCategories = {"Venture",   "Donation",    "Other",     "Salary", "Stationery",
                                                   "Utilities", "Maintenance", "Transport", "Feeding"};

// Money is held as double, so a settled balance can miss zero by a tiny fraction, and anything
// under 0.005 counts as paid. 0.004 gives Paid, -2500 gives Overpaid and 45000 gives Partially
// Paid. A bill without any payment does not get its status here: feeRecord writes Unpaid itself
// when the amount paid is 0.
std::string feeStatus(double balance) {
    if (std::abs(balance) < 0.005) {
        return "Paid";
    }
    return balance < 0 ? "Overpaid" : "Partially Paid";
}

// Just the start of the name counts, so "Primary 4" gives 65000, and a class whose name starts
// otherwise gives 85000. It sets the seeded bills and stands in where a term has no record yet to
// take the total from.
double termFee(const std::string& className) {
    return className.rfind("Primary", 0) == 0 ? 65000 : 85000;
}

// What the student still owes for a term: the newest record's balance.
const Json* latestRecord(const FinanceBook& book, int studentId, const std::string& term, const std::string& session) {
    // Rows are appended as they are written, so the last match is the newest, and the loop runs to
    // the end instead of stopping at the first. Null means that the term has neither a bill nor a
    // payment. The pointer leads into book.fees and may be void after a row is added or erased, so
    // callers copy the amounts out before they add one.
    const Json* latest = nullptr;
    for (const Json& fee : book.fees) {
        if (fee["student_id"] == studentId && fee["term"] == term && fee["session"] == session) {
            latest = &fee;
        }
    }
    return latest;
}

// A fee record as the bursar's pages list it; createdAt is when it was written, whatever date the payment has.
Json feeRecord(FinanceBook& book, const Student& s, const std::string& term, const std::string& session,
               double termTotal, double oldBalance, double paid, const std::string& date, const Json& time,
               const std::string& method, const std::string& purpose, const std::string& createdAt) {
    // oldBalance is what was owed just before this payment, and the result is where the next
    // record starts: 85000 with 40000 paid leaves 45000, and a further 7500 leaves 37500. A
    // negative balance is money paid beyond the bill. Each call uses up a fee id, so a record
    // should be built only to be stored.
    const double balance = oldBalance - paid;
    return Json{{"id", book.nextFeeId++},
                {"student_id", s.id},
                {"student_name", s.name},
                {"class_name", s.className},
                {"term", term},
                {"session", session},
                {"term_total", termTotal},
                {"old_balance", oldBalance},
                {"new_balance", balance},
                {"amount_paid", paid},
                {"payment_date", date},
                {"payment_time", time},
                {"status", paid == 0 ? "Unpaid" : feeStatus(balance)},
                {"payment_method", method},
                {"payment_purpose", purpose},
                {"created_at", createdAt},
                {"updated_at", nullptr}};
}

// Writes last term before this term for each student, so that the newest row is this term's
// wherever there is one. Who has paid what hangs on i, the student's position in the list, and on
// a few fixed ids, so adding or moving students changes the seeded picture.
void seed(FinanceBook& book, const StaffSchool& staff) {
    const SchoolCalendar& calendar = schoolCalendar();
    const SchoolTerm& lastTerm = calendar.previous;
    const SchoolTerm& thisTerm = calendar.current;
    // Seeded records were written when their payment was taken.
    const auto record = [&book](const Student& s, const SchoolTerm& term, double total, double owed, double paid,
                                const std::string& date, const Json& time, const std::string& method,
                                const std::string& purpose) {
        // A time that is not text cannot be joined to the date, so 14:30:00 is written for it. The
        // one time seeded as a number, 52200, is the same moment counted in seconds: 14.5 * 3600.
        const std::string at = date + "T" + (time.is_string() ? time.get<std::string>() : std::string("14:30:00"));
        book.fees.push_back(
            feeRecord(book, s, term.name, term.session, total, owed, paid, date, time, method, purpose, at));
    };
    int i = 0;
    // Three students not yet billed this term: one left 12,500 owing last term, one paid 3,000 more than the
    // bill, one is new this term.
    const std::map<int, double> leftLastTerm = {{22, 12500}, {31, -3000}};
    // This student gets no record for last term at all, so a look at that term finds no bill.
    const int newThisTerm = 34;
    for (const Student& s : staff.students) {
        const double total = termFee(s.className);
        // Last term: most paid in full, a few left a balance to bring forward.
        const auto left = leftLastTerm.find(s.id);
        // A sum left owing lowers the payment, and an overpayment, held as a negative number,
        // raises it: student 31 pays the total plus 3000. Of the others, those with i % 4 == 3 pay
        // 15000 too little.
        const double firstPaid = left != leftLastTerm.end() ? total - left->second : i % 4 == 3 ? total - 15000 : total;
        if (s.id != newThisTerm) {
            record(s, lastTerm, total, total, firstPaid, dayAfter(lastTerm.resumption, 1), "09:12:00",
                   kPaymentMethods[i % 2], "School fees");
        }
        // This term: a mix of paid, part-paid and not yet paid.
        const double carried = total - firstPaid;
        // What was carried over is part of the new bill: a student who left 15000 unpaid on a fee
        // of 85000 is billed 100000 now, and one who paid 3000 too much is billed 82000. A student
        // who fits none of the branches, with i % 3 == 2, gets no record for this term.
        if (s.parentId == 1) {
            // The demo parent's children: one still owes part of this term, the other paid more than the bill.
            const double paid = s.id == 12 ? 50000 : total + carried + 2500;
            record(s, thisTerm, total + carried, total + carried, paid, calendar.termDay(4), "11:05:00",
                   "Bank Transfer", "School fees");
        } else if (i % 3 == 0) {
            record(s, thisTerm, total + carried, total + carried, total + carried, calendar.termDay(2), "10:30:00",
                   "Bank Transfer", "School fees");
        } else if (i % 3 == 1) {
            record(s, thisTerm, total + carried, total + carried, 40000, calendar.termDay(6), 52200, "Cash",
                   "School fees");
        }
        // The students added for the fee pages: a bill and one or two payments this term.
        if (s.id >= 100 && i % 3 != 2 && book.fees.back()["new_balance"].get<double>() > 0) {
            // The i % 3 != 2 test ensures that back() is this student's record of this term and
            // not the one of last term. Students with i % 3 == 0 have paid in full, so a second
            // payment falls to those with i % 3 == 1. At i = 25, with 85000 billed and 40000 paid,
            // it is min(45000, 7500 + 0) = 7500 on termDay(19).
            const double owed = book.fees.back()["new_balance"].get<double>();
            const double billed = book.fees.back()["term_total"].get<double>();
            record(s, thisTerm, billed, owed, std::min(owed, 7500.0 + 500 * (i % 5)), calendar.termDay(15 + i % 7),
                   "10:15:00", kPaymentMethods[i % 3], i % 2 ? "PTA, levy" : "School \"fees\"");
        }
        ++i;
    }
    book.incomes = seededIncomeEntries(book.nextEntryId, calendar.day);
    book.expenses = seededExpenseEntries(book.nextEntryId, calendar.day);
}

FinanceBook& financeBook(const StaffSchool& staff) {
    // The lambda runs on the first call only, so the seeds come from the staff school as it stands
    // then, and the argument of later calls has no effect. Every caller shares this one book and
    // can change it through the reference, so the school's mutex has to be held around its use.
    static FinanceBook book = [&staff] {
        FinanceBook b;
        seed(b, staff);
        return b;
    }();
    return book;
}

// A payment a parent started online. The demo plays the gateway: its checkout address is a page of this server
// where a person completes or declines the payment; until then the status stays pending.
struct OnlinePayment {
    // Payments are made by listing the values in member order, in the init route and in
    // restoreFinance, so a member added or moved here has to be matched in both.
    std::string reference;
    int parentUserId = 0;
    int studentId = 0;
    double amount = 0;
    std::string purpose;
    std::string term;
    std::string session;
    // Leaves "pending" at most once, since the checkout route acts on pending payments alone.
    std::string status = "pending";  // then "completed" or "failed"
    Json feeId = nullptr;            // the fee record of a completed payment
    Json failedReason = nullptr;
};

// Keyed by reference, shared by the init, status and checkout routes and saved together with the
// finance book. A map leaves its entries in place while others are added, so a reference to one
// payment stays good.
std::map<std::string, OnlinePayment>& onlinePayments() {
    static std::map<std::string, OnlinePayment> payments;
    return payments;
}

// The number of the next reference; kept with the book, so no reference is ever given twice.
int& nextOnlineReference() {
    static int next = 1001;
    return next;
}

// Goes over the source text once, so the ampersand of an entity just written is not escaped again.
// The purpose comes from the parent's request and names may hold quotes, so both pass through here
// on their way into the page.
std::string htmlEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// s may be null, and the page then speaks of "a student". The two buttons are shown only while the
// payment is pending, each in a form that posts to its own address; a settled payment shows its
// outcome alone.
std::string checkoutPage(const OnlinePayment& payment, const Student* s) {
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Demo checkout</title>"
        "<style>body{font-family:sans-serif;max-width:28em;margin:3em auto;color:#202124}"
        "button{font-size:1em;padding:.6em 1.2em;margin-right:.8em}</style></head><body>"
        "<h1>Demo checkout</h1><p>This page stands in for the payment gateway.</p><p>";
    html += htmlEscaped(payment.purpose) + " for " + htmlEscaped(s ? s->name : "a student") + "<br><b>" +
            naira(payment.amount) + "</b><br>Reference " + htmlEscaped(payment.reference) + "</p>";
    if (payment.status == "pending") {
        const std::string action = "/demo/paystack/checkout/" + payment.reference + "/";
        html += "<form method=\"post\" action=\"" + action + "complete\" style=\"display:inline\"><button>Pay " +
                naira(payment.amount) + "</button></form><form method=\"post\" action=\"" + action +
                "decline\" style=\"display:inline\"><button>Decline</button></form>";
    } else {
        html += "<p><b>" + std::string(payment.status == "completed" ? "Payment completed." : "Payment declined.") +
                "</b> You can return to the app.</p>";
    }
    return html + "</body></html>";
}

// The way of an online payment: init stores it as pending and hands back the checkout address, the
// page there posts complete or decline, and the app asks for the status. Only a completed payment
// adds to the fee book. These handlers take the lock and look up the session themselves instead of
// going through staffOnly or staffOrParent.
void registerOnlinePaymentRoutes(httplib::Server& server, DemoSchool& school) {
    server.Post("/admin/fee/paystack/init", [&school](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        const auto session = school.sessionOf(req);
        // The shell of the session decides, not the account: a person signed in under another
        // shell gets 403, and 401 is left for requests without a live session.
        if (!session || session->second != "parent") {
            reply(res, session ? 403 : 401, Json{{"success", false}, {"detail", "Online payment is for parents."}});
            return;
        }
        StaffSchool& staff = staffSchool();
        const Json body = jsonBody(req);
        const int studentId = jsonInt(body.value("student_id", Json()));
        const double amount = jsonReal(body.value("amount", Json()));
        if (!isChildOf(*session->first, studentId) || !findStudent(staff, studentId)) {
            reply(res, 403, Json{{"success", false}, {"detail", "This is not one of your children."}});
            return;
        }
        // Written as a negated test so that NaN, for which the comparison is false, is refused
        // too.
        if (!(amount >= 100)) {
            fail(res, 400, "The minimum payment is " + naira(100) + ".");
            return;
        }
        // The counter sets two payments of the same student apart: after a fresh start the third
        // reference given out ends in 1003. restoreFinance reads this number back from behind the
        // last dash, so it has to stay at the end.
        OnlinePayment payment{"ZA-" + std::to_string(studentId) + "-" + std::to_string(nextOnlineReference()++),
                              session->first->userId(),
                              studentId,
                              amount,
                              body.value("payment_purpose", "School Fees"),
                              body.value("term", staff.settings.value("current_term", "")),
                              body.value("session", staff.settings.value("current_session", ""))};
        // Takes the port from the request itself, so the link fits whatever port the server
        // listens on. It is a loopback address: the browser has to run on the same machine as the
        // demo.
        const std::string checkout =
            "http://127.0.0.1:" + std::to_string(req.local_port) + "/demo/paystack/checkout/" + payment.reference;
        reply(res, 200,
              Json{{"success", true},
                   {"reference", payment.reference},
                   {"authorization_url", checkout},
                   {"amount_naira", amount}});
        // Stored last, because the reply above still reads the payment and the move takes its
        // texts away.
        onlinePayments()[payment.reference] = std::move(payment);
    });

    server.Get(R"(/admin/fee/paystack/status/([^/]+))", [&school](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        const auto session = school.sessionOf(req);
        const auto found = onlinePayments().find(req.matches[1].str());
        // Another parent's payment is answered just like a reference that does not exist.
        if (!session || found == onlinePayments().end() || found->second.parentUserId != session->first->userId()) {
            reply(res, session ? 404 : 401, Json{{"success", false}, {"detail", "Payment not found."}});
            return;
        }
        const OnlinePayment& payment = found->second;
        reply(res, 200,
              Json{{"success", true},
                   {"data",
                    {{"reference", payment.reference},
                     {"status", payment.status},
                     {"amount", payment.amount},
                     {"fee_id", payment.feeId},
                     {"failed_reason", payment.failedReason}}}});
    });

    // The gateway's page, opened in the browser (no session).
    server.Get(R"(/demo/paystack/checkout/([^/]+))", [&school](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        const auto found = onlinePayments().find(req.matches[1].str());
        if (found == onlinePayments().end()) {
            res.status = 404;
            res.set_content("<!DOCTYPE html><p>No such payment.</p>", "text/html; charset=utf-8");
            return;
        }
        res.set_content(checkoutPage(found->second, findStudent(staffSchool(), found->second.studentId)),
                        "text/html; charset=utf-8");
    });
    server.Post(R"(/demo/paystack/checkout/([^/]+)/(complete|decline))", [&school](const httplib::Request& req,
                                                                                   httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        const std::string reference = req.matches[1].str();
        const auto found = onlinePayments().find(reference);
        if (found == onlinePayments().end()) {
            res.status = 404;
            return;
        }
        OnlinePayment& payment = found->second;
        StaffSchool& staff = staffSchool();
        const Student* s = findStudent(staff, payment.studentId);
        // Only a pending payment is settled, so pressing a button twice records the money once. A
        // "complete" for a student who is no longer found goes to the branch below and ends as
        // failed.
        if (payment.status == "pending" && req.matches[2].str() == "complete" && s) {
            FinanceBook& book = financeBook(staff);
            // The payment goes on from the newest record of its term. Without one, the class fee
            // is the total and all of it is still owed. Both amounts are copied out before the
            // push, which may move the row that latest leads to.
            const Json* latest = latestRecord(book, s->id, payment.term, payment.session);
            const double total = latest ? (*latest)["term_total"].get<double>() : termFee(s->className);
            const double owed = latest ? (*latest)["new_balance"].get<double>() : total;
            book.fees.push_back(feeRecord(book, *s, payment.term, payment.session, total, owed, payment.amount,
                                          localDate(), localClock(), "Online (Paystack)", payment.purpose, nowStamp()));
            // The reference doubles as the receipt number, which ties the fee record to the online
            // payment; fee_id below ties them the other way round.
            book.fees.back()["receipt_number"] = payment.reference;
            payment.status = "completed";
            payment.feeId = book.fees.back()["id"];
        } else if (payment.status == "pending") {
            payment.status = "failed";
            payment.failedReason = "The payment was declined on the checkout page.";
        }
        // Status 303 makes the browser fetch the page with a GET, so reloading the outcome does
        // not post the form again.
        res.set_redirect("/demo/paystack/checkout/" + reference, 303);
    });
}

// A parameter that is absent or empty filters nothing. The comparison is with text, so a JSON
// number never matches; that is why the fee list compares student_id through toInt instead.
bool matchesParam(const httplib::Request& req, const char* param, const Json& value) {
    return !req.has_param(param) || req.get_param_value(param).empty() || value == req.get_param_value(param);
}

// Bills and payments alike become rows of fees through feeRecord, and what is owed is read back
// through latestRecord. A route that adds a row therefore looks first for the newest row of the
// same student, term and session, to know the balance it starts from or to refuse a second bill.
void registerFeeRoutes(httplib::Server& server, DemoSchool& school) {
    server.Get(
        "/admin/fee/", staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
            Json data = Json::array();
            for (const Json& fee : financeBook(staff).fees) {
                if ((!req.has_param("student_id") || fee["student_id"] == toInt(req.get_param_value("student_id"))) &&
                    matchesParam(req, "term", fee["term"]) && matchesParam(req, "session", fee["session"]) &&
                    matchesParam(req, "status", fee["status"])) {
                    data.push_back(fee);
                }
            }
            reply(res, 200, Json{{"success", true}, {"data", data}});
        }));

    server.Get(R"(/admin/fee/student/(\d+))",
               staffOrParent(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   const int studentId = toInt(req.matches[1].str());
                   // A term named in the request wins over this flag: with a term parameter the
                   // current-term test is passed over, and matchesParam alone picks the term.
                   const bool currentOnly = req.get_param_value("current_term_only") == "true";
                   Json data = Json::array();
                   for (const Json& fee : financeBook(staff).fees) {
                       const bool current = fee["term"] == staff.settings["current_term"] &&
                                            fee["session"] == staff.settings["current_session"];
                       if (fee["student_id"] == studentId && matchesParam(req, "term", fee["term"]) &&
                           matchesParam(req, "session", fee["session"]) &&
                           (!currentOnly || current || req.has_param("term"))) {
                           data.push_back(fee);
                       }
                   }
                   reply(res, 200, Json{{"success", true}, {"data", data}});
               }));

    server.Get(R"(/admin/fee/balance/(\d+))",
               staffOrParent(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   const int studentId = toInt(req.matches[1].str());
                   // Without a term or session in the request the school's current ones apply, as
                   // in the init route for online payments.
                   const std::string term =
                       req.has_param("term") ? req.get_param_value("term") : staff.settings.value("current_term", "");
                   const std::string session = req.has_param("session") ? req.get_param_value("session")
                                                                        : staff.settings.value("current_session", "");
                   const FinanceBook& book = financeBook(staff);
                   const Json* latest = latestRecord(book, studentId, term, session);
                   // The amounts paid are added up over all rows of the term, but the balance
                   // comes from the newest row alone, because it already runs on from row to row.
                   // With 40000 and then 7500 paid on 85000, total_paid is 47500 and
                   // current_balance is 37500.
                   double paid = 0;
                   for (const Json& fee : book.fees) {
                       if (fee["student_id"] == studentId && fee["term"] == term && fee["session"] == session) {
                           paid += fee["amount_paid"].get<double>();
                       }
                   }
                   reply(res, 200,
                         Json{{"success", true},
                              {"student_id", studentId},
                              {"term", term},
                              {"session", session},
                              {"has_record", latest != nullptr},
                              {"term_total", latest ? (*latest)["term_total"] : Json(0.0)},
                              {"total_paid", paid},
                              {"current_balance", latest ? (*latest)["new_balance"] : Json(0.0)},
                              {"status", latest ? (*latest)["status"] : Json("No bill")}});
               }));

    server.Post("/admin/fee/create",
                staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                    FinanceBook& book = financeBook(staff);
                    const Json body = jsonBody(req);
                    const Student* s = studentOfBody(staff, body, res);
                    if (!s) {
                        return;
                    }
                    // The fallback of -1 makes a missing amount fail the same test as zero or a
                    // negative one.
                    const double paid = jsonReal(body.value("amount_paid", Json()), -1);
                    if (paid <= 0) {
                        fail(res, 400, "Enter the amount paid.");
                        return;
                    }
                    const std::string term = body.value("term", "");
                    const std::string session = body.value("session", "");
                    // When the term has a record, its total and balance count and a term_total in
                    // the body is not looked at. Otherwise this payment opens the term as well and
                    // starts from the whole total: 30000 paid on 85000 leaves 55000.
                    const Json* latest = latestRecord(book, s->id, term, session);
                    const double total = latest ? (*latest)["term_total"].get<double>()
                                                : jsonReal(body.value("term_total", Json()), termFee(s->className));
                    const double owed = latest ? (*latest)["new_balance"].get<double>() : total;
                    book.fees.push_back(
                        feeRecord(book, *s, term, session, total, owed, paid, body.value("payment_date", localDate()),
                                  body.value("payment_time", Json(localClock())), body.value("payment_method", "Cash"),
                                  body.value("payment_purpose", "School fees"), nowStamp()));
                    reply(res, 200,
                          Json{{"success", true},
                               {"id", book.fees.back()["id"]},
                               {"message", "Payment of " + naira(paid) + " recorded for " + s->name +
                                               ".\nBalance: " + naira(book.fees.back()["new_balance"].get<double>()) +
                                               ". The parent has been notified."}});
                }));

    server.Put(R"(/admin/fee/update/(\d+))",
               staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   const int id = toInt(req.matches[1].str());
                   for (Json& fee : financeBook(staff).fees) {
                       if (fee["id"] == id) {
                           const Json body = jsonBody(req);
                           // The balances and reports add these up; a text in their place would break every one.
                           for (const char* key : {"term_total", "amount_paid"}) {
                               // Both amounts are checked before the next loop copies anything, so
                               // a refused request leaves the record as it was.
                               if (body.contains(key) && !body[key].is_number()) {
                                   fail(res, 400, "Enter the amounts as numbers.");
                                   return;
                               }
                           }
                           for (const char* key : {"term_total", "amount_paid", "payment_date", "payment_time",
                                                   "status", "payment_method", "payment_purpose"}) {
                               if (body.contains(key)) {
                                   fee[key] = body[key];
                               }
                           }
                           // The balance is worked out again from what was owed before this
                           // payment: with 85000 owed, changing the amount from 40000 to 45000
                           // brings it from 45000 to 40000. old_balance is not among the fields a
                           // request can change.
                           fee["new_balance"] = fee["old_balance"].get<double>() - jsonReal(fee["amount_paid"]);
                           fee["updated_at"] = nowStamp();
                           reply(res, 200, Json{{"success", true}, {"message", "Fee record updated."}});
                           return;
                       }
                   }
                   fail(res, 404, "Fee record not found.");
               }));

    server.Delete(R"(/admin/fee/(\d+))",
                  staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                      const int id = toInt(req.matches[1].str());
                      // erase_if gives the number of rows removed, so 0 means that no record has
                      // this id. When the newest row of a term goes, the one before it is the
                      // newest again, with the balance it holds.
                      if (std::erase_if(financeBook(staff).fees, [id](const Json& f) { return f["id"] == id; }) == 0) {
                          fail(res, 404, "Fee record not found.");
                          return;
                      }
                      reply(res, 200, Json{{"success", true}, {"message", "Fee record deleted."}});
                  }));

    // A new term's bill carries what the student still owed at the end of the previous one.
    server.Post(
        "/admin/fee/generate-bill",
        staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
            FinanceBook& book = financeBook(staff);
            const Json body = jsonBody(req);
            const Student* s = studentOfBody(staff, body, res);
            if (!s) {
                return;
            }
            const Json items = body.value("items", Json::array());
            if (!items.is_array() || items.empty()) {
                fail(res, 400, "Add at least one bill item.");
                return;
            }
            const std::string term = body.value("term", "");
            const std::string session = body.value("session", "");
            // Any record of the term counts, a payment taken before there was a bill included,
            // because such a payment has already opened the term with a total of its own.
            if (latestRecord(book, s->id, term, session)) {
                fail(res, 400, s->name + " already has a bill for " + term + " " + session + ".");
                return;
            }
            // The client's items already hold the balance brought forward.
            const double total = jsonReal(body.value("total_amount", Json()));
            // A bill is a record with nothing paid: old and new balance both equal the total and
            // the status is Unpaid. The first payment then finds this row through latestRecord and
            // starts from its balance.
            book.fees.push_back(
                feeRecord(book, *s, term, session, total, total, 0, localDate(), nullptr, "", "Term bill", nowStamp()));
            reply(res, 200,
                  Json{{"success", true},
                       {"message", "Term bill of " + naira(total) + " generated for " + s->name + ".\n" +
                                       std::to_string(items.size()) + " item(s); the parent has been notified."},
                       {"term_total", total}});
        }));

    server.Get("/admin/fee/payment-methods", staffOnly(school, [](StaffSchool&, Account&, auto&, auto& res) {
                   reply(res, 200, Json{{"success", true}, {"payment_methods", kPaymentMethods}});
               }));
}

// The date range and category filters of the account lists and reports.
bool inRange(const Json& item, const std::string& from, const std::string& to) {
    // Dates are kept as YYYY-MM-DD, where the order of the texts is the order of the days. Both
    // ends are included and an empty end is open. An entry without a date has "" here and so drops
    // out as soon as a start is given.
    const std::string date = item.value("date", "");
    return (from.empty() || date >= from) && (to.empty() || date <= to);
}

// Splits a line at the commas outside quotes; a doubled quote inside a quoted cell stands for one
// quote. The line a,"b, ""c""",d gives three cells: a, then b, "c" with its comma and quotes, then
// d. There is at least one cell even for an empty line, and two commas in a row enclose an empty
// one.
std::vector<std::string> csvCells(const std::string& line) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                cells.back() += '"';
                // Steps over the second quote of the pair, which would otherwise be taken as the
                // end of the quoted part.
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == ',' && !quoted) {
            cells.emplace_back();
        } else if (c != '\r') {
            // Carriage returns do not get this far: getline leaves the one of a Windows line end
            // on the line, and it would stick to the last cell.
            cells.back() += c;
        }
    }
    return cells;
}

// A sheet's date, DD/MM/YYYY as the template has it or already YYYY-MM-DD, as the book keeps it; "" otherwise.
std::string bookDate(const std::string& cell) {
    const auto digits = [&cell](std::size_t from, std::size_t count) {
        return std::all_of(cell.begin() + static_cast<std::ptrdiff_t>(from),
                           cell.begin() + static_cast<std::ptrdiff_t>(from + count),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    // The length has to be tested first, because the tests below read fixed positions up to the
    // tenth character.
    if (cell.size() != 10) {
        return {};
    }
    if (cell[2] == '/' && cell[5] == '/' && digits(0, 2) && digits(3, 2) && digits(6, 4)) {
        // 05/09/2024 becomes 2024-09-05, the form that the text comparisons in inRange and
        // sumBefore rely on.
        return cell.substr(6, 4) + "-" + cell.substr(3, 2) + "-" + cell.substr(0, 2);
    }
    if (cell[4] == '-' && cell[7] == '-' && digits(0, 4) && digits(5, 2) && digits(8, 2)) {
        return cell;
    }
    return {};
}

// Registers one set of routes for either book; list is a pointer to member that picks incomes or
// expenses out of the FinanceBook. The handlers run after this function has returned, so they
// capture copies: numberKey refers to a temporary string made for the call, and a capture by
// reference would be left dangling.
void registerBook(httplib::Server& server, DemoSchool& school, const std::string& kind,
                  std::vector<Json> FinanceBook::*list, const std::vector<std::string>& categories,
                  const std::string& numberKey) {
    const std::string base = "/admin/account/" + kind;
    const std::string label = kind == "income" ? "Income" : "Expense";
    server.Get(base + "/all",
               staffOnly(school, [list](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   const auto& entries = financeBook(staff).*list;
                   // Matches are copied, so that sorting them by date, newest first, leaves the
                   // order of the book itself alone.
                   std::vector<Json> matching;
                   for (const Json& item : entries) {
                       if (inRange(item, req.get_param_value("start_date"), req.get_param_value("end_date")) &&
                           matchesParam(req, "category", item["category"])) {
                           matching.push_back(item);
                       }
                   }
                   std::sort(matching.begin(), matching.end(),
                             [](const Json& a, const Json& b) { return a["date"] > b["date"]; });
                   // Negative values are raised to 0 before the cast to an unsigned type, where -1
                   // would become a huge number. The total in the reply counts the matches before
                   // paging: offset 100 and limit 100 on 250 matches send those at positions 100
                   // to 199 and a total of 250.
                   const auto offset = static_cast<std::size_t>(std::max(0, toInt(req.get_param_value("offset"))));
                   const auto limit = static_cast<std::size_t>(std::max(0, toInt(req.get_param_value("limit"), 100)));
                   Json data = Json::array();
                   for (std::size_t i = offset; i < matching.size() && data.size() < limit; ++i) {
                       data.push_back(matching[i]);
                   }
                   reply(res, 200, Json{{"success", true}, {"data", data}, {"total", matching.size()}});
               }));

    // Shared by create and update. It writes the refusal to the response itself, so a caller that
    // gets false has only to return.
    const auto validEntry = [categories](const Json& body, httplib::Response& res) {
        if (body.value("date", "").size() != 10 || jsonReal(body.value("amount", Json()), -1) <= 0) {
            fail(res, 400, "Give a date and an amount above zero.");
            return false;
        }
        if (std::find(categories.begin(), categories.end(), body.value("category", "")) == categories.end()) {
            fail(res, 400, "Choose one of the categories.");
            return false;
        }
        return true;
    };
    server.Post(base + "/create",
                staffOnly(school, [list, validEntry, numberKey, label](StaffSchool& staff, Account&,
                                                                       const httplib::Request& req, auto& res) {
                    FinanceBook& book = financeBook(staff);
                    const Json body = jsonBody(req);
                    if (!validEntry(body, res)) {
                        return;
                    }
                    // The id is taken after the checks, so a refused entry uses up none. Just the
                    // named fields are copied: one that the body lacks is stored as null, and
                    // whatever else it holds is dropped.
                    Json item{{"id", book.nextEntryId++}};
                    for (const std::string key : {"date", "category", "description", "amount", "payment_method"}) {
                        item[key] = body.value(key, Json());
                    }
                    // This key is receipt_number in the income book and invoice_number in the
                    // expense book.
                    item[numberKey] = body.value(numberKey, Json());
                    item["created_at"] = nowStamp();
                    (book.*list).push_back(item);
                    reply(res, 200, Json{{"success", true}, {"id", item["id"]}, {"message", label + " recorded."}});
                }));
    server.Put(base + R"(/(\d+))", staffOnly(school, [list, validEntry, label](StaffSchool& staff, Account&,
                                                                               const httplib::Request& req, auto& res) {
                   const int id = toInt(req.matches[1].str());
                   for (Json& item : financeBook(staff).*list) {
                       if (item["id"] == id) {
                           // The body is merged into a copy, so a request may send just what
                           // changes: an amount alone keeps the date and category, and the checks
                           // then see the whole entry. The stored entry is replaced only once they
                           // have passed.
                           Json updated = item;
                           updated.update(jsonBody(req));
                           // The body may bring an id of its own; the one in the path is put back,
                           // or two entries could end up with the same number.
                           updated["id"] = id;
                           if (!validEntry(updated, res)) {
                               return;
                           }
                           item = updated;
                           reply(res, 200, Json{{"success", true}, {"message", label + " updated."}});
                           return;
                       }
                   }
                   fail(res, 404, label + " not found.");
               }));
    server.Delete(base + R"(/(\d+))", staffOnly(school, [list, label](StaffSchool& staff, Account&,
                                                                      const httplib::Request& req, auto& res) {
                      const int id = toInt(req.matches[1].str());
                      if (std::erase_if(financeBook(staff).*list, [id](const Json& e) { return e["id"] == id; }) == 0) {
                          fail(res, 404, label + " not found.");
                          return;
                      }
                      reply(res, 200, Json{{"success", true}, {"message", label + " deleted."}});
                  }));
    server.Get("/admin/account/categories/" + kind,
               staffOnly(school, [categories](StaffSchool&, Account&, auto&, auto& res) {
                   reply(res, 200, Json{{"success", true}, {"categories", categories}});
               }));

    // Rows of date, category, description, amount, payment method and number; the header row is skipped.
    server.Post(
        base + "/bulk", staffOnly(school, [list, categories, numberKey](StaffSchool& staff, Account&,
                                                                        const httplib::Request& req, auto& res) {
            FinanceBook& book = financeBook(staff);
            if (!req.has_file("file")) {
                fail(res, 400, "Choose a file to upload.");
                return;
            }
            const httplib::MultipartFormData file = req.get_file_value("file");
            // The size is tested first because size() - 4 would wrap round for a shorter name. The
            // ending has to be in lower case.
            if (file.filename.size() < 4 || file.filename.substr(file.filename.size() - 4) != ".csv") {
                fail(res, 400, "The demo backend reads CSV files only; save the sheet as CSV.");
                return;
            }
            std::istringstream lines(file.content);
            std::string line;
            Json errors = Json::array();
            int imported = 0;
            // row counts every line, the header and blank ones included, so the number in a
            // message is the line's place in the file. Lines of nothing but spaces and commas, as
            // a spreadsheet may leave at its end, are passed over without an error.
            for (int row = 1; std::getline(lines, line); ++row) {
                if (row == 1 || line.find_first_not_of(" \r,") == std::string::npos) {
                    continue;
                }
                const std::vector<std::string> cells = csvCells(line);
                char* end = nullptr;
                const double amount = cells.size() > 3 ? std::strtod(cells[3].c_str(), &end) : 0;
                const std::string date = cells.empty() ? std::string() : bookDate(cells[0]);
                // Rows are judged one by one: a refused row adds a message, and the good rows
                // before and after it still go into the book. Five cells are required; the sixth,
                // the receipt or invoice number, may be missing and is then stored as null.
                if (cells.size() < 5 || date.empty() || amount <= 0) {
                    errors.push_back("Row " + std::to_string(row) + ": needs a date, a category and an amount.");
                    continue;
                }
                // Both sides are written YYYY-MM-DD, so comparing the texts is enough. An entry
                // dated today passes.
                if (date > localDate()) {
                    errors.push_back("Row " + std::to_string(row) + ": the date " + cells[0] + " is in the future.");
                    continue;
                }
                if (std::find(categories.begin(), categories.end(), cells[1]) == categories.end() &&
                    std::find(kSheetCategories.begin(), kSheetCategories.end(), cells[1]) == kSheetCategories.end()) {
                    errors.push_back("Row " + std::to_string(row) + ": unknown category \"" + cells[1] + "\".");
                    continue;
                }
                (book.*list)
                    .push_back(Json{{"id", book.nextEntryId++},
                                    {"date", date},
                                    {"category", cells[1]},
                                    {"description", cells[2]},
                                    {"amount", amount},
                                    {"payment_method", cells[4]},
                                    {numberKey, cells.size() > 5 ? Json(cells[5]) : Json(nullptr)},
                                    {"created_at", nowStamp()}});
                ++imported;
            }
            // Blank lines count neither as imported nor as errors: eight good rows and two refused
            // ones give "Imported 8 of 10 rows". success is false only when no row at all got in.
            reply(res, 200,
                  Json{{"success", imported > 0},
                       {"status", "success"},
                       {"message", "Imported " + std::to_string(imported) + " of " +
                                       std::to_string(imported + errors.size()) + " rows."},
                       {"success_count", imported},
                       {"error_count", errors.size()},
                       {"errors", errors}});
        }));
}

// The period follows inRange: the first and last day both count, and an empty text leaves that end
// open.
double sumOf(const std::vector<Json>& entries, const std::string& from, const std::string& to) {
    double total = 0;
    for (const Json& item : entries) {
        if (inRange(item, from, to)) {
            total += jsonReal(item["amount"]);
        }
    }
    return total;
}

double sumBefore(const std::vector<Json>& entries, const std::string& day) {
    double total = 0;
    for (const Json& item : entries) {
        if (item.value("date", "") < day) {
            total += jsonReal(item["amount"]);
        }
    }
    return total;
}

// A statement of one period: the totals, and the PDF filed for download under its name. The opening balance is
// what the books held before the period's first day, so that day counts once, in the period.
Json statement(FinanceBook& book, const std::string& kind, const std::string& period, const std::string& from,
               const std::string& to) {
    // Without a start date the period reaches back to the first entry, so there is nothing to open
    // with. Otherwise 100000 earned and 40000 spent before the first day open with 60000, and a
    // period with 50000 in and 20000 out then closes with 90000.
    const double opening = from.empty() ? 0 : sumBefore(book.incomes, from) - sumBefore(book.expenses, from);
    const double income = sumOf(book.incomes, from, to);
    const double expense = sumOf(book.expenses, from, to);
    // One counter numbers both kinds of report. The download route puts the key together again
    // from the two parts of its path, and restoreFinance reads the number back from behind the
    // last underscore, so a change to the name's form touches all three.
    std::string name = kind + "_report_" + std::to_string(book.nextReportId++) + ".pdf";
    book.reports[kind + "/" + name] = placeholderPdf(
        {"Financial statement: " + period, "Opening balance: " + naira(opening), "Income: " + naira(income),
         "Expenses: " + naira(expense), "Closing balance: " + naira(opening + income - expense)});
    return Json{{"success", true},
                {"message", "Report generated."},
                {"file_name", name},
                {"file_path", "/reports/" + name},
                {"period", period},
                {"total_income", income},
                {"total_expense", expense},
                {"opening_balance", opening},
                {"closing_balance", opening + income - expense}};
}

// A statement is worked out when it is asked for and its PDF is filed then, so changing the
// entries afterwards leaves an earlier PDF as it was.
void registerReportRoutes(httplib::Server& server, DemoSchool& school) {
    server.Post("/admin/account/report/term",
                staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                    const Json body = jsonBody(req);
                    if (body.value("term", "").empty() || body.value("session", "").empty()) {
                        reply(res, 400, Json{{"success", false}, {"error", "Choose a term and a session."}});
                        return;
                    }
                    // The term and session merely name the statement. The dates in the body pick
                    // the entries, and without either date the whole book is counted.
                    reply(
                        res, 200,
                        statement(financeBook(staff), "term", body.value("term", "") + " " + body.value("session", ""),
                                  body.value("start_date", ""), body.value("end_date", "")));
                }));
    server.Post("/admin/account/report/monthly",
                staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                    const Json body = jsonBody(req);
                    const int month = jsonInt(body.value("month", Json()));
                    const int year = jsonInt(body.value("year", Json()));
                    // Has to come before the month picks a name from kMonths, which has entries 0
                    // to 11 only.
                    if (month < 1 || month > 12 || year < 2000) {
                        reply(res, 400, Json{{"success", false}, {"error", "Choose a month and a year."}});
                        return;
                    }
                    char from[32];
                    char to[32];
                    std::snprintf(from, sizeof from, "%04d-%02d-01", year, month);
                    // Day 31 serves for every month, because dates are compared as text: for
                    // February 2025 the limit is 2025-02-31, which lies after 2025-02-28 and
                    // before 2025-03-01.
                    std::snprintf(to, sizeof to, "%04d-%02d-31", year, month);
                    static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                                          "May",       "June",     "July",     "August",
                                                          "September", "October",  "November", "December"};
                    reply(res, 200,
                          statement(financeBook(staff), "monthly",
                                    std::string(kMonths[month - 1]) + " " + std::to_string(year), from, to));
                }));
    server.Get(R"(/admin/account/report/download/(term|monthly)/([^/]+))",
               staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   const auto& reports = financeBook(staff).reports;
                   const auto it = reports.find(req.matches[1].str() + "/" + req.matches[2].str());
                   if (it == reports.end()) {
                       reply(res, 404, Json{{"success", false}, {"detail", "Report not found."}});
                       return;
                   }
                   res.set_content(it->second, "application/pdf");
               }));
}

// The book and the online payments as the data folder keeps them; the statements' PDFs as Base64.
Json savedFinance(const FinanceBook& book) {
    Json reports = Json::array();
    for (const auto& [key, pdf] : book.reports) {
        // A PDF may hold any bytes, while JSON text has to be valid UTF-8, so it cannot be stored
        // as it is.
        reports.push_back(Json{{"key", key}, {"base64", base64(pdf)}});
    }
    Json payments = Json::array();
    for (const auto& [reference, p] : onlinePayments()) {
        payments.push_back(Json{{"reference", reference},
                                {"parent_user_id", p.parentUserId},
                                {"student_id", p.studentId},
                                {"amount", p.amount},
                                {"purpose", p.purpose},
                                {"term", p.term},
                                {"session", p.session},
                                {"status", p.status},
                                {"fee_id", p.feeId},
                                {"failed_reason", p.failedReason}});
    }
    // The counters are saved next to the rows because the rows do not tell of deleted numbers:
    // when fee 41 is added last and then deleted, next_fee_id is still 42. restoreFinance reads
    // the same keys, so a rename has to be made in both.
    return Json{{"fees", book.fees},
                {"incomes", book.incomes},
                {"expenses", book.expenses},
                {"reports", reports},
                {"next_fee_id", book.nextFeeId},
                {"next_entry_id", book.nextEntryId},
                {"next_report_id", book.nextReportId},
                {"online_payments", payments},
                {"next_reference", nextOnlineReference()}};
}

// True when the row has the key and its value passes the type test, which is handed over as a
// member function such as &Json::is_string. The lookup adds nothing to the row, and the value is
// touched only once the key has been found.
bool has(const Json& row, const char* key, bool (Json::*is)() const noexcept) {
    const auto it = row.find(key);
    return it != row.end() && ((*it).*is)();
}

// What the routes read of a row without checking again.
bool isFeeRow(const Json& row) {
    // is_object has to come first, since value() throws on anything that is not an object. The
    // term and session are needed as text because latestRecord compares them to find what a
    // student owes.
    if (!row.is_object() || !keptInt(row.value("id", Json())) || !keptInt(row.value("student_id", Json())) ||
        !has(row, "term", &Json::is_string) || !has(row, "session", &Json::is_string)) {
        return false;
    }
    // The routes read balances and payments with get<double>(), which throws on a text or null.
    // Turning the row away here keeps it from failing later requests that add up or look through
    // the fees.
    for (const char* key : {"term_total", "old_balance", "new_balance", "amount_paid"}) {
        if (!has(row, key, &Json::is_number)) {
            return false;
        }
    }
    return true;
}

// The date has to be text because inRange and sumBefore read it with value(), which throws when
// the key holds another type.
bool isEntryRow(const Json& row) {
    return row.is_object() && keptInt(row.value("id", Json())) && has(row, "date", &Json::is_string);
}

// Looks at the shape alone; whether the text decodes as Base64 is found out in restoreFinance.
bool isReportRow(const Json& row) {
    return row.is_object() && has(row, "key", &Json::is_string) && has(row, "base64", &Json::is_string);
}

bool isPaymentRow(const Json& row) {
    if (!row.is_object() || !has(row, "reference", &Json::is_string) || !keptInt(row.value("parent_user_id", Json())) ||
        !keptInt(row.value("student_id", Json())) || !has(row, "amount", &Json::is_number) ||
        !has(row, "purpose", &Json::is_string) || !has(row, "term", &Json::is_string) ||
        !has(row, "session", &Json::is_string) || !has(row, "status", &Json::is_string)) {
        return false;
    }
    const std::string status = row["status"].get<std::string>();
    const Json feeId = row.value("fee_id", Json());
    const Json reason = row.value("failed_reason", Json());
    // Another status would be shown as declined by checkoutPage and could never be settled. fee_id
    // is null until a payment is completed and failed_reason until it is declined, so null passes
    // for both, and so does a missing key, which was read as null above.
    return (status == "pending" || status == "completed" || status == "failed") &&
           (feeId.is_null() || keptInt(feeId)) && (reason.is_null() || reason.is_string());
}

// The number written after the last mark ("ZA-12-1003" after '-': 1003; "term_report_7.pdf" after '_': 7); 0 for
// none.
int numberAfter(const std::string& text, char mark) {
    const std::size_t at = text.rfind(mark);
    // Digits are added only while the number is below 100000000, so the largest result is
    // 999999999, which still fits an int. A text that ends with the mark, or has a letter right
    // after it, gives 0.
    int number = 0;
    for (std::size_t i = at == std::string::npos ? text.size() : at + 1;
         i < text.size() && text[i] >= '0' && text[i] <= '9' && number < 100000000; ++i) {
        number = number * 10 + (text[i] - '0');
    }
    return number;
}

// Replaces the seeded book and the online payments with the kept ones; a copy that is not whole cannot be read
// (the seed stays) and a counter never falls to a number already given.
void restoreFinance(const Json& saved) {
    // Runs one row check over one list. All five lists go through it before any row is taken over,
    // so the typed reads further down meet the types they expect.
    const auto checkRows = [&saved](const char* key, bool (*valid)(const Json&)) {
        const Json& rows = keptList(saved, key, 'o');
        keptCheck(std::all_of(rows.begin(), rows.end(), valid), std::string("a row of \"") + key + "\" is not whole");
    };
    checkRows("fees", isFeeRow);
    checkRows("incomes", isEntryRow);
    checkRows("expenses", isEntryRow);
    checkRows("reports", isReportRow);
    checkRows("online_payments", isPaymentRow);
    // Everything is read into kept and payments first and moved into place at the very end. A
    // check that fails on the way throws, and the book in use is still whole. This matters for a
    // rollback too, which comes through here while the server is running.
    FinanceBook kept;
    kept.fees = saved["fees"].get<std::vector<Json>>();
    kept.incomes = saved["incomes"].get<std::vector<Json>>();
    kept.expenses = saved["expenses"].get<std::vector<Json>>();
    int highestReport = 0;
    for (const Json& row : saved["reports"]) {
        const std::optional<std::string> pdf = fromBase64(row["base64"].get<std::string>());
        keptCheck(pdf.has_value(), "a statement is not Base64");
        const std::string key = row["key"].get<std::string>();
        kept.reports[key] = *pdf;
        // A report has no id field, so its number is taken from the name in its key. The highest
        // one is needed for the counter, as a repeated number would file a new PDF over an old one
        // of the same kind.
        highestReport = std::max(highestReport, numberAfter(key, '_'));
    }
    std::map<std::string, OnlinePayment> payments;
    int highestReference = 0;
    for (const Json& row : saved["online_payments"]) {
        OnlinePayment p{row["reference"].get<std::string>(), row["parent_user_id"].get<int>(),
                        row["student_id"].get<int>(),        row["amount"].get<double>(),
                        row["purpose"].get<std::string>(),   row["term"].get<std::string>(),
                        row["session"].get<std::string>(),   row["status"].get<std::string>(),
                        row.value("fee_id", Json()),         row.value("failed_reason", Json())};
        highestReference = std::max(highestReference, numberAfter(p.reference, '-'));
        payments[p.reference] = std::move(p);
    }
    kept.nextFeeId = keptCounter(saved, "next_fee_id", highestId(kept.fees));
    // Both books share this counter, so the higher of their two highest ids counts: with incomes
    // up to 18 and expenses up to 25, it is 25 that is handed on.
    kept.nextEntryId = keptCounter(saved, "next_entry_id", std::max(highestId(kept.incomes), highestId(kept.expenses)));
    kept.nextReportId = keptCounter(saved, "next_report_id", highestReport);
    financeBook(staffSchool()) = std::move(kept);
    onlinePayments() = std::move(payments);
    // The current value is among the candidates so that a rollback does not lower the counter.
    // With 1004 saved, 1006 the highest number in the rows and 1005 current, the next reference
    // gets 1007.
    nextOnlineReference() =
        std::max({jsonInt(saved.value("next_reference", Json())), highestReference + 1, nextOnlineReference()});
}

}  // namespace

// Gives the live rows and not a copy, so the result follows later changes. It should be read under
// the school's mutex, and pointers to rows should not be held across a change to the book.
const std::vector<Json>& feeRecords() {
    return financeBook(staffSchool()).fees;
}

// The book is kept before the routes are added: keep takes in a saved copy at once, so the first
// request already finds it in place of the seeds. Meant to be called once per server, since each
// call adds the book and its routes again.
void registerFinanceRoutes(httplib::Server& server, DemoSchool& school) {
    // Fee records, bills, payments, both books, the statements and the online payments outlive a restart; ids and
    // references go on from where they were.
    school.keep(
        "finance", [] { return savedFinance(financeBook(staffSchool())); }, restoreFinance);
    registerFeeRoutes(server, school);
    registerOnlinePaymentRoutes(server, school);
    registerBook(server, school, "income", &FinanceBook::incomes, kIncomeCategories, "receipt_number");
    registerBook(server, school, "expense", &FinanceBook::expenses, kExpenseCategories, "invoice_number");
    registerReportRoutes(server, school);
}

}  // namespace zorvi::demo
