#include "host/linux/library_view_controller.h"

#include <QEvent>
#include <QImage>
#include <QLibrary>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace zorvi::host {

namespace {

using CreateRootView = QWidget* (*)(const QStringList&);
using PluginRegistrarFor = void* (*)(const char*);

// Watches the view for its first paint: that is the engine's next frame.
class FrameWatcher final : public QObject {
public:
    std::function<void()> nextFrame;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && nextFrame) {
            // Run after the paint, not inside it: showing the window paints again.
            QTimer::singleShot(0, this, [callback = std::exchange(nextFrame, nullptr)] { callback(); });
        }
        return QObject::eventFilter(watched, event);
    }
};

class LibraryViewController final : public ViewController, public Engine {
public:
    explicit LibraryViewController(const EngineProject& project)
        : m_library(QString::fromStdString(project.libraryPath)) {
        m_createRootView = reinterpret_cast<CreateRootView>(m_library.resolve("zorviCreateRootView"));
        if (!m_createRootView) {
            std::fprintf(stderr, "Could not load %s: %s\n", project.libraryPath.c_str(),
                         qUtf8Printable(m_library.errorString()));
            return;
        }
        for (const std::string& argument : project.entryPointArguments) {
            m_arguments.append(QString::fromStdString(argument));
        }
    }

    ~LibraryViewController() override {
        // The view and everything it owns come from the library, which stays loaded (QLibrary never unloads
        // here): objects of the library may still be queued for deletion.
        delete m_view;
    }

    // The engine is there once the library is loaded; the root view is made on first demand, after the host has
    // registered the plug-ins: the root view reads the services they install (the stored session, the
    // connection, the database) as it is made.
    Engine* engine() override { return m_createRootView ? this : nullptr; }
    NativeWindow viewWindow() override {
        if (!m_view && m_createRootView && !m_viewFailed) {
            m_view = m_createRootView(m_arguments);
            if (!m_view) {
                m_viewFailed = true;
                std::fprintf(stderr, "Failed to create view controller.\n");
            } else {
                m_view->installEventFilter(&m_frames);
            }
        }
        return m_view.data();
    }

    void forceRedraw() override {
        // A widget paints only while it shows: the view paints one pixel off screen, which is its first frame,
        // and the window then shows it whole.
        QTimer::singleShot(0, m_view, [view = m_view] {
            QImage frame(1, 1, QImage::Format_ARGB32_Premultiplied);
            view->render(&frame, QPoint(), QRegion(0, 0, 1, 1));
        });
    }

    std::optional<std::intptr_t> handleTopLevelMessage(NativeWindow, unsigned, std::uintptr_t, std::intptr_t) override {
        return std::nullopt;  // Qt delivers the window's events to the view itself
    }

    void setNextFrameCallback(std::function<void()> callback) override { m_frames.nextFrame = std::move(callback); }
    void reloadSystemFonts() override {}  // Qt follows the system's fonts itself

    PluginRegistrar registrarForPlugin(std::string_view registrationName) override {
        const auto registrarFor = reinterpret_cast<PluginRegistrarFor>(m_library.resolve("zorviPluginRegistrar"));
        return registrarFor ? registrarFor(std::string(registrationName).c_str()) : nullptr;
    }

private:
    QLibrary m_library;
    CreateRootView m_createRootView = nullptr;
    QStringList m_arguments;
    bool m_viewFailed = false;
    FrameWatcher m_frames;
    QPointer<QWidget> m_view;
};

}  // namespace

std::unique_ptr<ViewController> makeLibraryViewController(int, int, const EngineProject& project) {
    return std::make_unique<LibraryViewController>(project);
}

PluginEntryResolver libraryPluginEntries(const std::string& libraryPath) {
    auto library = std::make_shared<QLibrary>(QString::fromStdString(libraryPath));
    return [library](std::string_view entryName) {
        return reinterpret_cast<PluginEntry>(library->resolve(std::string(entryName).c_str()));
    };
}

}  // namespace zorvi::host
