#pragma once

// The desktop's services, one provider each, so that tests can put doubles in their place. They need the
// GUI (QtGui, QtWidgets), which models and repositories do not link: screens reach them from here.

#include <memory>

#include "core/platform/app_lifecycle.h"
#include "core/platform/clipboard.h"
#include "core/platform/file_dialog.h"
#include "core/platform/file_opener.h"
#include "core/platform/url_launcher.h"
#include "core/providers/provider_container.h"

namespace zorvi {

// The Qt-backed URL launcher, which the host's plug-in installs (core/platform/native_services.h).
std::shared_ptr<UrlLauncher> makeQtUrlLauncher();

extern const Provider<std::shared_ptr<UrlLauncher>> urlLauncherProvider;

extern const Provider<std::shared_ptr<FileOpener>> fileOpenerProvider;

extern const Provider<std::shared_ptr<FileDialog>> fileDialogProvider;

extern const Provider<std::shared_ptr<Clipboard>> clipboardProvider;

// Makes an AppLifecycle that follows the GUI application's state (when there is one).
std::shared_ptr<AppLifecycle> makeApplicationLifecycle();

// The application's lifecycle; the root view adds the main window's minimise/restore.
extern const Provider<std::shared_ptr<AppLifecycle>> appLifecycleProvider;

}  // namespace zorvi
