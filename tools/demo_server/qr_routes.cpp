// Gate QR codes: statistics, generation and delivery to parents, the failed-delivery queue, one student's
// code and its image.

#include <algorithm>

#include "staff_school.h"

namespace zorvi::demo {

namespace {

// The image every code is served as: a QR-like pattern, 232 pixels square.
const unsigned char kQrPng[] = {
#include "demo_qr_png.inc"
};

// Delivers a student's code to the parent, or queues the failure; true when it was sent.
bool deliver(StaffSchool& staff, const Student& s) {
    // Both outcomes below are written through this reference into the stored code, so nothing has
    // to be put back afterwards.
    Json& code = staff.qrCodes[s.id];
    // A parentId of 0 stands for no linked parent and is the one thing that makes a delivery fail
    // here. With any other value the function returns true.
    if (s.parentId != 0) {
        code["sent_at"] = localStamp();
        code["sent_status"] = "sent";
        // Wipes the reason of an earlier failure, so a code that failed once and then went out
        // does not show both. Its retry_count stays as it was.
        code["failed_status"] = nullptr;
        // The student's queue rows are flagged, not removed. The failed listing, the statistics
        // and the retry route all skip rows with this flag, so setting it takes the row out of the
        // queue.
        for (Json& row : staff.failedDeliveries) {
            if (row["student_id"] == s.id) {
                row["resolved"] = true;
            }
        }
        return true;
    }
    code["sent_status"] = "failed";
    code["failed_status"] = "No parent linked";
    // The failure itself is counted: a fresh code starts at 0 and reads 1 after its first failed
    // delivery.
    code["retry_count"] = jsonInt(code["retry_count"]) + 1;
    // A student's open row is reused, so repeated failures raise its count instead of filling the
    // queue with copies. A resolved row does not match, which means a failure after the queue was
    // cleared opens a new one.
    for (Json& row : staff.failedDeliveries) {
        if (row["student_id"] == s.id && !row["resolved"].get<bool>()) {
            row["retry_count"] = jsonInt(row["retry_count"]) + 1;
            row["last_retry_at"] = localStamp();
            return false;
        }
    }
    staff.failedDeliveries.push_back(failedDeliveryRow(staff, s, "No parent linked to this student", localStamp(), 0));
    return false;
}

// Works everything out afresh from the stored codes, queue and students on each call, so there are
// no running totals to keep in step when a route changes a code.
Json statistics(const StaffSchool& staff) {
    int sent = 0;
    int failed = 0;
    for (const auto& [id, code] : staff.qrCodes) {
        // The comparison gives true or false, which adds 1 or 0.
        sent += code["sent_status"] == "sent";
        failed += code["sent_status"] == "failed";
    }
    // Counts open queue rows, not codes, so it can differ from failed_count: after clear-failed it
    // drops to 0 while the codes keep their "failed" status.
    const auto queued = std::count_if(staff.failedDeliveries.begin(), staff.failedDeliveries.end(),
                                      [](const Json& row) { return !row["resolved"].get<bool>(); });
    Json breakdown = Json::array();
    // One row per known class, in the order of staff.classes and even when the class is empty. A
    // student whose class is not in that list appears in no row.
    for (const std::string& className : staff.classes) {
        int total = 0;
        int withCode = 0;
        for (const Student& s : staff.students) {
            if (s.className == className) {
                ++total;
                // Having a code is enough here, whether or not it was delivered.
                withCode += staff.qrCodes.count(s.id) > 0;
            }
        }
        breakdown.push_back(Json{{"class_name", className}, {"total_students", total}, {"has_qr", withCode}});
    }
    // Pending is derived from this as what is neither sent nor failed: 10 codes with 6 sent and 3
    // failed leave 1 pending.
    const int generated = static_cast<int>(staff.qrCodes.size());
    return Json{{"success", true},
                {"statistics",
                 {{"total_generated", generated},
                  {"sent_count", sent},
                  {"pending_count", generated - sent - failed},
                  {"failed_count", failed},
                  {"pending_failed_deliveries", queued}}},
                {"class_breakdown", breakdown}};
}

// A missing list, a value that is not an array and an empty array all give an empty result. The
// generate route takes that as a request to choose the students itself, while the resend route
// then has nothing to do. Order and repeated ids are kept.
std::vector<int> idsOf(const Json& body) {
    std::vector<int> ids;
    if (body.contains("student_ids") && body["student_ids"].is_array()) {
        for (const Json& id : body["student_ids"]) {
            ids.push_back(jsonInt(id, -1));
        }
    }
    return ids;
}

}  // namespace

std::string qrPngBytes() {
    // The length is passed explicitly because PNG data contains zero bytes, and a string built
    // from the pointer alone would end at the first of them.
    return std::string(reinterpret_cast<const char*>(kQrPng), sizeof kQrPng);
}

void registerQrRoutes(httplib::Server& server, DemoSchool& school) {
    server.Get("/admin/qr/status",
               staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, httplib::Response& res) {
                   // One path serves two answers: the school-wide statistics without the
                   // parameter, a single student's code with it.
                   if (!req.has_param("student_id")) {
                       reply(res, 200, statistics(staff));
                       return;
                   }
                   const int id = toInt(req.get_param_value("student_id"), -1);
                   const auto code = staff.qrCodes.find(id);
                   if (code == staff.qrCodes.end()) {
                       reply(res, 404,
                             Json{{"success", false},
                                  {"message", "No QR code found for student " + std::to_string(id) + "."}});
                       return;
                   }
                   reply(res, 200, Json{{"success", true}, {"data", code->second}});
               }));

    server.Get("/admin/qr/failed", staffOnly(school, [](StaffSchool& staff, Account&, auto&, httplib::Response& res) {
                   Json rows = Json::array();
                   for (const Json& row : staff.failedDeliveries) {
                       if (!row["resolved"].get<bool>()) {
                           // Works on a copy, so that dropping the internal flag from the answer
                           // leaves the stored row with it; the other loops read "resolved"
                           // without checking that it is there.
                           Json shown = row;
                           shown.erase("resolved");
                           rows.push_back(shown);
                       }
                   }
                   reply(res, 200, Json{{"success", true}, {"data", rows}});
               }));

    // Codes for the listed students, or for every student without one (and, with resend_failed, those
    // whose delivery failed).
    server.Post(
        "/admin/qr/generate",
        staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, httplib::Response& res) {
            const Json body = jsonBody(req);
            std::vector<int> ids = idsOf(body);
            // Matters only when no ids are listed, since listed students are delivered to again
            // whatever their status.
            const bool resendFailed = body.value("resend_failed", false);
            // Say student 1 was sent, 2 failed and 3 has no code. A plain request picks 3, and one
            // with resend_failed picks 2 and 3.
            if (ids.empty()) {
                for (const Student& s : staff.students) {
                    const auto code = staff.qrCodes.find(s.id);
                    // The end test must come first, because the right-hand side reads through the
                    // iterator.
                    if (code == staff.qrCodes.end() || (resendFailed && code->second["sent_status"] == "failed")) {
                        ids.push_back(s.id);
                    }
                }
            }
            int generated = 0;
            int sent = 0;
            int failed = 0;
            Json results = Json::array();
            for (const int id : ids) {
                const Student* s = findStudent(staff, id);
                if (!s) {
                    results.push_back(Json{
                        {"student_id", id}, {"qr_generated", false}, {"sent", false}, {"error", "Student not found"}});
                    // An unknown id counts as a failure in the answer but leaves no code and no
                    // queue row behind.
                    ++failed;
                    continue;
                }
                // An existing code keeps its id and generated_at and is only delivered again. A
                // new one has to be stored before deliver runs, because deliver fills in just the
                // delivery fields.
                if (!staff.qrCodes.count(id)) {
                    staff.qrCodes[id] = Json{{"id", staff.nextQrId++},       {"student_id", id},
                                             {"student_name", s->name},      {"class_name", s->className},
                                             {"generated_at", localStamp()}, {"sent_at", nullptr},
                                             {"sent_status", "pending"},     {"retry_count", 0},
                                             {"failed_status", nullptr}};
                    // Counts new codes only, whereas "qr_generated" in the result row is also true
                    // for a code that existed before.
                    ++generated;
                }
                const bool delivered = deliver(staff, *s);
                (delivered ? sent : failed) += 1;
                results.push_back(Json{{"student_id", id},
                                       {"student_name", s->name},
                                       {"class_name", s->className},
                                       {"qr_generated", true},
                                       {"sent", delivered},
                                       {"error", delivered ? Json(nullptr) : Json("No parent linked")}});
            }
            // The ids can be empty here only when the route chose the students itself and found
            // none; otherwise the message is built from the counts, such as "Generated 2, sent 3,
            // failed 1."
            reply(res, 200,
                  Json{{"success", true},
                       {"generated", generated},
                       {"sent", sent},
                       {"failed", failed},
                       {"message", ids.empty() ? "Every student already has a QR code."
                                               : "Generated " + std::to_string(generated) + ", sent " +
                                                     std::to_string(sent) + ", failed " + std::to_string(failed) + "."},
                       {"results", results}});
        }));

    server.Post("/admin/qr/resend", staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req,
                                                         httplib::Response& res) {
                    int sent = 0;
                    int failed = 0;
                    int skipped = 0;
                    for (const int id : idsOf(jsonBody(req))) {
                        const Student* s = findStudent(staff, id);
                        // Resending never creates a code: an unknown student or one without a code
                        // is skipped and left out of both other counts.
                        if (!s || !staff.qrCodes.count(id)) {
                            ++skipped;
                        } else {
                            (deliver(staff, *s) ? sent : failed) += 1;
                        }
                    }
                    reply(res, 200, Json{{"success", true}, {"sent", sent}, {"failed", failed}, {"skipped", skipped}});
                }));

    server.Post("/admin/qr/retry-failed",
                staffOnly(school, [](StaffSchool& staff, Account&, auto&, httplib::Response& res) {
                    int sent = 0;
                    int skipped = 0;
                    // The ids are gathered before anything is delivered, because deliver changes
                    // the "resolved" flags this selection is based on.
                    std::vector<int> retry;
                    for (const Json& row : staff.failedDeliveries) {
                        if (!row["resolved"].get<bool>()) {
                            retry.push_back(jsonInt(row["student_id"]));
                        }
                    }
                    for (const int id : retry) {
                        const Student* s = findStudent(staff, id);
                        // Testing the parent first means deliver is only called where it succeeds,
                        // so a retry without a parent does not raise the retry counts. That is
                        // also why the answer can give "failed" as a fixed 0.
                        if (s && s->parentId != 0 && deliver(staff, *s)) {
                            ++sent;
                        } else {
                            ++skipped;
                        }
                    }
                    reply(res, 200,
                          Json{{"success", true},
                               {"sent", sent},
                               {"failed", 0},
                               {"skipped_no_parent", skipped},
                               {"message", "Retried " + std::to_string(retry.size()) + " deliveries."}});
                }));

    server.Post("/admin/qr/clear-failed",
                staffOnly(school, [](StaffSchool& staff, Account&, auto&, httplib::Response& res) {
                    int cleared = 0;
                    // Closes the queue rows and leaves the codes alone. They still say "failed",
                    // so generate with resend_failed goes on picking them.
                    for (Json& row : staff.failedDeliveries) {
                        if (!row["resolved"].get<bool>()) {
                            row["resolved"] = true;
                            ++cleared;
                        }
                    }
                    reply(res, 200,
                          Json{{"success", true},
                               {"cleared", cleared},
                               {"message", "Cleared " + std::to_string(cleared) + " failed deliveries."}});
                }));

    server.Delete(
        R"(/admin/qr/delete/(\d+))",
        staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, httplib::Response& res) {
            // The path pattern lets only digits through, and erase returns how many entries went,
            // so 0 means there was no code to delete.
            if (staff.qrCodes.erase(toInt(req.matches[1].str())) == 0) {
                reply(res, 404, Json{{"success", false}, {"message", "This student has no QR code."}});
                return;
            }
            reply(res, 200, Json{{"success", true}, {"message", "QR code deleted."}});
        }));

    server.Get(R"(/admin/qr/download/(\d+))",
               staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, httplib::Response& res) {
                   if (!staff.qrCodes.count(toInt(req.matches[1].str()))) {
                       reply(res, 404, Json{{"detail", "This student has no QR code."}});
                       return;
                   }
                   res.set_content(std::string(reinterpret_cast<const char*>(kQrPng), sizeof kQrPng), "image/png");
               }));
}

}  // namespace zorvi::demo
