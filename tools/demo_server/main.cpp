// Demo backend: serves a small seeded school on 127.0.0.1 and logs one line per request.
//   zorvi_demo_server [--port N]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "demo_server.h"

namespace zorvi::demo {

void reply(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

}  // namespace zorvi::demo

int main(int argc, char* argv[]) {
    using namespace zorvi::demo;
    int port = 8787;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        }
    }

    DemoSchool school;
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

    std::printf("Zorvi Academy demo backend on http://127.0.0.1:%d\n", port);
    std::fflush(stdout);
    if (!server.listen("127.0.0.1", port)) {
        std::fprintf(stderr, "Could not listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    return 0;
}
