#pragma once

// The four native services the host installs through its plug-ins at start (network reachability, secure
// storage, where the database lives, opening addresses). Their providers give what was installed; a service
// the host did not install reports itself unavailable.

#include <functional>
#include <memory>

namespace zorvi {

class DatabaseLocation;
class Reachability;
class SecureStorage;
class UrlLauncher;

struct NativeServices {
    std::function<std::shared_ptr<Reachability>()> reachability;
    std::function<std::shared_ptr<SecureStorage>()> secureStorage;
    std::function<std::shared_ptr<DatabaseLocation>()> databaseLocation;
    std::function<std::shared_ptr<UrlLauncher>()> urlLauncher;

    // The process's one set; the host's plug-ins fill it on the UI thread before the root view is made.
    static NativeServices& installed();
};

// What a provider gives for a service that was not installed.
std::shared_ptr<Reachability> unavailableReachability();
std::shared_ptr<SecureStorage> unavailableSecureStorage();
std::shared_ptr<DatabaseLocation> unavailableDatabaseLocation();
std::shared_ptr<UrlLauncher> unavailableUrlLauncher();

}  // namespace zorvi
