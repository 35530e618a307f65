// Demo backend: serves a small seeded school on 127.0.0.1 and logs one line per request.
//   zorvi_demo_server [--port N] [--accounts FILE] [--data DIR] [--today YYYY-MM-DD] [-h | --help]
// The accounts default to demo_accounts.json beside the program; DIR (default: demo_data beside the program)
// keeps the issued sessions and what people changed (attendance, scores, report cards, notifications read, exam
// attempts), so a restart of the demo shows the same school and the app stays signed in.

#include <sys/socket.h>
#include <cstdio>
#include <cstdlib>
#include <string>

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
    // Whatever a request changed, and the activity log's note of it, is in the data folder before its reply goes
    // out.
    server.set_post_routing_handler([&school](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(school.mutex);
        logWrite(school, req, res);
        // Refused writes too: the log notes them. Only the books that changed are written.
        if (req.method != "GET" && req.method != "HEAD") {
            school.saveKept();
        }
    });
    registerSchoolRoutes(server, school);
    registerAuthRoutes(server, school);
    registerNotificationRoutes(server, school);
    registerStudentRoutes(server, school);
    registerStaffRoutes(server, school);
    registerProprietorRoutes(server, school);
    registerProprietorOpsRoutes(server, school);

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
