#pragma once

// The main window of the Linux host: a Qt window that starts the view controller when it is created,
// registers the native plug-ins, makes the view its only content and shows itself once the view has painted.

#include <QPointer>
#include <QWidget>
#include <memory>

#include "host/common/native_plugins.h"
#include "host/common/view_controller.h"
#include "host/common/window_geometry.h"

namespace zorvi::host {

class HostWindow final : public QWidget {
public:
    HostWindow(EngineProject project, ViewControllerFactory createViewController, PluginEntryResolver pluginEntries);
    ~HostWindow() override;

    // True when the view exists; the window stays hidden until its first frame. Place and size are in Qt's
    // device-independent pixels, which Qt scales to the screen.
    bool create(const QString& title, WindowRect logical);
    QWidget* view() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void releaseController();

    EngineProject m_project;
    ViewControllerFactory m_createViewController;
    PluginEntryResolver m_pluginEntries;
    std::unique_ptr<ViewController> m_controller;
    QPointer<QWidget> m_view;
};

}  // namespace zorvi::host
