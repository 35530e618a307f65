#pragma once

// What the host needs of the engine that draws the application: our own small interface in the place of a UI
// toolkit's embedding. The Linux host implements it over the Qt root view of data/app.so; the Windows layer
// is written against it and tested with a stub view.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvi::host {

// A platform window handle (an HWND, or the QWidget of the Linux host).
using NativeWindow = void*;
// What a plug-in's registration entry receives; the engine's own, opaque to the host.
using PluginRegistrar = void*;

// Where the application library lies and what its entry point receives.
struct EngineProject {
    std::string libraryPath;
    std::vector<std::string> entryPointArguments;
};

class Engine {
public:
    virtual ~Engine() = default;
    // Runs the callback once the engine has produced its next frame.
    virtual void setNextFrameCallback(std::function<void()> callback) = 0;
    virtual void reloadSystemFonts() = 0;
    // The registrar a plug-in registered under this name takes; null when the engine has none for it.
    virtual PluginRegistrar registrarForPlugin(std::string_view registrationName) = 0;
};

// Owns the engine and its view; destroying it shuts both down.
class ViewController {
public:
    virtual ~ViewController() = default;
    // Null when the controller could not be made whole.
    virtual Engine* engine() = 0;
    virtual NativeWindow viewWindow() = 0;
    // Schedules a new frame.
    virtual void forceRedraw() = 0;
    // The engine sees every top-level window message first: its result when it handled the message.
    virtual std::optional<std::intptr_t> handleTopLevelMessage(NativeWindow window, unsigned message,
                                                               std::uintptr_t wParam, std::intptr_t lParam) = 0;
};

// Makes the controller for a view of that many physical pixels; it reports its own failure on standard error
// ("Failed to create view controller.") and then has no view.
using ViewControllerFactory =
    std::function<std::unique_ptr<ViewController>(int width, int height, const EngineProject& project)>;

}  // namespace zorvi::host
