// The school inventory: some thirty items, a few of them low (one at 0 with a minimum of 0, one with neither
// unit nor category), their stock movements, and stock changes that update the items. The seed ends with a few
// movements of the last days, so that today's and this week's reports of a new demo have rows.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <limits>
#include <map>

#include "kept_books.h"
#include "school_calendar.h"
#include "staff_school.h"

namespace zorvi::demo {

namespace {

struct InventoryBook {
    std::vector<Json> items;
    std::map<int, std::vector<Json>> movements;  // by item id, oldest first
    int nextItemId = 1;
    int nextMovementId = 1;
};

struct SeedItem {
    const char* name;
    const char* category;  // nullptr: none
    int quantity;
    int minimum;
    const char* unit;  // nullptr: none
};

Json inventoryMovement(InventoryBook& book, bool in, int before, int change, const Json& reason, const Json& by,
                       const std::string& at) {
    return Json{{"id", book.nextMovementId++},
                {"movement_type", in ? "STOCK_IN" : "STOCK_OUT"},
                {"previous_quantity", before},
                {"quantity_changed", change},
                {"new_quantity", in ? before + change : before - change},
                {"reason", reason},
                {"performed_by", by},
                {"created_at", at}};
}

Json* inventoryItemById(InventoryBook& book, int id) {
    for (Json& item : book.items) {
        if (item["id"] == id) {
            return &item;
        }
    }
    return nullptr;
}

Json* inventoryItemNamed(InventoryBook& book, const std::string& name) {
    for (Json& item : book.items) {
        if (item.value("item_name", "") == name) {
            return &item;
        }
    }
    return nullptr;
}

// A time of today between midnight and `now` (a local "yyyy-mm-dd hh:mm:ss"): the part of that span given, as
// "yyyy-mm-ddThh:mm:ss".
std::string earlierToday(const std::string& now, double part) {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    std::sscanf(now.c_str() + std::min<std::size_t>(now.size(), 11), "%2d:%2d:%2d", &hours, &minutes, &seconds);
    const int at = static_cast<int>((hours * 3600 + minutes * 60 + seconds) * part);
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", at / 3600, at / 60 % 60, at % 60);
    return now.substr(0, 10) + "T" + clock;
}

// A seeded move's time, `clock` ("hh:mm:ss") on `day`, never after now: on the first days of a term the school
// days before fall on today, and a move listed later than the seeding would lie in the future. Such a time is
// moved into the hours before now, in proportion, so that those moves keep their order.
std::string seededStamp(const std::string& day, const std::string& clock) {
    const std::string now = localStamp();
    if (day != now.substr(0, 10) || clock <= now.substr(std::min<std::size_t>(now.size(), 11))) {
        return day + "T" + clock;
    }
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    std::sscanf(clock.c_str(), "%2d:%2d:%2d", &hours, &minutes, &seconds);
    return earlierToday(now, (hours * 3600 + minutes * 60 + seconds) / 86400.0);
}

// Movements of the last days before the first start, that leave each item where the rest of the seed left it,
// except the toner, which runs out. Today's are stamped between midnight and the seeding, in order, so that a
// stock change made in the demo is listed after them, at a later time.
void seedRecentMovements(InventoryBook& book) {
    struct Recent {
        const char* item;
        int days;           // before today
        const char* clock;  // for today's: none, they are spread over the hours before the seeding
        bool in;
        int quantity;
        const char* by;
        const char* reason;
    };
    const Recent recent[] = {
        {"Lab beakers", 12, "10:15:00", false, 4, "Musa Bello", "Broken in a practical"},
        {"Marker pens", 9, "12:00:00", true, 6, "Ibrahim Yusuf", "Restock"},
        {"Lab beakers", 5, "09:40:00", true, 4, "Ibrahim Yusuf", "Replacements"},
        {"Chalk (white)", 3, "08:30:00", true, 20, "Ibrahim Yusuf", "Termly restock"},
        {"Marker pens", 1, "14:20:00", false, 6, "Musa Bello", "Issued to SS1"},
        {"Exercise books", 0, nullptr, true, 80, "Ibrahim Yusuf", "Delivery from the supplier"},
        {"Chalk (white)", 0, nullptr, false, 20, "Musa Bello", "Issued to JS classes"},
        {"Printer toner", 0, nullptr, false, 1, "Musa Bello", "Used in the office"},
        {"Exercise books", 0, nullptr, false, 80, "Musa Bello", "Issued to Primary 5"},
    };
    const std::string now = localStamp();
    const SchoolCalendar& calendar = schoolCalendar();
    const auto today = static_cast<double>(
        std::count_if(std::begin(recent), std::end(recent), [](const Recent& r) { return r.days == 0; }));
    int todays = 0;
    for (const Recent& r : recent) {
        Json* item = inventoryItemNamed(book, r.item);
        if (!item) {
            continue;
        }
        const int before = (*item)["quantity"].get<int>();
        (*item)["quantity"] = r.in ? before + r.quantity : before - r.quantity;
        // Days back are school days of the term; today's moves only on a school day, before the start.
        const bool thisMorning = r.days == 0 && calendar.inSession() && calendar.day == localDate();
        book.movements[(*item)["id"].get<int>()].push_back(
            inventoryMovement(book, r.in, before, r.quantity, r.reason, r.by,
                              thisMorning ? earlierToday(now, ++todays / (today + 1))
                                          : seededStamp(calendar.schoolDay(r.days), r.clock ? r.clock : "07:30:00")));
    }
}

void seedInventoryBook(InventoryBook& book) {
    const SeedItem seed[] = {
        {"Chalk (white)", "Stationery", 40, 20, "boxes"},
        {"Exercise books", "Stationery", 120, 200, "pcs"},
        {"Marker pens", "Stationery", 8, 10, "pcs"},
        {"Footballs", "Sports", 6, 2, "pcs"},
        {"Lab beakers", "Science Lab", 24, 12, "pcs"},
        {"Printer toner", "Office", 1, 2, "cartridges"},
        {"First aid kits", "Health", 3, 3, "kits"},
        {"Plastic chairs", "Furniture", 180, 50, "pcs"},
        {"Spare keys", nullptr, 0, 0, nullptr},
        {"Chalk (coloured)", "Stationery", 12, 5, "boxes"},
        {"Whiteboard erasers", "Stationery", 15, 10, "pcs"},
        {"A4 paper", "Office", 6, 10, "reams"},
        {"Staplers", "Office", 9, 4, "pcs"},
        {"Staple pins", "Office", 30, 10, "boxes"},
        {"Basketballs", "Sports", 4, 2, "pcs"},
        {"Skipping ropes", "Sports", 20, 10, "pcs"},
        {"Relay batons", "Sports", 8, 8, "pcs"},
        {"Test tubes", "Science Lab", 60, 40, "pcs"},
        {"Bunsen burners", "Science Lab", 10, 6, "pcs"},
        {"Microscope slides", "Science Lab", 45, 50, "pcs"},
        {"Student desks", "Furniture", 150, 40, "pcs"},
        {"Teacher tables", "Furniture", 22, 5, "pcs"},
        {"Ceiling fans", "Electrical", 14, 4, "pcs"},
        {"Light bulbs", "Electrical", 18, 20, "pcs"},
        {"Extension cables", "Electrical", 7, 3, "pcs"},
        {"Hand sanitiser", "Health", 11, 6, "bottles"},
        {"Brooms", "Cleaning", 16, 8, "pcs"},
        {"Mop heads", "Cleaning", 5, 6, "pcs"},
        {"Liquid soap", "Cleaning", 9, 4, "litres"},
        {"Library books (English)", "Library", 320, 100, "copies"},
    };
    // The store opened with last term.
    const std::string opened = schoolCalendar().previous.resumption + "T09:00:00";
    for (const SeedItem& s : seed) {
        const int id = book.nextItemId++;
        book.items.push_back(Json{{"id", id},
                                  {"item_name", s.name},
                                  {"category", s.category ? Json(s.category) : Json(nullptr)},
                                  {"quantity", s.quantity},
                                  {"minimum_threshold", s.minimum},
                                  {"unit", s.unit ? Json(s.unit) : Json(nullptr)},
                                  {"created_at", opened}});
        std::vector<Json>& moves = book.movements[id];
        moves.push_back(inventoryMovement(book, true, 0, s.quantity + 10, "Opening stock", "Ibrahim Yusuf", opened));
        moves.push_back(inventoryMovement(book, false, s.quantity + 10, 10,
                                          id % 3 == 0 ? Json(nullptr) : Json("Issued to classes"), "Musa Bello",
                                          seededStamp(schoolCalendar().termDay(1), "11:30:00")));
    }
    seedRecentMovements(book);
}

InventoryBook& inventoryBook() {
    static InventoryBook book = [] {
        InventoryBook b;
        seedInventoryBook(b);
        return b;
    }();
    return book;
}

// What the routes and reports read of a kept item or movement is there, so a hand-edited file cannot break them.
bool wellFormedItem(const Json& item) {
    return item.is_object() && keptInt(item.value("id", Json())) && item.value("item_name", Json()).is_string() &&
           keptInt(item.value("quantity", Json())) && keptInt(item.value("minimum_threshold", Json()));
}

// The reports read the category and unit of every item: null when none was given.
Json withCategoryAndUnit(Json item) {
    for (const char* key : {"category", "unit"}) {
        if (!item.contains(key)) {
            item[key] = nullptr;
        }
    }
    return item;
}

bool wellFormedMovement(const Json& move) {
    return move.is_object() && move.value("movement_type", Json()).is_string() &&
           keptInt(move.value("quantity_changed", Json())) && move.value("created_at", Json()).is_string() &&
           move.contains("performed_by") && move.contains("reason");
}

void inventoryRefuse(httplib::Response& res, int status, const std::string& message) {
    reply(res, status, Json{{"status", "error"}, {"message", message}});
}

}  // namespace

void registerInventoryRoutes(httplib::Server& server, DemoSchool& school) {
    // Kept in the data folder, so stock changed before a restart of the demo is still there after it.
    school.keep(
        "inventory",
        [] {
            const InventoryBook& book = inventoryBook();
            Json movements = Json::object();
            for (const auto& [id, moves] : book.movements) {
                movements[std::to_string(id)] = moves;
            }
            return Json{{"items", book.items},
                        {"movements", movements},
                        {"next_item_id", book.nextItemId},
                        {"next_movement_id", book.nextMovementId}};
        },
        [](const Json& saved) {
            keptObject(saved, {{"items", 'a'}, {"movements", 'o'}, {"next_item_id", 'i'}});
            InventoryBook& book = inventoryBook();
            book.items.clear();
            book.movements.clear();
            book.nextItemId = saved["next_item_id"].get<int>();
            book.nextMovementId = jsonInt(saved.value("next_movement_id", Json()), 1);
            for (const Json& item : saved["items"]) {
                keptCheck(wellFormedItem(item), "an item of \"items\" is not whole");
                book.items.push_back(withCategoryAndUnit(item));
                book.nextItemId = std::max(book.nextItemId, item["id"].get<int>() + 1);
            }
            for (const auto& [id, moves] : saved["movements"].items()) {
                int itemId = 0;
                const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), itemId);
                keptCheck(error == std::errc() && end == id.data() + id.size() && moves.is_array(),
                          "the movements of \"" + id + "\" are not a list under an item's number");
                for (const Json& move : moves) {
                    keptCheck(wellFormedMovement(move), "a movement of item " + id + " is not whole");
                    book.movements[itemId].push_back(move);
                    book.nextMovementId = std::max(book.nextMovementId, jsonInt(move.value("id", Json())) + 1);
                }
            }
            // A book kept before movements had numbers gets them now.
            for (auto& [itemId, moves] : book.movements) {
                for (Json& move : moves) {
                    if (!keptInt(move.value("id", Json()))) {
                        move["id"] = book.nextMovementId++;
                    }
                }
            }
        });
    server.Get("/admin/inventory/all", staffOnly(school, [](StaffSchool&, Account&, auto&, auto& res) {
                   reply(res, 200, Json{{"status", "success"}, {"data", inventoryBook().items}});
               }));
    server.Get("/admin/inventory/low-stock/all", staffOnly(school, [](StaffSchool&, Account&, auto&, auto& res) {
                   Json data = Json::array();
                   for (const Json& item : inventoryBook().items) {
                       if (item["quantity"].get<int>() <= item["minimum_threshold"].get<int>()) {
                           data.push_back(item);
                       }
                   }
                   reply(res, 200, Json{{"status", "success"}, {"data", data}});
               }));
    server.Get(R"(/admin/inventory/(\d+))",
               staffOnly(school, [](StaffSchool&, Account&, const httplib::Request& req, auto& res) {
                   const Json* item = inventoryItemById(inventoryBook(), toInt(req.matches[1].str()));
                   if (!item) {
                       inventoryRefuse(res, 404, "Item not found.");
                       return;
                   }
                   reply(res, 200, Json{{"status", "success"}, {"data", *item}});
               }));
    server.Get(R"(/admin/inventory/history/(\d+))",
               staffOnly(school, [](StaffSchool&, Account&, const httplib::Request& req, auto& res) {
                   InventoryBook& book = inventoryBook();
                   const int id = toInt(req.matches[1].str());
                   if (!inventoryItemById(book, id)) {
                       inventoryRefuse(res, 404, "Item not found.");
                       return;
                   }
                   const std::vector<Json>& moves = book.movements[id];
                   reply(res, 200,
                         Json{{"status", "success"}, {"data", Json(std::vector<Json>(moves.rbegin(), moves.rend()))}});
               }));
    server.Post("/admin/inventory/create",
                staffOnly(school, [](StaffSchool&, Account& caller, const httplib::Request& req, auto& res) {
                    InventoryBook& book = inventoryBook();
                    const Json body = jsonBody(req);
                    const int quantity = jsonInt(body.value("quantity", Json()), -1);
                    if (body.value("item_name", "").empty() || quantity < 0 ||
                        jsonInt(body.value("minimum_threshold", Json()), -1) < 0) {
                        inventoryRefuse(res, 400, "Give the item's name, its quantity and its minimum level.");
                        return;
                    }
                    const int id = book.nextItemId++;
                    Json item = withCategoryAndUnit(body);
                    item.update(Json{{"id", id}, {"created_at", nowStamp()}});
                    book.items.push_back(item);
                    book.movements[id].push_back(inventoryMovement(book, true, 0, quantity, "Opening stock",
                                                                   caller.data.value("display_name", ""),
                                                                   item["created_at"].get<std::string>()));
                    reply(res, 200, Json{{"status", "success"}, {"message", "Item created."}, {"id", id}});
                }));
    const auto stock = [&school](bool adding) {
        return staffOnly(school, [adding](StaffSchool&, Account&, const httplib::Request& req, httplib::Response& res) {
            InventoryBook& book = inventoryBook();
            const Json body = jsonBody(req);
            Json* item = inventoryItemById(book, jsonInt(body.value("item_id", Json())));
            const int quantity = jsonInt(body.value("quantity", Json()));
            if (!item) {
                inventoryRefuse(res, 404, "Item not found.");
                return;
            }
            const int before = (*item)["quantity"].get<int>();
            if (quantity <= 0 || (!adding && quantity > before)) {
                inventoryRefuse(res, 400,
                                quantity <= 0 ? "The quantity must be at least 1."
                                              : "Only " + std::to_string(before) + " in stock.");
                return;
            }
            // The count is kept as an int: a sum beyond it would wrap.
            if (adding && quantity > std::numeric_limits<int>::max() - before) {
                inventoryRefuse(res, 400, "The new quantity would be too large.");
                return;
            }
            const int after = adding ? before + quantity : before - quantity;
            (*item)["quantity"] = after;
            book.movements[(*item)["id"].get<int>()].push_back(
                inventoryMovement(book, adding, before, quantity, body.value("reason", Json()),
                                  body.value("performed_by", Json()), nowStamp()));
            reply(res, 200, Json{{"status", "success"}, {"message", "Stock updated."}, {"new_quantity", after}});
        });
    };
    server.Post("/admin/inventory/add-stock", stock(true));
    server.Post("/admin/inventory/remove-stock", stock(false));
}

std::vector<Json>& inventoryItems() {
    return inventoryBook().items;
}

std::map<int, std::vector<Json>>& inventoryMovements() {
    return inventoryBook().movements;
}

}  // namespace zorvi::demo
