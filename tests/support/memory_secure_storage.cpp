#include "tests/support/memory_secure_storage.h"

#include <QCoroTimer>
#include <chrono>

namespace zorvi::test {

using namespace Qt::StringLiterals;

std::optional<QString> MemorySecureStorage::entry(const QString& key) const {
    const auto it = m_entries.constFind(key);
    return it == m_entries.cend() ? std::nullopt : std::optional<QString>(*it);
}

QStringList MemorySecureStorage::changes() const {
    QStringList out;
    for (const QString& op : m_operations) {
        if (!op.startsWith(u"read "_s)) {
            out.append(op);
        }
    }
    return out;
}

void MemorySecureStorage::failOnKey(const QString& key, const QString& message) {
    m_keyFailures.insert(key, message);
}

// Logs the operation, yields to the event loop, and throws when told to fail.
QCoro::Task<> MemorySecureStorage::begin(QString operation, QString key, bool removal) {
    m_operations.append(operation);
    m_maxConcurrent = std::max(m_maxConcurrent, ++m_inProgress);
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    QString failure = m_keyFailures.value(key, m_failure);
    if (failure.isEmpty() && removal) {
        failure = m_removalFailure;
    }
    if (!failure.isEmpty()) {
        end();
        throw SecureStorageError(failure.toStdString());
    }
}

QCoro::Task<std::optional<QString>> MemorySecureStorage::read(QString key) {
    co_await begin(u"read "_s + key, key);
    end();
    co_return entry(key);
}

QCoro::Task<> MemorySecureStorage::write(QString key, QString value) {
    co_await begin(u"write "_s + key + u'=' + value, key);
    m_entries.insert(key, value);
    end();
}

QCoro::Task<> MemorySecureStorage::remove(QString key) {
    co_await begin(u"remove "_s + key, key, true);
    m_entries.remove(key);
    end();
}

}  // namespace zorvi::test
