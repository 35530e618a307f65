#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "core/platform/secure_storage.h"

namespace zorvi::test {

// What every SecureStorage backend owes its callers, checked against the real credential store (a gnome-keyring
// in a private D-Bus session: tests/core/platform/run_with_keyring.sh). A backend's test derives from it, says
// how to make the backend, and adds what is its own; QtTest runs the inherited cases too.
class SecureStorageSuite : public QObject {
    Q_OBJECT
protected:
    virtual std::unique_ptr<SecureStorage> make(const QString& service) const = 0;
    // The program's own storage.
    std::unique_ptr<SecureStorage> make() const { return make(SecureStorage::defaultService()); }

    // True when some file under the keyring's scratch home holds the bytes as they are.
    static bool foundInClear(const QByteArray& bytes);

private Q_SLOTS:
    void initTestCase();
    void serviceIsNamedAfterTheApplication();
    void writeReadOverwriteDelete();
    void readManyGivesThePresentEntriesInOneGo();
    void servicesDoNotShareEntries();
    void manyWritesInARowKeepTheirOrder();
    void nothingIsWrittenInClear();
};

}  // namespace zorvi::test
