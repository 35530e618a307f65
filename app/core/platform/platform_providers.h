#pragma once

// The platform services that need no screen, one provider each, so that tests and the demo can put
// doubles in their place:
//   ProviderContainer container({clockProvider.overrideWithValue(std::shared_ptr<Clock>(testClock))});
// The desktop's services (dialogs, clipboard, opening addresses and files, the application's lifecycle)
// are in core/desktop, so that models and repositories link no GUI.

#include <memory>

#include "core/platform/app_messenger.h"
#include "core/platform/clock.h"
#include "core/platform/database_location.h"
#include "core/platform/folders.h"
#include "core/platform/reachability.h"
#include "core/platform/secure_storage.h"
#include "core/providers/provider_container.h"

namespace zorvi {

// The Qt-backed native services, which the host's plug-ins install (core/platform/native_services.h).
std::shared_ptr<SecureStorage> makeQtSecureStorage();
std::shared_ptr<Reachability> makeQtReachability();
std::shared_ptr<DatabaseLocation> makeQtDatabaseLocation();

extern const Provider<std::shared_ptr<SecureStorage>> secureStorageProvider;

extern const Provider<std::shared_ptr<Reachability>> reachabilityProvider;

extern const Provider<std::shared_ptr<DatabaseLocation>> databaseLocationProvider;

extern const Provider<std::shared_ptr<Folders>> foldersProvider;

extern const Provider<std::shared_ptr<Clock>> clockProvider;

// The window's message area, as the application-wide lesson plan bulk download reaches it.
extern const Provider<std::shared_ptr<AppMessenger>> bulkDownloadMessengerKey;

}  // namespace zorvi
