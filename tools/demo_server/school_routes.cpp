/*
 * Answers the app's request for the school's contact phone number, holding the school's mutex
 * while it reads and replies.
 */
#include "demo_server.h"

namespace zorvi::demo {

void registerSchoolRoutes(httplib::Server& server, DemoSchool& school) {
    server.Get("/app/school-contact", [&school](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        reply(res, 200, Json{{"success", true}, {"school_phone", school.schoolPhone}});
    });
}

}  // namespace zorvi::demo
