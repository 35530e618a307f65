// Stand-in for libFuzzer where clang is not installed, and the driver of targets that need this project's own
// (GCC, sanitizer) build: runs the target's seeds once as they are, then random byte mutations of them, until
// a number of runs or seconds is reached, in one or several processes; or replays the files given.
//
//   fuzz_target [seconds]
//   fuzz_target [--seconds S] [--runs N] [--jobs J] [--seed K] [--<target option> VALUE]...
//   fuzz_target FILE|FOLDER...

#include "fuzz_driver.h"

#include <sys/wait.h>
#include <unistd.h>
#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Larger inputs are cut: the targets' rules are about replies up to some tens of kilobytes.
constexpr qsizetype kMaxInput = 128 * 1024;

struct Settings {
    long long runs = -1;  // no limit
    int seconds = -1;
    int jobs = 1;
    unsigned seed = 20260301;
    FuzzOptions options;
    QStringList replay;
};

void run(const QByteArray& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), static_cast<size_t>(input.size()));
}

int replayFiles(const QStringList& paths) {
    int count = 0;
    for (const QString& path : paths) {
        QStringList files{path};
        if (QFileInfo(path).isDir()) {
            files.clear();
            QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                files.append(it.next());
            }
            files.sort();
        }
        for (const QString& name : files) {
            QFile file(name);
            if (file.open(QIODevice::ReadOnly)) {
                run(file.readAll());
                ++count;
            }
        }
    }
    std::printf("Replayed %d inputs.\n", count);
    return 0;
}

void mutate(QByteArray& input, const std::vector<QByteArray>& corpus, std::mt19937& random) {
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
                if (!other.isEmpty()) {
                    input.insert(at, other.mid(static_cast<qsizetype>(random() % other.size())));
                }
                break;
            }
            default:
                input.insert(at, QByteArray(static_cast<qsizetype>(random() % 400), '['));
                break;
        }
    }
    input.truncate(kMaxInput);
}

// One process's share: the seeds first (when asked), then mutations until its runs or the time are used up.
// Each process also reports its count on stderr every minute, so a long run that is stopped still tells how far
// it got without a failure.
long long fuzz(const std::vector<QByteArray>& corpus, int job, long long runs, int seconds, unsigned seed) {
    const bool runSeeds = job == 0;
    long long done = 0;
    if (runSeeds) {
        for (const QByteArray& input : corpus) {
            run(input);
            ++done;
        }
    }
    std::mt19937 random(seed);
    std::vector<double> weights(corpus.size(), 1.0);
    if (kFuzzTarget.weight) {
        std::transform(corpus.begin(), corpus.end(), weights.begin(), kFuzzTarget.weight);
    }
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds < 0 ? 1'000'000 : seconds);
    auto nextReport = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while ((runs < 0 || done < runs) && std::chrono::steady_clock::now() < deadline) {
        if (std::chrono::steady_clock::now() >= nextReport) {
            std::fprintf(stderr, "process %d: %lld inputs so far, no failure\n", job, done);
            nextReport += std::chrono::minutes(1);
        }
        for (int batch = 0; batch < 64 && (runs < 0 || done < runs); ++batch, ++done) {
            QByteArray input = corpus[pick(random)];
            mutate(input, corpus, random);
            run(input);
        }
    }
    return done;
}

Settings parse(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg.startsWith(u"--") && hasValue) {
            const QString value = QString::fromLocal8Bit(argv[++i]);
            if (arg == u"--runs") {
                settings.runs = value.toLongLong();
            } else if (arg == u"--seconds") {
                settings.seconds = value.toInt();
            } else if (arg == u"--jobs") {
                settings.jobs = std::max(1, value.toInt());
            } else if (arg == u"--seed") {
                settings.seed = value.toUInt();
            } else {
                settings.options.emplace_back(arg.mid(2), value);
            }
        } else if (QFileInfo::exists(arg)) {
            settings.replay.append(arg);
        } else {
            settings.seconds = arg.toInt();
        }
    }
    if (settings.runs < 0 && settings.seconds < 0) {
        settings.seconds = 20;
    }
    return settings;
}

}  // namespace

int main(int argc, char** argv) {
    const Settings settings = parse(argc, argv);
    const std::vector<QByteArray> corpus = kFuzzTarget.seeds(settings.options);
    if (!settings.replay.isEmpty()) {
        return replayFiles(settings.replay);
    }
    if (corpus.empty()) {
        std::fprintf(stderr, "%s: no seeds.\n", kFuzzTarget.name);
        return 1;
    }
    const auto started = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };

    // Each process (one by default) has its own random sequence and reports its runs and its parts' figures
    // through a pipe; the sums are printed. The processes are forked before the target starts anything.
    struct Job {
        pid_t pid;
        int out;
    };
    std::vector<Job> jobs;
    for (int j = 0; j < settings.jobs; ++j) {
        int fds[2];
        if (pipe(fds) != 0) {
            std::perror("pipe");
            return 1;
        }
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const long long share = settings.runs < 0 ? -1 : (settings.runs + settings.jobs - 1) / settings.jobs;
            const long long runs = fuzz(corpus, j, share, settings.seconds, settings.seed + 7919u * j);
            std::FILE* out = fdopen(fds[1], "w");
            std::fprintf(out, "*\t%lld\n", runs);
            if (kFuzzTarget.report) {
                kFuzzTarget.report(out);
            }
            std::fclose(out);
            std::_Exit(0);
        }
        close(fds[1]);
        jobs.push_back({pid, fds[0]});
    }
    long long total = 0;
    QMap<QByteArray, long long> parts;
    bool failed = false;
    for (const Job& job : jobs) {
        QByteArray text;
        char buffer[4096];
        for (ssize_t n; (n = read(job.out, buffer, sizeof buffer)) > 0;) {
            text.append(buffer, n);
        }
        close(job.out);
        int status = 0;
        waitpid(job.pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            failed = true;
        }
        for (const QByteArray& line : text.split('\n')) {
            const qsizetype tab = line.indexOf('\t');
            if (tab > 0) {
                const long long count = line.mid(tab + 1).toLongLong();
                if (line.left(tab) == "*") {
                    total += count;
                } else {
                    parts[line.left(tab)] += count;
                }
            }
        }
    }
    std::printf("%s fuzzing (standalone driver): %lld inputs in %.1f s in %d process%s, %s.\n", kFuzzTarget.name, total,
                elapsed(), settings.jobs, settings.jobs == 1 ? "" : "es",
                failed ? "FAILED (the report is above; a failed process's runs are not counted)" : "no failure");
    if (!parts.isEmpty()) {
        const auto fewest = std::min_element(parts.cbegin(), parts.cend());
        std::printf("Parts reached: %lld of %d; fewest runs: %lld (%s).\n", static_cast<long long>(parts.size()),
                    kFuzzTarget.parts, *fewest, fewest.key().constData());
    }
    return failed ? 1 : 0;
}
