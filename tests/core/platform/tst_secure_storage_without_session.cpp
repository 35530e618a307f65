// With no D-Bus session to reach a credential store, secure storage fails loudly and keeps nothing, whichever
// backend the build uses.

#include <QCoroTask>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "core/platform/keychain/keychain_secure_storage.h"
#include "core/platform/secret_service_storage.h"

using namespace Qt::StringLiterals;
using zorvi::SecureStorage;
using zorvi::SecureStorageError;

namespace {

// Puts both storage backends where no session bus can be reached, and checks that each operation
// reports this as an error and leaves the written value in no file. main prepares the environment
// and points scratch at the temporary home before the tests start. everyOperationThrows starts a
// call through run, where capture stores the result in a shared Outcome. nothingWasKeptInClear
// then searches that home, so it has to stay after the test that tries to write.
QTemporaryDir* scratch = nullptr;

struct Outcome {
    // Set last, because an empty error alone could mean either success or a call still in
    // progress.
    bool done = false;
    QString error;  // the SecureStorageError's message; empty when the call succeeded
};

// Both parameters are taken by value, so the coroutine keeps the outcome alive even if the test
// has timed out and returned. An exception of another type would leave done false and show up as a
// timeout.
QCoro::Task<> capture(QCoro::Task<> call, std::shared_ptr<Outcome> outcome) {
    try {
        co_await std::move(call);
    } catch (const SecureStorageError& e) {
        outcome->error = QString::fromStdString(e.what());
    }
    outcome->done = true;
}

// Drops the result, so that a read has the same Task<> type as a write and can go through run.
QCoro::Task<> readOnly(SecureStorage* storage, QString key) {
    co_await storage->read(std::move(key));
}

QCoro::Task<> readMany(SecureStorage* storage, QStringList keys) {
    co_await storage->readMany(std::move(keys));
}

std::unique_ptr<SecureStorage> makeStorage(const QString& backend) {
    if (backend == u"keychain"_s) {
        return std::make_unique<zorvi::KeychainSecureStorage>(u"zorvi-test"_s);
    }
    return std::make_unique<zorvi::SecretServiceStorage>(u"zorvi-test"_s);
}

}  // namespace

class TstSecureStorageWithoutSession : public QObject {
    Q_OBJECT

    // Runs the call without waiting on it forever: a hang fails the test instead of stalling it.
    static std::shared_ptr<Outcome> run(QCoro::Task<> call) {
        auto outcome = std::make_shared<Outcome>();
        // The task starts at once, and discarding the returned object does not cancel it; it
        // continues as the event loop runs.
        capture(std::move(call), outcome);
        return outcome;
    }

private Q_SLOTS:
    void everyOperationThrows_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("operation");
        for (const QString& backend : {u"secret service"_s, u"keychain"_s}) {
            QTest::addRow("%s: write", qPrintable(backend)) << backend << 0;
            QTest::addRow("%s: read", qPrintable(backend)) << backend << 1;
            QTest::addRow("%s: remove", qPrintable(backend)) << backend << 2;
            QTest::addRow("%s: read many", qPrintable(backend)) << backend << 3;
        }
    }
    void everyOperationThrows() {
        QFETCH(QString, backend);
        QFETCH(int, operation);
        const std::unique_ptr<SecureStorage> storage = makeStorage(backend);
        std::shared_ptr<Outcome> outcome;
        switch (operation) {
            case 0:
                // nothingWasKeptInClear searches for this exact text, so the two must be changed
                // together.
                outcome = run(storage->write(u"auth_token"_s, u"plain-text-canary-41c2"_s));
                break;
            case 1:
                outcome = run(readOnly(storage.get(), u"auth_token"_s));
                break;
            case 2:
                outcome = run(storage->remove(u"auth_token"_s));
                break;
            default:
                outcome = run(readMany(storage.get(), {u"auth_token"_s, u"auth_shell"_s}));
                break;
        }
        // Keeps processing events while it waits, which the suspended call needs in order to
        // finish.
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 60000);
        QVERIFY2(outcome->error.startsWith(u"Secure storage is not available: "_s), qPrintable(outcome->error));
        // The prefix alone would satisfy the check above; a cause must follow it.
        QVERIFY(outcome->error.size() > u"Secure storage is not available: "_s.size());
    }

    void nothingWasKeptInClear() {
        // Hidden is needed because the configuration, data and cache folders set in main all lie
        // below names that start with a dot.
        QDirIterator it(scratch->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains("plain-text-canary-41c2"), qPrintable(file.fileName()));
        }
    }
};

int main(int argc, char** argv) {
    // No session bus, no display to start one from, and a home of our own to look into afterwards.
    QTemporaryDir dir;
    // Borrowed, not owned: dir lives in main until the tests have finished.
    scratch = &dir;
    const QByteArray home = QFile::encodeName(dir.path());
    // The environment is changed before the application object exists, so nothing can pick up the
    // old values first.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    // A session bus may also be looked for as a socket in this folder, and the new home contains
    // none.
    qputenv("XDG_RUNTIME_DIR", home);
    QCoreApplication app(argc, argv);
    TstSecureStorageWithoutSession test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_secure_storage_without_session.moc"
