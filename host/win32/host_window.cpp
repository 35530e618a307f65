#include "host/win32/host_window.h"

namespace zorvi::host {

HostWindow::HostWindow(EngineProject project, Embedding embedding)
    : Win32Window(embedding.monitorDpi), m_project(std::move(project)), m_embedding(std::move(embedding)) {}

HostWindow::~HostWindow() {
    // The engine goes before the window it draws into.
    m_controller.reset();
}

bool HostWindow::OnCreate() {
    if (!Win32Window::OnCreate()) {
        return false;
    }
    const RECT client = ClientArea();
    m_controller.reset();
    m_controller = m_embedding.createViewController(client.right - client.left, client.bottom - client.top, m_project);
    if (!m_controller || !m_controller->engine() || !m_controller->viewWindow()) {
        return false;
    }
    RegisterNativePlugins(*m_controller->engine(), m_embedding.pluginEntries);
    AttachChildView(static_cast<HWND>(m_controller->viewWindow()));
    m_controller->engine()->setNextFrameCallback([this] { Show(); });
    m_controller->forceRedraw();
    return true;
}

void HostWindow::OnDestroy() {
    if (m_controller) {
        // Cleared before the release, so that messages the release causes find no engine to offer them to.
        std::unique_ptr<ViewController> controller = std::move(m_controller);
        controller.reset();
    }
    Win32Window::OnDestroy();
}

LRESULT HostWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_controller) {
        if (const std::optional<std::intptr_t> result =
                m_controller->handleTopLevelMessage(window, message, wParam, lParam)) {
            return *result;
        }
    }
    if (message == WM_FONTCHANGE && m_controller) {
        // A controller that failed to start has no engine, and stays held until the window goes.
        if (Engine* engine = m_controller->engine()) {
            engine->reloadSystemFonts();
        }
    }
    return Win32Window::HandleMessage(window, message, wParam, lParam);
}

}  // namespace zorvi::host
