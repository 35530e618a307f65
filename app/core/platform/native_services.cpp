/*
 * Gives each native service a fallback object, so that code holding one can call it without
 * testing for null when the host installed nothing. Reachability, database location and URL
 * launching answer with a plain negative value, while secure storage throws, so that a missing
 * store is not mistaken for an empty one. The providers try the factory in the installed set first
 * and come here only when it is empty.
 */
#include "core/platform/native_services.h"

#include "core/platform/database_location.h"
#include "core/platform/reachability.h"
#include "core/platform/secure_storage.h"
#include "core/platform/url_launcher.h"

namespace zorvi {

namespace {

class UnavailableReachability final : public Reachability {
public:
    QList<ConnectionKind> connectionKinds() const override { return {ConnectionKind::None}; }
};

class UnavailableSecureStorage final : public SecureStorage {
public:
    // Coroutines, so that the failure reaches the caller where it awaits, as the real stores' do.
    QCoro::Task<std::optional<QString>> read(QString) override {
        throw unavailable();
        // Never reached, but it is what makes this function a coroutine: without it the exception
        // would leave the call itself instead of the co_await.
        co_return std::nullopt;
    }
    QCoro::Task<> write(QString, QString) override {
        throw unavailable();
        co_return;
    }
    QCoro::Task<> remove(QString) override {
        throw unavailable();
        co_return;
    }

private:
    static SecureStorageError unavailable() { return SecureStorageError("Secure storage is not available."); }
};

class UnavailableDatabaseLocation final : public DatabaseLocation {
public:
    std::optional<QString> folder() override { return std::nullopt; }
};

class UnavailableUrlLauncher final : public UrlLauncher {
public:
    bool openUrl(const QUrl&) override { return false; }
};

}  // namespace

NativeServices& NativeServices::installed() {
    // Built empty on the first call, so all four factories test false until they are assigned.
    static NativeServices services;
    return services;
}

std::shared_ptr<Reachability> unavailableReachability() {
    return std::make_shared<UnavailableReachability>();
}
std::shared_ptr<SecureStorage> unavailableSecureStorage() {
    return std::make_shared<UnavailableSecureStorage>();
}
std::shared_ptr<DatabaseLocation> unavailableDatabaseLocation() {
    return std::make_shared<UnavailableDatabaseLocation>();
}
std::shared_ptr<UrlLauncher> unavailableUrlLauncher() {
    return std::make_shared<UnavailableUrlLauncher>();
}

}  // namespace zorvi
