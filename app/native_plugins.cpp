/*
 * Gives the host one registrar, the shared NativeServices object, under any of four names, and
 * lets each registration entry store a factory function in it. The host asks nativePluginRegistrar
 * first and passes the result on to the entries.
 */
#include "native_plugins.h"

#include <string_view>

#include "core/desktop/desktop_providers.h"
#include "core/platform/native_services.h"
#include "core/platform/platform_providers.h"

namespace zorvi {

namespace {

constexpr std::string_view kRegistrationNames[] = {"zorvi.network_reachability", "zorvi.secure_storage", "zorvi.sqlite",
                                                   "zorvi.url_launcher"};

// Only the registrar handed out here installs anything.
NativeServices* servicesOf(void* registrar) {
    // Only the address is compared, so a foreign pointer is never dereferenced; for that or null
    // the entries do nothing.
    return registrar == &NativeServices::installed() ? &NativeServices::installed() : nullptr;
}

}  // namespace

void* nativePluginRegistrar(const char* registrationName) {
    // Must come before the comparison, as a string_view cannot be built from null.
    if (!registrationName) {
        return nullptr;
    }
    for (const std::string_view name : kRegistrationNames) {
        if (name == registrationName) {
            return &NativeServices::installed();
        }
    }
    return nullptr;
}

void registerNetworkReachability(void* registrar) {
    if (NativeServices* services = servicesOf(registrar)) {
        // Stores the function only; no service is made here.
        services->reachability = &makeQtReachability;
    }
}

void registerSecureStorage(void* registrar) {
    if (NativeServices* services = servicesOf(registrar)) {
        services->secureStorage = &makeQtSecureStorage;
    }
}

void registerSqliteProvider(void* registrar) {
    if (NativeServices* services = servicesOf(registrar)) {
        services->databaseLocation = &makeQtDatabaseLocation;
    }
}

void registerUrlLauncher(void* registrar) {
    if (NativeServices* services = servicesOf(registrar)) {
        services->urlLauncher = &makeQtUrlLauncher;
    }
}

}  // namespace zorvi
