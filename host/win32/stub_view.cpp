/*
 * One object plays both view controller and engine, paints white frames in a plain child window
 * and writes what the host does into a shared log. The factory records the project and the
 * constructor makes the window; plug-in registration and the release append to one event list,
 * which therefore keeps their order. A redraw request travels as a posted message to the window
 * procedure, which paints a frame and runs the next-frame callback. The log is held by shared
 * pointer, so it can still be read once the controller has gone.
 */
#include "host/win32/stub_view.h"

#include <objbase.h>

#include <array>
#include <utility>

namespace zorvi::host::stub {

namespace {

constexpr const wchar_t* kStubViewClass = L"ZORVI_STUB_VIEW";
// Posted by a redraw request: the stub then paints a frame.
constexpr UINT kDrawFrame = WM_APP + 1;

// The registrar the stub engine hands out is its log: an entry records into the log of the engine it got.
template <std::size_t Index>
void recordEntry(PluginRegistrar registrar) {
    // The index is a template argument because an entry is a plain function pointer, which cannot
    // carry the name it should record.
    static_cast<StubLog*>(registrar)->events.push_back("entry " + std::string(kNativePlugins[Index].entryName));
}

class StubViewController final : public ViewController, public Engine {
public:
    StubViewController(std::shared_ptr<StubLog> log, int width, int height) : m_log(std::move(log)) {
        m_log->requestedWidth = width;
        m_log->requestedHeight = height;
        if (m_log->probeApartment) {
            // On a thread already in a single-threaded apartment this returns RPC_E_CHANGED_MODE
            // and changes nothing. Only a successful call, S_FALSE included, has to be balanced by
            // CoUninitialize.
            m_log->multithreadedApartment = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            if (SUCCEEDED(m_log->multithreadedApartment)) {
                CoUninitialize();
            }
        }
        // The engine is still there, but the view window stays null, and on that the host window
        // gives up its creation.
        if (m_log->failView) {
            return;
        }
        registerClass();
        // A message-only window until the host makes it its child.
        m_view = CreateWindowExW(0, kStubViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, HWND_MESSAGE,
                                 nullptr, GetModuleHandleW(nullptr), this);
        m_log->view = m_view;
    }

    ~StubViewController() override {
        MSG quit;
        // Looks without removing, so a quit message already posted still reaches the message loop.
        m_log->quitPostedAtRelease = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
        m_log->events.emplace_back("released");
        // The window may already be gone, since destroying a parent destroys its children.
        if (m_view && IsWindow(m_view)) {
            // DestroyWindow sends messages to the window procedure; with the pointer cleared they
            // get default handling and never reach this half-destroyed object.
            SetWindowLongPtrW(m_view, GWLP_USERDATA, 0);
            DestroyWindow(m_view);
        }
    }

    Engine* engine() override { return this; }
    NativeWindow viewWindow() override { return m_view; }
    void forceRedraw() override { PostMessageW(m_view, kDrawFrame, 0, 0); }

    std::optional<std::intptr_t> handleTopLevelMessage(NativeWindow, unsigned message, std::uintptr_t,
                                                       std::intptr_t) override {
        m_log->hookedMessages.push_back(message);
        // A match makes the host window return this result at once, without its own handling; the
        // message is logged either way.
        if (m_log->hookHandles == message) {
            return m_log->hookResult;
        }
        return std::nullopt;
    }

    void setNextFrameCallback(std::function<void()> callback) override { m_nextFrame = std::move(callback); }
    void reloadSystemFonts() override { ++m_log->fontReloads; }
    PluginRegistrar registrarForPlugin(std::string_view name) override {
        m_log->events.push_back("registrar " + std::string(name));
        return m_log.get();
    }

private:
    static void registerClass() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &StubViewController::viewProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kStubViewClass;
        RegisterClassW(&windowClass);  // fails harmlessly when it is already there
    }

    void paintFrame(HDC dc) {
        RECT area{};
        GetClientRect(m_view, &area);
        FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ++m_log->frames;
        // Emptied before the call, so the callback runs for one frame only, even if showing the
        // window paints again from inside it.
        if (auto callback = std::exchange(m_nextFrame, nullptr)) {
            callback();
            if (m_log->closeAfterFirstFrame) {
                PostMessageW(GetAncestor(m_view, GA_ROOT), WM_CLOSE, 0, 0);
            }
        }
    }

    static LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            // The creation parameter is the controller itself; storing it here lets later messages
            // find their object.
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<StubViewController*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && message == kDrawFrame) {
            // Drawn whether or not the window shows, as an engine renders its frames.
            const HDC screen = GetDC(window);
            const HDC memory = CreateCompatibleDC(screen);
            // Sent, so the frame is complete before the memory context is deleted. Waiting for
            // WM_PAINT would not do: a hidden window gets none, and the host shows its window only
            // from the first frame's callback.
            SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
            DeleteDC(memory);
            ReleaseDC(window, screen);
            return 0;
        }
        if (self && message == WM_PRINTCLIENT) {
            self->paintFrame(reinterpret_cast<HDC>(wParam));
            return 0;
        }
        if (self && message == WM_PAINT) {
            PAINTSTRUCT paint;
            // BeginPaint also validates the window's update region; without that, WM_PAINT would
            // keep coming.
            self->paintFrame(BeginPaint(window, &paint));
            EndPaint(window, &paint);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    std::shared_ptr<StubLog> m_log;
    HWND m_view = nullptr;
    std::function<void()> m_nextFrame;
};

}  // namespace

ViewControllerFactory stubViewControllerFactory(std::shared_ptr<StubLog> log) {
    return [log](int width, int height, const EngineProject& project) -> std::unique_ptr<ViewController> {
        // Recorded before the controller is made, so a run whose view fails still reports its
        // library and arguments.
        log->libraryPaths.push_back(project.libraryPath);
        log->arguments.push_back(project.entryPointArguments);
        return std::make_unique<StubViewController>(log, width, height);
    };
}

PluginEntryResolver stubPluginEntries() {
    return [](std::string_view entryName) -> PluginEntry {
        // Position i here must match position i of the plug-in table, whose names the loop below
        // compares. A table longer than this list would leave null entries at the end.
        static constexpr std::array<PluginEntry, kNativePlugins.size()> entries{&recordEntry<0>, &recordEntry<1>,
                                                                                &recordEntry<2>, &recordEntry<3>};
        for (std::size_t i = 0; i < kNativePlugins.size(); ++i) {
            if (kNativePlugins[i].entryName == entryName) {
                return entries[i];
            }
        }
        return nullptr;
    };
}

}  // namespace zorvi::host::stub
