#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace zorvi {

// Thrown (through the awaiting coroutine) when the platform's credential store cannot be used.
// Its message is fit to show to the user.
class SecureStorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The platform's secure key-value store for texts. Nothing is ever kept in clear as a fallback.
class SecureStorage {
public:
    virtual ~SecureStorage() = default;

    // The stored text, or nothing when the key is absent. Throws SecureStorageError.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // The texts of those keys that are present, in one trip to the store where it allows. Throws
    // SecureStorageError.
    virtual QCoro::Task<QHash<QString, QString>> readMany(QStringList keys);
    // Stores the text under the key, replacing any earlier value. Throws SecureStorageError.
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Deletes the key; deleting an absent key succeeds. Throws SecureStorageError.
    virtual QCoro::Task<> remove(QString key) = 0;

    // The service the program keeps its entries under: "<organisation>/<application>", or the application
    // name alone without an organisation.
    static QString defaultService();
};

inline QCoro::Task<QHash<QString, QString>> SecureStorage::readMany(QStringList keys) {
    QHash<QString, QString> found;
    for (const QString& key : keys) {
        if (std::optional<QString> text = co_await read(key)) {
            found.insert(key, *text);
        }
    }
    co_return found;
}

}  // namespace zorvi
