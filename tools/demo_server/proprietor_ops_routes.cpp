// The proprietor's operations: statement and document downloads, and the inventory's report pickers and
// reports over the administration book's items and movements (whose seed has movements of the last days, so
// that today's and this week's reports of a new demo have rows).

#include <algorithm>
#include <cctype>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "demo_files.h"
#include "school_calendar.h"
#include "staff_school.h"

namespace zorvi::demo {

namespace {

// A download for a proprietor session only, under the school's lock.
httplib::Server::Handler proprietorFile(DemoSchool& school,
                                        std::function<void(const httplib::Request&, httplib::Response&)> serve) {
    // The handler keeps a reference to the school, so the school must outlive the server it is
    // registered on.
    return [&school, serve = std::move(serve)](const httplib::Request& req, httplib::Response& res) {
        // Held until the handler returns, so the session lookup and the serving both happen under
        // it.
        std::lock_guard lock(school.mutex);
        const auto session = school.sessionOf(req);
        if (!session) {
            reply(res, 401, Json{{"success", false}, {"detail", "Your session has ended. Please sign in again."}});
        } else if (session->second != "proprietor") {
            reply(res, 403, Json{{"success", false}, {"detail", "Access denied: proprietor only."}});
        } else {
            serve(req, res);
        }
    };
}

// The two path segments are the kind and the file name. The name must equal the one
// lastTermStatementName builds at the time of the request, so when the previous term changes, old
// names get a 404. A right name under the wrong kind gets a 404 as well.
void serveStatement(const httplib::Request& req, httplib::Response& res) {
    const std::string kind = req.matches[1].str();
    const std::string name = req.matches[2].str();
    const SchoolTerm& term = schoolCalendar().previous;
    if (kind == "fees" && name == lastTermStatementName("fees", ".pdf")) {
        res.set_content(placeholderPdf(std::vector<std::string>{"Fees statement", term.name + " " + term.session,
                                                                "Collected: N12,460,000", "Outstanding: N6,040,000"}),
                        "application/pdf");
    } else if (kind == "expenses" && name == lastTermStatementName("expenses", ".csv")) {
        // The expense dates are counted from the previous term's resumption day, so they move with
        // the calendar.
        res.set_content(csvRows({{"Date", "Item", "Amount"},
                                 {dayAfter(term.resumption, 4), "Printer toner", "45000"},
                                 {dayAfter(term.resumption, 25), "Sports kits", "120000"}}),
                        "text/csv");
    } else {
        reply(res, 404, Json{{"success", false}, {"detail", "Statement not found."}});
    }
}

void serveProprietorDocument(const httplib::Request& req, httplib::Response& res) {
    // Audience and name must match as a pair: the staff handbook asked for under "public" is not
    // found. documents() in proprietor_routes.cpp lists the same four pairs, and a change to one
    // list needs the same change in the other, or a listed document will not download.
    static const std::set<std::pair<std::string, std::string>> kDocuments = {
        {"public", "School calendar 2025-2026.pdf"},
        {"staff", "Staff handbook.pdf"},
        {"reports", "Term report summary.pdf"},
        {"board", "Board minutes September.pdf"}};
    const std::string audience = req.matches[1].str();
    const std::string name = req.matches[2].str();
    if (!kDocuments.count({audience, name})) {
        reply(res, 404, Json{{"success", false}, {"detail", "Document not found."}});
        return;
    }
    res.set_content(placeholderPdf(std::vector<std::string>{name, "For the " + audience + " audience"}),
                    "application/pdf");
}

// Formats the calendar fields as they stand, so the caller must have normalised them first. The
// ten characters and the terminator fit the 16 byte buffer.
std::string opsDate(std::tm day) {
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &day);
    return text;
}

// The first and last day (yyyy-mm-dd) a period covers; empty bounds for all time.
std::pair<std::string, std::string> periodBounds(const std::string& period) {
    const std::time_t now = demoNow();
    std::tm today{};
    localtime_r(&now, &today);
    // Days since Monday, from a tm_wday where Sunday is 0: Wednesday gives (3 + 6) % 7 = 2, Sunday
    // gives 6.
    const int sinceMonday = (today.tm_wday + 6) % 7;
    if (period == "today") {
        return {localDate(0), localDate(0)};
    }
    if (period == "yesterday") {
        return {localDate(-1), localDate(-1)};
    }
    if (period == "this_week") {
        return {localDate(-sinceMonday), localDate(0)};
    }
    if (period == "last_week") {
        // The full Monday to Sunday before this week. On a Wednesday sinceMonday is 2, so the
        // bounds are 9 and 3 days back.
        return {localDate(-sinceMonday - 7), localDate(-sinceMonday - 1)};
    }
    if (period == "this_month") {
        // On the 15th this goes 14 days back, to the 1st.
        return {localDate(1 - today.tm_mday), localDate(0)};
    }
    if (period == "last_month") {
        // The day is set to 1 before the month is lowered, because 31 March less a month would be
        // 31 February, which mktime turns into a day in March. mktime also carries a month of -1
        // in January over to December of the year before. Noon keeps an hour's daylight saving
        // shift from moving the date. For the last day, going back tm_mday days is enough: on the
        // 15th, 15 days back is the end of last month.
        std::tm first = today;
        first.tm_mday = 1;
        first.tm_mon -= 1;
        first.tm_hour = 12;
        std::mktime(&first);
        return {opsDate(first), localDate(-today.tm_mday)};
    }
    if (period == "last_30_days") {
        // Thirty days with today counted as one of them.
        return {localDate(-29), localDate(0)};
    }
    // Reached by "all", and by a period not named above. inventoryReport takes an empty first
    // bound to mean no date filter.
    return {"", ""};
}

// The keys double as the list of valid report kinds: the report route checks a request against
// them before inventoryReport looks up the title.
const std::map<std::string, std::string>& reportKindLabels() {
    static const std::map<std::string, std::string> labels = {
        {"added", "Stock added"},        {"removed", "Stock removed"},        {"activity", "All activity"},
        {"top_used", "Most used items"}, {"top_added", "Most stocked items"}, {"low", "Low stock"},
        {"out", "Out of stock"}};
    return labels;
}

// The keys are also the valid periods. Each one except "all" needs its own branch in periodBounds,
// since a key without a branch would silently cover all time.
const std::map<std::string, std::string>& reportPeriodLabels() {
    static const std::map<std::string, std::string> labels = {{"today", "Today"},
                                                              {"yesterday", "Yesterday"},
                                                              {"this_week", "This week"},
                                                              {"last_week", "Last week"},
                                                              {"this_month", "This month"},
                                                              {"last_month", "Last month"},
                                                              {"last_30_days", "Last 30 days"},
                                                              {"all", "All time"}};
    return labels;
}

Json summaryPair(const std::string& label, const Json& value) {
    return Json{{"label", label}, {"value", value}};
}

// Builds one of three report shapes, told apart by row_type: "stock" for low and out, "top" for
// top_used and top_added, "movement" for the rest. The kind and the period must be keys of the
// label maps, because at() throws on an unknown one. An empty category or performed_by means no
// filter on it.
Json inventoryReport(const httplib::Request& req) {
    const std::string kind = req.get_param_value("kind");
    const std::string period = req.get_param_value("period");
    const std::string category = req.get_param_value("category");
    const std::string person = req.get_param_value("performed_by");
    const auto [from, to] = periodBounds(period);
    // Stock reports look at the quantities held now, so the period and the person play no part in
    // them and the label says "Now".
    const bool stock = kind == "low" || kind == "out";
    Json report{{"status", "success"},
                {"title", reportKindLabels().at(kind)},
                {"period_label", stock ? "Now" : reportPeriodLabels().at(period)}};
    Json rows = Json::array();
    Json summary = Json::array();
    if (stock) {
        for (const Json& item : inventoryItems()) {
            const int quantity = item["quantity"].get<int>();
            // Low leaves out what has run out: with a threshold of 5, a quantity of 5 is low, 6 is
            // not, and 0 belongs to the "out" report.
            const bool low = quantity > 0 && quantity <= item["minimum_threshold"].get<int>();
            // An item without a text category becomes "", which no chosen category matches, so it
            // shows only when there is no category filter.
            const std::string itemCategory = item["category"].is_string() ? item["category"].get<std::string>() : "";
            if ((kind == "low" ? low : quantity <= 0) && (category.empty() || itemCategory == category)) {
                rows.push_back(Json{{"item_name", item["item_name"]},
                                    {"category", item["category"]},
                                    {"quantity", quantity},
                                    {"minimum_threshold", item["minimum_threshold"]},
                                    {"unit", item["unit"]}});
            }
        }
        summary.push_back(summaryPair("Items", rows.size()));
        report.update(Json{{"count", rows.size()}, {"summary", summary}, {"row_type", "stock"}, {"rows", rows}});
        return report;
    }
    // Movements of the period, newest first, with their item's name and unit.
    std::vector<Json> moves;
    for (const Json& item : inventoryItems()) {
        const std::string itemCategory = item["category"].is_string() ? item["category"].get<std::string>() : "";
        if (!category.empty() && itemCategory != category) {
            continue;
        }
        for (const Json& move : inventoryMovements()[item["id"].get<int>()]) {
            // The first ten characters are the date, which compares as text with the bounds, both
            // of them included.
            const std::string day = move.value("created_at", "").substr(0, 10);
            const std::string by = move["performed_by"].is_string() ? move["performed_by"].get<std::string>() : "";
            if ((!from.empty() && (day < from || day > to)) || (!person.empty() && by != person)) {
                continue;
            }
            // Works on a copy, so that the item's name and unit are added to the report row and
            // not to the movement book.
            Json row = move;
            row.update(Json{{"item_name", item["item_name"]}, {"unit", item["unit"]}});
            moves.push_back(row);
        }
    }
    // Timestamps are compared as text. Movements with the same one keep the order in which they
    // were gathered, item by item.
    std::stable_sort(moves.begin(), moves.end(),
                     [](const Json& a, const Json& b) { return a["created_at"] > b["created_at"]; });
    // Every type other than STOCK_IN is treated as stock going out, here and in the sums below.
    const auto isIn = [](const Json& move) { return move["movement_type"] == "STOCK_IN"; };
    if (kind == "top_used" || kind == "top_added") {
        // item -> (movements, units), in order of first appearance.
        std::vector<std::pair<Json, std::pair<int, int>>> totals;
        int units = 0;
        for (const Json& move : moves) {
            // One test serves both kinds: top_added keeps the movements in, top_used keeps the
            // movements out.
            if (isIn(move) != (kind == "top_added")) {
                continue;
            }
            // Movements are grouped by item name and not by id, so items that share a name share a
            // row, with the unit of the first one met.
            auto it = std::find_if(totals.begin(), totals.end(),
                                   [&](const auto& t) { return t.first["item_name"] == move["item_name"]; });
            if (it == totals.end()) {
                totals.push_back({Json{{"item_name", move["item_name"]}, {"unit", move["unit"]}}, {0, 0}});
                // push_back may move the vector's storage and leave the old iterator invalid, so
                // it is taken again from the end.
                it = totals.end() - 1;
            }
            // The first number counts movements and the second adds up units: movements of 5 and 3
            // give 2 and 8.
            it->second.first += 1;
            it->second.second += move["quantity_changed"].get<int>();
            units += move["quantity_changed"].get<int>();
        }
        // Ranked by units, not by number of movements. The movements came newest first, so of two
        // items with equal units the one moved most recently stays ahead.
        std::stable_sort(totals.begin(), totals.end(),
                         [](const auto& a, const auto& b) { return a.second.second > b.second.second; });
        for (auto& [row, total] : totals) {
            row.update(Json{{"count", total.first}, {"total", total.second}});
            rows.push_back(row);
        }
        summary.push_back(summaryPair("Items", totals.size()));
        summary.push_back(summaryPair(kind == "top_used" ? "Units used" : "Units added", units));
        // The count here is the number of items, while in the movement report it is the number of
        // movements.
        report.update(Json{{"count", totals.size()}, {"summary", summary}, {"row_type", "top"}, {"rows", rows}});
        return report;
    }
    int in = 0;
    int out = 0;
    int count = 0;
    for (const Json& move : moves) {
        // "activity" matches neither test, so it keeps both directions.
        if ((kind == "added" && !isIn(move)) || (kind == "removed" && isIn(move))) {
            continue;
        }
        // Counting and summing come before the cap on rows, so 70 movements give a count of 70 and
        // the units of all 70, but 50 rows. The movements are already newest first, so those rows
        // are the latest.
        ++count;
        (isIn(move) ? in : out) += move["quantity_changed"].get<int>();
        // The server sends the latest 50 and counts them all.
        if (rows.size() < 50) {
            rows.push_back(move);
        }
    }
    summary.push_back(summaryPair("Movements", count));
    // An "added" report shows only units in, a "removed" one only units out, and "activity" shows
    // both.
    if (kind != "removed") {
        summary.push_back(summaryPair("Units in", in));
    }
    if (kind != "added") {
        summary.push_back(summaryPair("Units out", out));
    }
    report.update(Json{{"count", count}, {"summary", summary}, {"row_type", "movement"}, {"rows", rows}});
    return report;
}

}  // namespace

// The downloads go through proprietorFile and the inventory routes through staffOnly. In the
// download paths each group takes one segment without a slash, which the serving functions read as
// matches[1] and matches[2].
void registerProprietorOpsRoutes(httplib::Server& server, DemoSchool& school) {
    server.Get(R"(/admin/proprietor/statements/download/([^/]+)/([^/]+))", proprietorFile(school, &serveStatement));
    server.Get(R"(/admin/proprietor/documents/download/([^/]+)/([^/]+))",
               proprietorFile(school, &serveProprietorDocument));
    server.Get(
        "/admin/inventory/filters", staffOnly(school, [](StaffSchool&, Account&, auto&, auto& res) {
            Json categories = Json::array();
            Json people = Json::array();
            // One set serves both lists. The "c:" and "p:" prefixes keep a category and a person
            // with the same text apart, and each list stays in order of first appearance.
            std::set<std::string> seen;
            for (const Json& item : inventoryItems()) {
                if (item["category"].is_string() && seen.insert("c:" + item["category"].get<std::string>()).second) {
                    categories.push_back(item["category"]);
                }
                for (const Json& move : inventoryMovements()[item["id"].get<int>()]) {
                    if (move["performed_by"].is_string() &&
                        seen.insert("p:" + move["performed_by"].get<std::string>()).second) {
                        people.push_back(move["performed_by"]);
                    }
                }
            }
            reply(res, 200, Json{{"status", "success"}, {"categories", categories}, {"people", people}});
        }));
    server.Get("/admin/inventory/report",
               staffOnly(school, [](StaffSchool&, Account&, const httplib::Request& req, auto& res) {
                   // This check must come before inventoryReport, whose label lookups throw on
                   // unknown keys. A period is required for the stock reports too, although they
                   // do not use it.
                   if (!reportKindLabels().count(req.get_param_value("kind")) ||
                       !reportPeriodLabels().count(req.get_param_value("period"))) {
                       reply(res, 400, Json{{"status", "error"}, {"message", "Choose a report and a period."}});
                       return;
                   }
                   reply(res, 200, inventoryReport(req));
               }));
}

// The single source of the statement names: statements() in proprietor_routes.cpp lists them and
// serveStatement compares the requested name with them, so both must keep calling this.
std::string lastTermStatementName(const std::string& kind, const char* extension) {
    const SchoolTerm& term = schoolCalendar().previous;
    // Only the first four characters of the session are used. For a term "First Term" of session
    // "2025/2026", kind "fees" and extension ".pdf", the result after the loop below is
    // "fees_statement_first_term_2025.pdf".
    std::string name = kind + "_statement_" + term.name + "_" + term.session.substr(0, 4) + extension;
    for (char& c : name) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char can hold.
        c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

}  // namespace zorvi::demo
