#pragma once

#include <httplib.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace zorvi::demo {

using Json = nlohmann::ordered_json;

// The seeded demo school; every route reads and changes it under `mutex`.
struct DemoSchool {
    std::mutex mutex;
    std::string schoolPhone = "0803 555 0100";
};

// Writes a JSON reply.
void reply(httplib::Response& res, int status, const Json& body);

// Each feature adds its routes in a file of its own.
void registerSchoolRoutes(httplib::Server& server, DemoSchool& school);

}  // namespace zorvi::demo
