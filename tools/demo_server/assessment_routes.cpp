// Assessment administration: the sections of classes, each section's profile, frozen terms and a sample
// report card rendered from an unsaved profile.

#include <algorithm>
#include <set>

#include "demo_files.h"
#include "kept_books.h"
#include "school_calendar.h"
#include "staff_school.h"

namespace zorvi::demo {

namespace {

// Serves the staff routes for assessment setup, working on one in-memory book that holds the
// sections document and the list of freezes. Section profiles are not in that book: they are
// reached by section key through the staff school, so saving gathers them from there and restoring
// writes them back. Registration hands the school a save and a restore function, then adds the
// routes that read and change the same state. A class name is turned into its section key by
// searching the sections document, so an edit posted there takes effect at the next lookup.
struct AssessmentBook {
    Json sections = Json::parse(R"({"default": "default", "sections": {
        "default": {"label": "Secondary", "classes": ["JS1", "JS2", "SS1"]},
        "primary": {"label": "Primary", "classes": ["Primary 5"]}}})");
    // Last term's primary profile was frozen a week before its close.
    Json freezes = Json::array({Json{{"section", "primary"},
                                     {"term", schoolCalendar().previous.name},
                                     {"session", schoolCalendar().previous.session},
                                     {"profile_version", 1},
                                     {"frozen_by", "Adaeze Okafor"},
                                     {"frozen_at", dayAfter(schoolCalendar().previous.closing, -7) + "T09:30:00Z"}}});
};

// The book is built on the first call, so the calendar that dates the seeded freeze is not asked
// for it before then. Every caller gets a reference to the same object, and changes made through
// it stay.
AssessmentBook& book() {
    static AssessmentBook b;
    return b;
}

// Anything that is not a string, null and numbers included, becomes an empty string instead of an
// exception. Callers can therefore treat missing and mistyped fields alike, with one empty() test.
std::string text(const Json& value) {
    return value.is_string() ? value.get<std::string>() : std::string();
}

std::string isoNow() {
    return nowStamp() + "Z";
}

// The sections of the sections document and of the freezes: those whose profiles are kept.
std::set<std::string> knownSections(const Json& sections, const Json& freezes) {
    // Freezes are searched as well because the sections document can be replaced as a whole: a
    // section dropped from it may still have a freeze that names its profile version. The set
    // keeps a key found in both places once.
    std::set<std::string> keys;
    if (sections.value("sections", Json()).is_object()) {
        for (const auto& [key, entry] : sections["sections"].items()) {
            keys.insert(key);
        }
    }
    for (const Json& f : freezes) {
        keys.insert(text(f.value("section", Json())));
    }
    // A freeze without a usable section yields an empty key through text(); it is removed so that
    // no profile is looked up under it.
    keys.erase("");
    return keys;
}

Json savedAssessment(StaffSchool& staff) {
    // Starts as an object so that with no known sections this is saved as {} and not as null.
    Json profiles = Json::object();
    for (const std::string& key : knownSections(book().sections, book().freezes)) {
        profiles[key] = sectionProfile(staff, key);
    }
    return Json{{"sections", book().sections}, {"freezes", book().freezes}, {"profiles", profiles}};
}

// Everything is checked before anything is taken: the profiles are the results book's.
void restoreAssessment(StaffSchool& staff, const Json& saved) {
    keptObject(saved, {{"sections", 'o'}, {"freezes", 'a'}, {"profiles", 'o'}});
    // The name occurs at two levels: the outer "sections" is the whole document with its default,
    // the inner one maps section keys to labels and classes.
    keptObject(saved["sections"], {{"sections", 'o'}}, "\"sections\"");
    // The freeze routes index these three fields on const rows, which requires the keys to exist,
    // so each row must have them before it is accepted.
    keptRows(saved, "freezes", {{"section", 's'}, {"term", 's'}, {"session", 's'}});
    for (const auto& [key, profile] : saved["profiles"].items()) {
        keptObject(profile, {{"components", 'a'}, {"grading_bands", 'a'}}, "the profile of section " + key);
    }
    // Live state changes from here on, so any new check belongs above this line.
    book().sections = saved["sections"];
    book().freezes = saved["freezes"];
    for (const auto& [key, profile] : saved["profiles"].items()) {
        // The assignment goes through the returned reference into the staff school. Sections
        // absent from the saved profiles keep the profile they have.
        sectionProfile(staff, key) = profile;
    }
}

}  // namespace

// Names must match exactly, and the first section listing the class wins. With the seeded document
// "Primary 5" gives "primary", while an unlisted "JS3" falls through to the document's default.
std::string assessmentSectionOf(const std::string& className) {
    const Json& doc = book().sections;
    if (doc.contains("sections") && doc["sections"].is_object()) {
        for (const auto& [key, entry] : doc["sections"].items()) {
            // The sections route checks only that "sections" is a non-empty object, so the shape
            // of each entry has to be tested here.
            if (entry.is_object() && entry.contains("classes") && entry["classes"].is_array()) {
                for (const Json& name : entry["classes"]) {
                    if (name == className) {
                        return key;
                    }
                }
            }
        }
    }
    return doc.contains("default") ? text(doc["default"]) : "default";
}

void registerAssessmentRoutes(httplib::Server& server, DemoSchool& school) {
    school.keep(
        "assessment", [] { return savedAssessment(staffSchool()); },
        [](const Json& saved) { restoreAssessment(staffSchool(), saved); });
    server.Get("/results/admin/assessment/sections",
               staffOnly(school, [](StaffSchool&, Account&, const httplib::Request&, auto& res) {
                   reply(res, 200, Json{{"success", true}, {"data", book().sections}});
               }));
    server.Post("/results/admin/assessment/sections",
                staffOnly(school, [](StaffSchool&, Account&, const httplib::Request& req, auto& res) {
                    const Json body = jsonBody(req);
                    // contains() must come first, since indexing a const object by a missing key
                    // is not allowed.
                    if (!body.contains("sections") || !body["sections"].is_object() || body["sections"].empty()) {
                        fail(res, 400, "At least one section is required.");
                        return;
                    }
                    // This replaces the document and merges nothing: a section or default left out
                    // of the body is gone afterwards. Freezes and profiles are not touched.
                    book().sections = body;
                    reply(res, 200, Json{{"success", true}});
                }));

    server.Get(R"(/results/admin/assessment/profile/([^/]+))",
               staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                   reply(res, 200, Json{{"success", true}, {"data", sectionProfile(staff, req.matches[1].str())}});
               }));
    server.Post(R"(/results/admin/assessment/profile/([^/]+))",
                staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                    Json body = jsonBody(req);
                    if (!body.contains("components") || !body["components"].is_array() ||
                        !body.contains("grading_bands") || !body["grading_bands"].is_array()) {
                        fail(res, 400, "The profile needs its components and grading bands.");
                        return;
                    }
                    Json& stored = sectionProfile(staff, req.matches[1].str());
                    // The version is counted from the stored profile, so one sent by the client is
                    // overwritten. A stored 3 becomes 4, and a profile without a version counts as
                    // 1 and becomes 2. This must run before the move replaces the stored profile.
                    body["version"] = jsonInt(stored.value("version", Json(1)), 1) + 1;
                    stored = std::move(body);
                    reply(res, 200, Json{{"success", true}, {"message", "Profile saved."}});
                }));

    server.Get("/results/admin/assessment/freezes",
               staffOnly(school, [](StaffSchool&, Account&, const httplib::Request&, auto& res) {
                   reply(res, 200, Json{{"success", true}, {"data", book().freezes}});
               }));
    server.Post("/results/admin/assessment/freeze",
                staffOnly(school, [](StaffSchool& staff, Account& caller, const httplib::Request& req, auto& res) {
                    const Json body = jsonBody(req);
                    const std::string section = text(body.value("section", Json()));
                    const std::string term = text(body.value("term", Json()));
                    const std::string session = text(body.value("session", Json()));
                    if (section.empty() || term.empty() || session.empty()) {
                        fail(res, 400, "Section, term and session are required.");
                        return;
                    }
                    // Section, term and session together identify a freeze, so a second one for
                    // the same three is refused and the first keeps its version and author.
                    for (const Json& f : book().freezes) {
                        if (f["section"] == section && f["term"] == term && f["session"] == session) {
                            fail(res, 409, "This term is already frozen for that section.");
                            return;
                        }
                    }
                    book().freezes.push_back(
                        Json{{"section", section},
                             {"term", term},
                             {"session", session},
                             {"profile_version", jsonInt(sectionProfile(staff, section).value("version", Json(1)), 1)},
                             {"frozen_by", caller.data.value("display_name", "")},
                             {"frozen_at", isoNow()}});
                    reply(res, 200, Json{{"success", true}});
                }));
    server.Delete("/results/admin/assessment/freeze",
                  staffOnly(school, [](StaffSchool&, Account&, const httplib::Request& req, auto& res) {
                      Json& freezes = book().freezes;
                      // The three values come from the query string, not a body. A missing
                      // parameter reads as an empty string, which matches no freeze made by the
                      // route above, as that one refuses empty fields.
                      const auto match = [&req](const Json& f) {
                          return f["section"] == req.get_param_value("section") &&
                                 f["term"] == req.get_param_value("term") &&
                                 f["session"] == req.get_param_value("session");
                      };
                      const auto it = std::find_if(freezes.begin(), freezes.end(), match);
                      // Erasing the end iterator is invalid, so the no-match case has to leave
                      // first.
                      if (it == freezes.end()) {
                          fail(res, 404, "No such freeze.");
                          return;
                      }
                      freezes.erase(it);
                      reply(res, 200, Json{{"success", true}});
                  }));

    server.Post("/results/admin/assessment/preview-report-card",
                staffOnly(school, [](StaffSchool& staff, Account&, const httplib::Request& req, auto& res) {
                    // The profile is read from the body and used only for this response; the
                    // stored one stays as it is. Student, term, session and section come from the
                    // query string.
                    const Json profile = jsonBody(req);
                    const Student* student = findStudent(staff, toInt(req.get_param_value("sample_student_id")));
                    if (!student) {
                        fail(res, 404, "No student with that id.");
                        return;
                    }
                    std::vector<std::string> lines = {
                        "Sample report card: " + student->name,
                        "Class " + student->className + " - " + req.get_param_value("term") + " " +
                            req.get_param_value("session"),
                        "Section " + req.get_param_value("section_key") + " (unsaved profile)"};
                    for (const Json& c : profile.value("components", Json::array())) {
                        // A component counts as enabled unless it says otherwise: {"label":
                        // "Exam", "max": 60} prints "Exam: out of 60", and adding "enabled": false
                        // drops the line.
                        if (c.is_object() && c.value("enabled", true)) {
                            lines.push_back(text(c.value("label", Json())) + ": out of " +
                                            std::to_string(jsonInt(c.value("max", Json(0)))));
                        }
                    }
                    // Bands are printed in the order posted, without sorting. Entries that are not
                    // objects are skipped, and a missing grade or interpretation leaves its place
                    // blank.
                    for (const Json& b : profile.value("grading_bands", Json::array())) {
                        if (b.is_object()) {
                            lines.push_back("Grade " + text(b.value("grade", Json())) + " from " +
                                            std::to_string(jsonReal(b.value("min", Json(0)))) + " - " +
                                            text(b.value("interpretation", Json())));
                        }
                    }
                    res.set_content(placeholderPdf(lines), "application/pdf");
                }));
}

}  // namespace zorvi::demo
