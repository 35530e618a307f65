/*
 * Holds the staff side of the demo school as one value in memory, along with the guards and small
 * converters its routes share. staffSchool() seeds that value on first use, and a kept copy may
 * later replace all of it but the attendance, which is kept separately. A request passes through
 * staffOnly or staffOrParent, which lock the school, check the session's role and hand the handler
 * the shared value and the caller's account. Lookups that take the response write the error reply
 * themselves and return null, so a handler just returns. Ids come from counters inside the shared
 * value and must only grow.
 */
#include "staff_school.h"

#include <tuple>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <set>

#include "kept_books.h"
#include "school_calendar.h"

namespace zorvi::demo {

namespace {

// Formats in the server's own time zone. The result must stay below 32 characters with its ending
// zero, as strftime leaves the buffer unspecified when it does not fit; the longest format used
// here, date and time, needs 19.
std::string formatLocal(std::time_t time, const char* format) {
    std::tm local{};
    localtime_r(&time, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, format, &local);
    return buffer;
}

// The gate QR codes' school token of the seed.
constexpr const char* kDemoSchoolToken = "ZA-GATE-2026";

// Every stamp made in this code goes through here, so all of them follow the demo's clock rather
// than reading the system's directly.
std::time_t now() {
    return demoNow();
}

// Each call uses up an attendance id, so build a row only to store it. Term and session are read
// from the settings, which must be filled before the first call.
Json attendanceRow(StaffSchool& staff, const Student& s, const std::string& date, const std::string& status,
                   const Json& in, const Json& out) {
    return Json{{"id", staff.nextAttendanceId++},
                {"student_id", s.id},
                {"student_name", s.name},
                {"class_name", s.className},
                {"attendance_date", date},
                {"status", status},
                {"check_in_time", in},
                {"check_out_time", out},
                {"term", staff.settings["current_term"]},
                {"session", staff.settings["current_session"]},
                {"checked_in_by", 2},
                {"checked_in_by_name", "Musa Bello"}};
}

// How a student answered the register on a school day (counted from the term's first), the same on every run:
// mostly present, now and then late or absent.
const char* seededStatus(int studentId, int schoolDay) {
    // Over any 20 school days in a row a student draws each value from 0 to 19 once, as 11 and 20
    // share no factor: two absences and two late days. Student 15 on day 5 gives (105 + 55) % 20 =
    // 0, "Absent"; on day 7 it gives 182 % 20 = 2, "Late".
    const int draw = (studentId * 7 + schoolDay * 11) % 20;
    return draw < 2 ? "Absent" : draw < 4 ? "Late" : "Present";
}

// The order matters: settings come first because attendance rows copy the term, students before
// notes and QR codes because those copy names and classes, and the register last so that it covers
// every student on the list by then.
void seed(StaffSchool& staff) {
    const SchoolCalendar& calendar = schoolCalendar();
    staff.settings = Json{{"school_name", "Zorvi Academy"},
                          {"current_term", calendar.current.name},
                          {"current_session", calendar.current.session},
                          {"school_phone", "0803 555 0100"},
                          {"resumption_date", calendar.current.resumption},
                          {"school_token", kDemoSchoolToken}};
    staff.classes = {"Primary 5", "JS1", "JS2", "SS1"};

    // The admission number is derived from the id: 14 gives 2020 + 14 % 5 = 2024 and so
    // "ZA/2024/14". A parentId of 0 means that no parent is linked, which the QR codes below and
    // failedDeliveryRow rely on.
    const auto student = [&staff](int id, const char* name, const char* className, int parentId,
                                  const char* parentName = "", const char* parentPhone = "") {
        staff.students.push_back(Student{id, name, "ZA/" + std::to_string(2020 + id % 5) + "/" + std::to_string(id),
                                         className, parentId, parentName, parentPhone});
    };
    student(15, "Amaka Eze", "Primary 5", 1, "Ngozi Eze", "08030000003");
    student(21, "Tobi Adeyemi", "Primary 5", 4, "Bola Adeyemi", "08031110021");
    student(22, "Halima Sani", "Primary 5", 5, "Aisha Sani", "08031110022");
    student(23, "David Okon", "Primary 5", 0);
    student(14, "Zainab Bello", "JS1", 2, "Musa Bello", "08030000002");
    student(31, "Emeka Obi", "JS1", 6, "Chinedu Obi", "08031110031");
    student(32, "Fatima Musa", "JS1", 7, "Hauwa Musa", "08031110032");
    student(33, "Samuel Ade", "JS1", 8, "Ruth Ade", "08031110033");
    student(34, "Grace John", "JS1", 0);
    student(12, "Chidi Eze", "JS2", 1, "Ngozi Eze", "08030000003");
    student(41, "Ibrahim Lawal", "JS2", 9, "Sadiq Lawal", "08031110041");
    student(42, "Blessing Uche", "JS2", 10, "Joy Uche", "08031110042");
    student(43, "Kunle Afolabi", "JS2", 11, "Femi Afolabi", "08031110043");
    student(51, "Ngozi Nwosu", "SS1", 12, "Ada Nwosu", "08031110051");
    student(52, "Yusuf Danjuma", "SS1", 13, "Bala Danjuma", "08031110052");
    student(53, "Esther Bassey", "SS1", 0);

    // Ids follow the order of the calls, so moving a line renumbers the subjects. Braces passed as
    // staffIds become a JSON array even around a single number, as in {2}.
    const auto subject = [&staff](const char* name, Json staffIds) {
        staff.subjects.push_back(Json{{"id", staff.nextSubjectId++}, {"subject_name", name}, {"staff_ids", staffIds}});
    };
    subject("Mathematics", {1, 2});
    subject("English Language", {2});
    subject("Basic Science", {5});
    subject("Civic Education", {2, 5});
    subject("Computer Studies", {1});

    staff.classTeachers = Json::array({Json{{"class_name", "JS1"}, {"staff_id", 2}, {"full_name", "Musa Bello"}},
                                       Json{{"class_name", "Primary 5"}, {"staff_id", 5}, {"full_name", "Kemi Alade"}},
                                       Json{{"class_name", "JS2"}, {"staff_id", 1}, {"full_name", "Adaeze Okafor"}}});

    // Either the assignment or the comment may be null. The student must already be in the list,
    // or the note is stored with an empty name and class.
    const auto note = [&staff](int studentId, const char* teacher, Json assignment, Json comment,
                               const std::string& at) {
        addCommunicationNote(staff, studentId, teacher, std::move(assignment), std::move(comment), at);
    };
    note(14, "Musa Bello", "Mathematics: exercise 4.2, questions 1 to 10.", "Zainab did well in class today.",
         calendar.schoolDay(1) + "T14:10:00");
    note(14, "Musa Bello", nullptr, "Please sign the field trip form.", calendar.schoolDay(4) + "T13:45:00");
    note(12, "Adaeze Okafor", "English: read chapter 3 of the reader.", nullptr, calendar.schoolDay(2) + "T12:30:00");

    staff.publicDocuments = Json::array({Json{{"name", "School calendar 2025-2026.pdf"}, {"folder", "parent-students"}},
                                         Json{{"name", "Uniform guide.pdf"}, {"folder", "parent-students"}}});
    staff.staffDocuments = Json::array({Json{{"name", "Staff handbook.pdf"}, {"folder", "staff"}},
                                        Json{{"name", "Lesson plan template.pdf"}, {"folder", "staff"}}});

    // Both tuples must deduce to the same type, two const char* and a std::string, for the braced
    // list to compile.
    for (const auto& [title, message, createdAt] :
         {std::tuple{"Mid-term break", "School closes on Thursday for the mid-term break.",
                     calendar.schoolDay(3) + "T09:00:00Z"},
          std::tuple{"Inter-house sports", "Our inter-house sports hold on Saturday from 8 am.",
                     calendar.schoolDay(9) + "T08:00:00Z"}}) {
        staff.announcements.push_back(Json{
            {"id", staff.nextAnnouncementId++}, {"title", title}, {"message", message}, {"created_at", createdAt}});
    }

    // Codes for everyone but SS1, one Primary 5 student and the demo parent's first child (whose gate code the
    // parent sees only once the school makes it); two deliveries failed.
    const std::string generated = calendar.termDay(1) + " 09:00:00";
    const std::string sent = calendar.termDay(1) + " 09:01:00";
    for (const Student& s : staff.students) {
        // A student skipped here has no entry in qrCodes at all, which differs from having a code
        // whose delivery failed.
        if (s.className == "SS1" || s.id == 21 || s.id == 12) {
            continue;
        }
        // Students 23 and 34 fail because no parent is linked, and 22 is singled out to show the
        // other reason. A failed code has a null sent_at, a retry count of 1 and a matching row in
        // failedDeliveries.
        const bool failed = s.parentId == 0 || s.id == 22;
        staff.qrCodes[s.id] =
            Json{{"id", staff.nextQrId++},
                 {"student_id", s.id},
                 {"student_name", s.name},
                 {"class_name", s.className},
                 {"generated_at", generated},
                 {"sent_at", failed ? Json(nullptr) : Json(sent)},
                 {"sent_status", failed ? "failed" : "sent"},
                 {"retry_count", failed ? 1 : 0},
                 {"failed_status",
                  failed ? Json(s.parentId == 0 ? "No parent linked" : "Parent app not installed") : Json(nullptr)}};
        if (failed) {
            staff.failedDeliveries.push_back(failedDeliveryRow(
                staff, s, s.parentId == 0 ? "No parent linked to this student" : "Parent has not installed the app",
                sent, 1));
        }
    }
    // Both run before the register is filled, so any student they add gets attendance too.
    seedParentDemo(staff);
    seedFeeDemoStudents(staff);

    // Every class's register of the term's last two weeks of school; on a school day today's only for JS2 and
    // Primary 5, so that JS1 (and SS1) can be marked today. Chidi, the demo parent's first child, is absent today.
    const std::size_t first = calendar.schoolDays.size() > 10 ? calendar.schoolDays.size() - 10 : 0;
    for (std::size_t day = first; day < calendar.schoolDays.size(); ++day) {
        const std::string& date = calendar.schoolDays[day];
        const bool today = date == calendar.day;
        for (const Student& s : staff.students) {
            if (today && s.className != "JS2" && s.className != "Primary 5") {
                continue;
            }
            // day is the index within the whole term, not within the ten-day window, so a date
            // keeps its status when the window moves on.
            const std::string status = today && s.id == 12 ? "Absent" : seededStatus(s.id, static_cast<int>(day));
            const Json in = status == "Absent" ? Json(nullptr) : Json(status == "Late" ? "08:21:00" : "07:42:00");
            // Today's rows stay without a check-out time, so the students present can still be
            // checked out by hand. An absent student has neither time.
            const Json out = status == "Absent" || today ? Json(nullptr) : Json("14:05:00");
            staff.attendance.push_back(attendanceRow(staff, s, date, status, in, out));
        }
    }
}

// The keys written here are the ones restoreStaffSchool reads, so change both together. Attendance
// and its counter are left out because they are kept separately. The QR codes are saved as a plain
// list, since each carries the student_id that serves as its map key.
Json savedStaffSchool(const StaffSchool& staff) {
    Json students = Json::array();
    for (const Student& s : staff.students) {
        students.push_back(Json{{"id", s.id},
                                {"name", s.name},
                                {"admission_number", s.admissionNumber},
                                {"class_name", s.className},
                                {"parent_id", s.parentId},
                                {"parent_name", s.parentName},
                                {"parent_phone", s.parentPhone},
                                {"active", s.active}});
    }
    Json qrCodes = Json::array();
    for (const auto& [id, code] : staff.qrCodes) {
        qrCodes.push_back(code);
    }
    return Json{{"settings", staff.settings},
                {"classes", staff.classes},
                {"students", students},
                {"subjects", staff.subjects},
                {"class_teachers", staff.classTeachers},
                {"communications", staff.communications},
                {"public_documents", staff.publicDocuments},
                {"staff_documents", staff.staffDocuments},
                {"announcements", staff.announcements},
                {"qr_codes", qrCodes},
                {"failed_deliveries", staff.failedDeliveries},
                {"seen_request_ids", staff.seenRequestIds},
                {"next_communication_id", staff.nextCommunicationId},
                {"next_subject_id", staff.nextSubjectId},
                {"next_qr_id", staff.nextQrId},
                {"next_failure_id", staff.nextFailureId},
                {"next_broadcast_id", staff.nextBroadcastId},
                {"next_announcement_id", staff.nextAnnouncementId}};
}

// Only id, name and class_name are required; keptObject must check them first, as they are then
// read directly. Other texts fall back to empty when missing or not a string, and a student counts
// as active unless the row says exactly false.
Student keptStudent(const Json& row) {
    keptObject(row, {{"id", 'i'}, {"name", 's'}, {"class_name", 's'}}, "a student");
    const auto text = [&row](const char* key) {
        const Json value = row.value(key, Json());
        return value.is_string() ? value.get<std::string>() : std::string();
    };
    return Student{row["id"].get<int>(),
                   row["name"].get<std::string>(),
                   text("admission_number"),
                   row["class_name"].get<std::string>(),
                   jsonInt(row.value("parent_id", Json())),
                   text("parent_name"),
                   text("parent_phone"),
                   row.value("active", Json(true)) != Json(false)};
}

// Builds the whole school aside and takes it only when every part could be read.
void restoreStaffSchool(StaffSchool& staff, const Json& saved) {
    // All reading goes into this separate value, so an error thrown halfway leaves the live school
    // as it was. The attendance counter is copied over because the saved data does not hold it.
    StaffSchool kept;
    kept.nextAttendanceId = staff.nextAttendanceId;
    kept.settings = keptObject(saved, {{"settings", 'o'}})["settings"];
    // A folder kept before the school had a QR token gets the seeded one, or no settings save would pass.
    kept.settings.emplace("school_token", kDemoSchoolToken);
    for (const Json& name : keptList(saved, "classes", 's')) {
        kept.classes.push_back(name.get<std::string>());
    }
    std::set<int> studentIds;
    for (const Json& row : keptList(saved, "students", 'o')) {
        const Student s = keptStudent(row);
        // insert gives false for an id already seen. With two students under one id, findStudent
        // would only ever return the first.
        keptCheck(studentIds.insert(s.id).second, "student " + std::to_string(s.id) + " is listed twice");
        kept.students.push_back(s);
    }
    kept.subjects = keptRows(saved, "subjects", {{"id", 'i'}, {"subject_name", 's'}});
    // A missing or malformed staff_ids is repaired to an empty list rather than refused, so later
    // code can treat it as an array.
    for (Json& subject : kept.subjects) {
        if (!subject.value("staff_ids", Json()).is_array()) {
            subject["staff_ids"] = Json::array();
        }
    }
    kept.classTeachers = keptRows(saved, "class_teachers", {{"class_name", 's'}, {"staff_id", 'i'}});
    kept.communications = keptRows(saved, "communications", {{"id", 'i'}, {"student_id", 'i'}});
    kept.publicDocuments = keptRows(saved, "public_documents", {{"name", 's'}});
    kept.staffDocuments = keptRows(saved, "staff_documents", {{"name", 's'}});
    kept.announcements = keptRows(saved, "announcements", {{"id", 'i'}, {"title", 's'}, {"message", 's'}});
    // The map holds one code per student, so if the list has two for the same student the later
    // one wins.
    for (const Json& code : keptRows(saved, "qr_codes", {{"id", 'i'}, {"student_id", 'i'}})) {
        kept.qrCodes[code["student_id"].get<int>()] = code;
    }
    kept.failedDeliveries = keptRows(saved, "failed_deliveries", {{"id", 'i'}, {"student_id", 'i'}, {"resolved", 'b'}});
    for (const Json& id : keptList(saved, "seen_request_ids", 's')) {
        kept.seenRequestIds.insert(id.get<std::string>());
    }
    // Numbers are never given twice, whatever the kept counters say.
    Json qrRows = Json::array();
    // highestId works on a JSON list, so the map's codes are gathered into one first.
    for (const auto& [id, code] : kept.qrCodes) {
        qrRows.push_back(code);
    }
    kept.nextCommunicationId = keptCounter(saved, "next_communication_id", highestId(kept.communications));
    kept.nextSubjectId = keptCounter(saved, "next_subject_id", highestId(kept.subjects));
    kept.nextQrId = keptCounter(saved, "next_qr_id", highestId(qrRows));
    kept.nextFailureId = keptCounter(saved, "next_failure_id", highestId(kept.failedDeliveries));
    // No broadcast rows are kept here to take a highest id from, so the live counter serves as the
    // floor: with 5 live, 4 is passed and the result is at least 5.
    kept.nextBroadcastId = keptCounter(saved, "next_broadcast_id", staff.nextBroadcastId - 1);
    kept.nextAnnouncementId = keptCounter(saved, "next_announcement_id", highestId(kept.announcements));
    // The live records have to move into kept before the assignment below replaces staff, or they
    // would be lost. It comes this late because nothing that reads saved data follows it.
    kept.attendance = std::move(staff.attendance);  // kept on its own
    staff = std::move(kept);
}

}  // namespace

// The static is built once, on the first call, and every caller shares it. Code run from seed()
// must use the StaffSchool it is given: calling staffSchool() while the static is still being
// built is undefined. Handlers get the reference with the school's lock held.
StaffSchool& staffSchool() {
    static StaffSchool staff = [] {
        StaffSchool s;
        seed(s);
        return s;
    }();
    return staff;
}

void keepStaffSchool(DemoSchool& school) {
    school.keep(
        "staff_school", [] { return savedStaffSchool(staffSchool()); },
        [](const Json& saved) { restoreStaffSchool(staffSchool(), saved); });
}

// The pointer leads into staff.students, so it must not be used after that vector changes or the
// school is restored. Inactive students are found as well; a caller that minds has to test active.
const Student* findStudent(const StaffSchool& staff, int id) {
    for (const Student& s : staff.students) {
        if (s.id == id) {
            return &s;
        }
    }
    return nullptr;
}

// Leaves out the parent's id, name and phone, as well as the active flag.
Json studentJson(const Student& s) {
    return Json{{"id", s.id}, {"name", s.name}, {"admission_number", s.admissionNumber}, {"class_name", s.className}};
}

// Null means that the 404 is already written and the caller should only return. A body without
// student_id passes null to jsonInt, which gives its fallback.
const Student* studentOfBody(const StaffSchool& staff, const Json& body, httplib::Response& res) {
    const Student* s = findStudent(staff, jsonInt(body.value("student_id", Json())));
    if (!s) {
        reply(res, 404, Json{{"success", false}, {"message", "Student not found."}});
    }
    return s;
}

// The route's pattern must have the student's id as its first capture group. As with
// studentOfBody, null means the reply is done.
const Student* studentOfPath(const StaffSchool& staff, const httplib::Request& req, httplib::Response& res) {
    const Student* s = findStudent(staff, toInt(req.matches[1].str()));
    if (!s) {
        reply(res, 404, Json{{"success", false}, {"message", "Student not found."}});
    }
    return s;
}

// An unknown student does not stop the note; it is stored with an empty name and class. Callers
// that want a refusal must look the student up first.
void addCommunicationNote(StaffSchool& staff, int studentId, const std::string& teacher, Json assignment, Json comment,
                          const std::string& createdAt) {
    const Student* s = findStudent(staff, studentId);
    staff.communications.push_back(Json{{"id", staff.nextCommunicationId++},
                                        {"student_id", studentId},
                                        {"student_name", s ? s->name : ""},
                                        {"class_name", s ? s->className : ""},
                                        {"teacher_name", teacher},
                                        {"assignment", std::move(assignment)},
                                        {"teacher_comment", std::move(comment)},
                                        {"created_at", createdAt}});
}

// Uses up a failure id but does not store the row; the caller adds it to failedDeliveries. Without
// a linked parent the three parent fields are null rather than 0 or empty text.
Json failedDeliveryRow(StaffSchool& staff, const Student& s, const std::string& reason, const std::string& failedAt,
                       int retryCount) {
    const bool hasParent = s.parentId != 0;
    return Json{{"id", staff.nextFailureId++},
                {"student_id", s.id},
                {"student_name", s.name},
                {"class_name", s.className},
                {"parent_id", hasParent ? Json(s.parentId) : Json(nullptr)},
                {"parent_name", hasParent ? Json(s.parentName) : Json(nullptr)},
                {"parent_phone", hasParent ? Json(s.parentPhone) : Json(nullptr)},
                {"failure_reason", reason},
                {"failed_at", failedAt},
                {"retry_count", retryCount},
                {"last_retry_at", nullptr},
                {"resolved", false}};
}

// The session pairs an account with its role. No session gives 401 and a wrong role 403; in both
// cases the reply is written and null returned. Both wrappers below hold the school's lock while
// calling this and using the account.
Account* staffCaller(DemoSchool& school, const httplib::Request& req, httplib::Response& res) {
    const auto session = school.sessionOf(req);
    if (!session) {
        reply(res, 401, Json{{"success", false}, {"message", "Your session has ended. Please sign in again."}});
        return nullptr;
    }
    // The proprietor holds every permission, so reads the staff side as staff do.
    if (session->second != "staff" && session->second != "proprietor") {
        reply(res, 403, Json{{"success", false}, {"message", "Access denied: staff only."}});
        return nullptr;
    }
    return session->first;
}

// The lock is held for the handler's whole run, so handlers read and change the school without
// locking. The returned handler refers to school by reference, so school must outlive the server's
// use of it.
httplib::Server::Handler staffOnly(DemoSchool& school, StaffHandler handler) {
    return [&school, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        if (Account* caller = staffCaller(school, req, res)) {
            handler(staffSchool(), *caller, req, res);
        }
    };
}

// An account without a children list has none, so the answer is false rather than an error.
bool isChildOf(const Account& parent, int studentId) {
    const Json children = parent.data.value("children", Json::array());
    return std::any_of(children.begin(), children.end(),
                       [studentId](const Json& child) { return child.value("id", 0) == studentId; });
}

// Without a parentHandler, parents get the staff handler. Only the first path capture is checked
// against the parent's children, so a handler that takes its student from the query or body must
// call isChildOf itself.
httplib::Server::Handler staffOrParent(DemoSchool& school, StaffHandler handler, StaffHandler parentHandler) {
    return [&school, handler = std::move(handler), parentHandler = std::move(parentHandler)](
               const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        const auto session = school.sessionOf(req);
        if (session && session->second == "parent") {
            const std::string first = req.matches.size() > 1 ? req.matches[1].str() : std::string();
            const bool namesStudent =
                !first.empty() && std::all_of(first.begin(), first.end(), [](char c) { return c >= '0' && c <= '9'; });
            // A parent whose children are 12 and 15 gets 403 when asking for 14. A first capture
            // that is not all digits is not taken as a student and goes on to the handler.
            if (namesStudent && !isChildOf(*session->first, toInt(first))) {
                reply(res, 403, Json{{"success", false}, {"detail", "This is not one of your children."}});
                return;
            }
            (parentHandler ? parentHandler : handler)(staffSchool(), *session->first, req, res);
        } else if (Account* caller = staffCaller(school, req, res)) {
            handler(staffSchool(), *caller, req, res);
        }
    };
}

// A negative count goes back, so -1 gives yesterday. The text is year first and zero-padded, so it
// can be compared directly with attendance_date.
std::string localDate(int daysFromToday) {
    return formatLocal(now() + static_cast<std::time_t>(daysFromToday) * 86400, "%Y-%m-%d");
}

std::string localClock() {
    return formatLocal(now(), "%H:%M:%S");
}

std::string localStamp() {
    return formatLocal(now(), "%Y-%m-%d %H:%M:%S");
}

// Local time without a zone mark, in the layout of the seeded notes; the note list sorts these
// stamps as text, so the format has to stay the same.
std::string nowStamp() {
    return formatLocal(now(), "%Y-%m-%dT%H:%M:%S");
}

// Counts through real calendar days, so "2025-02-27" plus 2 gives "2025-03-01", and a negative
// count goes back. Text after the date is dropped. A text that does not parse, or an impossible
// date such as "2025-02-30", comes back unchanged.
std::string dayAfter(const std::string& day, int days) {
    using namespace std::chrono;
    int y = 0;
    unsigned m = 0;
    unsigned d = 0;
    if (std::sscanf(day.c_str(), "%4d-%2u-%2u", &y, &m, &d) != 3) {
        return day;
    }
    const year_month_day start{year{y}, month{m}, std::chrono::day{d}};
    if (!start.ok()) {
        return day;
    }
    const year_month_day date{sys_days{start} + std::chrono::days{days}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// The whole text must be used up: "12" gives 12, but "12a" stops after two of three characters and
// gives the fallback. Empty text and numbers beyond an int make stoi throw, which ends in the
// fallback too.
int toInt(const std::string& text, int fallback) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        return used == text.size() ? value : fallback;
    } catch (...) {
        return fallback;
    }
}

int jsonInt(const Json& value, int fallback) {
    // A number beyond an int (or a fraction beyond it) is no number the demo gives: get<int>() would wrap it.
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The range is tested before the cast because converting a double that does not fit an int
        // is undefined. Fractions are cut toward zero, so 3.9 gives 3; 3e9 gives the fallback, and
        // so does NaN, as it fails both comparisons.
        return number > -2147483649.0 && number < 2147483648.0 ? static_cast<int>(number) : fallback;
    }
    return keptInt(value) ? value.get<int>() : fallback;
}

// Gives the next free id: a kept counter of 7 with a highest id of 9 yields 10, while a kept 12
// stays 12, so ids of removed rows are not reused.
int keptCounter(const Json& saved, const char* key, int highest) {
    return std::max(jsonInt(saved.value(key, Json())), highest + 1);
}

// Numbers held as text are not converted: "5" gives the fallback.
double jsonReal(const Json& value, double fallback) {
    return value.is_number() ? value.get<double>() : fallback;
}

// full_access overrides the list entirely. Otherwise the permission must appear in it word for
// word, and an account without a list has none.
bool mayUse(const Account& caller, const std::string& permission) {
    if (caller.data.value("full_access", false)) {
        return true;
    }
    const Json permissions = caller.data.value("permissions", Json::array());
    return std::find(permissions.begin(), permissions.end(), permission) != permissions.end();
}

// httplib offers the parts of a multipart form through its file functions, plain text fields
// included. A missing field and an empty one both come back as an empty string.
std::string formField(const httplib::Request& req, const std::string& name) {
    return req.has_file(name) ? req.get_file_value(name).content : std::string();
}

// The trailing Z is true only because gmtime_r is used here; the local stamps above carry no zone.
std::string utcStamp() {
    const std::time_t time = now();
    std::tm utc{};
    gmtime_r(&time, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buffer;
}

// The sign is taken off first so that it does not count as a digit: grouping "-123.00" would give
// "-,123.00". For 1234567.5 the point is at 7, so commas go in at 4 and then 1, giving
// "1,234,567.50". The at > 0 test stops 123.00 from getting a leading comma.
std::string naira(double amount) {
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.2f", amount < 0 ? -amount : amount);
    std::string text = digits;
    for (auto at = static_cast<long>(text.find('.')) - 3; at > 0; at -= 3) {
        text.insert(static_cast<std::size_t>(at), ",");
    }
    return std::string("₦") + (amount < 0 ? "-" : "") + text;
}

}  // namespace zorvi::demo
