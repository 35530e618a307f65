#include "host/linux/host_window.h"

#include <QCloseEvent>
#include <QEvent>

namespace zorvi::host {

HostWindow::HostWindow(EngineProject project, ViewControllerFactory createViewController,
                       PluginEntryResolver pluginEntries)
    : m_project(std::move(project)),
      m_createViewController(std::move(createViewController)),
      m_pluginEntries(std::move(pluginEntries)) {}

HostWindow::~HostWindow() {
    releaseController();
}

bool HostWindow::create(const QString& title, WindowRect logical) {
    releaseController();
    setWindowTitle(title);
    setGeometry(logical.x, logical.y, logical.width, logical.height);

    m_controller = m_createViewController(width(), height(), m_project);
    if (!m_controller || !m_controller->engine()) {
        return false;
    }
    // Before the view is asked for: the library's root view reads the services the plug-ins install.
    RegisterNativePlugins(*m_controller->engine(), m_pluginEntries);
    if (!m_controller->viewWindow()) {
        return false;
    }
    m_view = static_cast<QWidget*>(m_controller->viewWindow());
    m_view->setParent(this);
    m_view->setGeometry(rect());
    m_view->setFocus();
    m_controller->engine()->setNextFrameCallback([window = QPointer<HostWindow>(this)] {
        if (window) {
            window->show();
        }
    });
    m_controller->forceRedraw();
    return true;
}

void HostWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_view) {
        m_view->setGeometry(rect());
    }
}

void HostWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The view takes the focus when the window comes to the front with no widget of the window holding it. One that
    // does keeps it, as on every return to the window: a field being typed in, and also what the view lays over the
    // whole window beside itself (a dialog, the inactivity warning), which is not inside the view.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_view) {
        const QWidget* holder = focusWidget();
        if (!holder || holder == this || !holder->isVisible()) {
            m_view->setFocus(Qt::ActiveWindowFocusReason);
        }
    }
}

void HostWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted()) {
        // The engine stops with the window, before the application's loop ends.
        releaseController();
    }
}

void HostWindow::releaseController() {
    std::unique_ptr<ViewController> controller = std::move(m_controller);
    controller.reset();
}

}  // namespace zorvi::host
