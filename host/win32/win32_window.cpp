/*
 * Creates and tears down a native top-level window and routes its messages to a C++ object. The
 * object travels as the last argument of CreateWindowExW; WindowProc stores it in the window's
 * user data at WM_NCCREATE and from then on hands messages to the virtual HandleMessage.
 * Destruction can start in Destroy or with Windows' own WM_DESTROY, and each path reaches the
 * other, so a cleared m_window marks that the handle is gone. A process-wide count of living
 * objects decides when the shared window class is unregistered.
 */
#include "host/win32/win32_window.h"

#include <dwmapi.h>
#include <shellscalingapi.h>

namespace zorvi::host {

namespace {

// Older SDK headers lack these two.
constexpr DWORD kUseImmersiveDarkMode = 20;
constexpr UINT kColorizationColorChanged = 0x0320;

// One count and one registration for every window of the process; only the main thread touches them.
int activeWindowCount = 0;

class WindowClassRegistrar {
public:
    static WindowClassRegistrar& instance() {
        // Created on first use and never freed, so that a window destroyed late still finds it.
        static auto* registrar = new WindowClassRegistrar;
        return *registrar;
    }

    // Registers on the first call only. unregister clears the flag, so a window created after the
    // last object went away registers the class anew.
    const wchar_t* classFor() {
        if (!m_registered) {
            WNDCLASSW windowClass{};
            windowClass.style = CS_HREDRAW | CS_VREDRAW;
            windowClass.lpfnWndProc = &Win32Window::WindowProc;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(Win32Window::kIconResource));
            windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            windowClass.lpszClassName = Win32Window::kClassName;
            // A failure shows as the window that cannot be created.
            RegisterClassW(&windowClass);
            m_registered = true;
        }
        return Win32Window::kClassName;
    }

    void unregister() {
        UnregisterClassW(Win32Window::kClassName, nullptr);
        m_registered = false;
    }

private:
    bool m_registered = false;
};

// Takes effect only while WM_NCCREATE is being handled, which is why WindowProc calls it there.
void enableNonClientDpiScaling(HWND window) {
    // Present from Windows 10 (1607) on; looked up so that the program still starts where it is missing.
    if (HMODULE user32 = LoadLibraryW(L"User32.dll")) {
        using Enable = BOOL(WINAPI*)(HWND);
        if (FARPROC found = GetProcAddress(user32, "EnableNonClientDpiScaling")) {
            reinterpret_cast<Enable>(reinterpret_cast<void*>(found))(window);
        }
        FreeLibrary(user32);
    }
}

}  // namespace

Win32Window::SetWindowAttribute Win32Window::setWindowAttribute = &DwmSetWindowAttribute;

unsigned EmbeddingMonitorDpi(HMONITOR monitor) {
    UINT dpiX = 0;
    UINT dpiY = 0;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || dpiX == 0) {
        return kBaseDpi;
    }
    return dpiX;
}

Win32Window::Win32Window(MonitorDpi monitorDpi) : m_monitorDpi(monitorDpi) {
    ++activeWindowCount;
}

Win32Window::~Win32Window() {
    // Counted down first, so that Destroy sees 0 for the last object and unregisters the class.
    // Inside this destructor OnDestroy is this class's own empty one; a derived class has to
    // release what it holds earlier.
    --activeWindowCount;
    Destroy();
}

bool Win32Window::Create(const std::wstring& title, WindowRect logical) {
    // Closes the window of an earlier call. This object is counted already, so the class stays
    // registered.
    Destroy();
    const wchar_t* windowClass = WindowClassRegistrar::instance().classFor();

    const HMONITOR monitor = MonitorFromPoint(POINT{logical.x, logical.y}, MONITOR_DEFAULTTONEAREST);
    const WindowRect scaled = scaleForDpi(logical, m_monitorDpi(monitor));

    // Without WS_VISIBLE: the window shows once the engine has drawn its first frame.
    const HWND window = CreateWindowExW(0, windowClass, title.c_str(), WS_OVERLAPPEDWINDOW, scaled.x, scaled.y,
                                        scaled.width, scaled.height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window) {
        return false;
    }
    ApplySystemTheme(window);
    // WM_NCCREATE has set m_window by now, so OnCreate can use handle(). When OnCreate fails, the
    // window stays until Destroy.
    return OnCreate();
}

bool Win32Window::Show() {
    return ShowWindow(m_window, SW_SHOWNORMAL) != 0;
}

void Win32Window::Destroy() {
    // Runs while the window still exists. With a live window, DestroyWindow sends WM_DESTROY and
    // OnDestroy runs a second time, so an override has to bear repeated calls.
    OnDestroy();
    if (m_window) {
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (activeWindowCount == 0) {
        WindowClassRegistrar::instance().unregister();
    }
}

void Win32Window::AttachChildView(HWND child) {
    m_child = child;
    SetParent(child, m_window);
    const RECT client = ClientArea();
    MoveWindow(child, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
    SetFocus(child);
}

RECT Win32Window::ClientArea() const {
    RECT client{};
    GetClientRect(m_window, &client);
    return client;
}

LRESULT CALLBACK Win32Window::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientDpiScaling(window);
        // Set before CreateWindowExW returns, because WM_CREATE and others reach the handler
        // during creation.
        self->m_window = window;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // Null for messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO.
    if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        return self->HandleMessage(window, message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            // This handle is already being destroyed; clearing it keeps Destroy from calling
            // DestroyWindow on it again.
            m_window = nullptr;
            Destroy();
            if (m_quitOnClose) {
                PostQuitMessage(0);
            }
            return 0;
        case WM_DPICHANGED: {
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            // The new size brings a WM_SIZE, which in turn fits the child to the client area.
            SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_SIZE:
            if (m_child) {
                const RECT client = ClientArea();
                MoveWindow(m_child, client.left, client.top, client.right - client.left, client.bottom - client.top,
                           TRUE);
            }
            return 0;
        case WM_ACTIVATE:
            if (m_child) {
                SetFocus(m_child);
            }
            return 0;
        case kColorizationColorChanged:
            ApplySystemTheme(window);
            return 0;
        default:
            // The message's own handle: after WM_DESTROY the stored one is cleared, and WM_NCDESTROY still comes.
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

void Win32Window::ApplySystemTheme(HWND window) {
    DWORD lightTheme = 0;
    DWORD size = sizeof(lightTheme);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme, &size) != ERROR_SUCCESS) {
        // Without a readable value the title bar keeps its present look.
        return;
    }
    // The setting names the light theme, so it is inverted: 0 gives TRUE, 1 gives FALSE.
    const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
    setWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof(dark));
}

}  // namespace zorvi::host
