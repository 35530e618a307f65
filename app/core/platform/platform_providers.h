#pragma once

// The platform services, one provider each, so that tests and the demo can put doubles in their place:
//   ProviderContainer container({clockProvider.overrideWithValue(std::shared_ptr<Clock>(testClock))});

#include <memory>

#include "core/platform/app_lifecycle.h"
#include "core/platform/clipboard.h"
#include "core/platform/clock.h"
#include "core/platform/database_location.h"
#include "core/platform/desktop_file_opener.h"
#include "core/platform/desktop_url_launcher.h"
#include "core/platform/file_dialog.h"
#include "core/platform/file_opener.h"
#include "core/platform/folders.h"
#include "core/platform/keychain_secure_storage.h"
#include "core/platform/native_file_dialog.h"
#include "core/platform/network_reachability.h"
#include "core/platform/reachability.h"
#include "core/platform/secure_storage.h"
#include "core/platform/system_clipboard.h"
#include "core/platform/system_clock.h"
#include "core/platform/url_launcher.h"
#include "core/providers/provider_container.h"

namespace zorvi {

inline const auto secureStorageProvider = Provider<std::shared_ptr<SecureStorage>>(
    [](Ref&) -> std::shared_ptr<SecureStorage> { return std::make_shared<KeychainSecureStorage>(); });

inline const auto reachabilityProvider = Provider<std::shared_ptr<Reachability>>(
    [](Ref&) -> std::shared_ptr<Reachability> { return std::make_shared<NetworkReachability>(); });

inline const auto databaseLocationProvider = Provider<std::shared_ptr<DatabaseLocation>>(
    [](Ref&) -> std::shared_ptr<DatabaseLocation> { return std::make_shared<AppDataDatabaseLocation>(); });

inline const auto urlLauncherProvider = Provider<std::shared_ptr<UrlLauncher>>(
    [](Ref&) -> std::shared_ptr<UrlLauncher> { return std::make_shared<DesktopUrlLauncher>(); });

inline const auto fileOpenerProvider = Provider<std::shared_ptr<FileOpener>>(
    [](Ref&) -> std::shared_ptr<FileOpener> { return std::make_shared<DesktopFileOpener>(); });

inline const auto fileDialogProvider = Provider<std::shared_ptr<FileDialog>>(
    [](Ref&) -> std::shared_ptr<FileDialog> { return std::make_shared<NativeFileDialog>(); });

inline const auto clipboardProvider = Provider<std::shared_ptr<Clipboard>>(
    [](Ref&) -> std::shared_ptr<Clipboard> { return std::make_shared<SystemClipboard>(); });

inline const auto foldersProvider = Provider<std::shared_ptr<Folders>>(
    [](Ref&) -> std::shared_ptr<Folders> { return std::make_shared<StandardFolders>(); });

inline const auto clockProvider =
    Provider<std::shared_ptr<Clock>>([](Ref&) -> std::shared_ptr<Clock> { return std::make_shared<SystemClock>(); });

// Follows the application's state; the root view adds the main window's minimise/restore.
inline const auto appLifecycleProvider = Provider<std::shared_ptr<AppLifecycle>>([](Ref&) {
    auto lifecycle = std::make_shared<AppLifecycle>();
    lifecycle->followApplicationState();
    return lifecycle;
});

}  // namespace zorvi
