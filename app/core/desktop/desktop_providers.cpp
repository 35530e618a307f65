/*
 * Supplies the desktop services behind the platform interfaces, one factory function per provider.
 * The file opener, file dialog and clipboard are built here directly, whereas the URL launcher
 * comes from whatever factory NativeServices holds.
 */
#include "core/desktop/desktop_providers.h"

#include "core/desktop/desktop_file_opener.h"
#include "core/desktop/desktop_url_launcher.h"
#include "core/desktop/native_file_dialog.h"
#include "core/desktop/system_clipboard.h"
#include "core/platform/native_services.h"

#include <QGuiApplication>

namespace zorvi {

std::shared_ptr<AppLifecycle> makeApplicationLifecycle() {
    auto lifecycle = std::make_shared<AppLifecycle>();
    // The cast gives null without an application object or with a plain QCoreApplication; the
    // lifecycle is then returned unconnected.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The connection does not keep the lifecycle alive: Qt drops it when the lifecycle is
        // destroyed.
        QObject::connect(app, &QGuiApplication::applicationStateChanged, lifecycle.get(),
                         &AppLifecycle::setApplicationState);
    }
    return lifecycle;
}

std::shared_ptr<UrlLauncher> makeQtUrlLauncher() {
    return std::make_shared<DesktopUrlLauncher>();
}

// Installed by the host's URL launching plug-in.
const Provider<std::shared_ptr<UrlLauncher>> urlLauncherProvider([](Ref&) -> std::shared_ptr<UrlLauncher> {
    // Looked up when the provider's function runs, so a factory installed after that is not seen
    // by this result.
    const auto& make = NativeServices::installed().urlLauncher;
    return make ? make() : unavailableUrlLauncher();
});

const Provider<std::shared_ptr<FileOpener>> fileOpenerProvider([](Ref&) -> std::shared_ptr<FileOpener> {
    return std::make_shared<DesktopFileOpener>();
});

const Provider<std::shared_ptr<FileDialog>> fileDialogProvider([](Ref&) -> std::shared_ptr<FileDialog> {
    return std::make_shared<NativeFileDialog>();
});

const Provider<std::shared_ptr<Clipboard>> clipboardProvider([](Ref&) -> std::shared_ptr<Clipboard> {
    return std::make_shared<SystemClipboard>();
});

const Provider<std::shared_ptr<AppLifecycle>> appLifecycleProvider([](Ref&) { return makeApplicationLifecycle(); });

}  // namespace zorvi
