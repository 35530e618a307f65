#pragma once

// A top-level window: one window class for the process, created hidden and scaled to its monitor's DPI,
// messages routed to a virtual handler, one child view filling the client area, and the title bar following
// the user's light or dark app theme.

#include <windows.h>

#include <string>

#include "host/common/window_geometry.h"

namespace zorvi::host {

class Win32Window {
public:
    // The monitor's DPI, as the engine sees it (96 = 100 %).
    using MonitorDpi = unsigned (*)(HMONITOR monitor);
    // How the dark-mode attribute reaches the window manager; tests put a recorder in its place.
    using SetWindowAttribute = HRESULT(WINAPI*)(HWND window, DWORD attribute, LPCVOID value, DWORD size);
    static SetWindowAttribute setWindowAttribute;

    // The window class's name and the icon resource it uses.
    static constexpr const wchar_t* kClassName = L"ZORVI_HOST_WINDOW";
    static constexpr int kIconResource = 101;

    explicit Win32Window(MonitorDpi monitorDpi);
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // True when the window exists and OnCreate succeeded. Origin and size are logical units at 96 DPI.
    bool Create(const std::wstring& title, WindowRect logical);
    bool Show();
    void Destroy();
    void AttachChildView(HWND child);
    void QuitOnWindowClose(bool quit) { m_quitOnClose = quit; }
    RECT ClientArea() const;
    HWND handle() const { return m_window; }

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void ApplySystemTheme(HWND window);

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual bool OnCreate() { return true; }
    virtual void OnDestroy() {}

private:
    MonitorDpi m_monitorDpi;
    bool m_quitOnClose = false;
    HWND m_window = nullptr;
    HWND m_child = nullptr;
};

// The embedding's monitor DPI: the effective DPI of the monitor, 96 when it cannot be read.
unsigned EmbeddingMonitorDpi(HMONITOR monitor);

}  // namespace zorvi::host
