#pragma once

// The platform services that need no screen, one provider each, so that tests and the demo can put
// doubles in their place:
//   ProviderContainer container({clockProvider.overrideWithValue(std::shared_ptr<Clock>(testClock))});
// The desktop's services (dialogs, clipboard, opening addresses and files, the application's lifecycle)
// are in core/desktop, so that models and repositories link no GUI.

#include <memory>

#include "core/platform/clock.h"
#include "core/platform/database_location.h"
#include "core/platform/folders.h"
#include "core/platform/network_reachability.h"
#include "core/platform/reachability.h"
#include "core/platform/secret_service_storage.h"
#include "core/platform/secure_storage.h"
#include "core/platform/system_clock.h"
#include "core/providers/provider_container.h"

namespace zorvi {

inline const auto secureStorageProvider = Provider<std::shared_ptr<SecureStorage>>(
    [](Ref&) -> std::shared_ptr<SecureStorage> { return std::make_shared<SecretServiceStorage>(); });

inline const auto reachabilityProvider = Provider<std::shared_ptr<Reachability>>(
    [](Ref&) -> std::shared_ptr<Reachability> { return std::make_shared<NetworkReachability>(); });

inline const auto databaseLocationProvider = Provider<std::shared_ptr<DatabaseLocation>>(
    [](Ref&) -> std::shared_ptr<DatabaseLocation> { return std::make_shared<AppDataDatabaseLocation>(); });

inline const auto foldersProvider = Provider<std::shared_ptr<Folders>>(
    [](Ref&) -> std::shared_ptr<Folders> { return std::make_shared<StandardFolders>(); });

inline const auto clockProvider =
    Provider<std::shared_ptr<Clock>>([](Ref&) -> std::shared_ptr<Clock> { return std::make_shared<SystemClock>(); });

}  // namespace zorvi
