#pragma once

#include <QString>
#include <chrono>
#include <memory>

#include "core/platform/secure_storage.h"

namespace zorvi {

// SecureStorage over the desktop's Secret Service (GNOME Keyring, KDE Wallet, KeePassXC …), spoken to over
// the session bus directly, without any plain-text fallback. Calls are asynchronous on the caller's thread
// and run one after the other, in the order they were made.
//
// Entries carry the attributes {"user": key, "server": service} (with "xdg:schema" "org.qt.keychain" and
// "type" "plaintext"), so those stored by earlier versions of the program are found again.
class SecretServiceStorage : public SecureStorage {
public:
    // Entries are kept under `service`, by default the program's own. A prompt of the store's (to unlock a
    // keyring) left unanswered for `promptTimeout` counts as access denied.
    explicit SecretServiceStorage(QString service = defaultService(),
                                  std::chrono::milliseconds promptTimeout = std::chrono::minutes(2));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<QHash<QString, QString>> readMany(QStringList keys) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QString service() const { return m_service; }

    struct State;

private:
    QString m_service;
    // Shared with the operations still running, which may outlive the storage object.
    std::shared_ptr<State> m_state;
};

}  // namespace zorvi
