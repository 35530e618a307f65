#include "tests/support/secure_storage_suite.h"

#include <QCoroTask>
#include <QDirIterator>
#include <QFile>
#include <QtTest>

namespace zorvi::test {

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> read(SecureStorage& storage, const QString& key) {
    return QCoro::waitFor(storage.read(key));
}

}  // namespace

bool SecureStorageSuite::foundInClear(const QByteArray& bytes) {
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

void SecureStorageSuite::initTestCase() {
    QVERIFY2(!qEnvironmentVariable("ZORVI_KEYRING_HOME").isEmpty(), "run through run_with_keyring.sh");
    QCoreApplication::setOrganizationName(u"Zorvi Academy"_s);
    QCoreApplication::setApplicationName(u"zorvi_school_app"_s);
}

void SecureStorageSuite::serviceIsNamedAfterTheApplication() {
    QCOMPARE(SecureStorage::defaultService(), u"Zorvi Academy/zorvi_school_app"_s);
}

void SecureStorageSuite::writeReadOverwriteDelete() {
    const std::unique_ptr<SecureStorage> storage = make();
    const QString token = u"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI0MiJ9.c2lnbmF0dXJl-Ọlá-₦"_s;

    QCOMPARE(read(*storage, u"auth_token"_s), std::nullopt);
    QCoro::waitFor(storage->write(u"auth_token"_s, token));
    QCOMPARE(read(*storage, u"auth_token"_s), std::optional<QString>(token));

    QCoro::waitFor(storage->write(u"auth_token"_s, u"second"_s));
    QCOMPARE(read(*storage, u"auth_token"_s), std::optional<QString>(u"second"_s));

    QCoro::waitFor(storage->write(u"auth_shell"_s, u"staff"_s));
    QCoro::waitFor(storage->remove(u"auth_token"_s));
    QCOMPARE(read(*storage, u"auth_token"_s), std::nullopt);
    QCOMPARE(read(*storage, u"auth_shell"_s), std::optional<QString>(u"staff"_s));

    // Deleting what is not there is not an error.
    QCoro::waitFor(storage->remove(u"auth_token"_s));
    QCoro::waitFor(storage->remove(u"auth_shell"_s));
    QCOMPARE(read(*storage, u"auth_shell"_s), std::nullopt);
}

void SecureStorageSuite::readManyGivesThePresentEntriesInOneGo() {
    const std::unique_ptr<SecureStorage> storage = make();
    QCoro::waitFor(storage->write(u"auth_shell"_s, u"parent"_s));
    QCoro::waitFor(storage->write(u"auth_children"_s, u"[{\"id\":12}]"_s));
    const QHash<QString, QString> found =
        QCoro::waitFor(storage->readMany({u"auth_shell"_s, u"auth_phone"_s, u"auth_children"_s}));
    QCOMPARE(found,
             (QHash<QString, QString>{{u"auth_shell"_s, u"parent"_s}, {u"auth_children"_s, u"[{\"id\":12}]"_s}}));
    QCOMPARE(QCoro::waitFor(storage->readMany({})), (QHash<QString, QString>{}));
    QCoro::waitFor(storage->remove(u"auth_shell"_s));
    QCoro::waitFor(storage->remove(u"auth_children"_s));
}

void SecureStorageSuite::servicesDoNotShareEntries() {
    const std::unique_ptr<SecureStorage> first = make(u"zorvi-test-first"_s);
    const std::unique_ptr<SecureStorage> second = make(u"zorvi-test-second"_s);
    QCoro::waitFor(first->write(u"auth_phone"_s, u"08030000001"_s));
    QCOMPARE(read(*second, u"auth_phone"_s), std::nullopt);
    QCOMPARE(read(*first, u"auth_phone"_s), std::optional<QString>(u"08030000001"_s));
    QCoro::waitFor(first->remove(u"auth_phone"_s));
}

void SecureStorageSuite::manyWritesInARowKeepTheirOrder() {
    const std::unique_ptr<SecureStorage> storage = make();
    std::vector<QCoro::Task<>> writes;
    for (int i = 0; i < 5; ++i) {
        writes.push_back(storage->write(u"auth_last_active"_s, QString::number(i)));
    }
    for (auto& write : writes) {
        QCoro::waitFor(std::move(write));
    }
    QCOMPARE(read(*storage, u"auth_last_active"_s), std::optional<QString>(u"4"_s));
    QCoro::waitFor(storage->remove(u"auth_last_active"_s));
}

void SecureStorageSuite::nothingIsWrittenInClear() {
    const std::unique_ptr<SecureStorage> storage = make();
    const QString secret = u"plain-text-canary-7f3a9c"_s;
    QCoro::waitFor(storage->write(u"auth_token"_s, secret));
    QCOMPARE(read(*storage, u"auth_token"_s), std::optional<QString>(secret));
    QVERIFY(!foundInClear(secret.toUtf8()));
    QCoro::waitFor(storage->remove(u"auth_token"_s));
}

}  // namespace zorvi::test
