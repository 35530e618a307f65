// Stand-in for libFuzzer where clang is not installed: runs the target on seed replies and on random
// mutations of them for a bounded time (default 20 s, or the seconds given), or on the files given.

#include <QByteArray>
#include <QFile>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void run(const QByteArray& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), static_cast<size_t>(input.size()));
}

std::vector<QByteArray> seeds() {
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

int main(int argc, char** argv) {
    if (argc > 1 && QFile::exists(QString::fromLocal8Bit(argv[1]))) {
        for (int i = 1; i < argc; ++i) {
            QFile file(QString::fromLocal8Bit(argv[i]));
            if (file.open(QIODevice::ReadOnly)) {
                run(file.readAll());
            }
        }
        std::printf("Replayed %d inputs.\n", argc - 1);
        return 0;
    }
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    const std::vector<QByteArray> corpus = seeds();
    std::mt19937 random(20260301);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    long long runs = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        for (int batch = 0; batch < 256; ++batch, ++runs) {
            QByteArray input = corpus[random() % corpus.size()];
            const int edits = 1 + static_cast<int>(random() % 8);
            for (int e = 0; e < edits; ++e) {
                const qsizetype at = input.isEmpty() ? 0 : static_cast<qsizetype>(random() % input.size());
                switch (random() % 5) {
                    case 0:
                        if (!input.isEmpty()) {
                            input[at] = static_cast<char>(random());
                        }
                        break;
                    case 1:
                        input.insert(at, static_cast<char>("{}[]\",:\\0e-."[random() % 13]));
                        break;
                    case 2:
                        input.remove(at, static_cast<qsizetype>(random() % 4));
                        break;
                    case 3: {
                        const QByteArray& other = corpus[random() % corpus.size()];
                        input.insert(at, other.mid(static_cast<qsizetype>(random() % other.size())));
                        break;
                    }
                    default:
                        input.insert(at, QByteArray(static_cast<qsizetype>(random() % 400), '['));
                        break;
                }
            }
            run(input);
        }
    }
    std::printf("Reply classifier fuzzing (standalone driver): %lld inputs in %d s, no failure.\n", runs, seconds);
    return 0;
}
