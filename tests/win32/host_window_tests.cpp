// The host's Windows layer under wine, with a stub view in the engine's place.

#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/common/native_plugins.h"
#include "host/common/window_geometry.h"
#include "host/win32/host_window.h"
#include "host/win32/stub_view.h"

using zorvi::host::HostWindow;
using zorvi::host::kMainWindowRect;
using zorvi::host::Win32Window;
using zorvi::host::WindowRect;
using zorvi::host::stub::StubLog;

namespace {

constexpr const wchar_t* kThemeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr UINT kColorizationColorChanged = 0x0320;

// Every HostRig hands this to its window through fixedDpi. A test that changes it puts 96 back, or
// the windows of later tests would come out scaled.
unsigned testDpi = 96;
unsigned fixedDpi(HMONITOR) {
    return testDpi;
}

// Delivers what is waiting, as the message loop would, without waiting for more.
void pumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The peek has taken the quit message off the queue, so it is posted again with its
            // exit value; quitPosted can then still find it after pumping.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Looks only for WM_QUIT and takes it away, so a second call gives false unless another was
// posted. exitValue stays as it was when there is none.
bool quitPosted(WPARAM* exitValue = nullptr) {
    MSG message;
    if (!PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        return false;
    }
    if (exitValue) {
        *exitValue = message.wParam;
    }
    return true;
}

bool classRegistered() {
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    return GetClassInfoExW(GetModuleHandleW(nullptr), Win32Window::kClassName, &info) != 0;
}

RECT windowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// The child's rectangle in its parent's client coordinates.
RECT childRect(HWND child) {
    RECT rect = windowRect(child);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// One host window with the stub view behind it. The log is shared with the view factory and stays
// readable after window.reset(); declared first, it is destroyed after the window.
struct HostRig {
    std::shared_ptr<StubLog> log = std::make_shared<StubLog>();
    std::unique_ptr<HostWindow> window;

    HostRig() {
        window = std::make_unique<HostWindow>(zorvi::host::EngineProject{"data\\app.so", {"first", ""}},
                                              HostWindow::Embedding{zorvi::host::stub::stubViewControllerFactory(log),
                                                                    zorvi::host::stub::stubPluginEntries(), &fixedDpi});
    }
    bool create() { return window->Create(L"zorvi_school_app", kMainWindowRect); }
    HWND handle() const { return window->handle(); }
};

// Records what the host sets as the dark-mode attribute.
std::vector<BOOL> darkModeCalls;
// Used in place of the real setter. Another attribute or value size still gets S_OK but is not
// recorded, so a host that sent the wrong one would show up as a missing entry.
HRESULT WINAPI recordDarkMode(HWND, DWORD attribute, LPCVOID value, DWORD size) {
    if (attribute == 20 && size == sizeof(BOOL)) {
        darkModeCalls.push_back(*static_cast<const BOOL*>(value));
    }
    return S_OK;
}

enum class ThemeValue { Dark, Light, Missing, Text };

void setThemeValue(ThemeValue value) {
    // The old value goes first, so Missing needs no more than this, and no case depends on what
    // the one before left behind.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme");
    if (value == ThemeValue::Dark || value == ThemeValue::Light) {
        // The registry value says light, the window attribute says dark, so they are opposites: 0
        // here leads to TRUE in darkModeCalls and 1 to FALSE.
        const DWORD light = value == ThemeValue::Light ? 1 : 0;
        RegSetKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme", REG_DWORD, &light, sizeof(light));
    } else if (value == ThemeValue::Text) {
        // A string where a number is expected, though it reads as 0; the theme test expects no
        // attribute call for it. The size is in bytes and counts the terminating null, as REG_SZ
        // asks.
        const wchar_t text[] = L"0";
        RegSetKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme", REG_SZ, text, sizeof(text));
    }
}

}  // namespace

TEST_CASE("the main window's place and size follow the monitor's DPI, truncated") {
    struct Row {
        unsigned dpi;
        WindowRect expected;
    };
    // Each number is multiplied by dpi / 96 and cut, not rounded: at 120 the offset 10 becomes
    // 12.5 and so 12, while 1280 x 720 becomes 1600 x 900 exactly. At 144 nothing is left to cut.
    const Row rows[] = {{96, {10, 10, 1280, 720}}, {120, {12, 12, 1600, 900}}, {144, {15, 15, 1920, 1080}}};
    for (const Row& row : rows) {
        CAPTURE(row.dpi);
        CHECK(zorvi::host::scaleForDpi(kMainWindowRect, row.dpi) == row.expected);

        testDpi = row.dpi;
        HostRig rig;
        REQUIRE(rig.create());
        const RECT rect = windowRect(rig.handle());
        CHECK(rect.left == row.expected.x);
        CHECK(rect.top == row.expected.y);
        CHECK(rect.right - rect.left == row.expected.width);
        CHECK(rect.bottom - rect.top == row.expected.height);
    }
    testDpi = 96;
}

TEST_CASE("the window is hidden until the view's first frame, and the view fills it and has the focus") {
    HostRig rig;
    REQUIRE(rig.create());
    const HWND host = rig.handle();
    // Create has returned but no message has been delivered yet, so the first frame is still to
    // come; it arrives in pumpMessages below, and the window is visible after that.
    CHECK_FALSE(IsWindowVisible(host));
    CHECK(rig.log->frames == 0);
    CHECK(rig.log->libraryPaths == std::vector<std::string>{"data\\app.so"});
    CHECK(rig.log->arguments.at(0) == std::vector<std::string>{"first", ""});

    pumpMessages();
    CHECK(rig.log->frames >= 1);
    CHECK(IsWindowVisible(host));

    const HWND view = rig.log->view;
    CHECK(GetParent(view) == host);
    RECT client{};
    GetClientRect(host, &client);
    CHECK(rig.log->requestedWidth == client.right);
    CHECK(rig.log->requestedHeight == client.bottom);
    CHECK(childRect(view) == client);

    // doctest runs the whole test case again for each subcase, so each one starts from a fresh
    // window that no other subcase has resized.
    SUBCASE("a resize keeps the view over the whole client area") {
        SetWindowPos(host, nullptr, 0, 0, 900, 500, SWP_NOZORDER | SWP_NOMOVE);
        pumpMessages();
        GetClientRect(host, &client);
        // The 900 is the outer width; the frame takes its part, so the view has to match the
        // client area and not the numbers passed above.
        CHECK(client.right < 900);
        CHECK(childRect(view) == client);
    }
    SUBCASE("activation gives the view the keyboard focus") {
        SetFocus(nullptr);
        SendMessageW(host, WM_ACTIVATE, WA_ACTIVE, 0);
        CHECK(GetFocus() == view);
    }
    SUBCASE("a DPI change applies the rectangle the system suggests") {
        // SendMessageW returns only after the window has handled the message, so a pointer to this
        // local stays valid long enough. The rectangle is the outer one, 1000 x 600.
        RECT suggested{100, 50, 1100, 650};
        SendMessageW(host, WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
        CHECK(windowRect(host) == suggested);
        GetClientRect(host, &client);
        CHECK(childRect(view) == client);
    }
}

TEST_CASE("a view that cannot be made fails the creation and leaves the window hidden") {
    HostRig rig;
    rig.log->failView = true;
    CHECK_FALSE(rig.create());
    // The window exists although Create said no: it goes only with the HostWindow object, and the
    // empty event list shows that no plug-in was registered on the way.
    const HWND host = rig.handle();
    CHECK(IsWindow(host));
    CHECK_FALSE(IsWindowVisible(host));
    CHECK(rig.log->events == std::vector<std::string>{});
    rig.window.reset();
    CHECK_FALSE(IsWindow(host));
    CHECK(rig.log->events == std::vector<std::string>{"released"});
}

TEST_CASE("the title bar follows the user's app theme, again on a colourisation change") {
    struct Row {
        ThemeValue value;
        std::vector<BOOL> expected;
    };
    const Row rows[] = {
        {ThemeValue::Dark, {TRUE}}, {ThemeValue::Light, {FALSE}}, {ThemeValue::Missing, {}}, {ThemeValue::Text, {}}};
    // The setter is a static pointer shared by all Win32Window objects, so the real one is kept
    // here and put back at the end.
    const auto realSetter = Win32Window::setWindowAttribute;
    Win32Window::setWindowAttribute = &recordDarkMode;
    for (const Row& row : rows) {
        CAPTURE(static_cast<int>(row.value));
        setThemeValue(row.value);
        darkModeCalls.clear();
        HostRig rig;
        REQUIRE(rig.create());
        CHECK(darkModeCalls == row.expected);

        // The user switches to dark while the program runs.
        setThemeValue(ThemeValue::Dark);
        darkModeCalls.clear();
        SendMessageW(rig.handle(), kColorizationColorChanged, 0, 0);
        CHECK(darkModeCalls == std::vector<BOOL>{TRUE});
    }
    setThemeValue(ThemeValue::Missing);
    Win32Window::setWindowAttribute = realSetter;
}

TEST_CASE("the engine's hook sees messages first, and a font change reloads the engine's fonts") {
    HostRig rig;
    REQUIRE(rig.create());
    const HWND host = rig.handle();

    SUBCASE("not handled by the hook: the fonts are reloaded") {
        SendMessageW(host, WM_FONTCHANGE, 0, 0);
        CHECK(rig.log->fontReloads == 1);
        CHECK(std::count(rig.log->hookedMessages.begin(), rig.log->hookedMessages.end(), WM_FONTCHANGE) == 1);
    }
    SUBCASE("handled by the hook: its result, and nothing reloaded") {
        rig.log->hookHandles = WM_FONTCHANGE;
        rig.log->hookResult = 7;
        CHECK(SendMessageW(host, WM_FONTCHANGE, 0, 0) == 7);
        CHECK(rig.log->fontReloads == 0);
    }
    SUBCASE("a size change the hook handles leaves the view where it was") {
        const RECT before = childRect(rig.log->view);
        rig.log->hookHandles = WM_SIZE;
        // SetWindowPos sends WM_SIZE before it returns, so no pumping is needed; because the hook
        // answers it, the host does not resize the view.
        SetWindowPos(host, nullptr, 0, 0, 700, 400, SWP_NOZORDER | SWP_NOMOVE);
        CHECK(childRect(rig.log->view) == before);
    }
}

TEST_CASE("the four plug-ins are registered in order, each with the engine's registrar for its name") {
    HostRig rig;
    REQUIRE(rig.create());
    std::vector<std::string> expected;
    // Each plug-in adds two events, its registrar and then its entry, so the registrar of plug-in
    // n, counted from 0, is at 2n: index 6 is the fourth. The fixed names below do not depend on
    // the table.
    for (const zorvi::host::NativePlugin& plugin : zorvi::host::kNativePlugins) {
        expected.push_back("registrar " + std::string(plugin.registrationName));
        expected.push_back("entry " + std::string(plugin.entryName));
    }
    CHECK(rig.log->events == expected);
    CHECK(expected.at(0) == "registrar zorvi.network_reachability");
    CHECK(expected.at(6) == "registrar zorvi.url_launcher");
}

TEST_CASE("closing the window releases the engine before the quit message; the class goes with the object") {
    HostRig rig;
    REQUIRE(rig.create());
    pumpMessages();
    rig.window->QuitOnWindowClose(true);
    rig.log->events.clear();

    DestroyWindow(rig.handle());
    CHECK(rig.log->events == std::vector<std::string>{"released"});
    CHECK(rig.log->quitPostedAtRelease == false);
    WPARAM exitValue = 99;
    CHECK(quitPosted(&exitValue));
    CHECK(exitValue == 0);
    CHECK(rig.handle() == nullptr);
    // Destroying the window clears the handle but not the class, which is unregistered when the
    // HostWindow object goes.
    CHECK(classRegistered());

    rig.window.reset();
    CHECK_FALSE(classRegistered());
}

TEST_CASE("the window class is registered once, however often the window is created") {
    HostRig rig;
    REQUIRE(rig.create());
    const HWND first = rig.handle();
    REQUIRE(classRegistered());
    REQUIRE(rig.create());
    CHECK_FALSE(IsWindow(first));
    CHECK(IsWindow(rig.handle()));
    CHECK(classRegistered());
    // Without quit-on-close, closing the window posts nothing.
    DestroyWindow(rig.handle());
    CHECK_FALSE(quitPosted());

    rig.window.reset();
    CHECK_FALSE(classRegistered());
    // A later window registers it again.
    HostRig again;
    REQUIRE(again.create());
    CHECK(classRegistered());
}
