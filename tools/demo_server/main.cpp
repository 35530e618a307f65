// Demo backend: serves a small seeded school on 127.0.0.1 and logs one line per request.
//   zorvi_demo_server [--port N] [--accounts FILE]   (accounts default: demo_accounts.json beside the program)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "demo_server.h"

int main(int argc, char* argv[]) {
    using namespace zorvi::demo;
    int port = 8787;
    std::string accountsPath =
        std::string(argv[0]).substr(0, std::string(argv[0]).find_last_of('/') + 1) + "demo_accounts.json";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--accounts") == 0 && i + 1 < argc) {
            accountsPath = argv[++i];
        }
    }

    DemoSchool school;
    if (!loadAccounts(school, accountsPath)) {
        return 1;
    }
    httplib::Server server;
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
    registerSchoolRoutes(server, school);
    registerAuthRoutes(server, school);
    registerNotificationRoutes(server, school);
    registerStaffRoutes(server, school);

    std::printf("Zorvi Academy demo backend on http://127.0.0.1:%d\nSign in with (phone / password):\n", port);
    for (const auto& a : school.accounts) {
        std::printf("  %-12s %-12s %s (%s)\n", a.phone().c_str(), a.password().c_str(),
                    a.data.value("display_name", "").c_str(), a.data.value("role", "").c_str());
    }
    std::printf("\n");
    std::fflush(stdout);
    if (!server.listen("127.0.0.1", port)) {
        std::fprintf(stderr, "Could not listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    return 0;
}
