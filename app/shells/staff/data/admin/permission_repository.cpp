/*
 * Sends the permission requests and turns each reply into a typed result. Reads go through
 * readReply and changes through readWriteReply, each paired with a reader that readOrExplain
 * builds around a fromJson method. No method here is itself a coroutine: request bodies are built
 * during the call, and the readers capture nothing of the repository.
 */
#include "shells/staff/data/admin/permission_repository.h"

#include <exception>

#include "core/api/api_client.h"
#include "core/api/read_reply.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Reads the reply with read; a failure to read it becomes a ClientError led by the operation's prefix.
template <typename T, typename Read>
ReplyReader<T> readOrExplain(QString prefix, Read read) {
    // The closure owns its prefix and reader, as it runs after this function has returned. A body
    // that is not an object is replaced by an empty one, so read is handed an object in either
    // case.
    return [prefix = std::move(prefix), read = std::move(read)](const Json& body) -> ApiResult<T> {
        try {
            return ApiResult<T>(read(body.is_object() ? body : Json::object()));
        } catch (const std::exception& e) {
            // The exception's text follows the prefix directly, which is why the prefixes end in a
            // colon and a space.
            return ClientError{prefix + QString::fromUtf8(e.what())};
        }
    };
}

Json codesJson(const QStringList& codes) {
    // Starting from an array makes an empty list go out as [] and not as null.
    Json list = Json::array();
    for (const QString& code : codes) {
        list.push_back(code.toStdString());
    }
    return list;
}

Json changeBody(qint64 staffId, const QStringList& codes) {
    // Pairs that start with a string make the JSON library build an object here, such as
    // {"staff_id": 7, "permissions": ["fee.edit"]}.
    return Json{{"staff_id", staffId}, {"permissions", codesJson(codes)}};
}

}  // namespace

PermissionRepository::PermissionRepository(std::shared_ptr<ApiClient> api) : m_api(std::move(api)) {}

QCoro::Task<ApiResult<PermissionCatalogue>> PermissionRepository::fetchCatalogue() const {
    return readReply(m_api, m_api->get(u"/admin/permissions/catalogue"_s),
                     readOrExplain<PermissionCatalogue>(u"Could not read the permission catalogue: "_s,
                                                        &PermissionCatalogue::fromJson));
}

QCoro::Task<ApiResult<StaffPermissionsSnapshot>> PermissionRepository::fetchStaffPermissions(qint64 staffId) const {
    return readReply(m_api, m_api->get(u"/admin/permissions/staff/"_s + QString::number(staffId)),
                     readOrExplain<StaffPermissionsSnapshot>(u"Could not read this staff member: "_s,
                                                             &StaffPermissionsSnapshot::fromJson));
}

QCoro::Task<ApiResult<PermissionMutationResult>> PermissionRepository::grant(qint64 staffId, QStringList codes) const {
    return readWriteReply(
        m_api, m_api->post(u"/admin/permissions/grant"_s, changeBody(staffId, codes)),
        readOrExplain<PermissionMutationResult>(u"Could not grant permissions: "_s, [](const Json& body) {
            // The two mutation replies differ in the key of their count, so a lambda supplies it
            // where the other operations pass fromJson itself.
            return PermissionMutationResult::fromJson(body, "granted");
        }));
}

QCoro::Task<ApiResult<PermissionMutationResult>> PermissionRepository::revoke(qint64 staffId, QStringList codes) const {
    return readWriteReply(
        m_api, m_api->post(u"/admin/permissions/revoke"_s, changeBody(staffId, codes)),
        readOrExplain<PermissionMutationResult>(u"Could not revoke permissions: "_s, [](const Json& body) {
            return PermissionMutationResult::fromJson(body, "revoked");
        }));
}

QCoro::Task<ApiResult<PermissionScopeResult>> PermissionRepository::setScope(qint64 staffId,
                                                                             std::optional<QStringList> codes) const {
    // Only an absent list becomes null. A present but empty one is sent as [], so a caller that
    // means unrestricted must pass none.
    const Json body{{"staff_id", staffId}, {"grantable_scope", codes ? codesJson(*codes) : Json(nullptr)}};
    return readWriteReply(m_api, m_api->post(u"/admin/permissions/scope"_s, body),
                          readOrExplain<PermissionScopeResult>(u"Could not set the grantable scope: "_s,
                                                               &PermissionScopeResult::fromJson));
}

}  // namespace zorvi
