// The QtKeychain backend (Windows, macOS, and Linux where the build chooses it) against the real credential
// store (see run_with_keyring.sh): the suite every backend passes, and on Linux the same entries as our own
// Secret Service client, so that a session outlives a change of backend.

#include <QCoroTask>
#include <QtTest>

#include "core/platform/keychain/keychain_secure_storage.h"
#include "tests/support/secure_storage_suite.h"
#ifdef Q_OS_LINUX
#include "core/platform/secret_service_storage.h"
#endif

using namespace Qt::StringLiterals;
using zorvi::KeychainSecureStorage;
using zorvi::SecureStorage;

class TstKeychainSecureStorage : public zorvi::test::SecureStorageSuite {
    Q_OBJECT

    std::unique_ptr<SecureStorage> make(const QString& service) const override {
        return std::make_unique<KeychainSecureStorage>(service);
    }

private Q_SLOTS:
#ifdef Q_OS_LINUX
    void entriesAreSharedWithTheSecretServiceClient() {
        KeychainSecureStorage keychain(SecureStorage::defaultService());
        zorvi::SecretServiceStorage ours;

        QCoro::waitFor(keychain.write(u"auth_token"_s, u"from the keychain ✓"_s));
        QCOMPARE(QCoro::waitFor(ours.read(u"auth_token"_s)), std::optional<QString>(u"from the keychain ✓"_s));

        QCoro::waitFor(ours.write(u"auth_shell"_s, u"parent"_s));
        QCoro::waitFor(ours.write(u"auth_token"_s, u"from our client"_s));
        QCOMPARE(QCoro::waitFor(keychain.readMany({u"auth_token"_s, u"auth_shell"_s})),
                 (QHash<QString, QString>{{u"auth_token"_s, u"from our client"_s}, {u"auth_shell"_s, u"parent"_s}}));

        QCoro::waitFor(keychain.remove(u"auth_token"_s));
        QCoro::waitFor(keychain.remove(u"auth_shell"_s));
        QCOMPARE(QCoro::waitFor(ours.read(u"auth_token"_s)), std::nullopt);
        QCOMPARE(QCoro::waitFor(ours.read(u"auth_shell"_s)), std::nullopt);
    }
#endif
};

QTEST_GUILESS_MAIN(TstKeychainSecureStorage)
#include "tst_keychain_secure_storage.moc"
