// Permission administration: the catalogue, each staff member's permissions and grantable scope, grants,
// revokes and scopes. A member who signs in has an account whose "permissions" are the ones kept here, so a
// grant shows in the app at the next sign-in (or at once for the member's own refresh).

#include <algorithm>
#include <map>

#include "kept_books.h"
#include "staff_school.h"

namespace zorvi::demo {

namespace {

// The pointers refer to string literals, which live as long as the program. Entries of one module
// must stand next to each other in the table, because the catalogue route starts a new group
// whenever the module changes.
struct Entry {
    const char* module;
    const char* code;
    const char* description;
};

// The 27 codes the app groups by name, codes it groups by module or leaves under their module, and codes it
// never shows ("push.", "auth." and the two document lists).
const Entry kCatalogue[] = {
    {"class_teacher", "class_teacher.assignments", "Assign class teachers to classes"},
    {"class_teacher", "class_teacher.view", "See class-teacher assignments"},
    {"document", "document.manage", "Upload and delete school documents"},
    {"document", "document.parent_student.list", "List parent and student documents"},
    {"document", "document.staff.list", "List staff documents"},
    {"settings", "school.settings", "Edit the school settings"},
    {"settings", "settings.logo", "Replace the school logo"},
    {"lesson_plan", "lesson_plan.supervision", "Review lesson plans"},
    {"lesson_plan", "lesson_plan.bulkdownload", "Download every approved lesson plan"},
    {"lesson_plan", "lesson_plan.manage", "Manage lesson plans"},
    {"lesson_plan", "lesson_plan.archive", "Archive old lesson plans"},
    {"result", "result.assessment", "Set up assessment profiles"},
    {"result", "result.manage", "Manage class results"},
    {"result", "result.edit", "Enter and edit scores"},
    {"accounts", "accounts.manage", "Open the accounts dashboard"},
    {"accounts", "account.edit", "Edit income and expenses"},
    {"appraisal", "appraisal.factor.edit", "Edit appraisal factors"},
    {"appraisal", "appraisal.create", "Appraise staff"},
    {"attendance", "attendance.manage", "Mark attendance"},
    {"attendance", "attendance.edit", "Correct attendance records"},
    {"fee", "fee.manage", "Manage fee records"},
    {"fee", "fee.edit", "Edit fee payments"},
    {"parent", "parent.manage", "Manage parent records"},
    {"parent", "parent.edit", "Edit parent records"},
    {"staff", "staff.manage", "Manage staff records"},
    {"staff", "staff.edit", "Edit staff records"},
    {"student", "student.manage", "Manage student records"},
    {"student", "student.edit", "Edit student records"},
    {"cbt", "cbt.manage", "Create computer-based exams"},
    {"cbt", "cbt.edit", "Edit computer-based exams"},
    {"report_card", "report_card.stage1", "Submit report cards"},
    {"report_card", "report_card.stage2", "Approve report cards"},
    {"communication", "communication.create", "Write in the communication book"},
    {"communication", "broadcast.send", "Send broadcasts"},
    {"inventory", "inventory.item.list", "See the school inventory"},
    {"qr", "qr.manage", "Manage gate QR codes"},
    {"administration", "permission.assign", "Grant and revoke permissions"},
    {"administration", "activity_log.read", "Read the activity log"},
    {"push", "push.send", "Send push notifications"},
    {"auth", "auth.sessions.revoke", "Sign other people out"},
};

// The proprietor's role holds every permission; it appears in the permission list only.
const int kProprietorId = 4;

// The two fields have different reach: codes serve members without a staff account, while scope is
// kept here for everyone, with an account or not.
struct MemberPermissions {
    // Starts as an empty array, not null, so a member seen for the first time can be searched and
    // added to at once.
    Json codes = Json::array();
    Json scope = nullptr;  // null: unrestricted
};

// The book is filled at the first call and then shared by all routes and by the save and load
// functions below, which change it through the returned reference.
std::map<int, MemberPermissions>& memberBook() {
    static std::map<int, MemberPermissions> book = [] {
        std::map<int, MemberPermissions> b;
        // The bursar manages fees and may hand out only the fee codes.
        b[7].codes = Json::array({"fee.manage", "fee.edit", "accounts.manage", "permission.assign"});
        // With this scope member 7 can grant "fee.edit" but not "accounts.manage", although they
        // hold both: what a member holds and what they may pass on are separate.
        b[7].scope = Json::array({"fee.manage", "fee.edit"});
        // The scope stays null, which would mean unrestricted, but it has no effect while this
        // member lacks permission.assign.
        b[8].codes = Json::array({"attendance.manage", "communication.create", "push.send"});
        return b;
    }();
    return book;
}

// The std::string on the left makes this a comparison of the characters, not of pointers, and the
// match is exact in case. Grants and scopes are checked here; a revoke is not, so a held code that
// has left the catalogue can still be removed.
bool knownCode(const std::string& code) {
    return std::any_of(std::begin(kCatalogue), std::end(kCatalogue),
                       [&code](const Entry& e) { return code == e.code; });
}

// Null means that the staff member has no staff account, in which case their codes are in
// memberBook. The pointer leads into school.accounts itself, so a change made through it changes
// the account.
Account* accountOfStaff(DemoSchool& school, int staffId) {
    for (Account& a : school.accounts) {
        if (a.data.value("shell", "") == "staff" && a.data.value("staff_id", 0) == staffId) {
            return &a;
        }
    }
    return nullptr;
}

// The member's codes: a signed-in member's are their account's.
Json& codesOf(DemoSchool& school, int staffId) {
    if (Account* account = accountOfStaff(school, staffId)) {
        // The list is created on the first request because the function returns a reference and
        // needs something to refer to.
        if (!account->data.contains("permissions")) {
            account->data["permissions"] = Json::array();
        }
        return account->data["permissions"];
    }
    // Looking up an unseen number adds an empty entry to the book, even when the caller only
    // reads. A std::map leaves its elements in place, so the reference stays good when entries for
    // other members are added later.
    return memberBook()[staffId].codes;
}

// The text is wrapped as JSON so that like is compared with like. The callers pass arrays, both
// for held codes and for a scope that is not null.
bool holds(const Json& codes, const std::string& code) {
    return std::find(codes.begin(), codes.end(), Json(code)) != codes.end();
}

bool isBypass(int staffId) {
    return staffId == kProprietorId;
}

Json codesJson(const std::vector<std::string>& codes) {
    // Starting from an array makes an empty input come out as [] and not as null, a difference
    // that matters because a null scope means unrestricted.
    Json list = Json::array();
    for (const std::string& code : codes) {
        list.push_back(code);
    }
    return list;
}

// The caller's own limit, or null when they may grant any code.
Json scopeOf(int staffId) {
    // Uses find and not the index operator, so asking for a scope adds nobody to the book. No
    // entry and a null scope both come back as null, so null alone does not show that a member may
    // grant; permission.assign has to be checked as well.
    const auto found = memberBook().find(staffId);
    return found == memberBook().end() ? Json(nullptr) : found->second.scope;
}

// The codes of the body's "permissions" list that are texts.
std::vector<std::string> bodyCodes(const Json& body) {
    std::vector<std::string> codes;
    const Json list = body.value("permissions", Json::array());
    // A "permissions" value that is a single text or a number gives no codes. Items in the list
    // that are not texts are dropped silently and do not appear among the skipped codes; repeated
    // texts are kept.
    if (list.is_array()) {
        for (const Json& code : list) {
            if (code.is_string()) {
                codes.push_back(code.get<std::string>());
            }
        }
    }
    return codes;
}

// True means the 403 has already been written, so the caller must return without replying again.
bool refusedAssign(const Account& caller, httplib::Response& res) {
    if (mayUse(caller, "permission.assign")) {
        return false;
    }
    reply(res, 403, Json{{"success", false}, {"message", "Access denied: permission.assign is required."}});
    return true;
}

// A result of 0 or less means the 400 has already been written and the caller must stop; only a
// positive number is to be used as a staff id.
int staffIdOfBody(const Json& body, httplib::Response& res) {
    const int id = jsonInt(body.value("staff_id", Json(nullptr)));
    if (id <= 0) {
        reply(res, 400, Json{{"success", false}, {"message", "staff_id is required."}});
    }
    return id;
}

}  // namespace

// The numeric id is the one isBypass tests. The staff_id here is a text, unlike the number stored
// under the same key in an account's data, so the two must not be compared.
Json permissionOnlyStaff() {
    return Json{{"id", kProprietorId},
                {"staff_id", "PR-001"},
                {"full_name", "Chief Tunde Adeyemi"},
                {"department", "Management"},
                {"role_title", "Proprietor"}};
}

void registerPermissionRoutes(httplib::Server& server, DemoSchool& school) {
    // The first function produces the state to save and the second checks and restores it. Both
    // hold a reference to school, which therefore has to outlive the registration.
    school.keep(
        "permissions",
        [&school] {
            Json all = Json::object();
            // JSON object keys are texts, so member 7 is saved under "7" and read back with toInt.
            for (const auto& [id, member] : memberBook()) {
                all[std::to_string(id)] = Json{{"permissions", member.codes}, {"scope", member.scope}};
            }
            // Accounts come second on purpose: for a member who has one, the account's codes
            // replace what the book wrote under the same key. The scope still comes from the book,
            // as accounts do not carry it.
            for (const Account& a : school.accounts) {
                if (a.data.value("shell", "") == "staff" && a.data.contains("staff_id")) {
                    const int id = a.data.value("staff_id", 0);
                    all[std::to_string(id)] = Json{{"permissions", a.data.value("permissions", Json::array())},
                                                   {"scope", scopeOf(id)}};
                }
            }
            return all;
        },
        [&school](const Json& all) {
            keptCheck(all.is_object(), "the book is not an object");
            // All entries are checked in a loop of their own before the next loop changes
            // anything. Merging the two would let the first members be loaded before a later entry
            // is found to be bad.
            for (const auto& [key, saved] : all.items()) {
                keptCheck(toInt(key) > 0, "\"" + key + "\" is not a staff number");
                keptObject(saved, {{"permissions", 'a'}}, "staff " + key);
                keptList(saved, "permissions", 's');
                // A missing scope is treated like null, and only a scope that is present must be a
                // list of texts.
                if (!saved.value("scope", Json()).is_null()) {
                    keptList(saved, "scope", 's');
                }
            }
            for (const auto& [key, saved] : all.items()) {
                const int id = toInt(key);
                // codesOf picks the place: the account if the member has one, otherwise the book.
                codesOf(school, id) = saved["permissions"];
                memberBook()[id].scope = saved.value("scope", Json(nullptr));
                // The account now holds the codes, so the book's list is emptied to leave one
                // source for them. The scope set just above stays.
                if (accountOfStaff(school, id)) {
                    memberBook()[id].codes = Json::array();
                }
            }
        });

    server.Get("/admin/permissions/catalogue",
               staffOnly(school, [](StaffSchool&, Account& caller, const httplib::Request&, httplib::Response& res) {
                   if (refusedAssign(caller, res)) {
                       return;
                   }
                   Json modules = Json::array();
                   // Ids are positions in the table, counted from 1 across modules, so inserting
                   // an entry shifts the id of every later one. The codes are what grants and
                   // scopes use.
                   int id = 1;
                   for (const Entry& e : kCatalogue) {
                       // Looks only at the last group. The three "document" entries, for example,
                       // open one group and fill it with ids 3, 4 and 5.
                       if (modules.empty() || modules.back()["module"] != e.module) {
                           modules.push_back(Json{{"module", e.module}, {"permissions", Json::array()}});
                       }
                       modules.back()["permissions"].push_back(
                           Json{{"id", id++}, {"name", e.code}, {"description", e.description}});
                   }
                   // After the loop id is one past the last number given: 40 entries leave it at
                   // 41, and the count is 40.
                   reply(res, 200, Json{{"success", true}, {"count", id - 1}, {"modules", modules}});
               }));

    server.Get(R"(/admin/permissions/staff/(\d+))",
               staffOnly(school, [&school](StaffSchool&, Account& caller, const httplib::Request& req,
                                           httplib::Response& res) {
                   const int id = toInt(req.matches[1]);
                   // Anyone may read their own snapshot (the screen reads the caller's scope from it).
                   if (id != caller.data.value("staff_id", 0) && refusedAssign(caller, res)) {
                       return;
                   }
                   // The account may be null. The reply is still 200, with empty name, phone and
                   // role, and with the codes from the book.
                   const Account* account = accountOfStaff(school, id);
                   // For the proprietor the permissions list is empty while is_bypass_role is
                   // true, so a client has to read the flag before taking an empty list to mean no
                   // rights.
                   reply(res, 200,
                         Json{{"success", true},
                              {"staff",
                               {{"id", id},
                                {"full_name", account ? account->data.value("display_name", "") : ""},
                                {"phone_number", account ? account->phone() : ""},
                                {"role_title", account ? account->data.value("role", "") : ""},
                                {"active_status", 1}}},
                              {"permissions", isBypass(id) ? Json::array() : codesOf(school, id)},
                              {"is_bypass_role", isBypass(id)},
                              {"grantable_scope", scopeOf(id)}});
               }));

    // Builds one handler for both directions. The flag is captured by value because the handler
    // runs long after this call has returned.
    const auto change = [&school](bool granting) {
        return staffOnly(school, [&school, granting](StaffSchool&, Account& caller, const httplib::Request& req,
                                                     httplib::Response& res) {
            if (refusedAssign(caller, res)) {
                return;
            }
            const Json body = jsonBody(req);
            const int id = staffIdOfBody(body, res);
            if (id <= 0) {
                return;
            }
            // Tested before codesOf is called, so no list is ever created or edited for the
            // proprietor by this route.
            if (isBypass(id)) {
                reply(res, 403, Json{{"success", false}, {"message", "The proprietor's role holds every permission."}});
                return;
            }
            const bool self = id == caller.data.value("staff_id", 0);
            // The limit is the caller's, while the codes changed below are those of the member
            // named in the body.
            const Json limit = scopeOf(caller.data.value("staff_id", 0));
            Json& codes = codesOf(school, id);
            std::vector<std::string> applied;
            std::vector<std::string> skipped;
            for (const std::string& code : bodyCodes(body)) {
                // Looked up anew for each code, since the list changes during the loop. A code
                // sent twice is therefore applied once and skipped the second time.
                const bool held = holds(codes, code);
                // A grant needs a known code that the member lacks, a member other than the
                // caller, and a limit that is null or contains the code. If member 7, limited to
                // the two fee codes, sends "fee.edit", "cbt.edit", "fee.edit" for someone with
                // none of them, one is granted and the last two are skipped.
                bool ok = granting ? !held && !self && knownCode(code) && (limit.is_null() || holds(limit, code))
                                   : held;
                if (ok) {
                    if (granting) {
                        codes.push_back(code);
                    } else {
                        // The search cannot fail here, because a revoke gets this far only when
                        // the code is held; erasing the end iterator would be undefined.
                        codes.erase(std::find(codes.begin(), codes.end(), Json(code)));
                    }
                    applied.push_back(code);
                } else {
                    skipped.push_back(code);
                }
            }
            // A scope belongs to the right to grant, so it is removed once the member no longer
            // holds permission.assign. The test runs after the loop because the loop may just have
            // removed that code.
            if (!holds(codes, "permission.assign")) {
                memberBook()[id].scope = nullptr;
            }
            // The key "granted" or "revoked" carries a number, while "skipped" carries the codes
            // themselves. Skipped codes do not make the request fail.
            reply(res, 200,
                  Json{{"success", true},
                       {granting ? "granted" : "revoked", applied.size()},
                       {"skipped", codesJson(skipped)},
                       {"message", granting ? "Permissions granted." : "Permissions revoked."}});
        });
    };
    server.Post("/admin/permissions/grant", change(true));
    server.Post("/admin/permissions/revoke", change(false));

    server.Post("/admin/permissions/scope",
                staffOnly(school, [&school](StaffSchool&, Account& caller, const httplib::Request& req,
                                            httplib::Response& res) {
                    if (refusedAssign(caller, res)) {
                        return;
                    }
                    // A caller with a limit of their own is turned away, which keeps them from
                    // widening it: member 7 as seeded gets this 403 despite holding
                    // permission.assign.
                    if (!scopeOf(caller.data.value("staff_id", 0)).is_null()) {
                        reply(res, 403, Json{{"success", false}, {"message", "Only an unrestricted manager may set scopes."}});
                        return;
                    }
                    const Json body = jsonBody(req);
                    const int id = staffIdOfBody(body, res);
                    if (id <= 0) {
                        return;
                    }
                    // Keeps scopes on members who can grant, in step with the clearing done after
                    // a revoke.
                    if (!holds(codesOf(school, id), "permission.assign")) {
                        reply(res, 400, Json{{"success", false}, {"message", "This member does not hold permission.assign."}});
                        return;
                    }
                    // Leaving grantable_scope out has the same effect as sending null: the limit
                    // is lifted.
                    const Json scope = body.value("grantable_scope", Json(nullptr));
                    if (!scope.is_null() && !scope.is_array()) {
                        reply(res, 400, Json{{"success", false}, {"message", "grantable_scope must be a list or null."}});
                        return;
                    }
                    std::vector<std::string> codes;
                    for (const Json& code : scope.is_array() ? scope : Json::array()) {
                        // Items that are not texts and codes outside the catalogue are dropped
                        // without an error; the reply returns the scope as stored, so the caller
                        // can see what was kept.
                        if (code.is_string() && knownCode(code.get<std::string>())) {
                            codes.push_back(code.get<std::string>());
                        }
                    }
                    // A list with nothing left in it is stored as null. Sending [] therefore makes
                    // the member unrestricted and does not forbid every grant, which the message
                    // "Scope cleared." reports.
                    memberBook()[id].scope = codes.empty() ? Json(nullptr) : codesJson(codes);
                    reply(res, 200,
                          Json{{"success", true},
                               {"grantable_scope", memberBook()[id].scope},
                               {"message", codes.empty() ? "Scope cleared." : "Scope saved."}});
                }));
}

}  // namespace zorvi::demo
