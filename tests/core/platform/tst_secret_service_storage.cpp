// The credential store for real: a gnome-keyring in a private D-Bus session (see run_with_keyring.sh).

#include <QCoroTask>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include "core/platform/secret_service_storage.h"

using namespace Qt::StringLiterals;
using zorvi::SecretServiceStorage;

class TstSecretServiceStorage : public QObject {
    Q_OBJECT

    static std::optional<QString> read(SecretServiceStorage& storage, const QString& key) {
        return QCoro::waitFor(storage.read(key));
    }

    // True when some file under the scratch home holds the bytes as they are.
    static bool foundInClear(const QByteArray& bytes) {
        QDirIterator it(qEnvironmentVariable("ZORVI_KEYRING_HOME"), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes)) {
                return true;
            }
        }
        return false;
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
    void initTestCase() {
        QVERIFY2(!qEnvironmentVariable("ZORVI_KEYRING_HOME").isEmpty(), "run through run_with_keyring.sh");
        QCoreApplication::setOrganizationName(u"Zorvi Academy"_s);
        QCoreApplication::setApplicationName(u"zorvi_school_app"_s);
    }

    void serviceIsNamedAfterTheApplication() {
        QCOMPARE(SecretServiceStorage().service(), u"Zorvi Academy/zorvi_school_app"_s);
    }

    void writeReadOverwriteDelete() {
        SecretServiceStorage storage;
        const QString token = u"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI0MiJ9.c2lnbmF0dXJl-Ọlá-₦"_s;

        QCOMPARE(read(storage, u"auth_token"_s), std::nullopt);
        QCoro::waitFor(storage.write(u"auth_token"_s, token));
        QCOMPARE(read(storage, u"auth_token"_s), std::optional<QString>(token));

        QCoro::waitFor(storage.write(u"auth_token"_s, u"second"_s));
        QCOMPARE(read(storage, u"auth_token"_s), std::optional<QString>(u"second"_s));

        QCoro::waitFor(storage.write(u"auth_shell"_s, u"staff"_s));
        QCoro::waitFor(storage.remove(u"auth_token"_s));
        QCOMPARE(read(storage, u"auth_token"_s), std::nullopt);
        QCOMPARE(read(storage, u"auth_shell"_s), std::optional<QString>(u"staff"_s));

        // Deleting what is not there is not an error.
        QCoro::waitFor(storage.remove(u"auth_token"_s));
        QCoro::waitFor(storage.remove(u"auth_shell"_s));
        QCOMPARE(read(storage, u"auth_shell"_s), std::nullopt);
    }

    void readManyGivesThePresentEntriesInOneGo() {
        SecretServiceStorage storage;
        QCoro::waitFor(storage.write(u"auth_shell"_s, u"parent"_s));
        QCoro::waitFor(storage.write(u"auth_children"_s, u"[{\"id\":12}]"_s));
        const QHash<QString, QString> found =
            QCoro::waitFor(storage.readMany({u"auth_shell"_s, u"auth_phone"_s, u"auth_children"_s}));
        QCOMPARE(found,
                 (QHash<QString, QString>{{u"auth_shell"_s, u"parent"_s}, {u"auth_children"_s, u"[{\"id\":12}]"_s}}));
        QCOMPARE(QCoro::waitFor(storage.readMany({})), (QHash<QString, QString>{}));
        QCoro::waitFor(storage.remove(u"auth_shell"_s));
        QCoro::waitFor(storage.remove(u"auth_children"_s));
    }

    void servicesDoNotShareEntries() {
        SecretServiceStorage first(u"zorvi-test-first"_s);
        SecretServiceStorage second(u"zorvi-test-second"_s);
        QCoro::waitFor(first.write(u"auth_phone"_s, u"08030000001"_s));
        QCOMPARE(read(second, u"auth_phone"_s), std::nullopt);
        QCOMPARE(read(first, u"auth_phone"_s), std::optional<QString>(u"08030000001"_s));
        QCoro::waitFor(first.remove(u"auth_phone"_s));
    }

    void manyWritesInARowKeepTheirOrder() {
        SecretServiceStorage storage;
        std::vector<QCoro::Task<>> writes;
        for (int i = 0; i < 5; ++i) {
            writes.push_back(storage.write(u"auth_last_active"_s, QString::number(i)));
        }
        for (auto& write : writes) {
            QCoro::waitFor(std::move(write));
        }
        QCOMPARE(read(storage, u"auth_last_active"_s), std::optional<QString>(u"4"_s));
        QCoro::waitFor(storage.remove(u"auth_last_active"_s));
    }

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

    void nothingIsWrittenInClear() {
        SecretServiceStorage storage;
        const QString secret = u"plain-text-canary-7f3a9c"_s;
        QCoro::waitFor(storage.write(u"auth_token"_s, secret));
        QCOMPARE(read(storage, u"auth_token"_s), std::optional<QString>(secret));
        QVERIFY(!foundInClear(secret.toUtf8()));
        QCoro::waitFor(storage.remove(u"auth_token"_s));
    }
};

QTEST_GUILESS_MAIN(TstSecretServiceStorage)
#include "tst_secret_service_storage.moc"
