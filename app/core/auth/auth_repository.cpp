/*
 * Carries out the session's server calls and writes accepted replies to the token store. Sign-in
 * and shell switch take the same path: send the request, leave early on an API error, parse the
 * reply into a SessionBody, store it, and only then report success. Storage errors become failed
 * results in the methods that return an AuthResult, while storePermissions and logout let them
 * through to the caller. Each coroutine holds shared_from_this while it runs, so the repository
 * must be owned by a shared_ptr, and callers may drop theirs during a call.
 */
#include "core/auth/auth_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_result.h"
#include "core/auth/session_body.h"
#include "core/auth/token_store.h"
#include "core/format/text_format.h"
#include "core/platform/secure_storage.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

// Hands on the storage error's own text, unlike sessionNotStored, which shows a fixed sentence and
// logs the detail.
AuthResult storageFailure(const SecureStorageError& error) {
    return AuthResult::failure(ClientError{QString::fromUtf8(error.what())});
}

// A session that cannot be stored is no session: the person hears why in plain words, the details go to the log.
AuthResult sessionNotStored(const SecureStorageError& error) {
    qWarning("Could not store the session: %s", error.what());
    return AuthResult::failure(ClientError{AuthRepository::kSessionNotStored.toString()});
}

// The success result carrying the fields of an accepted session reply.
AuthResult sessionResult(QString message, const SessionBody& body) {
    AuthResult result;
    result.ok = true;
    result.message = std::move(message);
    result.token = body.token;
    result.shell = body.shell;
    result.role = body.role;
    result.userId = body.userId;
    result.staffId = body.staffId;
    result.parentId = body.parentId;
    result.name = body.displayName;
    result.schoolPhone = body.schoolPhone;
    return result;
}

}  // namespace

AuthRepository::AuthRepository(std::shared_ptr<ApiClient> api, std::shared_ptr<TokenStore> store)
    : m_api(std::move(api)), m_store(std::move(store)) {}

bool AuthRepository::isProprietorPhoneRejection(const ApiError& error) {
    const ServerRejection* rejection = error.asServerRejection();
    // The body can be absent or of any shape, so each level is checked before the next is opened.
    // {"detail": {"is_proprietor_phone": true}} gives true; a "detail" that is plain text, or a
    // flag written as 1 or "true", gives false.
    if (!rejection || !rejection->body || !rejection->body->is_object()) {
        return false;
    }
    const auto detail = rejection->body->find("detail");
    if (detail == rejection->body->end() || !detail->is_object()) {
        return false;
    }
    const auto flag = detail->find("is_proprietor_phone");
    return flag != detail->end() && flag->is_boolean() && flag->get<bool>();
}

QCoro::Task<AuthResult> AuthRepository::login(QString phone, QString password) {
    const auto self = shared_from_this();
    // One trimmed value serves both the request and the store, so the stored phone is the one the
    // server was sent.
    const QString trimmedPhone = phone.trimmed();
    // Bodies are built outside the co_await expression: GCC 12 cannot keep array temporaries there.
    Json request{{"phone", trimmedPhone.toStdString()}, {"password", password.toStdString()}};
    const ApiResult<Json> reply = co_await m_api->post(u"/app-login"_s, std::move(request));
    if (reply.hasError()) {
        co_return AuthResult::loginFailure(reply.error(), isProprietorPhoneRejection(reply.error()));
    }
    // parse yields either a failure text or a body. The text becomes a result without a client
    // error, and the store has not been touched by then.
    auto parsed = SessionBody::parse(reply.data());
    if (const QString* failure = std::get_if<QString>(&parsed)) {
        co_return AuthResult::rejected(*failure);
    }
    // A reference into parsed, which must stay alive and unchanged until sessionResult has copied
    // from it at the end, across the waits in between.
    const SessionBody& body = std::get<SessionBody>(parsed);

    TokenStore::Session session;
    session.token = body.token;
    session.shell = body.shell;
    session.phone = trimmedPhone;
    // A sign-in writes a complete session, so an absent name, role or school phone is saved as an
    // empty text and does not leave the previous account's value in place.
    session.name = body.displayName.value_or(QString());
    session.roleCode = body.role.value_or(QString());
    session.accessibleShells = body.accessibleShells;
    session.children = body.children;
    session.permissions = body.permissions;
    session.fullAccess = body.fullAccess;
    session.mustChangePassword = body.mustChangePassword;
    session.schoolPhone = body.schoolPhone.value_or(QString());
    // C++ forbids co_await inside a catch handler, so the failure is carried out of it and the
    // clearing happens afterwards.
    std::optional<AuthResult> failed;
    try {
        co_await m_store->save(std::move(session));
    } catch (const SecureStorageError& error) {
        failed = sessionNotStored(error);
    }
    if (failed) {
        // A half-written session must not be restored later as if it were whole.
        try {
            // An error from this clear is swallowed on purpose of the result: the person is told
            // about the first failure, the one that stopped the sign-in.
            co_await m_store->clear();
        } catch (const SecureStorageError&) {
        }
        co_return *failed;
    }
    // Reached only once the session is stored; a refused sign-in, or one that could not be stored,
    // leaves the client's latch as it was.
    m_api->resetUnauthorizedLatch();
    co_return sessionResult(kSignedIn.toString(), body);
}

QCoro::Task<AuthResult> AuthRepository::changePassword(QString currentPassword, QString newPassword) {
    const auto self = shared_from_this();
    Json request{{"current_password", currentPassword.toStdString()}, {"new_password", newPassword.toStdString()}};
    const ApiResult<Json> reply = asWriteResult(co_await m_api->post(u"/app/change-password"_s, std::move(request)));
    if (reply.hasError()) {
        co_return AuthResult::failure(reply.error());
    }
    try {
        // The update carries token and shell along with the flag, so both are read back first and
        // written again with their present values. The remaining fields stay unset, which leaves
        // what is stored for them alone.
        TokenStore::ShellUpdate update;
        update.token = (co_await m_store->readToken()).value_or(QString());
        update.shell = (co_await m_store->readShell()).value_or(QString());
        update.mustChangePassword = false;
        co_await m_store->updateShell(std::move(update));
    } catch (const SecureStorageError& error) {
        // The server has accepted the new password by now, so this failure concerns the local
        // store alone.
        co_return storageFailure(error);
    }
    AuthResult result;
    result.ok = true;
    // The server's own words win when they are not empty; otherwise kPasswordUpdated is used. For
    // a reply that is not an object, find also gives end(), so it ends in the fixed text too.
    const auto message = reply.data().find("message");
    const QString text = message == reply.data().end() ? QString() : jsonValueAsText(*message);
    result.message = text.isEmpty() ? kPasswordUpdated.toString() : text;
    co_return result;
}

QCoro::Task<ApiResult<Json>> AuthRepository::requestProprietorReset() {
    const auto self = shared_from_this();
    ApiResult<Json> reply = co_await m_api->post(u"/admin/proprietor/forgot-password"_s);
    // Only a failure is reworded; a successful reply goes back to the caller as it came.
    if (const ApiError* error = reply.errorIf()) {
        co_return asWriteFailure(*error, kResetMayHaveReachedSchool);
    }
    co_return reply;
}

QCoro::Task<AuthResult> AuthRepository::switchShell(QString target) {
    const auto self = shared_from_this();
    Json request{{"target_shell", target.toStdString()}};
    const ApiResult<Json> reply = co_await m_api->post(u"/switch-shell"_s, std::move(request));
    if (reply.hasError()) {
        co_return AuthResult::failure(reply.error());
    }
    auto parsed = SessionBody::parse(reply.data());
    if (const QString* failure = std::get_if<QString>(&parsed)) {
        co_return AuthResult::rejected(*failure);
    }
    const SessionBody& body = std::get<SessionBody>(parsed);

    // The optional name, role and school phone are passed on without a default, so one missing
    // from the reply stays unset and its stored value is kept. This is the difference from login,
    // which fills such gaps with empty texts.
    TokenStore::ShellUpdate update;
    update.token = body.token;
    update.shell = body.shell;
    update.mustChangePassword = body.mustChangePassword;
    update.accessibleShells = body.accessibleShells;
    update.children = body.children;
    update.name = body.displayName;
    update.roleCode = body.role;
    update.schoolPhone = body.schoolPhone;
    update.permissions = body.permissions;
    update.fullAccess = body.fullAccess;
    try {
        co_await m_store->updateShell(std::move(update));
    } catch (const SecureStorageError& error) {
        co_return storageFailure(error);
    }
    // The message names the shell that was asked for, while the result's shell field comes from
    // the reply.
    co_return sessionResult(u"Switched to "_s + target + u'.', body);
}

QCoro::Task<ApiResult<Json>> AuthRepository::fetchMyPermissions() {
    const auto self = shared_from_this();
    // The reply is handed back as it is and nothing is stored; writing the permissions is a
    // separate step through storePermissions.
    co_return co_await m_api->get(u"/me/permissions"_s);
}

QCoro::Task<> AuthRepository::storePermissions(QStringList permissions, bool fullAccess) {
    const auto self = shared_from_this();
    co_await m_store->writePermissions(std::move(permissions), fullAccess);
}

QCoro::Task<> AuthRepository::logout() {
    const auto self = shared_from_this();
    // A storage error is not caught here, so the caller can tell that the session was not cleared.
    co_await m_store->clear();
}

}  // namespace zorvi
