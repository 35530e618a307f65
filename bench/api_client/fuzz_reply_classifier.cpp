// Fuzz target for the reply rules: any status, content type and bytes must give a well-formed result and
// never throw, crash or produce JSON that cannot be written out again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/api/reply_classifier.h"

namespace {

const QByteArray kContentTypes[] = {"application/json", "text/plain", "application/problem+json; charset=utf-8", "",
                                    "text/html",        "TEXT/JSON"};

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Everything the rules hand on must be printable as JSON without throwing (valid UTF-8 throughout).
void checkJson(const zorvi::Json& value) {
    (void)value.dump();
}

void checkError(const zorvi::ApiError& error) {
    if (const zorvi::ServerRejection* rejection = error.asServerRejection()) {
        if (rejection->body) {
            checkJson(*rejection->body);
        }
        (void)rejection->message.toUtf8();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) {
        return 0;
    }
    const int status = (data[0] << 8 | data[1]) % 700;
    const QByteArray& contentType = kContentTypes[data[2] % std::size(kContentTypes)];
    const QByteArray body(reinterpret_cast<const char*>(data + 3), static_cast<qsizetype>(size - 3));

    const zorvi::ApiResult<zorvi::Json> json =
        zorvi::reply::classifyJsonReply(status, {{"Content-Type", contentType}}, body);
    if (json.isSuccess()) {
        require(status >= 200 && status <= 299 && json.data().is_object());
        checkJson(json.data());
    } else {
        checkError(json.error());
    }

    const zorvi::ApiResult<QByteArray> bytes = zorvi::reply::classifyBinaryReply(status, body);
    if (bytes.isSuccess()) {
        require(status >= 200 && status <= 299 && bytes.data() == body);
    } else {
        require(bytes.error().statusCode() == status);
        checkError(bytes.error());
    }
    return 0;
}

#ifndef ZORVI_LIBFUZZER
#include "fuzz_driver.h"

namespace {

std::vector<QByteArray> classifierSeeds(const FuzzOptions&) {
    const auto reply = [](int status, char type, const QByteArray& body) -> QByteArray {
        QByteArray out;
        out.append(static_cast<char>(status >> 8)).append(static_cast<char>(status & 0xff)).append(type);
        return out + body;
    };
    return {
        reply(200, 0, R"({"success":true,"data":{"id":1}})"),
        reply(201, 0, R"({"status":"success"})"),
        reply(422, 2, R"({"detail":[{"loc":["body"],"msg":"x"}]})"),
        reply(400, 0, R"({"detail":{"message":"Bad"},"error":null})"),
        reply(409, 0, R"({"message":1.5e300,"error":"e"})"),
        reply(403, 1, R"({"detail":"no"})"),
        reply(502, 4, "<html>\xff\xfe</html>"),
        reply(200, 0, "[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]"),
        reply(200, 0, "{\"a\":\"\\ud800\"}"),
    };
}

}  // namespace

const FuzzTarget kFuzzTarget{"Reply classifier", &classifierSeeds, nullptr, 0, nullptr};

#else
#include <cstring>
#include <string>
#include <vector>

// Without options (as `make bench` starts it): a bounded, quiet run that keeps any crashing input beside
// the program rather than in the current folder.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (*argc > 1) {
        return 0;
    }
    static std::string program = (*argv)[0];
    static std::string artifacts = "-artifact_prefix=" + program.substr(0, program.rfind('/') + 1) + "fuzz-";
    static char limit[] = "-max_total_time=20";
    static char quiet[] = "-verbosity=0";
    static char noFuncs[] = "-print_funcs=0";
    static std::vector<char*> args{program.data(), limit, quiet, noFuncs, artifacts.data(), nullptr};
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
    return 0;
}
#endif
