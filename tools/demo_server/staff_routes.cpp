// Staff reference data (settings, classes, rosters, subjects, class teachers), attendance and the
// communication book.

#include <algorithm>
#include <cctype>

#include "kept_books.h"
#include "staff_school.h"

namespace zorvi::demo {

namespace {

// Works on its own by-value copy, so the caller's string keeps its case. Taking each character as
// unsigned char matters: std::tolower is undefined for negative values, which a plain char can
// hold for the bytes of accented letters.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Cuts blanks from both ends and leaves those inside. An all-blank or empty text has no first kept
// character, so npos must be caught before substr. For " Art " begin is 1 and the last kept index
// 3, so 3 - 1 + 1 = 3 characters are taken.
std::string trimmed(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t\r\n");
    return begin == std::string::npos ? "" : text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

void registerReferenceRoutes(httplib::Server& server, DemoSchool& school) {
    // The first handler answers staff and the second answers parents; staffOrParent picks one by
    // the session's role, so neither has to look at the role itself.
    server.Get("/results/admin/settings/all",
               staffOrParent(
                   school,
                   [](StaffSchool& staff, Account&, auto&, auto& res) {
                       reply(res, 200, Json{{"success", true}, {"settings", staff.settings}});
                   },
                   // Parents read the school's name and terms; the gate QR codes' token stays with the staff.
                   [](StaffSchool& staff, Account&, auto&, auto& res) {
                       // This must be a copy: erasing the token from staff.settings would remove
                       // it for the whole school, and the next save would keep it that way.
                       Json settings = staff.settings;
                       settings.erase("school_token");
                       reply(res, 200, Json{{"success", true}, {"settings", settings}});
                   }));
    server.Get("/attendance/classes", staffOnly(school, [](StaffSchool& staff, Account&, auto&, auto& res) {
                   reply(res, 200, Json{{"success", true}, {"classes", staff.classes}});
               }));
    server.Get("/attendance/students",
               staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   // httplib gives an empty string for a parameter that was not sent, so a request
                   // without class_name gets an empty list rather than all students. The name has
                   // to match exactly, case included, and inactive students are left out.
                   const std::string className = req.get_param_value("class_name");
                   Json students = Json::array();
                   for (const Student& s : staff.students) {
                       if (s.className == className && s.active) {
                           students.push_back(studentJson(s));
                       }
                   }
                   reply(res, 200, Json{{"success", true}, {"students", students}});
               }));
    server.Get("/attendance/my-classes", staffOnly(school, [](StaffSchool& staff, Account& caller, auto&, auto& res) {
                   // Full access sees every assignment; a teacher only their own.
                   Json rows = Json::array();
                   for (const Json& row : staff.classTeachers) {
                       // full_access defaults to false, so an account without that key sees only
                       // the rows carrying its own staff_id. In the seeded data staff member 5
                       // gets the Primary 5 row and no other.
                       if (caller.data.value("full_access", false) || row["staff_id"] == caller.data["staff_id"]) {
                           rows.push_back(row);
                       }
                   }
                   reply(res, 200, Json{{"status", "success"}, {"class_teachers", rows}});
               }));
    server.Get("/results/admin/subjects", staffOnly(school, [](StaffSchool& staff, Account&, auto&, auto& res) {
                   reply(res, 200, Json{{"success", true}, {"subjects", staff.subjects}});
               }));
    server.Post("/results/admin/subjects",
                staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                    // Trimming comes before the empty check, so a name of blanks alone is refused
                    // with 400, and the stored name never carries outer spaces that would defeat
                    // the comparison below.
                    const std::string name = trimmed(jsonBody(req).value("subject_name", ""));
                    if (name.empty()) {
                        reply(res, 400, Json{{"success", false}, {"message", "Enter the subject's name."}});
                        return;
                    }
                    // Names are unique whatever their case: posting "mathematics" when
                    // "Mathematics" exists returns the existing subject with created false and
                    // status 200, so sending the same request twice adds only one subject.
                    for (const Json& subject : staff.subjects) {
                        if (lower(subject["subject_name"].get<std::string>()) == lower(name)) {
                            reply(res, 200, Json{{"success", true}, {"created", false}, {"subject", subject}});
                            return;
                        }
                    }
                    // Reached only for a new name, so a refused or repeated request uses up no id.
                    // The empty staff_ids array keeps the row in the same shape as the seeded and
                    // restored subjects.
                    Json subject{{"id", staff.nextSubjectId++}, {"subject_name", name}, {"staff_ids", Json::array()}};
                    staff.subjects.push_back(subject);
                    reply(res, 201, Json{{"success", true}, {"created", true}, {"subject", subject}});
                }));
}

void registerAttendanceRoutes(httplib::Server& server, DemoSchool& school) {
    // Attendance is kept under its own key, apart from the rest of the staff school.
    // restoreStaffSchool therefore carries the live records and their counter over, and the two
    // can be restored in either order without one wiping the other.
    school.keep(
        "attendance",
        [] {
            return Json{{"records", staffSchool().attendance}, {"next_id", staffSchool().nextAttendanceId}};
        },
        [](const Json& saved) {
            staffSchool().attendance = keptRows(saved, "records",
                                                {{"id", 'i'},
                                                 {"student_id", 'i'},
                                                 {"class_name", 's'},
                                                 {"attendance_date", 's'},
                                                 {"status", '*'},
                                                 {"term", '*'},
                                                 {"session", '*'}});
            // The counter only moves forward: with 40 live and 25 saved it stays at 40. A missing
            // next_id reads as null, becomes 1 and so changes nothing. Going back could give a new
            // record the id of an older one.
            staffSchool().nextAttendanceId =
                std::max(staffSchool().nextAttendanceId, jsonInt(saved.value("next_id", Json()), 1));
        });
    server.Get("/attendance/all",
               staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   // Finding the value at position 0 makes this a prefix test, so date=2025-09
                   // brings every day of that September and a full date brings one day. A
                   // parameter that is missing or empty lets every row through.
                   const auto matches = [&req](const Json& row, const char* param, const char* key) {
                       return !req.has_param(param) || req.get_param_value(param).empty() ||
                              row[key].get<std::string>().rfind(req.get_param_value(param), 0) == 0;
                   };
                   Json records = Json::array();
                   for (const Json& row : staff.attendance) {
                       // The class is compared whole, not by prefix as the other filters are, so
                       // asking for "JS1" could never bring in a class named "JS10".
                       const bool classMatches =
                           !req.has_param("class_name") || row["class_name"] == req.get_param_value("class_name");
                       if (classMatches && matches(row, "term", "term") && matches(row, "session", "session") &&
                           matches(row, "date", "attendance_date")) {
                           records.push_back(row);
                       }
                   }
                   reply(res, 200, Json{{"success", true}, {"records", records}});
               }));

    // The records of the term and session (and class) as CSV.
    server.Get(
        "/attendance/export.csv",
        staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
            // Turns one value into a CSV cell: null becomes an empty cell, and numbers and
            // booleans their JSON text. A cell is quoted only when it holds a comma, a quote or a
            // newline, and inner quotes are doubled: 5" tall becomes "5"" tall".
            const auto text = [](const Json& value) {
                std::string cell = value.is_string() ? value.get<std::string>() : value.is_null() ? "" : value.dump();
                if (cell.find_first_of(",\"\n") == std::string::npos) {
                    return cell;
                }
                std::string quoted = "\"";
                for (const char c : cell) {
                    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
                }
                return quoted + "\"";
            };
            // The column order here has to match the order in which the loop below joins the
            // cells; nothing else ties the two together.
            std::string csv = "student_name,class_name,attendance_date,status,check_in_time,check_out_time\n";
            for (const Json& row : staff.attendance) {
                // Unlike the filter of /attendance/all, this one needs the whole value to match;
                // an empty parameter still means no filter. Reading with a null default lets a row
                // without the key fail the comparison instead of raising an error.
                const auto wanted = [&](const char* param, const char* key) {
                    return req.get_param_value(param).empty() || row.value(key, Json()) == req.get_param_value(param);
                };
                if (wanted("class_name", "class_name") && wanted("term", "term") && wanted("session", "session")) {
                    // The null defaults give an empty cell where a row lacks the key. Restoring
                    // attendance does not ask for student_name or the two times, so the export
                    // must not count on them.
                    csv += text(row.value("student_name", Json())) + "," + text(row.value("class_name", Json())) + "," +
                           text(row.value("attendance_date", Json())) + "," + text(row.value("status", Json())) + "," +
                           text(row.value("check_in_time", Json())) + "," + text(row.value("check_out_time", Json())) +
                           "\n";
                }
            }
            res.set_content(csv, "text/csv");
        }));

    // The outbox's batch of one class and date: later marks of a student replace earlier ones.
    server.Post("/attendance/mark",
                staffOnly(school, [](StaffSchool& staff, Account& caller, const httplib::Request& req, auto& res) {
                    const Json body = jsonBody(req);
                    const std::string date = body.value("date", "");
                    // contains has to come before body["records"]: body is const, and indexing a
                    // const JSON object by a key it lacks is undefined. Nothing is stored until
                    // this check has passed.
                    if (date.empty() || !body.contains("records") || !body["records"].is_array()) {
                        reply(res, 400, Json{{"success", false}, {"message", "A date and records are required."}});
                        return;
                    }
                    int saved = 0;
                    for (const Json& mark : body["records"]) {
                        // A mark for an unknown student is skipped and the rest of the batch still
                        // goes through. The saved count in the reply can thus be lower than the
                        // number of marks sent.
                        const Student* s = findStudent(staff, jsonInt(mark.value("student_id", Json())));
                        if (!s) {
                            continue;
                        }
                        // A student has one row per date, and this search is what keeps it so. The
                        // pointer is found afresh for each mark, because a push_back for an
                        // earlier mark may have moved the rows in memory.
                        Json* existing = nullptr;
                        for (Json& row : staff.attendance) {
                            if (row["student_id"] == s->id && row["attendance_date"] == date) {
                                existing = &row;
                            }
                        }
                        if (!existing) {
                            // Name, class, term and session are copied in when the row is first
                            // made. A later mark changes only the status, the check-in time and
                            // who took it, so the row keeps the term it was created in and any
                            // check-out time.
                            staff.attendance.push_back(Json{{"id", staff.nextAttendanceId++},
                                                            {"student_id", s->id},
                                                            {"student_name", s->name},
                                                            {"class_name", s->className},
                                                            {"attendance_date", date},
                                                            {"check_out_time", nullptr},
                                                            {"term", staff.settings["current_term"]},
                                                            {"session", staff.settings["current_session"]}});
                            // Taken after the push_back, since adding a row can reallocate the
                            // array. New and existing rows then share the assignments below.
                            existing = &staff.attendance.back();
                        }
                        (*existing)["status"] = mark.value("status", "Present");
                        (*existing)["check_in_time"] = mark.value("check_in_time", Json());
                        (*existing)["checked_in_by"] = caller.userId();
                        (*existing)["checked_in_by_name"] = caller.data.value("display_name", "");
                        ++saved;
                    }
                    reply(res, 200, Json{{"success", true}, {"message", "Attendance saved."}, {"saved", saved}});
                }));

    // The pattern lets only digits through to toInt, which gives its fallback for a number too
    // large for an int; that normally ends in the 404 below.
    server.Put(R"(/attendance/update/(\d+))",
               staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   const int id = toInt(req.matches[1].str());
                   const Json body = jsonBody(req);
                   for (Json& row : staff.attendance) {
                       if (row["id"] == id) {
                           // Only these three fields can be changed, and only those present in the
                           // body. A key sent as null counts as present, so it clears the time,
                           // while a key left out keeps the old value.
                           for (const char* key : {"status", "check_in_time", "check_out_time"}) {
                               if (body.contains(key)) {
                                   row[key] = body[key];
                               }
                           }
                           reply(res, 200, Json{{"status", "success"}, {"message", "Attendance updated."}});
                           return;
                       }
                   }
                   reply(res, 404, Json{{"success", false}, {"message", "Attendance record not found."}});
               }));

    server.Post(
        "/attendance/manual-checkout",
        staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
            const Json body = jsonBody(req);
            // On a null result studentOfBody has already written the 404, so the handler must
            // return without replying again.
            const Student* s = studentOfBody(staff, body, res);
            if (!s) {
                return;
            }
            const std::string today = localDate();
            for (Json& row : staff.attendance) {
                // Needs a row of today that is not "Absent"; otherwise the loop runs out and the
                // 400 below is sent. A student already checked out still matches, so a second
                // checkout overwrites the first time.
                if (row["student_id"] == s->id && row["attendance_date"] == today && row["status"] != "Absent") {
                    row["check_out_time"] = body.value("check_out_time", localClock());
                    // This only chooses the wording of the reply. A student without a linked
                    // parent (parentId 0) always gets "No notification was sent.", even when the
                    // body asks for one.
                    const bool notify = body.value("send_notification", false) && s->parentId != 0;
                    reply(
                        res, 200,
                        Json{{"success", true},
                             {"message", s->name + " checked out."},
                             {"notification_note", notify ? "The parent was notified." : "No notification was sent."}});
                    return;
                }
            }
            reply(res, 400, Json{{"success", false}, {"message", s->name + " has not been checked in today."}});
        }));
}

void registerCommunicationRoutes(httplib::Server& server, DemoSchool& school) {
    // With a single handler given, parents and staff share it. staffOrParent compares the captured
    // id with the parent's own children before the handler runs, so no check is needed here.
    server.Get(R"(/admin/communication/(\d+))",
               staffOrParent(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   const int studentId = toInt(req.matches[1].str());
                   Json notes = Json::array();
                   for (const Json& note : staff.communications) {
                       if (note["student_id"] == studentId) {
                           notes.push_back(note);
                       }
                   }
                   // Newest first. Comparing the stamps as text works because seeded notes and
                   // nowStamp() share one layout, year first and zero-padded. Only the copied list
                   // is sorted; staff.communications stays in the order of saving.
                   std::sort(notes.begin(), notes.end(),
                             [](const Json& a, const Json& b) { return a["created_at"] > b["created_at"]; });
                   reply(res, 200, Json{{"success", true}, {"communications", notes}});
               }));

    // A note from the outbox; a replay with the same client_request_id is applied once.
    server.Post("/admin/communication/",
                staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                    const Json body = jsonBody(req);
                    // The student is looked up before the request id is recorded. The other way
                    // round, a note refused with 404 would use up its id, and a corrected resend
                    // would be answered as already saved.
                    const Student* s = studentOfBody(staff, body, res);
                    if (!s) {
                        return;
                    }
                    const std::string requestId = body.value("client_request_id", "");
                    // insert reports false in second when the id is already there. Notes without
                    // an id skip the test and are saved each time. The set is part of the kept
                    // staff school, so a replay is still recognised after a restore.
                    if (!requestId.empty() && !staff.seenRequestIds.insert(requestId).second) {
                        reply(res, 200, Json{{"success", true}, {"message", "Note already saved."}});
                        return;
                    }
                    // An assignment or comment left out of the body is stored as null, the same
                    // form the seeded notes use for a missing half.
                    staff.communications.push_back(Json{{"id", staff.nextCommunicationId++},
                                                        {"student_id", s->id},
                                                        {"student_name", s->name},
                                                        {"class_name", s->className},
                                                        {"teacher_name", body.value("teacher_name", "Teacher")},
                                                        {"assignment", body.value("assignment", Json())},
                                                        {"teacher_comment", body.value("teacher_comment", Json())},
                                                        {"created_at", nowStamp()}});
                    reply(res, 200, Json{{"success", true}, {"message", "Note saved."}});
                }));
}

}  // namespace

// httplib tries handlers in the order they were registered and runs the first whose pattern
// matches, so a broad pattern added early in this list would hide a narrower one added later.
void registerStaffRoutes(httplib::Server& server, DemoSchool& school) {
    keepStaffSchool(school);
    registerReferenceRoutes(server, school);
    registerAttendanceRoutes(server, school);
    registerCommunicationRoutes(server, school);
    registerBroadcastRoutes(server, school);
    registerQrRoutes(server, school);
    registerResultsRoutes(server, school);
    registerAssessmentRoutes(server, school);
    registerReportCardContextRoutes(server, school);
    registerTeachingRoutes(server, school);
    registerFinanceRoutes(server, school);
    registerAdminRoutes(server, school);
    registerAcademicRoutes(server, school);
    registerParentRoutes(server, school);
    registerRecordsRoutes(server, school);
    registerSettingsRoutes(server, school);
}

}  // namespace zorvi::demo
