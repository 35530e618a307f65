// The attendance context of a report card: the class size and the days the school opened and the student was
// present this term. The demo has only a few days of attendance, so the term's opened days are a fixed count
// and the recorded absences are taken from it.

#include "staff_school.h"

namespace zorvi::demo {

namespace {

constexpr int kDaysOpened = 62;

}  // namespace

void registerReportCardContextRoutes(httplib::Server& server, DemoSchool& school) {
    server.Get(R"(/results/report-card/context/(\d+))",
               staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   const Student* student = findStudent(staff, toInt(req.matches[1].str()));
                   if (!student) {
                       reply(res, 404, Json{{"success", false}, {"message", "Student not found."}});
                       return;
                   }
                   int inClass = 0;
                   for (const Student& s : staff.students) {
                       inClass += s.className == student->className ? 1 : 0;
                   }
                   int absences = 0;
                   for (const Json& row : staff.attendance) {
                       if (jsonInt(row.value("student_id", Json())) == student->id &&
                           row.value("status", std::string()) == "absent") {
                           ++absences;
                       }
                   }
                   reply(res, 200,
                         Json{{"success", true},
                              {"data",
                               {{"student_id", student->id},
                                {"number_in_class", inClass},
                                {"times_school_opened", kDaysOpened},
                                {"times_present", kDaysOpened - absences}}}});
               }));
}

}  // namespace zorvi::demo
