// Demo backend: serves a small seeded school on 127.0.0.1 and logs one line per request.
//   zorvi_demo_server [--port N] [--accounts FILE] [--data DIR] [--today YYYY-MM-DD] [-h | --help]
// The accounts default to demo_accounts.json beside the program; DIR (default: demo_data beside the program)
// keeps the issued sessions and what people changed (attendance, scores, report cards, notifications read, exam
// attempts), so a restart of the demo shows the same school and the app stays signed in.

#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>

#include "demo_server.h"
#include "school_calendar.h"

namespace {

void printUsage(std::FILE* to, const char* program) {
    std::fprintf(to,
                 "Usage: %s [--port N] [--accounts FILE] [--data DIR] [--today YYYY-MM-DD]\n"
                 "Serves the seeded demo school of Zorvi Academy on 127.0.0.1.\n"
                 "  --port N         the port to listen on (default 8787, the address of the demo build of the app)\n"
                 "  --accounts FILE  the sign-in accounts (default demo_accounts.json beside the program)\n"
                 "  --data DIR       where sessions and changes are kept (default demo_data beside the program)\n"
                 "  --today DAY      run as if today were DAY (YYYY-MM-DD): a new folder's school year\n"
                 "  -h, --help       print this and exit\n",
                 program);
}

// The port of the text: a whole number from 1 to 65535, or 0.
int portOf(const char* text) {
    char* end = nullptr;
    const long port = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && port >= 1 && port <= 65535 ? static_cast<int>(port) : 0;
}

// A failure the app shows: its reply readers take "message", and the document downloads "detail". After routing
// the reply is already measured (and may be compressed), so those headers go with the body they described.
void serverError(httplib::Response& res, int status, const std::string& message) {
    for (const char* header : {"Content-Type", "Content-Length", "Content-Encoding"}) {
        res.headers.erase(header);
    }
    zorvi::demo::reply(res, status, zorvi::demo::Json{{"success", false}, {"message", message}, {"detail", message}});
    res.set_header("Content-Length", std::to_string(res.body.size()));
}

// A failure that took back all it changed is answered 503: the app reads a 500 as one that may have made the change.
constexpr int kNothingChanged = 503;

}  // namespace

int main(int argc, char* argv[]) {
    using namespace zorvi::demo;
    int port = 8787;
    const std::string beside = std::string(argv[0]).substr(0, std::string(argv[0]).find_last_of('/') + 1);
    std::string accountsPath = beside + "demo_accounts.json";
    std::string dataFolder = beside + "demo_data";
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            printUsage(stdout, argv[0]);
            return 0;
        }
        if (option != "--port" && option != "--accounts" && option != "--data" && option != "--today") {
            std::fprintf(stderr, "Unknown option: %s\n", argv[i]);
            printUsage(stderr, argv[0]);
            return 2;
        }
        if (i + 1 == argc) {
            std::fprintf(stderr, "The option %s needs a value.\n", argv[i]);
            printUsage(stderr, argv[0]);
            return 2;
        }
        const char* value = argv[++i];
        if (option == "--port") {
            port = portOf(value);
            if (port == 0) {
                std::fprintf(stderr, "Not a port number: %s (use 1 to 65535).\n", value);
                return 2;
            }
        } else if (option == "--today") {
            if (!setDemoToday(value)) {
                std::fprintf(stderr, "Not a day: %s (use YYYY-MM-DD).\n", value);
                return 2;
            }
        } else if (option == "--accounts") {
            accountsPath = value;
        } else {
            dataFolder = value;
        }
    }

    DemoSchool school;
    if (!loadAccounts(school, accountsPath)) {
        return 1;
    }
    school.dataFolder = dataFolder;
    // First: every other book's seeds read the calendar.
    keepSchoolCalendar(school);
    keepSessions(school);
    httplib::Server server;
    // Address reuse only (a restart need not wait for old connections); never a port shared with another server,
    // which would split the requests between the two.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(100000);
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::printf("%s %s -> %d\n", req.method.c_str(), req.target.c_str(), res.status);
        std::fflush(stdout);
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) {
            reply(res, res.status, Json{{"success", false}, {"message", "Not found"}});
        }
    });
    // A route that fails halfway (a field read where it is not) is answered 503 with what went wrong, and what it
    // changed is taken back below; the demo serves on.
    static thread_local bool failedHalfway = false;
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr thrown) {
        std::string what = "unknown error";
        try {
            std::rethrow_exception(thrown);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        failedHalfway = true;
        std::fprintf(stderr, "A request failed: %s\n", what.c_str());
        serverError(res, kNothingChanged, "The demo school could not do this (" + what + "). Nothing was changed.");
    });
    // Whatever a request changed, and the activity log's note of it, is in the data folder before its reply goes
    // out; what cannot be written there is taken back and answered as a failure, so a restart shows what the app was
    // told. Each request has the books to itself from its route's first lock of the school until then; reads too, as
    // a first view may seed a list. httplib reads a request's body after this handler, so no turn is taken here.
    server.set_pre_routing_handler([&school](const httplib::Request& req, httplib::Response&) {
        failedHalfway = false;
        school.serveRequest(req.method != "GET" && req.method != "HEAD");
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Runs outside the server's guard against exceptions: one here would end the demo. httplib calls it before it
    // writes the reply, so the turn ends before a slow reader is sent anything.
    server.set_post_routing_handler([&school](const httplib::Request& req, httplib::Response& res) {
        // Also a request whose route never locked the school, or a reply httplib makes before routing (a malformed
        // request), keeps out of another request's turn.
        school.beginRequest();
        struct TurnEnd {
            DemoSchool& school;
            ~TurnEnd() { school.endRequest(); }
        } turnEnd{school};
        std::lock_guard lock(school.mutex);
        try {
            if (std::exchange(failedHalfway, false)) {
                school.rollBackKept();
                return;
            }
            logWrite(school, req, res);
            // Refused writes too: the log notes them. Only the books that changed are written.
            if (req.method != "GET" && req.method != "HEAD" && !school.saveKept()) {
                serverError(res, kNothingChanged,
                            "The demo school could not keep this change: its data folder cannot be written (is the "
                            "disk full?). Nothing was changed.");
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "A request could not be kept: %s\n", e.what());
            school.rollBackKept();
            // Where the save stopped is not known, so the change may have been made.
            serverError(res, 500, std::string("The demo school could not keep this change (") + e.what() + ").");
        }
    });
    registerSchoolRoutes(server, school);
    registerAuthRoutes(server, school);
    registerNotificationRoutes(server, school);
    registerStudentRoutes(server, school);
    registerStaffRoutes(server, school);
    registerProprietorRoutes(server, school);
    registerProprietorOpsRoutes(server, school);
    school.startKeeping();

    if (!server.bind_to_port("127.0.0.1", port)) {
        std::fprintf(stderr,
                     "Cannot start the demo backend: port %d on 127.0.0.1 is already in use (is another demo backend "
                     "running?). Stop that program, or choose another port with --port.\n",
                     port);
        return 1;
    }
    std::printf("Zorvi Academy demo backend on http://127.0.0.1:%d\nSign in with (phone / password):\n", port);
    for (const auto& a : school.accounts) {
        const bool mustChange = a.data.value("must_change_password", false);
        std::printf("  %-12s %-12s %s (%s)%s\n", a.phone().c_str(), a.password().c_str(),
                    a.data.value("display_name", "").c_str(), a.data.value("role", "").c_str(),
                    mustChange ? " - must change this password at the first sign-in" : "");
    }
    std::printf("%s\n\n", studentSignInHint().c_str());
    std::fflush(stdout);
    if (!server.listen_after_bind()) {
        std::fprintf(stderr, "The demo backend stopped listening on 127.0.0.1:%d\n", port);
        return 1;
    }
    return 0;
}
