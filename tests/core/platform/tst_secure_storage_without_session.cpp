// With no D-Bus session to reach a credential store, secure storage fails loudly and keeps nothing.

#include <QCoroTask>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "core/platform/secret_service_storage.h"

using namespace Qt::StringLiterals;
using zorvi::SecretServiceStorage;
using zorvi::SecureStorageError;

namespace {

QTemporaryDir* scratch = nullptr;

struct Outcome {
    bool done = false;
    QString error;  // the SecureStorageError's message; empty when the call succeeded
};

QCoro::Task<> capture(QCoro::Task<> call, std::shared_ptr<Outcome> outcome) {
    try {
        co_await std::move(call);
    } catch (const SecureStorageError& e) {
        outcome->error = QString::fromStdString(e.what());
    }
    outcome->done = true;
}

QCoro::Task<> readOnly(SecretServiceStorage* storage, QString key) {
    co_await storage->read(std::move(key));
}

QCoro::Task<> readMany(SecretServiceStorage* storage, QStringList keys) {
    co_await storage->readMany(std::move(keys));
}

}  // namespace

class TstSecretServiceWithoutSession : public QObject {
    Q_OBJECT

    // Runs the call without waiting on it forever: a hang fails the test instead of stalling it.
    static std::shared_ptr<Outcome> run(QCoro::Task<> call) {
        auto outcome = std::make_shared<Outcome>();
        capture(std::move(call), outcome);
        return outcome;
    }

private Q_SLOTS:
    void everyOperationThrows_data() {
        QTest::addColumn<int>("operation");
        QTest::newRow("write") << 0;
        QTest::newRow("read") << 1;
        QTest::newRow("remove") << 2;
        QTest::newRow("read many") << 3;
    }
    void everyOperationThrows() {
        QFETCH(int, operation);
        SecretServiceStorage storage(u"zorvi-test"_s);
        std::shared_ptr<Outcome> outcome;
        switch (operation) {
            case 0:
                outcome = run(storage.write(u"auth_token"_s, u"plain-text-canary-41c2"_s));
                break;
            case 1:
                outcome = run(readOnly(&storage, u"auth_token"_s));
                break;
            case 2:
                outcome = run(storage.remove(u"auth_token"_s));
                break;
            default:
                outcome = run(readMany(&storage, {u"auth_token"_s, u"auth_shell"_s}));
                break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 60000);
        QVERIFY2(outcome->error.startsWith(u"Secure storage is not available: "_s), qPrintable(outcome->error));
        QVERIFY(outcome->error.size() > u"Secure storage is not available: "_s.size());
    }

    void nothingWasKeptInClear() {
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
    scratch = &dir;
    const QByteArray home = QFile::encodeName(dir.path());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("XDG_RUNTIME_DIR", home);
    QCoreApplication app(argc, argv);
    TstSecretServiceWithoutSession test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_secret_service_without_session.moc"
