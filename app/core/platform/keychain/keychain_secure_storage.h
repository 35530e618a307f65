#pragma once

#include "core/platform/secure_storage.h"

namespace zorvi {

// SecureStorage over QtKeychain: the Credential Manager on Windows, the Keychain on macOS, and on Linux the
// Secret Service through libsecret (where the build chooses it over SecretServiceStorage). No plain-text
// fallback. The store's client runs on a thread of its own.
//
// On Linux the entries are those SecretServiceStorage keeps ({"user": key, "server": service}), so a session
// survives a change of backend.
class KeychainSecureStorage : public SecureStorage {
public:
    // Entries are kept under `service` (SecureStorage::defaultService() for the program's own).
    explicit KeychainSecureStorage(QString service);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<QHash<QString, QString>> readMany(QStringList keys) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QString service() const { return m_service; }

private:
    QString m_service;
};

}  // namespace zorvi
