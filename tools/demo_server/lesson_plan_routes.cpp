// Lesson plans: the switch that lets a person try a partial save. While the file "drop_next_attachment" is in
// the data folder, the next extra attachment upload is stored and then its connection is cut before the reply
// is complete (the file is removed), so the app sees a lost connection after the file arrived.
//   touch build/demo/demo_data/drop_next_attachment

#include <filesystem>

#include "staff_school.h"

namespace zorvi::demo {

bool takeAttachmentDropSwitch(const DemoSchool& school) {
    if (school.dataFolder.empty()) {
        return false;
    }
    std::error_code error;
    return std::filesystem::remove(std::filesystem::path(school.dataFolder) / "drop_next_attachment", error);
}

int& lessonPlanNotificationIds() {
    static int next = 810000;
    return next;
}

void cutReply(httplib::Response& res) {
    // The status line and headers go out, then the body stops: the client never gets a whole reply. A body already
    // set would be sent in its place, whole.
    res.body.clear();
    res.headers.erase("Content-Type");
    res.set_content_provider(64, "application/json",
                             [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
}

void withoutTemplateFields(Json& plan) {
    plan.update(Json{{"objective_cognitive", ""}, {"lesson_steps", Json::array()}, {"evaluation", ""}});
}

namespace {

Json planNotification(const std::string& title, const std::string& body, const std::string& route) {
    return Json{{"id", lessonPlanNotificationIds()++},
                {"title", title},
                {"body", body},
                {"category", "lesson_plan"},
                {"route", route},
                {"created_at", utcStamp()},
                {"is_read", false},
                {"payload", Json::object()}};
}

std::string planLine(const Json& plan) {
    return plan.value("class_name", "") + " " + plan.value("subject", "") + ", week " +
           std::to_string(plan.value("week", 0));
}

}  // namespace

void notifyLessonPlanReviewers(DemoSchool& school, const Json& plan) {
    const int owner = plan.value("staff_id", 0);
    const std::string route = "/staff/home?tab=lesson_plans&plan=" + std::to_string(plan.value("id", 0)) + "&review=1";
    for (const Account& account : school.accounts) {
        if (account.data.value("shell", "") != "staff" || account.data.value("staff_id", 0) == owner ||
            !mayUse(account, "lesson_plan.supervision")) {
            continue;
        }
        deliverNotification(school, account, "staff",
                            planNotification("Lesson plan to review",
                                             plan.value("teacher_name", "A teacher") + " submitted a lesson plan for " +
                                                 planLine(plan) + ".",
                                             route));
    }
}

void notifyLessonPlanOwner(DemoSchool& school, const Json& plan) {
    const bool approved = plan.value("status", "") == "approved";
    const std::string route = "/staff/home?tab=lesson_plans&plan=" + std::to_string(plan.value("id", 0));
    for (const Account& account : school.accounts) {
        if (account.data.value("shell", "") == "staff" &&
            account.data.value("staff_id", -1) == plan.value("staff_id", 0)) {
            deliverNotification(
                school, account, "staff",
                planNotification(approved ? "Lesson plan approved" : "Lesson plan returned",
                                 "Your " + planLine(plan) + (approved ? " plan was approved." : " plan needs changes."),
                                 route));
        }
    }
}

}  // namespace zorvi::demo
