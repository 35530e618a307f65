#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include "core/platform/secure_storage.h"

namespace zorvi::test {

// SecureStorage in memory. Every operation completes on a later turn of the event loop, like the real
// store, and is logged as "read key", "write key=value" or "remove key" when it starts, so tests can
// check order. It can be told to fail with SecureStorageError.
class MemorySecureStorage : public SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // Direct access for arranging and checking; not logged.
    const QMap<QString, QString>& entries() const { return m_entries; }
    void setEntry(const QString& key, const QString& value) { m_entries.insert(key, value); }
    bool contains(const QString& key) const { return m_entries.contains(key); }
    std::optional<QString> entry(const QString& key) const;

    QStringList operations() const { return m_operations; }
    // Only the writes and removes.
    QStringList changes() const;
    void clearOperations() { m_operations.clear(); }

    // The most operations that were ever in progress at once.
    int maxConcurrent() const { return m_maxConcurrent; }

    // Every later operation fails (after its turn) with this message; an empty message stops failing.
    void failWith(const QString& message) { m_failure = message; }
    // Only operations on this key fail.
    void failOnKey(const QString& key, const QString& message);
    // Only removals fail (reads and writes still work), like a store that refuses to delete.
    void failRemovalsWith(const QString& message) { m_removalFailure = message; }

private:
    QCoro::Task<> begin(QString operation, QString key, bool removal = false);
    void end() { --m_inProgress; }

    QMap<QString, QString> m_entries;
    QStringList m_operations;
    QString m_failure;
    QString m_removalFailure;
    QMap<QString, QString> m_keyFailures;
    int m_inProgress = 0;
    int m_maxConcurrent = 0;
};

}  // namespace zorvi::test
