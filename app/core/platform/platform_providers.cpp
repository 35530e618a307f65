/*
 * Connects the platform services to their providers. Secure storage, reachability and database
 * location come from the factories in NativeServices::installed(), looked up when the provider's
 * function runs, so the host must have assigned them by then. Folders, the clock and the messenger
 * are built directly. The makeQt functions are not used by the providers here: they build the
 * Qt-backed objects for the host to install.
 */
#include "core/platform/platform_providers.h"

#include "core/platform/native_services.h"
#include "core/platform/network_reachability.h"
#include "core/platform/system_clock.h"
#ifdef ZORVI_KEYCHAIN_STORAGE
#include "core/platform/keychain/keychain_secure_storage.h"
#else
#include "core/platform/secret_service_storage.h"
#endif

namespace zorvi {

std::shared_ptr<SecureStorage> makeQtSecureStorage() {
    // The backend is the build's choice (ZORVI_USE_QTKEYCHAIN in app/CMakeLists.txt).
#ifdef ZORVI_KEYCHAIN_STORAGE
    return std::make_shared<KeychainSecureStorage>(SecureStorage::defaultService());
#else
    return std::make_shared<SecretServiceStorage>();
#endif
}

std::shared_ptr<Reachability> makeQtReachability() {
    return std::make_shared<NetworkReachability>();
}

std::shared_ptr<DatabaseLocation> makeQtDatabaseLocation() {
    return std::make_shared<AppDataDatabaseLocation>();
}

// The native services are the ones the host's plug-ins installed.
const Provider<std::shared_ptr<SecureStorage>> secureStorageProvider([](Ref&) -> std::shared_ptr<SecureStorage> {
    // An empty std::function tests false, so a service that was not installed gives the
    // unavailable object; calling it untested would throw std::bad_function_call. The two
    // providers below follow the same pattern.
    const auto& make = NativeServices::installed().secureStorage;
    return make ? make() : unavailableSecureStorage();
});

const Provider<std::shared_ptr<Reachability>> reachabilityProvider([](Ref&) -> std::shared_ptr<Reachability> {
    const auto& make = NativeServices::installed().reachability;
    return make ? make() : unavailableReachability();
});

const Provider<std::shared_ptr<DatabaseLocation>> databaseLocationProvider(
    [](Ref&) -> std::shared_ptr<DatabaseLocation> {
        const auto& make = NativeServices::installed().databaseLocation;
        return make ? make() : unavailableDatabaseLocation();
    });

const Provider<std::shared_ptr<Folders>> foldersProvider([](Ref&) -> std::shared_ptr<Folders> {
    return std::make_shared<StandardFolders>();
});

const Provider<std::shared_ptr<Clock>> clockProvider([](Ref&) -> std::shared_ptr<Clock> {
    return std::make_shared<SystemClock>();
});

const Provider<std::shared_ptr<AppMessenger>> bulkDownloadMessengerKey([](Ref&) {
    return std::make_shared<AppMessenger>();
});

}  // namespace zorvi
