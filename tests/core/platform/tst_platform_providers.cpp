// The platform providers give the real services, and tests can put their doubles in their place.

#include <QtTest>

#include "core/platform/keychain/keychain_secure_storage.h"
#include "core/platform/native_services.h"
#include "core/platform/network_reachability.h"
#include "core/platform/platform_providers.h"
#include "core/platform/secret_service_storage.h"
#include "core/platform/system_clock.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_clock.h"

using namespace Qt::StringLiterals;

namespace {

// The failures of a read and a write, as the awaiting caller sees them.
QCoro::Task<QString> platformStorageFailure(std::shared_ptr<zorvi::SecureStorage> storage) {
    // Read and write are tried in separate blocks so that a failing read does not hide the write.
    // A call that succeeds adds nothing, so the joined text shows how many of the two failed.
    QStringList failures;
    try {
        co_await storage->read(u"key"_s);
    } catch (const zorvi::SecureStorageError& error) {
        failures << QString::fromStdString(error.what());
    }
    try {
        co_await storage->write(u"key"_s, u"value"_s);
    } catch (const zorvi::SecureStorageError& error) {
        failures << QString::fromStdString(error.what());
    }
    co_return failures.join(u' ');
}

}  // namespace

class TstPlatformProviders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Keeps the standard paths behind the real services in Qt's test locations instead of the
    // user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Before the host's plug-ins install them, the four native services report themselves unavailable.
    void uninstalledNativeServicesAreUnavailable() {
        zorvi::ProviderContainer container;
        QCOMPARE(container.read(zorvi::reachabilityProvider)->connectionKinds(),
                 QList<zorvi::ConnectionKind>{zorvi::ConnectionKind::None});
        QCOMPARE(container.read(zorvi::databaseLocationProvider)->folder(), std::nullopt);
        // The same message twice, joined by a space, proves that both the read and the write
        // threw.
        QCOMPARE(QCoro::waitFor(platformStorageFailure(container.read(zorvi::secureStorageProvider))),
                 u"Secure storage is not available. Secure storage is not available."_s);
    }

    void defaultsAreTheRealServicesAndStayTheSame() {
        // The assignments go through a reference into shared state and are not undone. The test
        // for uninstalled services therefore has to stay above this one, as Qt Test runs slots in
        // the order of their declaration.
        zorvi::NativeServices& installed = zorvi::NativeServices::installed();
        installed.secureStorage = &zorvi::makeQtSecureStorage;
        installed.reachability = &zorvi::makeQtReachability;
        installed.databaseLocation = &zorvi::makeQtDatabaseLocation;

        // Created after the functions are installed, so its first reads already find them.
        zorvi::ProviderContainer container;
        // The backend the build chose (ZORVI_USE_QTKEYCHAIN).
        const std::shared_ptr<zorvi::SecureStorage> storage = container.read(zorvi::secureStorageProvider);
        // Either class is accepted because the choice is made at build time; a null or other
        // storage fails both casts.
        QVERIFY(std::dynamic_pointer_cast<zorvi::SecretServiceStorage>(storage) ||
                std::dynamic_pointer_cast<zorvi::KeychainSecureStorage>(storage));
        QVERIFY(std::dynamic_pointer_cast<zorvi::NetworkReachability>(container.read(zorvi::reachabilityProvider)));
        QVERIFY(
            std::dynamic_pointer_cast<zorvi::AppDataDatabaseLocation>(container.read(zorvi::databaseLocationProvider)));
        QVERIFY(std::dynamic_pointer_cast<zorvi::StandardFolders>(container.read(zorvi::foldersProvider)));
        QVERIFY(std::dynamic_pointer_cast<zorvi::SystemClock>(container.read(zorvi::clockProvider)));
        // Comparing shared pointers compares addresses, so this shows that repeated reads of one
        // container return the same object.
        QCOMPARE(container.read(zorvi::clockProvider), container.read(zorvi::clockProvider));
    }

    void doublesReplaceThem() {
        auto clock = std::make_shared<zorvi::test::TestClock>();
        auto folders = std::make_shared<zorvi::test::TestFolders>();
        // The doubles are converted to pointers to their interfaces, the type the providers hand
        // out. The test keeps its own pointers to compare with afterwards.
        zorvi::ProviderContainer container({
            zorvi::clockProvider.overrideWithValue(std::shared_ptr<zorvi::Clock>(clock)),
            zorvi::foldersProvider.overrideWithValue(std::shared_ptr<zorvi::Folders>(folders)),
        });
        // The same address means the container returns the double itself and not another clock.
        QCOMPARE(container.read(zorvi::clockProvider).get(), clock.get());
        QCOMPARE(container.read(zorvi::foldersProvider)->documentsFolder(), folders->documentsFolder());
    }
};

QTEST_GUILESS_MAIN(TstPlatformProviders)
#include "tst_platform_providers.moc"
