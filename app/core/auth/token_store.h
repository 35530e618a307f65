#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/api/api_error.h"

namespace zorvi {

class Clock;
class SecureStorage;

// The signed-in session kept across runs in secure storage, under twelve "auth_" keys. No state of its
// own: every call goes to the storage, and the writes of one call run one after the other. Failures of
// the storage (SecureStorageError) reach the caller.
class TokenStore {
public:
    static inline const QString kToken = QStringLiteral("auth_token");
    static inline const QString kShell = QStringLiteral("auth_shell");
    static inline const QString kPhone = QStringLiteral("auth_phone");
    static inline const QString kName = QStringLiteral("auth_name");
    static inline const QString kRoleCode = QStringLiteral("auth_role_code");
    static inline const QString kAccessibleShells = QStringLiteral("auth_accessible_shells");
    static inline const QString kChildren = QStringLiteral("auth_children");
    static inline const QString kPermissions = QStringLiteral("auth_permissions");
    static inline const QString kFullAccess = QStringLiteral("auth_full_access");
    static inline const QString kMustChangePassword = QStringLiteral("auth_must_change_password");
    static inline const QString kSchoolPhone = QStringLiteral("auth_school_phone");
    static inline const QString kLastActive = QStringLiteral("auth_last_active");
    // In the order `clear` deletes them.
    static const QStringList& allKeys();

    // A whole new session, as the sign-in stores it.
    struct Session {
        QString token;
        QString shell;
        QString phone;
        QString name;
        QString roleCode;
        QStringList accessibleShells;
        QList<Json> children;  // objects
        QStringList permissions;
        bool fullAccess = false;
        bool mustChangePassword = false;
        QString schoolPhone;
    };

    // A session after a shell switch or password change; what is not given stays as stored.
    struct ShellUpdate {
        QString token;
        QString shell;
        bool mustChangePassword = false;
        std::optional<QString> name;
        std::optional<QString> roleCode;
        std::optional<QStringList> accessibleShells;
        std::optional<QList<Json>> children;
        std::optional<QStringList> permissions;
        std::optional<bool> fullAccess;
        std::optional<QString> schoolPhone;
    };

    // clock gives "now" for the last-active stamp of `save`; the system time without one.
    explicit TokenStore(SecureStorage& storage, const Clock* clock = nullptr);

    QCoro::Task<> save(Session session);
    QCoro::Task<> updateShell(ShellUpdate update);
    // Deletes all twelve entries, one after the other.
    QCoro::Task<> clear();

    QCoro::Task<std::optional<QString>> readToken();
    QCoro::Task<std::optional<QString>> readShell();
    QCoro::Task<std::optional<QString>> readPhone();
    QCoro::Task<std::optional<QString>> readName();
    QCoro::Task<std::optional<QString>> readRoleCode();
    QCoro::Task<std::optional<QString>> readSchoolPhone();
    // True only for a stored "1".
    QCoro::Task<bool> readMustChangePassword();
    QCoro::Task<bool> readFullAccess();
    QCoro::Task<QStringList> readAccessibleShells();
    QCoro::Task<QList<Json>> readChildren();
    QCoro::Task<QStringList> readPermissions();
    QCoro::Task<std::optional<QDateTime>> readLastActive();

    // Every entry but the token, as the reads above give them.
    struct Stored {
        std::optional<QString> shell;
        std::optional<QString> phone;
        std::optional<QString> name;
        std::optional<QString> roleCode;
        QStringList accessibleShells;
        QList<Json> children;
        QStringList permissions;
        bool fullAccess = false;
        bool mustChangePassword = false;
        std::optional<QString> schoolPhone;
        std::optional<QDateTime> lastActive;
    };
    // In one trip to the storage where it allows (the session restore at start).
    QCoro::Task<Stored> readStored();

    // Stored in UTC, ISO-8601 with milliseconds and "Z".
    QCoro::Task<> writeLastActive(QDateTime time);
    QCoro::Task<> writePermissions(QStringList permissions, bool fullAccess);

    // The permission rule: trimmed, empty codes and repeats dropped, first occurrence kept.
    static QStringList normalizedPermissions(const QStringList& permissions);
    // What `readLastActive` makes of a stored text.
    static std::optional<QDateTime> parseLastActive(const QString& text);
    static QString formatLastActive(const QDateTime& time);

private:
    QCoro::Task<> writeOrRemove(QString key, QString value);
    QCoro::Task<> writeFlag(QString key, bool value);

    SecureStorage& m_storage;
    const Clock* m_clock;
};

}  // namespace zorvi
