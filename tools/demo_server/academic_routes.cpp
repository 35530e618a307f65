// Academic settings: class-teacher assignments, the teacher of each subject, lesson-plan supervisors and the
// active staff that fill the pickers. Class teachers and subjects are the school's own lists (StaffSchool), so
// a change shows in the teacher's classes and subjects too.

#include <algorithm>

#include "kept_books.h"
#include "school_calendar.h"
#include "staff_school.h"

namespace zorvi::demo {

namespace {

// code and department may be empty but no field is null: the handlers read *m.department and build
// strings from name without a test.
struct Member {
    int id;
    const char* code;
    const char* name;
    const char* department;
    const char* phone;
};

// The ids have gaps (there is no 3 or 4), so a row is found by its id and not by its position. The
// table is constant, which keeps the pointers handed out by member() valid for the whole run.
const std::vector<Member> kStaff = {
    {1, "ST-001", "Adaeze Okafor", "Administration", "08030000001"},
    {2, "ST-014", "Musa Bello", "Sciences", "08030000002"},
    {5, "ST-022", "Kemi Alade", "Primary", "08030000005"},
    {6, "ST-027", "Chinedu Okeke", "Mathematics", "08031230006"},
    {7, "ST-030", "Ibrahim Yusuf", "", "08031230007"},
    {8, "", "Grace Okon", "Languages", "08031230008"},
    {9, "ST-041", "Funmi Adebayo", "Humanities", "08031230009"},
};

const Member* member(int id) {
    const auto found = std::find_if(kStaff.begin(), kStaff.end(), [id](const Member& m) { return m.id == id; });
    return found == kStaff.end() ? nullptr : &*found;
}

struct AcademicBook {
    Json supervisors = Json::array();  // rows of teacher and supervisor
    int nextClassTeacherId = 1;
    int nextSupervisionId = 1;
};

// Takes the next id from the book it is given, so each call uses up a number; call it only once a
// request has passed its checks.
Json supervision(AcademicBook& book, const Member& teacher, const Member& supervisor, const std::string& since) {
    return Json{{"id", book.nextSupervisionId++}, {"teacher_id", teacher.id},           {"teacher_name", teacher.name},
                {"supervisor_id", supervisor.id}, {"supervisor_name", supervisor.name}, {"created_at", since}};
}

AcademicBook& academicBook() {
    // Filled once, at the first call. The seeding must not call academicBook() itself, as the
    // static is still being made, so it works on seeded and returns that with ids 1 to 3 used and
    // nextSupervisionId at 4.
    static AcademicBook book = [] {
        AcademicBook seeded;
        const SchoolCalendar& calendar = schoolCalendar();
        const std::string lastTerm = dayAfter(calendar.previous.resumption, 1);
        // member() is dereferenced without a test here, so the ids used in these rows have to stay
        // in kStaff.
        seeded.supervisors.push_back(supervision(seeded, *member(2), *member(1), lastTerm + "T09:00:00"));
        seeded.supervisors.push_back(supervision(seeded, *member(5), *member(9), lastTerm + "T09:05:00"));
        seeded.supervisors.push_back(supervision(seeded, *member(6), *member(2), calendar.termDay(2) + "T11:20:00"));
        return seeded;
    }();
    return book;
}

// The school's class-teacher rows with the details this page lists; rows seeded elsewhere get an id here.
Json& classTeacherRows(StaffSchool& staff) {
    AcademicBook& book = academicBook();
    // Runs on the school's own list and hands it back by reference, so whatever a handler changes
    // is seen wherever that list is used. The class-teacher handlers go through here before they
    // touch a row, which makes sure each row has the id that byId looks for.
    for (Json& row : staff.classTeachers) {
        if (!row.contains("id")) {
            row["id"] = book.nextClassTeacherId++;
            row["created_at"] = schoolCalendar().previous.resumption + "T08:00:00";
        }
        // Looked up afresh on each call, so a row whose staff_id has just been changed gets the
        // new teacher's phone and department the next time it is listed. Someone not in kStaff
        // gets empty strings.
        const Member* m = member(jsonInt(row["staff_id"]));
        row["phone_number"] = m ? m->phone : "";
        row["department"] = m ? m->department : "";
    }
    return staff.classTeachers;
}

// True means the 403 has already been written, so the caller has to leave without replying again;
// false leaves res untouched.
bool refused(const Account& caller, const char* permission, httplib::Response& res) {
    if (mayUse(caller, permission)) {
        return false;
    }
    reply(res, 403, Json{{"success", false}, {"error", "Permission denied"}});
    return true;
}

void failure(httplib::Response& res, int status, const std::string& error) {
    reply(res, status, Json{{"success", false}, {"error", error}});
}

void registerClassTeacherRoutes(httplib::Server& server, DemoSchool& school) {
    server.Get(
        "/admin/class-teachers/",
        staffOrParent(
            school,
            [](StaffSchool& staff, Account& caller, auto&, auto& res) {
                if (!refused(caller, "class_teacher.assignments", res)) {
                    reply(res, 200, Json{{"success", true}, {"class_teachers", classTeacherRows(staff)}});
                }
            },
            // Parents see who teaches each class.
            [](StaffSchool& staff, Account&, auto&, auto& res) {
                reply(res, 200,
                      Json{{"success", true}, {"class_teachers", classTeachersForParents(classTeacherRows(staff))}});
            }));
    server.Post(
        "/admin/class-teachers/",
        staffOnly(school, [](StaffSchool& staff, Account& caller, const httplib::Request& req, auto& res) {
            if (refused(caller, "class_teacher.assignments", res)) {
                return;
            }
            const Json body = jsonBody(req);
            const std::string className = body.value("class_name", "");
            const Member* teacher = member(jsonInt(body.value("staff_id", Json())));
            Json& rows = classTeacherRows(staff);
            if (className.empty() || !teacher) {
                failure(res, 400, "Choose a class and a teacher.");
                return;
            }
            // A new row needs a class without a teacher and a teacher without a class, so either
            // match is a conflict. All rows are checked before anything is added, and the class
            // name has to match exactly, case included.
            for (const Json& row : rows) {
                if (row["class_name"] == className) {
                    failure(res, 409, className + " already has a class teacher.");
                    return;
                }
                if (jsonInt(row["staff_id"]) == teacher->id) {
                    failure(res, 409, std::string(teacher->name) + " is already a class teacher.");
                    return;
                }
            }
            // Phone and department are left out, as classTeacherRows adds them at the next
            // request; the id is set here, so that function leaves it and created_at alone.
            rows.push_back(Json{{"id", academicBook().nextClassTeacherId++},
                                {"class_name", className},
                                {"staff_id", teacher->id},
                                {"full_name", teacher->name},
                                {"created_at", localStamp()}});
            reply(res, 201,
                  Json{{"success", true},
                       {"message", std::string(teacher->name) + " is now the class teacher of " + className + "."}});
        }));
    // Gives rows.end() when no row has the id, so the result is tested before use, and it is good
    // only until rows changes. The lambda is captured by value below because the handlers outlive
    // this function.
    const auto byId = [](Json& rows, const httplib::Request& req) {
        const int id = toInt(req.matches[1]);
        return std::find_if(rows.begin(), rows.end(), [id](const Json& row) { return jsonInt(row["id"]) == id; });
    };
    server.Put(R"(/admin/class-teachers/(\d+))",
               staffOnly(school, [byId](StaffSchool& staff, Account& caller, const httplib::Request& req, auto& res) {
                   if (refused(caller, "class_teacher.assignments", res)) {
                       return;
                   }
                   Json& rows = classTeacherRows(staff);
                   const auto row = byId(rows, req);
                   if (row == rows.end()) {
                       failure(res, 404, "Assignment not found.");
                       return;
                   }
                   const Json body = jsonBody(req);
                   // Each field is changed only if the body has it. The teacher is looked up
                   // before anything is written, so an unknown one leaves the row as it was,
                   // class_name included.
                   if (body.contains("staff_id")) {
                       const Member* teacher = member(jsonInt(body["staff_id"]));
                       if (!teacher) {
                           failure(res, 400, "Unknown staff member.");
                           return;
                       }
                       (*row)["staff_id"] = teacher->id;
                       (*row)["full_name"] = teacher->name;
                   }
                   if (body.contains("class_name")) {
                       (*row)["class_name"] = body["class_name"];
                   }
                   reply(res, 200, Json{{"success", true}});
               }));
    server.Delete(R"(/admin/class-teachers/(\d+))", staffOnly(school, [byId](StaffSchool& staff, Account& caller,
                                                                             const httplib::Request& req, auto& res) {
                      if (refused(caller, "class_teacher.assignments", res)) {
                          return;
                      }
                      Json& rows = classTeacherRows(staff);
                      const auto row = byId(rows, req);
                      if (row == rows.end()) {
                          failure(res, 404, "Assignment not found.");
                          return;
                      }
                      rows.erase(row);
                      reply(res, 200, Json{{"success", true}, {"message", "Class teacher removed."}});
                  }));
    server.Get("/admin/staff/assignment/active-staff", staffOnly(school, [](StaffSchool&, Account&, auto&, auto& res) {
                   Json data = Json::array();
                   // Here staff_id is the staff code, such as ST-014, and id is the number. The
                   // routes that assign teachers look up that number under the name staff_id, so a
                   // picker has to send id back. An empty department goes out as null here, not as
                   // the empty string of classTeacherRows.
                   for (const Member& m : kStaff) {
                       data.push_back(Json{{"id", m.id},
                                           {"full_name", m.name},
                                           {"staff_id", m.code},
                                           {"department", *m.department ? Json(m.department) : Json(nullptr)},
                                           {"phone_number", m.phone}});
                   }
                   reply(res, 200, Json{{"status", "success"}, {"data", data}});
               }));
}

void registerSubjectTeacherRoutes(httplib::Server& server, DemoSchool& school) {
    server.Get("/results/admin/subject-teachers",
               staffOnly(school, [](StaffSchool& staff, Account& caller, auto&, auto& res) {
                   if (refused(caller, "result.edit", res)) {
                       return;
                   }
                   // One row per teacher of a subject; a subject without one has a row of its own.
                   Json rows = Json::array();
                   // A subject with two teachers gives two rows with the same id and subject_name,
                   // differing in the teacher's fields; one with an empty staff_ids gives the bare
                   // base row, as the loop over ids then adds nothing.
                   for (const Json& subject : staff.subjects) {
                       const Json base{{"id", subject["id"]}, {"subject_name", subject["subject_name"]}};
                       const Json& ids = subject["staff_ids"];
                       if (ids.empty()) {
                           rows.push_back(base);
                       }
                       for (const Json& id : ids) {
                           Json row = base;
                           const Member* m = member(jsonInt(id));
                           row["staff_id"] = jsonInt(id);
                           // An id that is not in kStaff still gets its row, with this general
                           // name and empty code and department, so the assignment stays visible.
                           row["full_name"] = m ? m->name : "Former staff";
                           row["staff_code"] = m ? m->code : "";
                           row["department"] = m ? m->department : "";
                           rows.push_back(row);
                       }
                   }
                   reply(res, 200, Json{{"success", true}, {"subjects", rows}});
               }));
    // Returns a pointer into the school's list, so the handlers change the subject itself, or null
    // if no subject has the id. The return type is spelled out because &subject and nullptr would
    // not agree on one.
    const auto subjectOf = [](StaffSchool& staff, const httplib::Request& req) -> Json* {
        const int id = toInt(req.matches[1]);
        for (Json& subject : staff.subjects) {
            if (jsonInt(subject["id"]) == id) {
                return &subject;
            }
        }
        return nullptr;
    };
    server.Put(
        R"(/results/admin/subjects/(\d+)/teacher)",
        staffOnly(school, [subjectOf](StaffSchool& staff, Account& caller, const httplib::Request& req, auto& res) {
            if (refused(caller, "result.edit", res)) {
                return;
            }
            Json* subject = subjectOf(staff, req);
            const Member* teacher = member(jsonInt(jsonBody(req).value("staff_id", Json())));
            // Both look-ups are made before either is judged, and a missing subject is named
            // first: with both unknown the answer is "Subject not found."
            if (!subject || !teacher) {
                failure(res, 404, subject ? "Unknown staff member." : "Subject not found.");
                return;
            }
            // The teacher named becomes the subject's teacher.
            (*subject)["staff_ids"] = Json::array({teacher->id});
            reply(res, 200,
                  Json{{"success", true},
                       {"message", std::string(teacher->name) + " now teaches " +
                                       (*subject)["subject_name"].get<std::string>() + "."}});
        }));
    server.Delete(
        R"(/results/admin/subjects/(\d+)/teacher)",
        staffOnly(school, [subjectOf](StaffSchool& staff, Account& caller, const httplib::Request& req, auto& res) {
            if (refused(caller, "result.edit", res)) {
                return;
            }
            Json* subject = subjectOf(staff, req);
            // Only the subject has to exist; clearing one that has no teacher succeeds as well and
            // changes nothing.
            if (!subject) {
                failure(res, 404, "Subject not found.");
                return;
            }
            (*subject)["staff_ids"] = Json::array();
            reply(res, 200, Json{{"success", true}});
        }));
}

void registerSupervisorRoutes(httplib::Server& server, DemoSchool& school) {
    server.Get("/admin/lesson-plans/assignments",
               staffOnly(school, [](StaffSchool&, Account& caller, auto&, auto& res) {
                   if (!refused(caller, "lesson_plan.supervision", res)) {
                       reply(res, 200, Json{{"success", true}, {"assignments", academicBook().supervisors}});
                   }
               }));
    server.Post(
        "/admin/lesson-plans/assign-supervisor",
        staffOnly(school, [](StaffSchool&, Account& caller, const httplib::Request& req, auto& res) {
            if (refused(caller, "lesson_plan.supervision", res)) {
                return;
            }
            const Json body = jsonBody(req);
            const Member* teacher = member(jsonInt(body.value("teacher_id", Json())));
            const Member* supervisor = member(jsonInt(body.value("supervisor_id", Json())));
            // member() hands out pointers into the one table, so equal pointers mean the same
            // person, and nobody can be put down as their own supervisor.
            if (!teacher || !supervisor || teacher == supervisor) {
                failure(res, 400, "Choose a teacher and a different supervisor.");
                return;
            }
            AcademicBook& book = academicBook();
            // Only the same pair is refused. A teacher may have several supervisors and may also
            // supervise someone else, as member 2 does in the seeded rows: supervised by 1,
            // supervising 6.
            for (const Json& row : book.supervisors) {
                if (jsonInt(row["teacher_id"]) == teacher->id && jsonInt(row["supervisor_id"]) == supervisor->id) {
                    failure(res, 409, std::string(supervisor->name) + " already supervises " + teacher->name + ".");
                    return;
                }
            }
            book.supervisors.push_back(supervision(book, *teacher, *supervisor, localStamp()));
            reply(res, 201,
                  Json{{"success", true},
                       {"message", std::string(supervisor->name) + " now supervises " + teacher->name + "."}});
        }));
    server.Delete("/admin/lesson-plans/assign-supervisor",
                  staffOnly(school, [](StaffSchool&, Account& caller, const httplib::Request& req, auto& res) {
                      if (refused(caller, "lesson_plan.supervision", res)) {
                          return;
                      }
                      // The teacher comes from the query string, not the body. The fallback of -1
                      // is no id in kStaff, so it leads to the 404 below.
                      const int teacherId = toInt(req.get_param_value("teacher_id"), -1);
                      Json& rows = academicBook().supervisors;
                      Json kept = Json::array();
                      // Keeps the rows of all other teachers, so every supervisor of this one goes
                      // at once. If as many rows are kept as there were, nothing matched.
                      for (const Json& row : rows) {
                          if (jsonInt(row["teacher_id"]) != teacherId) {
                              kept.push_back(row);
                          }
                      }
                      if (kept.size() == rows.size()) {
                          failure(res, 404, "This teacher has no supervisor.");
                          return;
                      }
                      rows = kept;
                      reply(res, 200, Json{{"success", true}, {"message", "Supervisors removed."}});
                  }));
}

}  // namespace

void registerAcademicRoutes(httplib::Server& server, DemoSchool& school) {
    // The supervisors and the numbers of new rows outlive a restart; class teachers are kept with the staff school.
    school.keep(
        "academic",
        [] {
            const AcademicBook& book = academicBook();
            return Json{{"supervisors", book.supervisors},
                        {"next_class_teacher_id", book.nextClassTeacherId},
                        {"next_supervision_id", book.nextSupervisionId}};
        },
        [](const Json& saved) {
            const Json& supervisors =
                keptRows(saved, "supervisors", {{"id", 'i'}, {"teacher_id", 'i'}, {"supervisor_id", 'i'}});
            AcademicBook& book = academicBook();
            book.supervisors = supervisors;
            // Numbers are never given twice, whatever the kept counters say.
            book.nextSupervisionId = keptCounter(saved, "next_supervision_id", highestId(book.supervisors));
            // These ids belong to rows held by the staff school, so the highest is taken from its
            // list as it stands at this moment.
            book.nextClassTeacherId =
                keptCounter(saved, "next_class_teacher_id", highestId(staffSchool().classTeachers));
        });
    registerClassTeacherRoutes(server, school);
    registerSubjectTeacherRoutes(server, school);
    registerSupervisorRoutes(server, school);
}

}  // namespace zorvi::demo
