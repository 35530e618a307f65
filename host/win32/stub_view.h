#pragma once

// A stand-in for the engine and its view in the Windows layer's tests: a child window that reports a frame
// when it is painted, and records what the host asks of it.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/common/native_plugins.h"
#include "host/common/view_controller.h"

namespace zorvi::host::stub {

// Shared by a test and the stubs it lets the host make.
struct StubLog {
    // What the stub is told to do.
    bool failView = false;
    std::optional<UINT> hookHandles;  // a message the hook handles, with hookResult
    LRESULT hookResult = 0;
    bool closeAfterFirstFrame = false;
    // Asks for a multithreaded COM apartment when the view is made, and keeps the answer.
    bool probeApartment = false;

    // What it saw.
    int requestedWidth = 0;
    int requestedHeight = 0;
    std::vector<std::string> libraryPaths;
    std::vector<std::vector<std::string>> arguments;
    std::vector<UINT> hookedMessages;
    int fontReloads = 0;
    int frames = 0;
    std::vector<std::string> events;  // "registrar <name>", "entry <name>", "released"
    std::optional<bool> quitPostedAtRelease;
    HWND view = nullptr;
    HRESULT multithreadedApartment = S_OK;
};

// The factory and the plug-in entries that record into the log.
ViewControllerFactory stubViewControllerFactory(std::shared_ptr<StubLog> log);
PluginEntryResolver stubPluginEntries();

}  // namespace zorvi::host::stub
