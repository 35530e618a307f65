// Broadcasts with attachments, announcements, and the school's document library with its downloads.

#include <algorithm>
#include <optional>

#include "demo_files.h"
#include "kept_books.h"
#include "staff_school.h"

namespace zorvi::demo {

namespace {

// Targets that mean one class. The spelling must equal both a student's className and the
// "class_name" of a child in a parent's account, as both are compared exactly.
const char* const kClassTargets[] = {"Creche",    "Nursery 1", "Nursery 2", "Reception", "Primary 1", "Primary 2",
                                     "Primary 3", "Primary 4", "Primary 5", "Primary 6", "JS1",       "JS2",
                                     "JS3",       "SS1",       "SS2",       "SS3"};

// Who a target reaches in the demo school: parents of students, or staff accounts.
int recipientsOf(const StaffSchool& staff, const std::vector<Account>& accounts, const std::string& target) {
    // Collects parent ids in a set, so a parent counts once however many children match: two
    // siblings with parent 7 and a third student with parent 9 give 2. Students with parentId 0
    // have no parent on record and are passed over.
    const auto parentsWhere = [&staff](auto keep) {
        std::set<int> parents;
        for (const Student& s : staff.students) {
            if (s.parentId != 0 && keep(s)) {
                parents.insert(s.parentId);
            }
        }
        return static_cast<int>(parents.size());
    };
    if (std::find(std::begin(kClassTargets), std::end(kClassTargets), target) != std::end(kClassTargets)) {
        return parentsWhere([&target](const Student& s) { return s.className == target; });
    }
    // A substring test, so "department_staff" and "leadership_staff" both land here and count the
    // accounts whose shell is "staff".
    if (target.find("staff") != std::string::npos) {
        return static_cast<int>(std::count_if(accounts.begin(), accounts.end(),
                                              [](const Account& a) { return a.data.value("shell", "") == "staff"; }));
    }
    if (target == "absent") {
        // A student matches when at least one attendance row has their id, today's local date and
        // the status "Absent". The rows are searched again for each student, and each row must
        // have the three keys.
        return parentsWhere([&staff](const Student& s) {
            return std::any_of(staff.attendance.begin(), staff.attendance.end(), [&s](const Json& row) {
                return row["student_id"] == s.id && row["attendance_date"] == localDate() && row["status"] == "Absent";
            });
        });
    }
    // Whatever was not matched above counts the parents of all students, including a target name
    // this function does not know.
    return parentsWhere([](const Student&) { return true; });
}

// Uses the same substring test as recipientsOf. Change both together, or the reported count and
// the accounts that are notified would follow different rules.
bool isParentTarget(const std::string& target) {
    return target.find("staff") == std::string::npos;
}

// Keeps the broadcast's files and puts it in the notification list of every account it reaches, so that a
// parent sees it with its attachments.
void deliverBroadcast(DemoSchool& school, int broadcastId, const std::string& target, const std::string& title,
                      const std::string& message, const httplib::Request& req, int media) {
    // The [] creates the list, so a broadcast without files gets an empty one. The saved form has
    // one row per file, so such an empty list leaves no trace there.
    std::vector<DemoSchool::BroadcastFile>& files = school.broadcastFiles[broadcastId];
    // Parts are numbered from 1. The caller must have checked that media1 up to this count exist,
    // as nothing here tests for a missing part.
    for (int i = 1; i <= media; ++i) {
        const httplib::MultipartFormData& part = req.get_file_value("media" + std::to_string(i));
        // rfind with position 0 is a starts-with test: "image/png" is an image, while
        // "application/pdf" or an empty type is a document.
        const bool image = part.content_type.rfind("image/", 0) == 0;
        // File ids come from one counter for the whole school, so they are unique across
        // broadcasts and not just within one. A part sent without a type is kept as plain binary
        // data.
        files.push_back({school.nextBroadcastFileId++, image ? "image" : "document", part.filename,
                         part.content_type.empty() ? "application/octet-stream" : part.content_type, part.content});
    }
    const bool classTarget =
        std::find(std::begin(kClassTargets), std::end(kClassTargets), target) != std::end(kClassTargets);
    const std::string shell = isParentTarget(target) ? "parent" : "staff";
    // Goes by the account's own "shell" field, so a staff account that may also open the parent
    // shell is not reached by a parent target.
    for (const Account& account : school.accounts) {
        if (account.data.value("shell", "") != shell) {
            continue;
        }
        // A class target needs one child in that class, and an account without a children list is
        // skipped. The class is taken from the account here but from the student records in
        // recipientsOf, so a change of class must reach both.
        if (classTarget) {
            const Json children = account.data.value("children", Json::array());
            if (std::none_of(children.begin(), children.end(),
                             [&target](const Json& child) { return child.value("class_name", "") == target; })) {
                continue;
            }
        }
        // The notification id is derived from the broadcast: broadcast 12 gives 700012, the same
        // for each account it reaches. The payload carries the plain broadcast id, which is the
        // key of broadcastFiles.
        deliverNotification(school, account, shell,
                            Json{{"id", 700000 + broadcastId},
                                 {"title", title},
                                 {"body", message},
                                 {"category", "broadcast"},
                                 {"route", ""},
                                 {"created_at", utcStamp()},
                                 {"is_read", false},
                                 {"payload", Json{{"broadcast_id", broadcastId}, {"media_count", media}}}});
    }
}

// Registers the list route and the view route of one document shelf. The shelf is a pointer to a
// member, so the same code serves either list, and it is followed at request time so that later
// changes to the list are seen. forParents decides who may list the shelf and whether viewing
// needs a session.
void serveShelf(httplib::Server& server, DemoSchool& school, const std::string& folder, Json StaffSchool::*shelf,
                bool forParents) {
    const std::string base = "/admin/settings/documents/" + folder;
    const auto guarded = [&school, forParents](StaffHandler handler) {
        return forParents ? staffOrParent(school, std::move(handler)) : staffOnly(school, std::move(handler));
    };
    server.Get(base, guarded([shelf](StaffSchool& staff, Account&, auto&, httplib::Response& res) {
                   reply(res, 200, Json{{"success", true}, {"data", staff.*shelf}});
               }));
    // Only a document on the shelf, by its exact name; its file is made from the name, never read from disk.
    const auto view = [shelf](StaffSchool& staff, const httplib::Request& req, httplib::Response& res) {
        // The (.+) in the route also matches slashes, so the rest of the path is compared as one
        // name.
        const std::string name = req.matches[1].str();  // the path arrives decoded
        for (const Json& document : staff.*shelf) {
            if (document["name"] == name) {
                const auto [content, type] = documentFile(name);
                res.set_content(content, type);
                return;
            }
        }
        reply(res, 404, Json{{"success", false}, {"detail", "Document not found."}});
    };
    // The app opens a parents' and students' document in the system browser, which has no session: that shelf
    // is public. Staff documents need a staff session.
    if (forParents) {
        // This handler does not go through the session wrappers, so it has to lock the mutex and
        // fetch the staff school itself.
        server.Get(base + "/view/(.+)", [&school, view](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(school.mutex);
            view(staffSchool(), req, res);
        });
    } else {
        server.Get(base + "/view/(.+)",
                   staffOnly(school, [view](StaffSchool& staff, Account&, const httplib::Request& req,
                                            httplib::Response& res) { view(staff, req, res); }));
    }
}

// School announcements: publishing needs "announcement.create", editing "announcement.update"; a repeated
// client_request_id publishes once.
void registerAnnouncementRoutes(httplib::Server& server, DemoSchool& school) {
    const std::string base = "/admin/communication/announcement";
    // Staff and parents read the same full list, in stored order, which is newest first because
    // publishing inserts at the front.
    server.Get(base + "/all", staffOrParent(school, [](StaffSchool& staff, Account&, auto&, httplib::Response& res) {
                   reply(res, 200, Json{{"success", true}, {"data", staff.announcements}});
               }));
    server.Post(base + "/create", staffOnly(school, [](StaffSchool& staff, Account& caller, const httplib::Request& req,
                                                       httplib::Response& res) {
                    // Permission is checked before the body is read, so a caller without it learns
                    // nothing about the validity of the fields.
                    if (!mayUse(caller, "announcement.create")) {
                        reply(res, 403, Json{{"success", false}, {"detail", "You may not publish announcements."}});
                        return;
                    }
                    const Json body = jsonBody(req);
                    const std::string title = body.value("title", "");
                    const std::string message = body.value("message", "");
                    if (title.empty() || message.empty()) {
                        reply(res, 400, Json{{"success", false}, {"message", "A title and a message are required."}});
                        return;
                    }
                    const std::string requestId = body.value("client_request_id", "");
                    // insert().second is false when the id was seen before. The check follows the
                    // validation on purpose: a request refused for an empty title does not use up
                    // its id and can be sent again corrected. With id "a1" sent twice, the first
                    // call publishes and the second gets 200 without a new announcement. A request
                    // without an id skips the check, so repeating it publishes again.
                    if (!requestId.empty() && !staff.seenRequestIds.insert(requestId).second) {
                        reply(res, 200, Json{{"success", true}, {"message", "Announcement already published."}});
                        return;
                    }
                    const int id = staff.nextAnnouncementId++;
                    staff.announcements.insert(
                        staff.announcements.begin(),
                        Json{{"id", id}, {"title", title}, {"message", message}, {"created_at", utcStamp()}});
                    reply(res, 200, Json{{"success", true}, {"id", id}, {"message", "Announcement published."}});
                }));
    server.Put(base + R"(/update/(\d+))", staffOnly(school, [](StaffSchool& staff, Account& caller,
                                                               const httplib::Request& req, httplib::Response& res) {
                   if (!mayUse(caller, "announcement.update")) {
                       reply(res, 403, Json{{"success", false}, {"detail", "You may not edit announcements."}});
                       return;
                   }
                   const int id = toInt(req.matches[1].str());
                   const Json body = jsonBody(req);
                   for (Json& announcement : staff.announcements) {
                       if (announcement["id"] == id) {
                           // The current text is the default, so a body with only a title leaves
                           // the message as it was. The id and created_at do not change.
                           announcement["title"] = body.value("title", announcement["title"].get<std::string>());
                           announcement["message"] = body.value("message", announcement["message"].get<std::string>());
                           reply(res, 200, Json{{"success", true}, {"message", "Announcement updated."}});
                           return;
                       }
                   }
                   // Reached only when no announcement had the id, since a match returns from
                   // inside the loop.
                   reply(res, 404, Json{{"success", false}, {"detail", "Announcement not found."}});
               }));
}

// A broadcast's attachments outlive a restart, as its notifications do.
void keepBroadcastFiles(DemoSchool& school) {
    // Hands the school two functions under one name: the first turns the files into Json, the
    // second rebuilds them from it. The field names in both must stay the same.
    school.keep(
        "broadcast_files",
        [&school] {
            Json files = Json::array();
            // Flattens the lists into rows that each repeat their broadcast id, by which loading
            // groups them again.
            for (const auto& [broadcastId, list] : school.broadcastFiles) {
                for (const DemoSchool::BroadcastFile& file : list) {
                    // The bytes are stored as Base64 because a JSON string must be valid UTF-8,
                    // which an image or a PDF is not.
                    files.push_back(Json{{"broadcast_id", broadcastId},
                                         {"id", file.id},
                                         {"media_type", file.mediaType},
                                         {"file_name", file.fileName},
                                         {"content_type", file.contentType},
                                         {"base64", base64(file.bytes)}});
                }
            }
            return Json{{"files", files}, {"next_file_id", school.nextBroadcastFileId}};
        },
        [&school](const Json& saved) {
            // Names each field with its kind, 'i' for those read as int below and 's' for those
            // read as strings. A new field needs an entry here, in the saving function and in the
            // loop.
            const Json& files = keptRows(saved, "files",
                                         {{"broadcast_id", 'i'},
                                          {"id", 'i'},
                                          {"media_type", 's'},
                                          {"file_name", 's'},
                                          {"content_type", 's'},
                                          {"base64", 's'}});
            // Loading replaces the files in memory; without this, they would be added to the lists
            // already there.
            school.broadcastFiles.clear();
            int highestFile = 0;
            int highestBroadcast = 0;
            for (const Json& file : files) {
                const std::optional<std::string> bytes = fromBase64(file["base64"].get<std::string>());
                // Must come before *bytes is used, as fromBase64 returns nothing for malformed
                // text.
                keptCheck(bytes.has_value(), "a file's \"base64\" is not Base64");
                const int broadcastId = file["broadcast_id"].get<int>();
                school.broadcastFiles[broadcastId].push_back(
                    {file["id"].get<int>(), file["media_type"].get<std::string>(), file["file_name"].get<std::string>(),
                     file["content_type"].get<std::string>(), *bytes});
                // The highest ids guard against a kept counter that is too low: with a counter of
                // 1 in memory, a kept next_file_id of 5 and a file numbered 9, the next file gets
                // max(1, 5, 10) = 10.
                highestFile = std::max(highestFile, file["id"].get<int>());
                highestBroadcast = std::max(highestBroadcast, broadcastId);
            }
            // Numbers are never given twice, whatever the kept counters say.
            school.nextBroadcastFileId =
                std::max({school.nextBroadcastFileId, jsonInt(saved.value("next_file_id", Json())), highestFile + 1});
            // A new broadcast that reused a kept id would append its files to the old broadcast's
            // list, so the counter moves past the highest one: kept broadcasts 3 and 8 make the
            // next at least 9.
            staffSchool().nextBroadcastId = std::max(staffSchool().nextBroadcastId, highestBroadcast + 1);
        });
}

}  // namespace

// Sets up the saving of attachments, then the broadcast, announcement and document routes. Posting
// a broadcast runs in a fixed order: check the fields, count the files, count the recipients, take
// a number, deliver, answer.
void registerBroadcastRoutes(httplib::Server& server, DemoSchool& school) {
    keepBroadcastFiles(school);
    server.Post(
        "/admin/broadcast",
        staffOnly(school, [&school](StaffSchool& staff, Account&, const httplib::Request& req, httplib::Response& res) {
            // The form is multipart, so text fields arrive as parts too. A missing part reads as
            // empty, and the checks below refuse both cases alike.
            const auto field = [&req](const char* name) {
                return req.has_file(name) ? req.get_file_value(name).content : std::string();
            };
            const std::string target = field("target_type");
            if (field("title").empty() || field("message").empty() || target.empty()) {
                reply(res, 400, Json{{"success", false}, {"message", "A title, a message and a target are required."}});
                return;
            }
            // These two targets need a second field that says which group is meant; other targets
            // pass without one.
            if (target == "department_staff" && field("department").empty()) {
                reply(res, 400, Json{{"success", false}, {"message", "Choose a department."}});
                return;
            }
            if (target == "leadership_staff" && field("leadership_cadre").empty()) {
                reply(res, 400, Json{{"success", false}, {"message", "Choose a leadership cadre."}});
                return;
            }
            // Counts parts without a gap from media1, up to ten. With media1, media2 and media4
            // the count is 2 and media4 is ignored, which gives deliverBroadcast the unbroken run
            // it relies on.
            int media = 0;
            while (media < 10 && req.has_file("media" + std::to_string(media + 1))) {
                ++media;
            }
            const int recipients = recipientsOf(staff, school.accounts, target);
            // Taken only after the checks, so a refused request uses no number.
            const int broadcastId = staff.nextBroadcastId++;
            deliverBroadcast(school, broadcastId, target, field("title"), field("message"), req, media);
            reply(res, 200,
                  Json{{"success", true},
                       {"broadcast_id", broadcastId},
                       {"recipients", recipients},
                       {"sent", recipients},
                       {"media_count", media},
                       {"message", "Broadcast sent to " + std::to_string(recipients) + " recipients."}});
        }));
    registerAnnouncementRoutes(server, school);
    serveShelf(server, school, "parent-students", &StaffSchool::publicDocuments, true);
    serveShelf(server, school, "staff", &StaffSchool::staffDocuments, false);
}

}  // namespace zorvi::demo
