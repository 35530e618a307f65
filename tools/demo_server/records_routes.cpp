// School records: about two hundred students in the sixteen classes and two others, the staff, the parents and
// their links to students; creates, updates, deactivations, password resets, templates and bulk uploads that
// report their row problems. Kept in the data folder as the "records" book.

#include <algorithm>
#include <array>
#include <sstream>

#include "kept_books.h"
#include "staff_school.h"

namespace zorvi::demo {

namespace {

// Everything the routes in these records work on. Links hold ids, not copies, so names are looked
// up when links are listed. Each counter is the next id to hand out and moves on with every record
// added.
struct RecordsBook {
    Json students = Json::array();
    Json staff = Json::array();
    Json parents = Json::array();
    Json links = Json::array();  // "link_id", "parent_id", "student_id"
    // Generated pupils start at 1000, and seed relies on that: it treats ids below 1000 as the
    // school's own pupils when handing out parents.
    int nextStudentId = 1000;
    int nextStaffId = 100;
    int nextParentId = 100;
    int nextLinkId = 1;
};

// The order matters to the seeded data: pupils are generated class by class along this list, and
// their names, dates and status follow from their position.
const std::array<const char*, 16> kLadder{"Creche",    "Nursery 1", "Nursery 2", "Reception", "Primary 1", "Primary 2",
                                          "Primary 3", "Primary 4", "Primary 5", "Primary 6", "JS1",       "JS2",
                                          "JS3",       "SS1",       "SS2",       "SS3"};
// The sizes of this list and the next are repeated as the divisors 20 and 14 in seed, so a change
// of length has to be made there too.
const std::array<const char*, 20> kFirstNames{
    "Adaeze",  "Bolaji", "Chiamaka", "Damilola", "Ebuka",  "Folake", "Gbenga",  "Hadiza", "Ifeanyi",  "Jumoke",
    "Kelechi", "Lateef", "Maryam",   "Nnamdi",   "Oluchi", "Pelumi", "Rukayat", "Segun",  "Temitope", "Uchenna"};
const std::array<const char*, 14> kSurnames{"Okafor", "Adeyemi", "Bello",  "Eze",  "Okon",    "Lawal",    "Nwosu",
                                            "Sani",   "Afolabi", "Bassey", "Uche", "Danjuma", "Ogunleye", "Ibrahim"};

// Fills with zeros on the left: pad(7, 3) gives "007". A number already wider is returned whole,
// as pad(1234, 3) gives "1234"; the max with 0 stops the negative difference from turning into a
// huge unsigned length.
std::string pad(int number, int width) {
    std::string text = std::to_string(number);
    return std::string(static_cast<std::size_t>(std::max(0, width - int(text.size()))), '0') + text;
}

// A record's integer id under key; 0 for none (one staff record's id is a text, as some servers send).
int idOf(const Json& record, const char* key) {
    // The type is tested before the value is read, because get<int> throws on a text such as
    // "T-16". Callers can therefore ask about any record and simply compare with 0.
    const auto it = record.find(key);
    return it != record.end() && keptInt(*it) ? it->get<int>() : 0;
}

// Searches from the front and returns a pointer into the list itself, so writing through it
// changes the book. The pointer must not be used after a record is added to or removed from that
// list.
Json* byId(Json& list, const char* key, int id) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const Json& r) { return idOf(r, key) == id; });
    return it == list.end() ? nullptr : &*it;
}

// Fills an empty book in an order the later steps need: students first, because parents and links
// are made from them, and the school's own parents before the generated ones. Nothing is random,
// so the same staff side gives the same book.
void seed(RecordsBook& book) {
    // The school's own pupils first (the other features know them), then the rest of the roll.
    for (const Student& s : staffSchool().students) {
        // The remainder of 9 lies between 0 and 8, which keeps the month at 01 to 09 and the day
        // at 10 to 18 without padding. Id 5 gives 2012-06-15.
        book.students.push_back(
            Json{{"id", s.id},
                 {"name", s.name},
                 {"class_name", s.className},
                 {"admission_number", s.admissionNumber},
                 {"gender", s.id % 2 ? "Female" : "Male"},
                 {"date_of_birth", "2012-0" + std::to_string(1 + s.id % 9) + "-1" + std::to_string(s.id % 9)},
                 {"status", s.active ? "active" : "inactive"}});
    }
    // Counts the generated pupils from 0 and drives every made-up field below.
    int n = 0;
    const auto pupil = [&](const std::string& className) {
        const int id = book.nextStudentId++;
        // Because 7 and 20 share no factor, stepping by 7 visits all twenty first names before one
        // repeats. Combined with fourteen surnames, a full name comes back only after 140 pupils.
        // The second pupil, n = 1, takes first name 7 and surname 1: "Hadiza Adeyemi".
        const std::string name =
            std::string(kFirstNames[std::size_t(n * 7 % 20)]) + " " + kSurnames[std::size_t(n % 14)];
        // For n = 1 and id 1001 this gives admission number "ZA/2019/1001" and birth date
        // 2009-02-02. Days stop at 28, so each date exists in every month. Every 23rd pupil,
        // starting with n = 22, is inactive, which gives the inactive list something to show.
        book.students.push_back(
            Json{{"id", id},
                 {"name", name},
                 {"class_name", className},
                 {"admission_number", "ZA/" + std::to_string(2018 + n % 8) + "/" + pad(id, 4)},
                 {"gender", n % 2 ? "Female" : "Male"},
                 {"date_of_birth", std::to_string(2008 + n % 14) + "-" + pad(1 + n % 12, 2) + "-" + pad(1 + n % 28, 2)},
                 {"status", n % 23 == 22 ? "inactive" : "active"}});
        ++n;
    };
    // Eleven pupils in each of sixteen classes make 176; the four, three and one added below bring
    // the generated pupils to 184.
    for (const char* className : kLadder) {
        for (int i = 0; i < 11; ++i) {
            pupil(className);
        }
    }
    for (int i = 0; i < 4; ++i) {
        pupil("Adult Literacy");
    }
    for (int i = 0; i < 3; ++i) {
        pupil("Special Needs Unit");
    }
    // A pupil in no class at all. Being the last one added, it is also the student that the link
    // without an id points to further down.
    pupil("");
    // The staff side may already know students made here before (kept in another book): no id is given twice.
    book.nextStudentId = std::max(book.nextStudentId, highestId(book.students) + 1);

    // Derives the remaining fields from the id. Id 6 gets "ST-006", joined 2016-09-07, grade "GL
    // 07" and birth date 1986-07-15. The ids are passed in by hand and stay below 100, so
    // nextStaffId is not touched.
    const auto staff = [&book](int id, const char* name, const char* phone, const char* department, const char* role,
                               int active) {
        book.staff.push_back(
            Json{{"id", id},
                 {"full_name", name},
                 {"phone_number", phone},
                 {"staff_id", "ST-" + pad(id, 3)},
                 {"email", ""},
                 {"gender", id % 2 ? "Female" : "Male"},
                 {"department", department},
                 {"role_title", role},
                 {"leadership_cadre", ""},
                 {"employment_status", "Full time"},
                 {"qualification", "B.Ed"},
                 {"date_joined", "201" + std::to_string(id % 10) + "-09-0" + std::to_string(1 + id % 8)},
                 {"salary_grade", "GL " + pad(7 + id % 6, 2)},
                 {"date_of_birth", "198" + std::to_string(id % 10) + "-0" + std::to_string(1 + id % 9) + "-15"},
                 {"active_status", active}});
    };
    staff(1, "Adaeze Okafor", "08030000001", "Administration", "Super Admin", 1);
    staff(2, "Musa Bello", "08030000002", "Sciences", "Teacher", 1);
    staff(5, "Kemi Alade", "08030000005", "Languages", "Teacher", 1);
    staff(6, "Tunde Bakare", "08031220006", "Mathematics", "Head of Department", 1);
    staff(7, "Halima Yusuf", "08031220007", "Languages", "Teacher", 1);
    staff(8, "Chinedu Obi", "08031220008", "Sciences", "Lab Technician", 1);
    staff(9, "Grace Okon", "08031220009", "Arts", "Teacher", 1);
    staff(10, "Ibrahim Musa", "08031220010", "Administration", "Bursar", 1);
    staff(11, "Funmi Adebayo", "08031220011", "Nursery", "Class Teacher", 1);
    staff(12, "Peter Eze", "08031220012", "Sports", "Coach", 0);
    staff(13, "Aisha Garba", "08031220013", "Primary", "Class Teacher", 1);
    staff(14, "Samuel Ojo", "08031220014", "ICT", "Teacher", 0);
    staff(15, "Ngozi Ade", "08031220015", "Sciences", "Teacher", 1);
    staff(16, "Yemi Lawal", "08031220016", "Languages", "Teacher", 1);
    // A record whose id is not a number: listed and exported, offered by no picker.
    book.staff.back()["id"] = "T-16";

    // Parents: those the school already knows, then one for every other few pupils.
    std::map<std::string, int> parentByPhone;
    // The phone number identifies a parent: a number seen before returns the existing id and
    // ignores the new name, so several students can share one parent.
    const auto parent = [&](const std::string& name, const std::string& phone) {
        if (const auto it = parentByPhone.find(phone); it != parentByPhone.end()) {
            return it->second;
        }
        const int id = book.nextParentId++;
        book.parents.push_back(Json{{"id", id},
                                    {"name", name},
                                    {"phone_number", phone},
                                    {"date_of_birth", "1980-0" + std::to_string(1 + id % 9) + "-20"}});
        parentByPhone[phone] = id;
        return id;
    };
    // Takes the parent first, then the student. It does not look for an existing pair, so the
    // loops below visit each student once.
    const auto link = [&book](int parentId, int studentId) {
        book.links.push_back(Json{{"link_id", book.nextLinkId++}, {"parent_id", parentId}, {"student_id", studentId}});
    };
    // These parents come first and take ids from 100 up. The link without an id, added after this
    // loop, names parent 100, the first one created.
    for (const Student& s : staffSchool().students) {
        if (s.parentId != 0) {
            link(parent(s.parentName, s.parentPhone), s.id);
        }
    }
    // One link the server lists without its id: it cannot be removed from the client.
    book.links.push_back(Json{{"parent_id", 100}, {"student_id", book.students.back()["id"]}});
    // Numbers only the pupils who get a parent, so skipped ones leave no gaps in the phone
    // numbers.
    int p = 0;
    for (const Json& s : book.students) {
        const int id = s["id"].get<int>();
        // Leaves out the school's own pupils, whose parents were linked above, and every third id,
        // so that some pupils have no parent to show.
        if (id < 1000 || id % 3 == 0) {
            continue;
        }
        // Takes what follows the first space, "Adeyemi" from "Hadiza Adeyemi". For a name without
        // a space, find returns npos, adding 1 wraps it to 0, and the whole name is used.
        const std::string surname = s["name"].get<std::string>().substr(s["name"].get<std::string>().find(' ') + 1);
        // Sixty numbers are used in turn, so p = 0 and p = 60 both give "08053000000" and end up
        // with the same parent. The result has 11 digits, within the 10 to 13 that the forms
        // accept.
        const std::string phone = "0805" + pad(3000000 + p % 60, 7);
        link(parent(std::string(kFirstNames[std::size_t((p * 3 + 5) % 20)]) + " " + surname, phone), id);
        ++p;
    }
}

// The book is built and seeded once, on the first call, and lives until the program ends. Seeding
// reads staffSchool(), so what that holds at the first call decides which of the school's own
// pupils are in the book.
RecordsBook& recordsBook() {
    static RecordsBook book = [] {
        RecordsBook b;
        seed(b);
        return b;
    }();
    return book;
}

// Only the exact text "inactive" counts as inactive; a record with no status at all is treated as
// active.
bool isActiveStudent(const Json& s) {
    return s.value("status", "active") != "inactive";
}

// The staff side (class rosters, fees, attendance, notes) knows a student by the same id, name, admission number
// and class as the records do, and a deactivated one leaves its class roster.
void showOnStaffSide(const Json& record) {
    // Without a numeric id there is nothing to match on the staff side, so such a record is left
    // out.
    const int id = idOf(record, "id");
    if (id == 0) {
        return;
    }
    StaffSchool& staff = staffSchool();
    auto s = std::find_if(staff.students.begin(), staff.students.end(),
                          [id](const Student& known) { return known.id == id; });
    // Seeding does not call this function, so a generated pupil may be unknown to the staff side
    // until its first change and is added then. The iterator is taken again after push_back, since
    // adding an element can invalidate the old one.
    if (s == staff.students.end()) {
        staff.students.push_back(Student{id, {}, {}, {}, 0, {}, {}});
        s = std::prev(staff.students.end());
    }
    // A missing or non-text value keeps what the staff side already has. An empty text is still a
    // text and does replace the old value.
    const auto text = [&record](const char* key, const std::string& otherwise) {
        const Json value = record.value(key, Json());
        return value.is_string() ? value.get<std::string>() : otherwise;
    };
    s->name = text("name", s->name);
    s->admissionNumber = text("admission_number", s->admissionNumber);
    s->className = text("class_name", s->className);
    // Set on every call, so deactivating needs no separate step here beyond changing the record's
    // status first.
    s->active = isActiveStudent(record);
    // A class the staff side has not had yet becomes one its pickers offer.
    if (!s->className.empty() &&
        std::find(staff.classes.begin(), staff.classes.end(), s->className) == staff.classes.end()) {
        staff.classes.push_back(s->className);
    }
}

// Called with true and with false, it splits the roll in two, with each student in exactly one of
// the lists. The records are copied, so the caller can hand the result on freely.
Json studentList(bool active) {
    Json list = Json::array();
    for (const Json& s : recordsBook().students) {
        if (isActiveStudent(s) == active) {
            list.push_back(s);
        }
    }
    return list;
}

// The links as the client lists them: with the names, phone, class and admission number of both sides.
Json linkRows() {
    // Both sides are looked up at the time of the request, so a renamed parent or a promoted
    // student shows up at once without touching the links.
    RecordsBook& book = recordsBook();
    Json rows = Json::array();
    for (const Json& l : book.links) {
        // Either lookup may find nothing. The row is still listed, with null in the fields of the
        // missing side.
        const Json* p = byId(book.parents, "id", idOf(l, "parent_id"));
        const Json* s = byId(book.students, "id", idOf(l, "student_id"));
        Json row{{"link_id", l.value("link_id", Json())},
                 {"parent_id", l["parent_id"]},
                 {"parent_name", p ? (*p)["name"] : Json()},
                 {"parent_phone", p ? (*p)["phone_number"] : Json()},
                 {"student_id", l["student_id"]},
                 {"student_name", s ? (*s)["name"] : Json()},
                 {"student_class", s ? (*s)["class_name"] : Json()},
                 {"student_admission", s ? (*s)["admission_number"] : Json()}};
        // The row was built with a null under this key; erasing it makes the answer lack the key
        // just as the stored link does.
        if (!l.contains("link_id")) {
            row.erase("link_id");
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void denied(httplib::Response& res) {
    reply(res, 403, Json{{"success", false}, {"detail", "Permission denied"}});
}

void done(httplib::Response& res, const std::string& message) {
    reply(res, 200, Json{{"success", true}, {"message", message}});
}

// Ignores spaces, dashes and a plus sign, so "0800 000 0000" counts as 11 digits. The number is
// checked this way but stored as it was typed.
int digitsIn(const std::string& text) {
    return int(std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

// Compares the stored text exactly, within one list only. On an update, exceptId leaves out the
// record being changed, which could otherwise not be saved with its own number; a new record
// passes 0.
bool phoneTaken(const Json& list, const std::string& phone, int exceptId) {
    return std::any_of(list.begin(), list.end(), [&](const Json& r) {
        return r.value("phone_number", "") == phone && idOf(r, "id") != exceptId;
    });
}

// Copies the given keys of the body that hold text (or, for active_status, a number) into the record.
void applyFields(Json& record, const Json& body, const std::vector<const char*>& keys) {
    // The key list limits what a request can change. None of the three lists below contains "id",
    // so a body cannot renumber a record. A key that is absent, null or of another type leaves the
    // old value, while an empty text overwrites it.
    for (const char* key : keys) {
        if (body.contains(key) && (body[key].is_string() || body[key].is_number())) {
            record[key] = body[key];
        }
    }
}

// Serves both the update route and addStaffRow, so a new staff field has to be added here to be
// stored by either, and in the template header to be offered there.
const std::vector<const char*> kStaffKeys{
    "full_name",     "phone_number",     "staff_id",          "email",         "gender",       "department",
    "role_title",    "leadership_cadre", "employment_status", "qualification", "salary_grade", "date_joined",
    "date_of_birth", "active_status"};
// The status is left out on purpose of use: editing a student's form cannot deactivate them, as
// only the deactivate route sets it to "inactive".
const std::vector<const char*> kStudentKeys{"name", "class_name", "admission_number", "gender", "date_of_birth"};
const std::vector<const char*> kParentKeys{"name", "phone_number", "date_of_birth"};

// The handler runs only for a staff member who holds the permission; anyone else is refused.
httplib::Server::Handler allowed(DemoSchool& school, const char* permission, StaffHandler handler) {
    // Two gates in order: staffOnly supplies the staff member's account, then the permission is
    // tested on it. The handler is moved into the closure because the server calls it long after
    // this function has returned. The permission is kept as a bare pointer, so it must be a string
    // literal or live as long.
    return staffOnly(school,
                     [permission, handler = std::move(handler)](StaffSchool& staff, Account& caller,
                                                                const httplib::Request& req, httplib::Response& res) {
                         if (!mayUse(caller, permission)) {
                             return denied(res);
                         }
                         handler(staff, caller, req, res);
                     });
}

// One kind of record: where its list is, the keys a form may set and how a new one is added.
struct RecordKind {
    const char* permission;
    // A function and not a reference, so the list is looked up for each request instead of when
    // the routes are set up.
    Json& (*list)();
    const std::vector<const char*>* keys;
    // Returns an empty text when the record was added, otherwise the reason it was refused. The
    // form route and the bulk upload both depend on this, and a refused row must leave the book
    // unchanged.
    std::string (*add)(const std::map<std::string, std::string>& row);
    std::string notFound;
    // After a create from a form: what the body holds beyond the sheet's texts (a student's "parent_id").
    void (*created)(const Json& body) = nullptr;
    // After an update: the record as it now is.
    void (*changed)(const Json& record) = nullptr;
};

Json& studentsList() {
    return recordsBook().students;
}
Json& staffList() {
    return recordsBook().staff;
}
Json& parentsList() {
    return recordsBook().parents;
}

// POST <base>/create: the body's texts as one row of a sheet would give them.
void addCreateRoute(httplib::Server& server, DemoSchool& school, const std::string& path, const RecordKind& kind,
                    const std::string& message) {
    // The kind and message are captured by value, because the originals are gone by the time
    // requests arrive.
    server.Post(path, allowed(school, kind.permission,
                              [kind, message](StaffSchool&, Account&, const httplib::Request& req, auto& res) {
                                  std::map<std::string, std::string> row;
                                  const Json body = jsonBody(req);
                                  // Only texts are passed on. A number or null counts as not
                                  // given, and the adder decides whether that field may be empty.
                                  for (const char* key : *kind.keys) {
                                      if (body.value(key, Json()).is_string()) {
                                          row[key] = body[key].get<std::string>();
                                      }
                                  }
                                  const std::string problem = kind.add(row);
                                  if (!problem.empty()) {
                                      return reply(res, 400, Json{{"success", false}, {"message", problem}});
                                  }
                                  // Runs only after a successful add and directly after it:
                                  // linkCreatedStudent finds the new student by taking the last
                                  // one in the list.
                                  if (kind.created) {
                                      kind.created(body);
                                  }
                                  done(res, message);
                              }));
}

// The record named by the path's number, or a 404.
Json* recordOfPath(const RecordKind& kind, const httplib::Request& req, httplib::Response& res) {
    // The route patterns put the id in their first group. On null the 404 has already been
    // written, so the caller must return without sending another answer.
    Json* record = byId(kind.list(), "id", toInt(req.matches[1].str()));
    if (!record) {
        reply(res, 404, Json{{"success", false}, {"message", kind.notFound}});
    }
    return record;
}

// PUT <path>/<id>: the given keys change; a phone number another record holds is refused.
void addUpdateRoute(httplib::Server& server, DemoSchool& school, const std::string& path, const RecordKind& kind,
                    const std::string& message) {
    server.Put(
        path + R"(/(\d+))",
        allowed(school, kind.permission,
                [kind, message](StaffSchool&, Account&, const httplib::Request& req, auto& res) {
                    Json* record = recordOfPath(kind, req, res);
                    if (!record) {
                        return;
                    }
                    const Json body = jsonBody(req);
                    // Checked before any field is written, so a refused update leaves the record
                    // as it was. The record's own id is passed along so that sending back an
                    // unchanged number is no conflict.
                    if (body.value("phone_number", Json()).is_string() &&
                        phoneTaken(kind.list(), body["phone_number"].get<std::string>(), (*record)["id"].get<int>())) {
                        return reply(res, 409, Json{{"success", false}, {"message", "Phone number already exists"}});
                    }
                    applyFields(*record, body, *kind.keys);
                    // Only the student kind sets this; it carries the new name, class and
                    // admission number over to the staff side.
                    if (kind.changed) {
                        kind.changed(*record);
                    }
                    done(res, message);
                }));
}

// POST <path>/<id>/reset-password: the school's default password goes back on the account (never shown).
void addResetRoute(httplib::Server& server, DemoSchool& school, const std::string& path, const RecordKind& kind) {
    server.Post(
        path + R"(/(\d+)/reset-password)",
        allowed(school, kind.permission, [kind](StaffSchool&, Account&, const httplib::Request& req, auto& res) {
            if (recordOfPath(kind, req, res)) {
                done(res, "Password reset. They must change it at their next login.");
            }
        }));
}

// One bulk kind: its permission, template header and how a row becomes a record (or an error text).
struct BulkKind {
    const char* permission;
    // The starred names are the columns that must be filled in. The upload strips the stars again,
    // so an edited template can be sent back as it is.
    std::vector<std::string> header;
    std::vector<std::string> sample;
    // Follows the same rule as the adder of RecordKind: an empty text for success, otherwise the
    // error to report for the row.
    std::function<std::string(const std::map<std::string, std::string>& row)> add;
};

// All checks come before the id is taken, so a refused row uses up no number. They stop at the
// first problem, which is the only one reported.
std::string addStaffRow(const std::map<std::string, std::string>& row) {
    RecordsBook& book = recordsBook();
    // A column that is missing altogether reads as an empty text, so the checks below need not
    // tell the two apart.
    const auto get = [&row](const char* key) { return row.count(key) ? row.at(key) : std::string(); };
    if (get("full_name").empty()) {
        return "full_name is required";
    }
    const int digits = digitsIn(get("phone_number"));
    if (digits < 10 || digits > 13) {
        return "phone_number must have 10 to 13 digits";
    }
    // Passes 0 because the new record has no id yet that would have to be left out of the
    // comparison.
    if (phoneTaken(book.staff, get("phone_number"), 0)) {
        return "Phone number already exists";
    }
    Json record{{"id", book.nextStaffId++}, {"active_status", 1}};
    for (const char* key : kStaffKeys) {
        // The flag was set to the number 1 above; without this test the loop would replace it with
        // the row's text, usually an empty one.
        if (std::string(key) != "active_status") {
            // Fields that were not given are stored as empty texts, so a new record carries the
            // full set of keys.
            record[key] = get(key);
        }
    }
    book.staff.push_back(record);
    return {};
}

// Needs only a name and a class. Any class name is accepted, even one outside kLadder, and
// showOnStaffSide then adds it to the classes offered there.
std::string addStudentRow(const std::map<std::string, std::string>& row) {
    RecordsBook& book = recordsBook();
    const auto get = [&row](const char* key) { return row.count(key) ? row.at(key) : std::string(); };
    if (get("name").empty()) {
        return "name is required";
    }
    if (get("class_name").empty()) {
        return "class_name is required";
    }
    Json record{{"id", book.nextStudentId++}, {"status", "active"}};
    for (const char* key : kStudentKeys) {
        record[key] = get(key);
    }
    // Built from the new id, so generated numbers do not repeat among themselves: id 1184 gives
    // "ZA/2026/1184". This has to happen before the record is stored and copied to the staff side.
    if (record["admission_number"] == "") {
        record["admission_number"] = "ZA/2026/" + pad(record["id"].get<int>(), 4);
    }
    book.students.push_back(record);
    showOnStaffSide(book.students.back());
    return {};
}

// Applies the same name and phone rules as addStaffRow, but looks for the phone number among
// parents only, so a staff member may also be entered as a parent with the same number.
std::string addParentRow(const std::map<std::string, std::string>& row) {
    RecordsBook& book = recordsBook();
    const auto get = [&row](const char* key) { return row.count(key) ? row.at(key) : std::string(); };
    if (get("name").empty()) {
        return "name is required";
    }
    const int digits = digitsIn(get("phone_number"));
    if (digits < 10 || digits > 13) {
        return "phone_number must have 10 to 13 digits";
    }
    if (phoneTaken(book.parents, get("phone_number"), 0)) {
        return "Phone number already exists";
    }
    book.parents.push_back(Json{{"id", book.nextParentId++},
                                {"name", get("name")},
                                {"phone_number", get("phone_number")},
                                {"date_of_birth", get("date_of_birth")}});
    return {};
}

// A student created with "parent_id" is linked to that parent.
void linkCreatedStudent(const Json& body) {
    RecordsBook& book = recordsBook();
    // A missing parent_id, one that is not a number or one that no parent has is passed over
    // without an error: the student has already been created and simply stays unlinked.
    const Json parentId = body.value("parent_id", Json());
    if (!keptInt(parentId) || !byId(book.parents, "id", parentId.get<int>()) || book.students.empty()) {
        return;
    }
    // The student is taken from the end of the list, where addStudentRow has just put it.
    book.links.push_back(
        Json{{"link_id", book.nextLinkId++}, {"parent_id", parentId}, {"student_id", book.students.back()["id"]}});
}

void registerBulk(httplib::Server& server, DemoSchool& school, const std::string& base, BulkKind kind) {
    server.Get(base + "/template",
               allowed(school, kind.permission, [kind](StaffSchool&, Account&, auto&, httplib::Response& res) {
                   // The column names and one filled-in example, as two rows of CSV.
                   res.set_content(csvRows({kind.header, kind.sample}), "text/csv");
               }));
    // CSV only in the demo: a row per record after the header; rows with problems are skipped and reported. A
    // sheet that creates nothing is refused with its report.
    server.Post(
        base + "/bulk-upload",
        allowed(school, kind.permission,
                [kind](StaffSchool&, Account&, const httplib::Request& req, httplib::Response& res) {
                    if (!req.has_file("file")) {
                        reply(res, 400, Json{{"success", false}, {"message", "Choose a file to upload."}});
                        return;
                    }
                    const auto& file = req.get_file_value("file");
                    // The length is tested first, since subtracting 4 from a shorter name would
                    // wrap around. The comparison is case-sensitive, so a name ending in ".CSV" is
                    // refused.
                    if (file.filename.size() < 4 || file.filename.substr(file.filename.size() - 4) != ".csv") {
                        reply(res, 400,
                              Json{{"success", false},
                                   {"message", "The demo reads CSV files only: save the sheet as CSV and try again."}});
                        return;
                    }
                    std::istringstream lines(file.content);
                    std::string line;
                    std::vector<std::string> header;
                    Json errors = Json::array();
                    int total = 0;
                    int created = 0;
                    for (int row = 1; std::getline(lines, line); ++row) {
                        // Skips lines holding nothing but spaces, commas or a carriage return,
                        // such as the empty rows a spreadsheet exports as ",,,". They count
                        // towards neither the total nor the errors.
                        if (line.find_first_not_of(" \r,") == std::string::npos) {
                            continue;
                        }
                        std::vector<std::string> cells = csvLine(line);
                        // The first line that is not blank becomes the header, and every later one
                        // is read as a record.
                        if (header.empty()) {
                            for (std::string& cell : cells) {
                                // Turns "full_name*" into "full_name", the key that the adders
                                // look up.
                                cell.erase(std::remove(cell.begin(), cell.end(), '*'), cell.end());
                            }
                            header = cells;
                            continue;
                        }
                        ++total;
                        std::map<std::string, std::string> values;
                        // Cells are matched by column name, so the columns may come in any order.
                        // A short row leaves its last columns unset, and cells beyond the header
                        // are ignored.
                        for (std::size_t i = 0; i < header.size() && i < cells.size(); ++i) {
                            values[header[i]] = cells[i];
                        }
                        // Each good row is stored at once and stays even if a later one fails. Two
                        // rows with the same phone number therefore conflict with each other: the
                        // first is created and the second is reported.
                        const std::string problem = kind.add(values);
                        if (problem.empty()) {
                            ++created;
                        } else {
                            errors.push_back(Json{{"row", row}, {"error", problem}});
                        }
                    }
                    // With 5 rows of which 2 have problems the message is "3 of 5 rows created.",
                    // with 2 failed and success true. A sheet with only a header also counts as a
                    // success, though its message says that no rows were created.
                    const Json report{{"success", created > 0 || total == 0},
                                      {"message", created > 0 ? std::to_string(created) + " of " +
                                                                    std::to_string(total) + " rows created."
                                                              : "No rows were created."},
                                      {"total_rows", total},
                                      {"successful", created},
                                      {"failed", total - created},
                                      {"errors", errors}};
                    // The 422 is kept for sheets that had rows but created none; a partly accepted
                    // sheet answers 200, and its errors list shows what was left out.
                    reply(res, created == 0 && total > 0 ? 422 : 200, report);
                }));
}

}  // namespace

void registerRecordsRoutes(httplib::Server& server, DemoSchool& school) {
    school.keep(
        "records",
        [] {
            // Writes out the lists together with the counters. The key names have to match the
            // ones read back in the function below.
            const RecordsBook& b = recordsBook();
            return Json{{"students", b.students},
                        {"staff", b.staff},
                        {"parents", b.parents},
                        {"links", b.links},
                        {"next_student_id", b.nextStudentId},
                        {"next_staff_id", b.nextStaffId},
                        {"next_parent_id", b.nextParentId},
                        {"next_link_id", b.nextLinkId}};
        },
        [](const Json& saved) {
            keptObject(saved, {{"students", 'a'}});
            // Only records the routes can read are taken (a book may lack the staff, parents and links lists);
            // numbers are never given twice, whatever the kept counters say.
            const auto records = [&saved](const char* list, std::initializer_list<const char*> idKeys) {
                const Json& all = saved.contains(list) ? keptList(saved, list, 'o') : Json::array();
                for (const Json& record : all) {
                    for (const char* key : idKeys) {
                        // The check goes through idOf, so a missing id, a text id and the number 0
                        // are all rejected alike.
                        keptCheck(idOf(record, key) != 0,
                                  std::string("a record of \"") + list + "\" has no \"" + key + "\" number");
                    }
                }
                return all;
            };
            RecordsBook& b = recordsBook();
            b.students = records("students", {"id"});
            // No id key is demanded for staff, because the seeded record with the text id "T-16"
            // would otherwise make the saved book unreadable.
            b.staff = records("staff", {});
            b.parents = records("parents", {"id"});
            b.links = records("links", {"parent_id", "student_id"});
            // The counters are read after the lists have been replaced, since highestId has to
            // look at the loaded records and not at the seeded ones.
            b.nextStudentId = keptCounter(saved, "next_student_id", highestId(b.students));
            b.nextStaffId = keptCounter(saved, "next_staff_id", highestId(b.staff));
            b.nextParentId = keptCounter(saved, "next_parent_id", highestId(b.parents));
            // Links keep their number under "link_id" instead of "id", so the key is named here.
            b.nextLinkId = keptCounter(saved, "next_link_id", highestId(b.links, "link_id"));
        });
    // The only kind with both follow-up functions. Staff and parents leave them null, and the
    // routes skip that step.
    const RecordKind students{"student.manage",     &studentsList,       &kStudentKeys,   &addStudentRow,
                              "Student not found.", &linkCreatedStudent, &showOnStaffSide};
    const RecordKind staff{"staff.manage", &staffList, &kStaffKeys, &addStaffRow, "Staff not found."};
    const RecordKind parents{"parent.manage", &parentsList, &kParentKeys, &addParentRow, "Parent not found."};
    // Takes a function and not a finished answer, so that each request is answered from the book
    // as it is at that moment.
    const auto list = [&school](const char* permission, std::function<Json()> body) {
        return allowed(school, permission,
                       [body = std::move(body)](StaffSchool&, Account&, auto&, auto& res) { reply(res, 200, body()); });
    };

    // ---- Students ----
    server.Get("/admin/students/", list("student.manage", [] {
                   return Json{{"success", true}, {"students", studentList(true)}};
               }));
    server.Get("/admin/students/inactive", list("student.manage", [] {
                   return Json{{"success", true}, {"students", studentList(false)}};
               }));
    server.Get("/admin/students/parents-dropdown", list("student.manage", [] {
                   return Json{{"success", true}, {"parents", recordsBook().parents}};
               }));
    // Only digits match, so "inactive" and "parents-dropdown" under the same path are not mistaken
    // for an id.
    server.Get(
        R"(/admin/students/(\d+))",
        allowed(school, "student.manage", [students](StaffSchool&, Account&, const httplib::Request& req, auto& res) {
            if (const Json* s = recordOfPath(students, req, res)) {
                reply(res, 200, Json{{"success", true}, {"student", *s}});
            }
        }));
    addCreateRoute(server, school, "/admin/students/create", students, "Student created.");
    addUpdateRoute(server, school, "/admin/students/update", students, "Student updated.");
    server.Post("/admin/students/deactivate",
                allowed(school, "student.manage", [](StaffSchool&, Account&, const httplib::Request& req, auto& res) {
                    Json* s = byId(recordsBook().students, "id", jsonInt(jsonBody(req).value("student_id", Json())));
                    if (!s) {
                        return reply(res, 404, Json{{"success", false}, {"message", "Student not found."}});
                    }
                    (*s)["status"] = "inactive";
                    // Must follow the status change, as the staff side's active flag is worked out
                    // from it. The record stays in the book and moves from the active list to the
                    // inactive one.
                    showOnStaffSide(*s);
                    done(res, "Student deactivated.");
                }));
    server.Post("/admin/students/promote",
                allowed(school, "student.manage", [](StaffSchool&, Account&, const httplib::Request& req, auto& res) {
                    const Json body = jsonBody(req);
                    Json* s = byId(recordsBook().students, "id", jsonInt(body.value("student_id", Json())));
                    // Both problems get the same answer, and nothing is changed until the student
                    // and the class text have been checked. The class is not compared with
                    // kLadder.
                    if (!s || !body.value("new_class", Json()).is_string()) {
                        return reply(res, 400, Json{{"success", false}, {"message", "Choose a student and a class."}});
                    }
                    (*s)["class_name"] = body["new_class"];
                    // Moves the student on the class rosters as well; a class that is new there is
                    // added to the staff side's list.
                    showOnStaffSide(*s);
                    done(res, "Student promoted to " + body["new_class"].get<std::string>() + ".");
                }));
    // Builds the handler for two routes that do the same work under different permissions and with
    // different messages. The message is kept as a pointer, so it has to be a string literal.
    const auto linkStudent = [](const char* message) {
        return [message](StaffSchool&, Account&, const httplib::Request& req, auto& res) {
            RecordsBook& book = recordsBook();
            const Json body = jsonBody(req);
            const int parentId = jsonInt(body.value("parent_id", Json()));
            const int studentId = jsonInt(body.value("student_id", Json()));
            if (!byId(book.parents, "id", parentId) || !byId(book.students, "id", studentId)) {
                return reply(res, 404, Json{{"success", false}, {"message", "Parent or student not found."}});
            }
            // Only the exact pair is refused. A parent may have several students, and a student
            // several parents.
            const bool linked = std::any_of(book.links.begin(), book.links.end(), [&](const Json& l) {
                return l["parent_id"] == parentId && l["student_id"] == studentId;
            });
            if (linked) {
                return reply(res, 409, Json{{"success", false}, {"message", "They are already linked."}});
            }
            book.links.push_back(
                Json{{"link_id", book.nextLinkId++}, {"parent_id", parentId}, {"student_id", studentId}});
            done(res, message);
        };
    };
    server.Post("/admin/students/assign-parent", allowed(school, "student.manage", linkStudent("Parent assigned.")));

    // ---- Staff ----
    server.Get("/admin/staff/", list("staff.manage", [] {
                   return Json{{"status", "success"}, {"data", recordsBook().staff}};
               }));
    addCreateRoute(server, school, "/admin/staff/create", staff, "Staff created.");
    addUpdateRoute(server, school, "/admin/staff/update", staff, "Staff updated.");
    server.Put(R"(/admin/staff/deactivate/(\d+))",
               allowed(school, "staff.manage", [staff](StaffSchool&, Account&, const httplib::Request& req, auto& res) {
                   // Stored as the number 0, matching the 1 that new staff get. The record stays
                   // in the staff list with its new flag.
                   if (Json* s = recordOfPath(staff, req, res)) {
                       (*s)["active_status"] = 0;
                       done(res, "Staff deactivated.");
                   }
               }));
    addResetRoute(server, school, "/admin/staff", staff);

    // ---- Parents and links ----
    server.Get("/admin/parents/", list("parent.manage", [] {
                   return Json{{"success", true}, {"parents", recordsBook().parents}};
               }));
    server.Get("/admin/parents/links", list("parent.manage", [] {
                   return Json{{"success", true}, {"data", linkRows()}};
               }));
    addCreateRoute(server, school, "/admin/parents/create", parents, "Parent created.");
    addUpdateRoute(server, school, "/admin/parents/update", parents, "Parent updated.");
    addResetRoute(server, school, "/admin/parents", parents);
    server.Post("/admin/parents/link-student", allowed(school, "parent.manage", linkStudent("Linked.")));
    server.Delete(R"(/admin/parents/links/(\d+))",
                  allowed(school, "parent.manage", [](StaffSchool&, Account&, const httplib::Request& req, auto& res) {
                      const int id = toInt(req.matches[1].str());
                      Json& links = recordsBook().links;
                      // remove_if only moves the links that stay to the front and returns where
                      // the leftovers begin. Whether something matched must be read before erase,
                      // which makes that iterator invalid; with no match, erase gets an empty
                      // range and does nothing.
                      const auto gone = std::remove_if(links.begin(), links.end(),
                                                       [id](const Json& l) { return idOf(l, "link_id") == id; });
                      const bool found = gone != links.end();
                      links.erase(gone, links.end());
                      if (!found) {
                          return reply(res, 404, Json{{"success", false}, {"message", "Link not found."}});
                      }
                      done(res, "Link removed.");
                  }));

    // ---- Bulk uploads and templates ----
    registerBulk(server, school, "/admin/staff",
                 {"staff.manage",
                  {"full_name*", "phone_number*", "staff_id", "email", "gender", "department", "leadership_cadre",
                   "role_title", "employment_status", "qualification", "date_joined", "salary_grade", "date_of_birth"},
                  {"Ada Obi", "08031234567", "ST-100", "ada@zorvi.ng", "Female", "Sciences", "", "Teacher", "Full time",
                   "B.Sc", "2025-09-01", "GL 08", "1990-04-12"},
                  addStaffRow});
    // The example leaves admission_number empty to show that it may be; addStudentRow then makes
    // one from the new id.
    registerBulk(server, school, "/admin/students",
                 {"student.manage",
                  {"name*", "class_name*", "admission_number", "gender", "date_of_birth"},
                  {"Tomi Ade", "Primary 3", "", "Male", "2017-02-03"},
                  addStudentRow});
    // The two starred columns are the ones addParentRow insists on, while an empty birth date is
    // accepted.
    registerBulk(server, school, "/admin/parents",
                 {"parent.manage",
                  {"name*", "phone_number*", "date_of_birth"},
                  {"Bisi Ade", "08039876543", "1985-06-30"},
                  addParentRow});
}

}  // namespace zorvi::demo
