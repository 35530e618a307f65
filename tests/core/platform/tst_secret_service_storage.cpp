// Our own Secret Service client against the real credential store (see run_with_keyring.sh): the suite every
// backend passes, and sharing entries with the desktop's other clients.

#include <QCoroTask>
#include <QProcess>
#include <QtTest>

#include "core/platform/secret_service_storage.h"
#include "tests/support/secure_storage_suite.h"

using namespace Qt::StringLiterals;
using zorvi::SecretServiceStorage;
using zorvi::SecureStorage;

class TstSecretServiceStorage : public zorvi::test::SecureStorageSuite {
    Q_OBJECT

    std::unique_ptr<SecureStorage> make(const QString& service) const override {
        return std::make_unique<SecretServiceStorage>(service);
    }

    static std::optional<QString> read(SecretServiceStorage& storage, const QString& key) {
        return QCoro::waitFor(storage.read(key));
    }

    // Runs secret-tool, the desktop's own command-line client, with `input` on its standard input.
    static std::pair<int, QString> secretTool(const QStringList& arguments, const QByteArray& input = {}) {
        QProcess tool;
        tool.start(u"secret-tool"_s, arguments);
        if (!tool.waitForStarted()) {
            return {-1, {}};
        }
        tool.write(input);
        tool.closeWriteChannel();
        tool.waitForFinished();
        return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput())};
    }

private Q_SLOTS:
    void servesTheProgramByDefault() { QCOMPARE(SecretServiceStorage().service(), SecureStorage::defaultService()); }

    // Entries stored by earlier versions, or by another client under the same attributes, are found; those
    // written here can be read by any client.
    void entriesAreSharedWithOtherClients() {
        SecretServiceStorage storage;
        const QString service = storage.service();
        const auto stored = secretTool({u"store"_s, u"--label=Zorvi"_s, u"user"_s, u"auth_phone"_s, u"server"_s,
                                        service, u"type"_s, u"plaintext"_s},
                                       "08030000009");
        QCOMPARE(stored.first, 0);
        QCOMPARE(read(storage, u"auth_phone"_s), std::optional<QString>(u"08030000009"_s));

        QCoro::waitFor(storage.write(u"auth_shell"_s, u"staff ✓"_s));
        QCOMPARE(secretTool({u"lookup"_s, u"user"_s, u"auth_shell"_s, u"server"_s, service}),
                 std::make_pair(0, u"staff ✓"_s));

        QCoro::waitFor(storage.remove(u"auth_shell"_s));
        QCoro::waitFor(storage.remove(u"auth_phone"_s));
        QCOMPARE(secretTool({u"lookup"_s, u"user"_s, u"auth_phone"_s, u"server"_s, service}).second, QString());
        QCOMPARE(read(storage, u"auth_phone"_s), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TstSecretServiceStorage)
#include "tst_secret_service_storage.moc"
