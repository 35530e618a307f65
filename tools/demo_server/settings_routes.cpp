// The school settings page: the settings as stored (without the score maxima and the late time, so the form
// fills its defaults), their update, the school logo, and uploads and deletions in the two document shelves.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "demo_files.h"
#include "demo_png.h"
#include "kept_books.h"
#include "staff_school.h"

namespace zorvi::demo {

namespace {

// The logo uploaded last; none until then, when a drawn one stands in.
std::string& storedLogo() {
    // Holds the raw image bytes, shared by the logo routes and the kept "logo" book; empty means
    // nothing has been uploaded.
    static std::string logo;
    return logo;
}

// Removes the shelf's documents of that name; how many there were.
std::size_t dropDocument(Json& shelf, const std::string& name) {
    // Survivors are copied in order to a new array, so the shelf is not changed while it is being
    // walked. A document without a name is compared as an empty one. With five documents of which
    // two match, three are kept and 5 - 3 = 2 is returned.
    const std::size_t before = shelf.size();
    Json kept = Json::array();
    for (const Json& document : shelf) {
        if (document.value("name", "") != name) {
            kept.push_back(document);
        }
    }
    shelf = std::move(kept);
    return before - shelf.size();
}

std::string drawnLogo() {
    // Drawn afresh on each call and not put in storedLogo, so the kept book does not mistake it
    // for an upload.
    Canvas canvas(160, 160, 235);
    canvas.fill(20, 20, 120, 120, 60);
    canvas.text(44, 70, "ZA", 6, 250);
    return canvas.png();
}

std::string documentSizeText(std::size_t bytes) {
    // Units change at 1024 and 1048576 bytes: 1023 gives "1023 B", 1536 gives "1.5 KB" and 2621440
    // gives "2.5 MB".
    char text[32];
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%zu B", bytes);
    } else if (bytes < 1024 * 1024) {
        std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024.0);
    } else {
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    }
    return text;
}

void serveShelfWrites(httplib::Server& server, DemoSchool& school, const std::string& folder,
                      Json StaffSchool::*shelf) {
    // The member pointer picks the shelf inside StaffSchool, so the same two handlers serve both
    // folders; `folder` names the path and is written into each uploaded entry.
    const std::string base = "/admin/settings/documents/" + folder;
    // The handlers run long after this function has returned, so they capture the folder and the
    // member pointer by value.
    server.Post(base, staffOnly(school, [shelf, folder](StaffSchool& staff, Account& caller,
                                                        const httplib::Request& req, httplib::Response& res) {
                    if (!mayUse(caller, "document.manage")) {
                        fail(res, 403, "Permission denied: document.manage is required.");
                        return;
                    }
                    if (!req.has_file("file")) {
                        fail(res, 400, "Choose a PDF to upload.");
                        return;
                    }
                    const httplib::MultipartFormData file = req.get_file_value("file");
                    Json& documents = staff.*shelf;
                    // An upload replaces a document of the same name instead of standing beside
                    // it, and the new entry goes to the end of the shelf. The entry describes the
                    // file; its bytes serve here just to work out the size.
                    dropDocument(documents, file.filename);
                    documents.push_back(Json{{"name", file.filename},
                                             {"folder", folder},
                                             {"size_formatted", documentSizeText(file.content.size())},
                                             {"modified", localDate() + " " + localClock()}});
                    reply(res, 200, Json{{"success", true}, {"message", "Uploaded " + file.filename + "."}});
                }));
    // The pattern takes the whole rest of the path, so a name may itself contain slashes.
    server.Delete(base + "/(.+)", staffOnly(school, [shelf](StaffSchool& staff, Account& caller,
                                                            const httplib::Request& req, httplib::Response& res) {
                      if (!mayUse(caller, "document.manage")) {
                          fail(res, 403, "Permission denied: document.manage is required.");
                          return;
                      }
                      const std::string name = req.matches[1].str();  // the path arrives decoded
                      // Dropping comes first and its count decides the answer: zero means no name
                      // matched and the shelf holds what it held before.
                      if (dropDocument(staff.*shelf, name) == 0) {
                          fail(res, 404, "Document not found.");
                          return;
                      }
                      reply(res, 200, Json{{"success", true}, {"message", "Deleted " + name + "."}});
                  }));
}

}  // namespace

void registerSettingsRoutes(httplib::Server& server, DemoSchool& school) {
    // The uploaded logo outlives a restart (the settings and documents are kept with the staff school).
    school.keep(
        "logo",
        [] {
            // Image bytes are not valid UTF-8 in general, which JSON strings require, so they are
            // kept as Base64.
            return Json{{"base64", base64(storedLogo())}};
        },
        [](const Json& saved) {
            const std::optional<std::string> bytes =
                fromBase64(keptObject(saved, {{"base64", 's'}})["base64"].get<std::string>());
            // Must come before the dereference below, since bytes is empty when the text could not
            // be decoded.
            keptCheck(bytes.has_value(), "\"base64\" is not Base64");
            storedLogo() = *bytes;
        });
    server.Get("/admin/settings/all", staffOnly(school, [](StaffSchool& staff, Account&, auto&, auto& res) {
                   reply(res, 200, Json{{"success", true}, {"settings", staff.settings}});
               }));
    server.Post("/admin/settings/update", staffOnly(school, [](StaffSchool& staff, Account& caller,
                                                               const httplib::Request& req, httplib::Response& res) {
                    if (!mayUse(caller, "school.settings")) {
                        fail(res, 403, "Permission denied: school.settings is required.");
                        return;
                    }
                    const Json changes = jsonBody(req);
                    // An empty object is refused like a body that is no object, so a success reply
                    // means at least one key was sent.
                    if (!changes.is_object() || changes.empty()) {
                        fail(res, 400, "Nothing to update.");
                        return;
                    }
                    // Merges at the top level: {"a": 1, "b": 2} updated with {"b": 3} becomes
                    // {"a": 1, "b": 3}. Keys not sent keep their values, a nested value is
                    // replaced whole, and null is stored as null without removing its key.
                    for (const auto& [key, value] : changes.items()) {
                        staff.settings[key] = value;
                    }
                    reply(res, 200, Json{{"success", true}, {"message", "Settings updated."}});
                }));
    server.Get("/admin/settings/logo", staffOnly(school, [](StaffSchool&, Account&, auto&, httplib::Response& res) {
                   const std::string& logo = storedLogo();
                   // JPEG data begins with the bytes FF D8; the size test comes first so that
                   // short or empty content is not indexed. The drawn logo is a PNG and takes the
                   // other type.
                   const bool jpeg = logo.size() > 2 && logo[0] == '\xFF' && logo[1] == '\xD8';
                   res.set_content(logo.empty() ? drawnLogo() : logo, jpeg ? "image/jpeg" : "image/png");
               }));
    server.Post("/admin/settings/logo", staffOnly(school, [](StaffSchool&, Account& caller, const httplib::Request& req,
                                                             httplib::Response& res) {
                    if (!mayUse(caller, "school.settings")) {
                        fail(res, 403, "Permission denied: school.settings is required.");
                        return;
                    }
                    if (!req.has_file("file")) {
                        fail(res, 400, "Choose an image to upload.");
                        return;
                    }
                    // Overwrites the previous upload, so a single logo is held, and the next GET
                    // serves it in place of the drawn one.
                    storedLogo() = req.get_file_value("file").content;
                    reply(res, 200, Json{{"success", true}, {"message", "Logo uploaded."}});
                }));
    // The folder in the path and the member differ in name here: "parent-students" writes to
    // publicDocuments.
    serveShelfWrites(server, school, "parent-students", &StaffSchool::publicDocuments);
    serveShelfWrites(server, school, "staff", &StaffSchool::staffDocuments);
}

}  // namespace zorvi::demo
