// Sign-in, password change, shell switch and permissions.

#include "demo_server.h"

namespace zorvi::demo {

namespace {

// Builds the answer that sign-in and shell switching share, so a client can read both in the same
// way. The token is asked for with the given shell, not with the shell stored on the account.
// Fields the account lacks get a default, so these keys are present in each answer.
Json sessionBody(DemoSchool& school, const Account& account, const std::string& shell) {
    const Json& a = account.data;
    Json body{{"success", true},
              {"token", school.issueToken(account, shell)},
              {"shell", shell},
              {"user_id", account.userId()},
              {"role", a.value("role", "")},
              {"display_name", a.value("display_name", "")},
              {"school_phone", school.schoolPhone},
              {"must_change_password", a.value("must_change_password", false)},
              {"children", shell == "parent" ? a.value("children", Json::array()) : Json::array()},
              {"accessible_shells", a.value("accessible_shells", Json::array())},
              {"permissions", a.value("permissions", Json::array())},
              {"full_access", a.value("full_access", false)}};
    // The two ids are left out altogether when the account has none. The contains test must come
    // first, because reading a missing key through a const Json with [] is not allowed.
    if (a.contains("staff_id")) {
        body["staff_id"] = a["staff_id"];
    }
    if (a.contains("parent_id")) {
        body["parent_id"] = a["parent_id"];
    }
    return body;
}

// Writes the answer only; the handler must still return by itself, or it would go on to use an
// empty session.
void unauthorized(httplib::Response& res) {
    reply(res, 401, Json{{"success", false}, {"message", "Your session has ended. Please sign in again."}});
}

}  // namespace

// The handlers hold the school by reference, so it must outlive the server. Those that use it take
// its mutex first, because the HTTP library runs requests on several threads.
void registerAuthRoutes(httplib::Server& server, DemoSchool& school) {
    server.Post("/app-login", [&school](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        const Json body = jsonBody(req);
        const std::string phone = body.value("phone", "");
        Account* account = school.accountByPhone(phone);
        // The null test must stay first, as the comparison reads through the pointer. An unknown
        // phone and a wrong password get the same message.
        if (!account || body.value("password", "") != account->password()) {
            Json refusal{{"success", false}, {"message", "Invalid phone number or password."}};
            // The account is non-null here only when the phone matched and the password did not.
            if (account && account->data.value("proprietor", false)) {
                refusal["detail"] = Json{{"is_proprietor_phone", true}};
            }
            reply(res, 401, refusal);
            // A refused attempt is logged with the phone as sent and no account, even if the phone
            // belongs to one.
            logSignIn(req, nullptr, phone);
            return;
        }
        reply(res, 200, sessionBody(school, *account, account->data.value("shell", "staff")));
        logSignIn(req, account, phone);
    });

    server.Post("/app/change-password", [&school](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        auto session = school.sessionOf(req);
        if (!session) {
            unauthorized(res);
            return;
        }
        // A reference, so that the new password reaches the school's own account and not a copy.
        Account& account = *session->first;
        const Json body = jsonBody(req);
        if (body.value("current_password", "") != account.password()) {
            reply(res, 400, Json{{"success", false}, {"message", "Current password is incorrect."}});
            return;
        }
        const std::string next = body.value("new_password", "");
        // A missing new_password reads as empty and is refused here. Nothing has been written to
        // the account up to this point.
        if (next.size() < 6) {
            reply(res, 400, Json{{"success", false}, {"message", "New password must be at least 6 characters."}});
            return;
        }
        account.data["password"] = next;
        // Cleared together with the change, since sessionBody reports this flag at the next
        // sign-in.
        account.data["must_change_password"] = false;
        reply(res, 200, Json{{"success", true}, {"message", "Password updated."}});
    });

    server.Post("/switch-shell", [&school](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        auto session = school.sessionOf(req);
        if (!session) {
            unauthorized(res);
            return;
        }
        const Account& account = *session->first;
        const std::string target = jsonBody(req).value("target_shell", "");
        // Kept in a variable because value() returns a new array each time, and begin() and end()
        // must belong to the same one.
        const Json shells = account.data.value("accessible_shells", Json::array());
        if (std::find(shells.begin(), shells.end(), Json(target)) == shells.end()) {
            reply(res, 403, Json{{"success", false}, {"message", "You cannot switch to that workspace."}});
            return;
        }
        reply(res, 200, sessionBody(school, account, target));
    });

    server.Get("/me/permissions", [&school](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        auto session = school.sessionOf(req);
        if (!session) {
            unauthorized(res);
            return;
        }
        // Read from the account on each request, so changed permissions show without a new
        // sign-in.
        const Json& a = session->first->data;
        reply(res, 200,
              Json{{"success", true},
                   {"permissions", a.value("permissions", Json::array())},
                   {"full_access", a.value("full_access", false)}});
    });

    server.Post("/admin/proprietor/forgot-password", [](const httplib::Request&, httplib::Response& res) {
        reply(res, 200,
              Json{{"success", true}, {"message", "A password reset link has been sent to the proprietor's email."}});
    });
}

}  // namespace zorvi::demo
