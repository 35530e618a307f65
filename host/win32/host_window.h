#pragma once

// The main window: starts the engine on the project when it is created, registers the native plug-ins, makes
// the engine's view its only child and shows itself once the engine has drawn its first frame.

#include <memory>

#include "host/common/native_plugins.h"
#include "host/common/view_controller.h"
#include "host/win32/win32_window.h"

namespace zorvi::host {

class HostWindow : public Win32Window {
public:
    // The embedding's parts: how a view controller is made, where the plug-ins' entries are, the monitor DPI.
    struct Embedding {
        ViewControllerFactory createViewController;
        PluginEntryResolver pluginEntries;
        MonitorDpi monitorDpi = &EmbeddingMonitorDpi;
    };

    HostWindow(EngineProject project, Embedding embedding);
    ~HostWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnCreate() override;
    void OnDestroy() override;

private:
    EngineProject m_project;
    Embedding m_embedding;
    std::unique_ptr<ViewController> m_controller;
};

}  // namespace zorvi::host
