#include "core/platform/platform_providers.h"

#include "core/platform/network_reachability.h"
#include "core/platform/secret_service_storage.h"
#include "core/platform/system_clock.h"

namespace zorvi {

const Provider<std::shared_ptr<SecureStorage>> secureStorageProvider([](Ref&) -> std::shared_ptr<SecureStorage> {
    return std::make_shared<SecretServiceStorage>();
});

const Provider<std::shared_ptr<Reachability>> reachabilityProvider([](Ref&) -> std::shared_ptr<Reachability> {
    return std::make_shared<NetworkReachability>();
});

const Provider<std::shared_ptr<DatabaseLocation>> databaseLocationProvider(
    [](Ref&) -> std::shared_ptr<DatabaseLocation> { return std::make_shared<AppDataDatabaseLocation>(); });

const Provider<std::shared_ptr<Folders>> foldersProvider([](Ref&) -> std::shared_ptr<Folders> {
    return std::make_shared<StandardFolders>();
});

const Provider<std::shared_ptr<Clock>> clockProvider([](Ref&) -> std::shared_ptr<Clock> {
    return std::make_shared<SystemClock>();
});

}  // namespace zorvi
