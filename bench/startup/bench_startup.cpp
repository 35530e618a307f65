// Start-up of the program, next to a bare Qt Widgets window (startup_bare) in the same run:
//  (a) process start -> first painted frame, (b) process start -> sign-in page painted (no stored session),
//  (b') process start -> workspace page painted (a stored session), and memory at idle: peak RSS and private
//  memory; medians with their spread over interleaved runs after a warm-up, and ratios to the bare window.
//   bench_startup [--runs N] [--idle MS]
//   bench_startup --sign-in      (inside the session, with the demo backend up: stores a session and ends)
//
// It re-runs itself inside session.sh (private X display, D-Bus session, unlocked keyring, throw-away home),
// starts the demo backend there, and for the stored session signs in once through the application's own
// session code. Times come from the programs' own stamps (ZORVI_STARTUP_TRACE), taken once the frame's paint
// and flush are done, on CLOCK_MONOTONIC from just before the spawn. Checked against an external launcher
// that watches X DAMAGE events and a probe pixel: the stamps come 0.1-0.3 ms after the damage, the same for
// both programs.

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/auth/auth_providers.h"
#include "core/platform/native_services.h"
#include "core/platform/platform_providers.h"
#include "core/providers/provider_container.h"

extern char** environ;

using namespace Qt::StringLiterals;

namespace {

constexpr int kDemoPort = 8787;
constexpr int kTimeoutMs = 20'000;

double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// One start of a program, until it has painted the page asked for and idled.
struct Sample {
    double frameMs = -1;     // first frame, from the spawn
    double pageMs = -1;      // the wanted page, from the spawn
    double frameCpuMs = -1;  // main-thread CPU at the first frame
    double pageCpuMs = -1;   // main-thread CPU at the wanted page
    double peakRssMb = -1;   // VmHWM after idling
    double privateMb = -1;   // private clean + dirty after idling
    int libraries = 0;       // distinct shared objects mapped
    std::string pages;       // the pages in the order they were painted
};

// What a run waits for: nothing but the first frame, one page by name, or any page but the ones listed.
struct PageWanted {
    std::string name;
    std::vector<std::string> except;

    bool matches(const std::string& page) const {
        if (!name.empty()) {
            return page == name;
        }
        return std::find(except.begin(), except.end(), page) == except.end();
    }
    bool any() const { return !name.empty() || !except.empty(); }
};

std::vector<std::string> childEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("ZORVI_STARTUP_TRACE=", 0) != 0) {
            env.push_back(entry);
        }
    }
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("ZORVI_STARTUP_TRACE=1");
    return env;
}

std::map<std::string, long> procFields(const std::string& path, const std::vector<std::string>& names) {
    std::map<std::string, long> fields;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, f)) {
            for (const std::string& name : names) {
                if (std::strncmp(line, name.c_str(), name.size()) == 0 && line[name.size()] == ':') {
                    fields[name] = std::atol(line + name.size() + 1);
                }
            }
        }
        std::fclose(f);
    }
    return fields;
}

int sharedObjects(pid_t pid) {
    QFile maps(u"/proc/%1/maps"_s.arg(pid));
    if (!maps.open(QIODevice::ReadOnly)) {
        return 0;
    }
    QSet<QByteArray> seen;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0 && line.indexOf(".so", slash) >= 0) {
            seen.insert(line.mid(slash));
        }
    }
    return static_cast<int>(seen.size());
}

void measureMemory(pid_t pid, Sample& sample) {
    const std::string proc = "/proc/" + std::to_string(pid);
    const auto status = procFields(proc + "/status", {"VmHWM"});
    const auto rollup = procFields(proc + "/smaps_rollup", {"Private_Clean", "Private_Dirty"});
    if (status.count("VmHWM")) {
        sample.peakRssMb = static_cast<double>(status.at("VmHWM")) / 1024.0;
    }
    if (rollup.count("Private_Clean") && rollup.count("Private_Dirty")) {
        sample.privateMb = static_cast<double>(rollup.at("Private_Clean") + rollup.at("Private_Dirty")) / 1024.0;
    }
    sample.libraries = sharedObjects(pid);
}

void stop(pid_t pid) {
    kill(pid, SIGTERM);
    const double deadline = nowMs() + 5000;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (nowMs() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return;
        }
        usleep(5000);
    }
}

// Starts the program with its trace on stderr, reads the stamps until the wanted page (or only the first
// frame), idles, measures memory, and stops it. Nothing when it does not get there in time.
std::optional<Sample> runOnce(const std::string& program, const PageWanted& wanted, int idleMs) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env = childEnvironment();
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};

    pid_t pid = 0;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const double t0 = static_cast<double>(start.tv_sec) * 1e3 + static_cast<double>(start.tv_nsec) / 1e6;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        std::fprintf(stderr, "Could not start %s\n", program.c_str());
        return std::nullopt;
    }

    Sample sample;
    std::string pending;
    bool done = false;
    double idleUntil = -1;
    const double deadline = t0 + kTimeoutMs;
    while (true) {
        const double now = nowMs();
        if ((done && now >= idleUntil) || (!done && now >= deadline)) {
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        const double until = done ? idleUntil : deadline;
        if (poll(&p, 1, std::max(1, static_cast<int>(until - now))) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;  // the program ended
        }
        pending.append(buffer, static_cast<size_t>(n));
        size_t eol;
        while ((eol = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            char event[16];
            char name[128];
            long long wallNs = 0;
            long long cpuNs = 0;
            if (std::sscanf(line.c_str(), "zorvi-trace %15s %127s %lld %lld", event, name, &wallNs, &cpuNs) != 4) {
                continue;
            }
            const double at = static_cast<double>(wallNs) / 1e6 - t0;
            const double cpu = static_cast<double>(cpuNs) / 1e6;
            if (std::strcmp(event, "frame") == 0 && sample.frameMs < 0) {
                sample.frameMs = at;
                sample.frameCpuMs = cpu;
            } else if (std::strcmp(event, "page") == 0) {
                sample.pages += (sample.pages.empty() ? "" : " ") + std::string(name);
                if (sample.pageMs < 0 && wanted.matches(name)) {
                    sample.pageMs = at;
                    sample.pageCpuMs = cpu;
                }
            }
        }
        if (!done && sample.frameMs >= 0 && (!wanted.any() || sample.pageMs >= 0)) {
            done = true;
            idleUntil = nowMs() + idleMs;
        }
    }
    if (done) {
        measureMemory(pid, sample);
    }
    stop(pid);
    close(out[0]);
    if (!done) {
        std::fprintf(stderr, "%s did not reach its page in %d ms (pages: %s)\n", program.c_str(), kTimeoutMs,
                     sample.pages.empty() ? "none" : sample.pages.c_str());
        return std::nullopt;
    }
    return sample;
}

// ---- Figures ----------------------------------------------------------------------------------------------------

struct Spread {
    double median = 0;
    double low = 0;   // 25th percentile
    double high = 0;  // 75th percentile
};

Spread spread(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto at = [&values](double p) {
        const double index = p * static_cast<double>(values.size() - 1);
        const auto below = static_cast<size_t>(index);
        const size_t above = std::min(below + 1, values.size() - 1);
        return values[below] + (values[above] - values[below]) * (index - static_cast<double>(below));
    };
    return values.empty() ? Spread{} : Spread{at(0.5), at(0.25), at(0.75)};
}

template <typename Field>
Spread of(const std::vector<Sample>& samples, Field field) {
    std::vector<double> values;
    for (const Sample& s : samples) {
        values.push_back(s.*field);
    }
    return spread(values);
}

void printRow(const char* label, const Spread& bare, const Spread& app, const char* unit, double limit = 0) {
    const double ratio = bare.median > 0 ? app.median / bare.median : 0;
    std::printf("  %-34s %8.1f %s [%6.1f-%6.1f]   %8.1f %s [%6.1f-%6.1f]   %5.2fx", label, bare.median, unit, bare.low,
                bare.high, app.median, unit, app.low, app.high, ratio);
    if (limit > 0) {
        std::printf("  (limit %.1fx: %s)", limit, ratio <= limit ? "met" : "NOT MET");
    }
    std::printf("\n");
}

// ---- Runs -------------------------------------------------------------------------------------------------------

struct Programs {
    std::string host;
    std::string bare;
    std::string server;
};

// One warm-up run of each, then bare and application in turn; false when a run fails.
bool interleave(const Programs& programs, const PageWanted& page, int runs, int idleMs, std::vector<Sample>& bare,
                std::vector<Sample>& app) {
    if (!runOnce(programs.bare, {}, idleMs) || !runOnce(programs.host, page, idleMs)) {
        return false;
    }
    for (int i = 0; i < runs; ++i) {
        const auto b = runOnce(programs.bare, {}, idleMs);
        const auto a = runOnce(programs.host, page, idleMs);
        if (!b || !a) {
            return false;
        }
        bare.push_back(*b);
        app.push_back(*a);
    }
    return true;
}

void printMemory(const std::vector<Sample>& bare, const std::vector<Sample>& app) {
    printRow("peak RSS", of(bare, &Sample::peakRssMb), of(app, &Sample::peakRssMb), "MB", 1.3);
    printRow("private memory at idle", of(bare, &Sample::privateMb), of(app, &Sample::privateMb), "MB");
    std::printf("  %-34s %8d    %22d\n", "shared libraries mapped", bare.front().libraries, app.front().libraries);
}

bool waitForPort(int port, int timeoutMs) {
    const double deadline = nowMs() + timeoutMs;
    while (nowMs() < deadline) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool open = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        if (open) {
            return true;
        }
        usleep(20'000);
    }
    return false;
}

// The first staff account of the demo backend's seeded school.
std::optional<std::pair<QString, QString>> demoStaffAccount(const QString& serverDir) {
    QFile file(serverDir + u"/demo_accounts.json"_s);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const zorvi::Json accounts = zorvi::Json::parse(file.readAll().toStdString(), nullptr, false);
    if (!accounts.is_object() || !accounts.contains("accounts")) {
        return std::nullopt;
    }
    for (const zorvi::Json& a : accounts["accounts"]) {
        if (a.value("shell", "") == "staff" && !a.value("must_change_password", false)) {
            return std::pair{QString::fromStdString(a.value("phone", "")),
                             QString::fromStdString(a.value("password", ""))};
        }
    }
    return std::nullopt;
}

QCoro::Task<QString> signIn(std::shared_ptr<zorvi::AuthController> controller, QString phone, QString password) {
    const zorvi::AuthResult result = co_await controller->loginWithPassword(phone, password);
    co_return result.ok ? QString() : (result.message.isEmpty() ? u"sign-in failed"_s : result.message);
}

// Stores a session the way the sign-in page does, so the next start goes straight to the workspace.
bool storeSession(const QString& serverDir) {
    const auto account = demoStaffAccount(serverDir);
    if (!account) {
        std::fprintf(stderr, "No staff account in %s/demo_accounts.json\n", qUtf8Printable(serverDir));
        return false;
    }
    // The store the host's secure-storage plug-in installs, so the session lands where the program looks.
    zorvi::NativeServices::installed().secureStorage = &zorvi::makeQtSecureStorage;
    zorvi::ProviderContainer container;
    const QString failure =
        QCoro::waitFor(signIn(container.read(zorvi::authControllerProvider), account->first, account->second));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "Could not sign in to the demo backend: %s\n", qUtf8Printable(failure));
    }
    return failure.isEmpty();
}

int measure(const Programs& programs, int runs, int idleMs) {
    const pid_t server = [&programs] {
        pid_t pid = 0;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        std::string arg0 = programs.server;
        std::string port = std::to_string(kDemoPort);
        char flag[] = "--port";
        char* argv[] = {arg0.data(), flag, port.data(), nullptr};
        posix_spawn(&pid, programs.server.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }();
    if (server <= 0 || !waitForPort(kDemoPort, 5000)) {
        std::fprintf(stderr, "The demo backend did not start on port %d\n", kDemoPort);
        if (server > 0) {
            stop(server);
        }
        return 1;
    }

    std::printf("Start-up under Xvfb, %d runs of each after a warm-up, interleaved; median [25th-75th percentile]\n",
                runs);
    std::printf("  %-34s %29s   %29s   %s\n", "", "bare Qt window", "application", "ratio");

    int code = 0;
    std::vector<Sample> bare;
    std::vector<Sample> app;
    if (interleave(programs, PageWanted{"LoginScreen", {}}, runs, idleMs, bare, app)) {
        std::printf("No stored session:\n");
        printRow("(a) first frame", of(bare, &Sample::frameMs), of(app, &Sample::frameMs), "ms", 1.3);
        printRow("(b) sign-in page painted", of(bare, &Sample::frameMs), of(app, &Sample::pageMs), "ms", 1.6);
        printRow("main-thread CPU to first frame", of(bare, &Sample::frameCpuMs), of(app, &Sample::frameCpuMs), "ms");
        printRow("main-thread CPU to sign-in page", of(bare, &Sample::frameCpuMs), of(app, &Sample::pageCpuMs), "ms");
        printMemory(bare, app);
        std::printf("  pages painted: %s\n", app.front().pages.c_str());
    } else {
        code = 1;
    }

    const QString serverDir = QFileInfo(QString::fromStdString(programs.server)).absolutePath();
    bare.clear();
    app.clear();
    if (code == 0 && storeSession(serverDir) &&
        interleave(programs, PageWanted{{}, {"SplashScreen", "LoginScreen"}}, runs, idleMs, bare, app)) {
        std::printf("Stored session:\n");
        printRow("(a) first frame", of(bare, &Sample::frameMs), of(app, &Sample::frameMs), "ms");
        printRow("(b') workspace page painted", of(bare, &Sample::frameMs), of(app, &Sample::pageMs), "ms");
        printRow("main-thread CPU to workspace page", of(bare, &Sample::frameCpuMs), of(app, &Sample::pageCpuMs), "ms");
        printMemory(bare, app);
        std::printf("  pages painted: %s\n", app.front().pages.c_str());
    } else {
        code = 1;
    }
    stop(server);
    return code;
}

}  // namespace

int main(int argc, char* argv[]) {
    int runs = 15;
    int idleMs = 1000;
    // Only signs in, against a demo backend already running in this session (scripts/startup-order.sh).
    const bool signInOnly = argc == 2 && std::strcmp(argv[1], "--sign-in") == 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0) {
            runs = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--idle") == 0) {
            idleMs = std::max(0, std::atoi(argv[i + 1]));
        }
    }
    const std::string self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath().toStdString();
    const std::string dir = QFileInfo(QString::fromStdString(self)).absolutePath().toStdString();

    if (!std::getenv("ZORVI_BENCH_SESSION")) {
        // Everything below runs on its own display, bus and keyring.
        std::vector<std::string> args = {"sh", dir + "/startup_session.sh", self};
        for (int i = 1; i < argc; ++i) {
            args.emplace_back(argv[i]);
        }
        std::vector<char*> execArgs;
        for (std::string& a : args) {
            execArgs.push_back(a.data());
        }
        execArgs.push_back(nullptr);
        execvp("sh", execArgs.data());
        std::perror("bench_startup: sh");
        return 1;
    }

    // The host's names: the keychain entries of the stored session are kept under them.
    QCoreApplication::setOrganizationName(QStringLiteral(ZORVI_COMPANY_NAME));
    QCoreApplication::setApplicationName(QStringLiteral(ZORVI_PRODUCT_NAME));
    QCoreApplication application(argc, argv);
    const Programs programs{dir + "/../zorvi_school_app", dir + "/startup_bare", dir + "/../zorvi_demo_server"};
    if (signInOnly) {
        return storeSession(QFileInfo(QString::fromStdString(programs.server)).absolutePath()) ? 0 : 1;
    }
    return measure(programs, runs, idleMs);
}
