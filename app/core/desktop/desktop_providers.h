#pragma once

// The desktop's services, one provider each, so that tests can put doubles in their place. They need the
// GUI (QtGui, QtWidgets), which models and repositories do not link: screens reach them from here.

#include <memory>

#include "core/desktop/desktop_file_opener.h"
#include "core/desktop/desktop_url_launcher.h"
#include "core/desktop/native_file_dialog.h"
#include "core/desktop/system_clipboard.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/clipboard.h"
#include "core/platform/file_dialog.h"
#include "core/platform/file_opener.h"
#include "core/platform/url_launcher.h"
#include "core/providers/provider_container.h"

namespace zorvi {

inline const auto urlLauncherProvider = Provider<std::shared_ptr<UrlLauncher>>(
    [](Ref&) -> std::shared_ptr<UrlLauncher> { return std::make_shared<DesktopUrlLauncher>(); });

inline const auto fileOpenerProvider = Provider<std::shared_ptr<FileOpener>>(
    [](Ref&) -> std::shared_ptr<FileOpener> { return std::make_shared<DesktopFileOpener>(); });

inline const auto fileDialogProvider = Provider<std::shared_ptr<FileDialog>>(
    [](Ref&) -> std::shared_ptr<FileDialog> { return std::make_shared<NativeFileDialog>(); });

inline const auto clipboardProvider = Provider<std::shared_ptr<Clipboard>>(
    [](Ref&) -> std::shared_ptr<Clipboard> { return std::make_shared<SystemClipboard>(); });

// Makes an AppLifecycle that follows the GUI application's state (when there is one).
std::shared_ptr<AppLifecycle> makeApplicationLifecycle();

// The application's lifecycle; the root view adds the main window's minimise/restore.
inline const auto appLifecycleProvider =
    Provider<std::shared_ptr<AppLifecycle>>([](Ref&) { return makeApplicationLifecycle(); });

}  // namespace zorvi
