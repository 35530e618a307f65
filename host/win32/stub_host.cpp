// The host's start-up with the stub view in the engine's place, and the program's resources: what the real
// program does up to the engine. Writes what the view received to the file ZORVI_STUB_REPORT names (a GUI
// program's standard output reaches no pipe); the view closes the window after its first frame. With
// ZORVI_STUB_FAIL set no view is made.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "host/win32/start_up.h"
#include "host/win32/stub_view.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    zorvi::host::AttachConsoleIfNeeded();
    auto log = std::make_shared<zorvi::host::stub::StubLog>();
    log->failView = std::getenv("ZORVI_STUB_FAIL") != nullptr;
    log->closeAfterFirstFrame = true;
    log->probeApartment = true;
    const int code = zorvi::host::RunHost({zorvi::host::stub::stubViewControllerFactory(log),
                                           zorvi::host::stub::stubPluginEntries(), &zorvi::host::EmbeddingMonitorDpi});
    const char* reportPath = std::getenv("ZORVI_STUB_REPORT");
    FILE* report = reportPath ? std::fopen(reportPath, "wb") : nullptr;
    if (!report) {
        return code;
    }
    std::fprintf(report, "library %s\n", log->libraryPaths.empty() ? "" : log->libraryPaths.front().c_str());
    std::fprintf(report, "arguments");
    for (const std::string& argument : log->arguments.empty() ? std::vector<std::string>{} : log->arguments.front()) {
        std::fprintf(report, " [%s]", argument.c_str());
    }
    std::fprintf(report, "\nframes %d\nmultithreaded apartment %s\n", log->frames,
                 log->multithreadedApartment == RPC_E_CHANGED_MODE ? "refused" : "allowed");
    std::fclose(report);
    return code;
}
