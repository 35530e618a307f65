#pragma once

#include "core/platform/secure_storage.h"

namespace zorvi {

// SecureStorage over the platform's credential store (Credential Manager, Keychain, Secret Service),
// without any plain-text fallback. The store's client runs on a thread of its own.
class KeychainSecureStorage : public SecureStorage {
public:
    // Entries are kept under `service`; by default the organisation and application names.
    explicit KeychainSecureStorage(QString service = defaultService());

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<QHash<QString, QString>> readMany(QStringList keys) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QString service() const { return m_service; }
    // "<organisation>/<application>", or the application name alone without an organisation.
    static QString defaultService();

private:
    QString m_service;
};

}  // namespace zorvi
