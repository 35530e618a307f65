/*
 * Keeps the signed-in session in secure storage, one text entry per field, and reads it back.
 * Lists are stored as JSON arrays, and flags as "1" or no entry at all. save writes a whole
 * session, updateShell changes parts of it and clear removes it. The single readers and readStored
 * share the same conversion helpers, so both give the same values. A missing or unusable entry
 * reads as empty, false or no value.
 */
#include "core/auth/token_store.h"

#include <QSet>

#include "core/api/reply_classifier.h"
#include "core/format/text_format.h"
#include "core/platform/clock.h"
#include "core/platform/secure_storage.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

const QString kOne = u"1"_s;

QString jsonToText(const Json& value) {
    // Compact, and with ill-formed UTF-8 replaced; the default error handler would throw on it and
    // break off the save.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Json toJsonArray(const QStringList& texts) {
    Json array = Json::array();
    for (const QString& text : texts) {
        array.push_back(text.toStdString());
    }
    return array;
}

std::optional<Json> jsonOf(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    return reply::parseJson(text->toUtf8());
}

bool flagOf(const std::optional<QString>& text) {
    // An absent entry compares unequal to "1", so it reads as false, as does any other text.
    return text == kOne;
}

QStringList accessibleShellsOf(const std::optional<QString>& text) {
    const std::optional<Json> stored = jsonOf(text);
    QStringList shells;
    // Stored text that is no JSON array gives an empty list instead of an error.
    if (stored && stored->is_array()) {
        for (const Json& element : *stored) {
            shells.append(jsonValueAsText(element));
        }
    }
    return shells;
}

QList<Json> childrenOf(const std::optional<QString>& text) {
    const std::optional<Json> stored = jsonOf(text);
    QList<Json> children;
    if (stored && stored->is_array()) {
        for (const Json& element : *stored) {
            if (element.is_object()) {
                children.append(element);
            }
        }
    }
    return children;
}

QStringList permissionsOf(const std::optional<QString>& text) {
    const std::optional<Json> stored = jsonOf(text);
    QStringList codes;
    if (stored && stored->is_array()) {
        for (const Json& element : *stored) {
            if (!element.is_null()) {
                codes.append(jsonValueAsText(element));
            }
        }
    }
    // Normalized on reading as well as on writing, so callers get trimmed codes without duplicates
    // whatever the entry holds.
    return TokenStore::normalizedPermissions(codes);
}

std::optional<QDateTime> lastActiveOf(const std::optional<QString>& text) {
    return text ? TokenStore::parseLastActive(*text) : std::nullopt;
}

Json toJsonArray(const QList<Json>& values) {
    Json array = Json::array();
    for (const Json& value : values) {
        array.push_back(value);
    }
    return array;
}

}  // namespace

// clear and readStored both work from this list. A new key must be added here, or its entry would
// outlive a sign-out and be missing from readStored.
const QStringList& TokenStore::allKeys() {
    static const QStringList keys{kToken,       kShell,
                                  kPhone,       kName,
                                  kRoleCode,    kAccessibleShells,
                                  kChildren,    kPermissions,
                                  kFullAccess,  kMustChangePassword,
                                  kSchoolPhone, kLastActive};
    return keys;
}

// The storage is held by reference and must outlive this object. The clock may be null, and save
// then uses the system time.
TokenStore::TokenStore(SecureStorage& storage, const Clock* clock) : m_storage(storage), m_clock(clock) {}

// Keeps the order of first appearance: " a", "b", "a " and a blank text give "a", "b". Case is
// significant.
QStringList TokenStore::normalizedPermissions(const QStringList& permissions) {
    QStringList out;
    QSet<QString> seen;
    for (const QString& code : permissions) {
        const QString trimmed = code.trimmed();
        if (!trimmed.isEmpty() && !seen.contains(trimmed)) {
            seen.insert(trimmed);
            out.append(trimmed);
        }
    }
    return out;
}

std::optional<QDateTime> TokenStore::parseLastActive(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    QDateTime time = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!time.isValid()) {
        return std::nullopt;
    }
    return time;
}

QString TokenStore::formatLastActive(const QDateTime& time) {
    return isoUtcTimestamp(time);
}

// Blank text removes the entry, so a stored value is never empty. The parameters are taken by
// value because a coroutine may resume after the caller's own strings are gone.
QCoro::Task<> TokenStore::writeOrRemove(QString key, QString value) {
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty()) {
        co_await m_storage.remove(key);
    } else {
        co_await m_storage.write(key, trimmed);
    }
}

QCoro::Task<> TokenStore::writeFlag(QString key, bool value) {
    if (value) {
        co_await m_storage.write(key, kOne);
    } else {
        co_await m_storage.remove(key);
    }
}

// Touches every key in allKeys, either writing or removing it, so nothing of an earlier session
// remains once it has finished. The writes run one after another. Token, shell and phone are
// stored as given, while name, role code and school phone are trimmed.
QCoro::Task<> TokenStore::save(Session session) {
    co_await m_storage.write(kToken, session.token);
    co_await m_storage.write(kShell, session.shell);
    co_await m_storage.write(kPhone, session.phone);
    co_await writeOrRemove(kName, session.name);
    co_await writeOrRemove(kRoleCode, session.roleCode);
    co_await m_storage.write(kAccessibleShells, jsonToText(toJsonArray(session.accessibleShells)));
    co_await m_storage.write(kChildren, jsonToText(toJsonArray(session.children)));
    co_await writePermissions(session.permissions, session.fullAccess);
    co_await writeFlag(kMustChangePassword, session.mustChangePassword);
    co_await writeOrRemove(kSchoolPhone, session.schoolPhone);
    // A fresh sign-in starts the inactivity clock anew.
    const QDateTime now = m_clock ? m_clock->now() : QDateTime::currentDateTime();
    co_await writeLastActive(now);
}

// An optional without a value leaves the stored entry alone, whereas an empty role code or school
// phone removes it. An empty name counts as not given. The sign-in phone and the last-active time
// are not touched, so changing shells does not restart the inactivity clock.
QCoro::Task<> TokenStore::updateShell(ShellUpdate update) {
    co_await m_storage.write(kToken, update.token);
    co_await m_storage.write(kShell, update.shell);
    if (update.name && !update.name->isEmpty()) {
        co_await writeOrRemove(kName, *update.name);
    }
    if (update.roleCode) {
        co_await writeOrRemove(kRoleCode, *update.roleCode);
    }
    if (update.accessibleShells) {
        co_await m_storage.write(kAccessibleShells, jsonToText(toJsonArray(*update.accessibleShells)));
    }
    if (update.children) {
        co_await m_storage.write(kChildren, jsonToText(toJsonArray(*update.children)));
    }
    if (update.permissions) {
        // Full access is stored only together with permissions: if they come without it, it is
        // cleared, and if they are absent, the old flag stays.
        co_await writePermissions(*update.permissions, update.fullAccess.value_or(false));
    }
    // Unlike the optional fields, this flag is always rewritten, so false removes an earlier "1".
    co_await writeFlag(kMustChangePassword, update.mustChangePassword);
    if (update.schoolPhone) {
        co_await writeOrRemove(kSchoolPhone, *update.schoolPhone);
    }
}

QCoro::Task<> TokenStore::clear() {
    // The token is first in the list, so it is the first entry to go.
    for (const QString& key : allKeys()) {
        co_await m_storage.remove(key);
    }
}

// This and the next five readers pass on the storage's own task; without a conversion to make they
// need no coroutine.
QCoro::Task<std::optional<QString>> TokenStore::readToken() {
    return m_storage.read(kToken);
}
QCoro::Task<std::optional<QString>> TokenStore::readShell() {
    return m_storage.read(kShell);
}
QCoro::Task<std::optional<QString>> TokenStore::readPhone() {
    return m_storage.read(kPhone);
}
QCoro::Task<std::optional<QString>> TokenStore::readName() {
    return m_storage.read(kName);
}
QCoro::Task<std::optional<QString>> TokenStore::readRoleCode() {
    return m_storage.read(kRoleCode);
}
QCoro::Task<std::optional<QString>> TokenStore::readSchoolPhone() {
    return m_storage.read(kSchoolPhone);
}

QCoro::Task<bool> TokenStore::readMustChangePassword() {
    co_return flagOf(co_await m_storage.read(kMustChangePassword));
}

QCoro::Task<bool> TokenStore::readFullAccess() {
    co_return flagOf(co_await m_storage.read(kFullAccess));
}

QCoro::Task<QStringList> TokenStore::readAccessibleShells() {
    co_return accessibleShellsOf(co_await m_storage.read(kAccessibleShells));
}

QCoro::Task<QList<Json>> TokenStore::readChildren() {
    co_return childrenOf(co_await m_storage.read(kChildren));
}

QCoro::Task<QStringList> TokenStore::readPermissions() {
    co_return permissionsOf(co_await m_storage.read(kPermissions));
}

QCoro::Task<std::optional<QDateTime>> TokenStore::readLastActive() {
    co_return lastActiveOf(co_await m_storage.read(kLastActive));
}

// Fetches all entries except the token in one readMany call instead of one read per field. The
// token has to be read separately with readToken.
QCoro::Task<TokenStore::Stored> TokenStore::readStored() {
    static const QStringList keys = [] {
        QStringList all = allKeys();
        all.removeOne(kToken);
        return all;
    }();
    const QHash<QString, QString> found = co_await m_storage.readMany(keys);
    // Keeps a missing entry apart from an empty one, so the result matches that of the single
    // readers.
    const auto text = [&found](const QString& key) -> std::optional<QString> {
        const auto it = found.constFind(key);
        return it == found.cend() ? std::nullopt : std::optional<QString>(*it);
    };
    Stored stored;
    stored.shell = text(kShell);
    stored.phone = text(kPhone);
    stored.name = text(kName);
    stored.roleCode = text(kRoleCode);
    stored.accessibleShells = accessibleShellsOf(text(kAccessibleShells));
    stored.children = childrenOf(text(kChildren));
    stored.permissions = permissionsOf(text(kPermissions));
    stored.fullAccess = flagOf(text(kFullAccess));
    stored.mustChangePassword = flagOf(text(kMustChangePassword));
    stored.schoolPhone = text(kSchoolPhone);
    stored.lastActive = lastActiveOf(text(kLastActive));
    co_return stored;
}

QCoro::Task<> TokenStore::writeLastActive(QDateTime time) {
    co_await m_storage.write(kLastActive, formatLastActive(time));
}

// The list and the flag are written together, so a full-access account with no codes still keeps
// its flag. An empty list is stored as no entry, which reads back as empty.
QCoro::Task<> TokenStore::writePermissions(QStringList permissions, bool fullAccess) {
    const QStringList codes = normalizedPermissions(permissions);
    if (codes.isEmpty()) {
        co_await m_storage.remove(kPermissions);
    } else {
        co_await m_storage.write(kPermissions, jsonToText(toJsonArray(codes)));
    }
    co_await writeFlag(kFullAccess, fullAccess);
}

}  // namespace zorvi
