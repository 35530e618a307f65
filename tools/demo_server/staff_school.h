#pragma once

// The staff side of the demo school: classes, rosters, subjects, class teachers, attendance, communication
// notes, documents and gate QR codes. Everything lives in one StaffSchool, seeded on first use and read and
// changed only under DemoSchool::mutex. The feature books (results, teaching, finance, administration) keep
// their own state in their route files, under the same lock.

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "demo_server.h"

namespace zorvi::demo {

struct Student {
    int id = 0;
    std::string name;
    std::string admissionNumber;
    std::string className;
    int parentId = 0;  // 0: no parent on file, so QR codes cannot be delivered
    std::string parentName;
    std::string parentPhone;
    bool active = true;  // a deactivated student leaves the class rosters
};

struct StaffSchool {
    Json settings;
    std::vector<std::string> classes;
    std::vector<Student> students;
    Json subjects = Json::array();
    Json classTeachers = Json::array();  // rows with "class_name", "staff_id", "full_name"
    Json attendance = Json::array();
    Json communications = Json::array();  // with "student_id"
    Json publicDocuments = Json::array();
    Json staffDocuments = Json::array();
    Json announcements = Json::array();     // newest first
    std::map<int, Json> qrCodes;            // by student id
    Json failedDeliveries = Json::array();  // with "resolved"
    std::set<std::string> seenRequestIds;   // client_request_id of notes already applied
    int nextAttendanceId = 1;
    int nextCommunicationId = 1;
    int nextSubjectId = 1;
    int nextQrId = 1;
    int nextFailureId = 1;
    int nextBroadcastId = 1;
    int nextAnnouncementId = 1;
};

StaffSchool& staffSchool();

const Student* findStudent(const StaffSchool& staff, int id);
Json studentJson(const Student& student);
// The student named by the body's "student_id"; otherwise replies 404 and gives nothing.
const Student* studentOfBody(const StaffSchool& staff, const Json& body, httplib::Response& res);
// The student named by the path's first number; otherwise replies 404 and gives nothing.
const Student* studentOfPath(const StaffSchool& staff, const httplib::Request& req, httplib::Response& res);
// A note of the communication book about the student (assignment and comment null for none).
void addCommunicationNote(StaffSchool& staff, int studentId, const std::string& teacher, Json assignment, Json comment,
                          const std::string& createdAt);
// A new, unresolved row of the failed-delivery queue.
Json failedDeliveryRow(StaffSchool& staff, const Student& student, const std::string& reason,
                       const std::string& failedAt, int retryCount);

// The account behind a staff session; otherwise replies 401 (no session) or 403 (another workspace) and
// gives nothing.
Account* staffCaller(DemoSchool& school, const httplib::Request& req, httplib::Response& res);

// Local date (yyyy-mm-dd) days from today, the local time (hh:mm:ss), a time stamp "yyyy-mm-dd hh:mm:ss" and the
// same moment as ISO "yyyy-mm-ddThh:mm:ss" (one reading of the clock: date and time of one day).
std::string localDate(int daysFromToday = 0);
std::string localClock();
std::string localStamp();
std::string nowStamp();
// The calendar day (yyyy-mm-dd) so many days after the given one (before it when negative); the text as it is
// when it is no real day.
std::string dayAfter(const std::string& day, int days);

using StaffHandler = std::function<void(StaffSchool&, Account& caller, const httplib::Request&, httplib::Response&)>;

// Runs the handler for a staff session, under the school's lock.
httplib::Server::Handler staffOnly(DemoSchool& school, StaffHandler handler);
// The same, and for a parent session too: the parent handler (the staff one when none is given) runs only when
// the path's first part, when it is a number, is the id of one of the parent's children; otherwise 403.
httplib::Server::Handler staffOrParent(DemoSchool& school, StaffHandler handler, StaffHandler parentHandler = {});
// Whether the account lists the student among its children.
bool isChildOf(const Account& parent, int studentId);
// The PNG of a gate QR code.
std::string qrPngBytes();
void registerParentRoutes(httplib::Server& server, DemoSchool& school);
// What the school holds for the demo parent's children (notes, announcements, documents); part of the seed.
void seedParentDemo(StaffSchool& staff);
void seedFeeDemoStudents(StaffSchool& staff);
// The school's class-teacher rows as the demo's parents get them.
Json classTeachersForParents(const Json& rows);

// A path parameter or JSON value as an integer, or the fallback.
int toInt(const std::string& text, int fallback = 0);
int jsonInt(const Json& value, int fallback = 0);
// The largest number under `key` in the rows (JSON objects); 0 for none.
template <typename Rows>
int highestId(const Rows& rows, const char* key = "id") {
    int highest = 0;
    for (const Json& row : rows) {
        if (row.is_object()) {
            highest = std::max(highest, jsonInt(row.value(key, Json())));
        }
    }
    return highest;
}
// The next number a book read back from its file gives: its saved counter under `key`, but never one at or below
// `highest`, the largest its rows already use.
int keptCounter(const Json& saved, const char* key, int highest);
// A JSON number as a real, or the fallback.
double jsonReal(const Json& value, double fallback = 0);

// CSV text of rows (cells with a comma or a quote quoted), and the cells of one CSV line.
std::string csvRows(const std::vector<std::vector<std::string>>& rows);
std::vector<std::string> csvLine(const std::string& line);

// The records book: students, staff, parents and their links, with bulk uploads and templates.
void registerRecordsRoutes(httplib::Server& server, DemoSchool& school);
// Keeps the staff school (all but attendance, which is kept on its own) in the data folder.
void keepStaffSchool(DemoSchool& school);

// Whether the caller holds the permission (full access holds every one).
bool mayUse(const Account& caller, const std::string& permission);
// A text field of a multipart form; "" when it is missing.
std::string formField(const httplib::Request& req, const std::string& name);
// The present time in UTC as ISO-8601 with "Z".
std::string utcStamp();
// Naira with thousands separators and two decimals: "₦20,000.00".
std::string naira(double amount);

void registerBroadcastRoutes(httplib::Server& server, DemoSchool& school);
void registerQrRoutes(httplib::Server& server, DemoSchool& school);
void registerResultsRoutes(httplib::Server& server, DemoSchool& school);
void registerAssessmentRoutes(httplib::Server& server, DemoSchool& school);
// The section a class falls in (assessment_routes.cpp) and that section's profile (results_routes.cpp).
std::string assessmentSectionOf(const std::string& className);
Json& sectionProfile(StaffSchool& staff, const std::string& section);
void registerReportCardContextRoutes(httplib::Server& server, DemoSchool& school);
void registerTeachingRoutes(httplib::Server& server, DemoSchool& school);
// Lesson plans (lesson_plan_routes.cpp): whether the switch to cut the next attachment upload was set (it is
// cleared), and a reply whose connection is cut after its headers.
bool takeAttachmentDropSwitch(const DemoSchool& school);
void cutReply(httplib::Response& res);
// Clears the structured template's fields, as for a plan uploaded as a file only.
void withoutTemplateFields(Json& plan);
// Tells the reviewers (full access or "lesson_plan.supervision") other than the owner that the plan waits for
// them, and the owner that it was approved or rejected; the caller holds the lock.
void notifyLessonPlanReviewers(DemoSchool& school, const Json& plan);
void notifyLessonPlanOwner(DemoSchool& school, const Json& plan);
// The next id of those notifications; kept with the teaching book, so a restart gives no id twice.
int& lessonPlanNotificationIds();
void registerFinanceRoutes(httplib::Server& server, DemoSchool& school);
void registerAdminRoutes(httplib::Server& server, DemoSchool& school);
// Per class, from the results book: (score rows expected, entered) of the term's sheets, the students on the roll
// times the subjects; and (pending, approved) report cards.
std::map<std::string, std::pair<int, int>> scoreEntriesByClass(StaffSchool& staff, const std::string& term,
                                                               const std::string& session);
std::map<std::string, std::pair<int, int>> reportCardsByClass(StaffSchool& staff);
// The file name of last term's statement of the kind ("fees", "expenses"): "fees_statement_first_term_2025.pdf".
std::string lastTermStatementName(const std::string& kind, const char* extension);
// The share of this term's fees collected, in percent with two decimals, as the proprietor's dashboard shows it.
double termFeesCollectedPercent(StaffSchool& staff);
void registerInventoryRoutes(httplib::Server& server, DemoSchool& school);
// The school inventory of the administration book, which the proprietor's reports read (proprietor_ops_routes.cpp);
// items and each item's movements, oldest first. The caller holds the lock.
std::vector<Json>& inventoryItems();
std::map<int, std::vector<Json>>& inventoryMovements();
void registerAcademicRoutes(httplib::Server& server, DemoSchool& school);
// The permission routes (permission_routes.cpp), and the proprietor's row, which only the permission screen's
// staff list shows.
void registerPermissionRoutes(httplib::Server& server, DemoSchool& school);
// The school settings page (settings_routes.cpp): settings, logo and document uploads and deletions.
void registerSettingsRoutes(httplib::Server& server, DemoSchool& school);
Json permissionOnlyStaff();

}  // namespace zorvi::demo
