#pragma once

#include <QCoroTask>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/api/api_result.h"
#include "shells/staff/data/admin/permission_records.h"

namespace zorvi {

class ApiClient;

// The server's permission administration. Holds only the shared client; the permission screen makes one for
// each call. Every operation completes with an ApiResult: the client's own failures unchanged, and a reply
// that cannot be read as a ClientError naming the operation.
class PermissionRepository {
public:
    explicit PermissionRepository(std::shared_ptr<ApiClient> api);

    QCoro::Task<ApiResult<PermissionCatalogue>> fetchCatalogue() const;
    QCoro::Task<ApiResult<StaffPermissionsSnapshot>> fetchStaffPermissions(qint64 staffId) const;
    // The codes are sent as given, in that order.
    QCoro::Task<ApiResult<PermissionMutationResult>> grant(qint64 staffId, QStringList codes) const;
    QCoro::Task<ApiResult<PermissionMutationResult>> revoke(qint64 staffId, QStringList codes) const;
    // None (unrestricted) is sent as "grantable_scope": null.
    QCoro::Task<ApiResult<PermissionScopeResult>> setScope(qint64 staffId, std::optional<QStringList> codes) const;

private:
    std::shared_ptr<ApiClient> m_api;
};

}  // namespace zorvi
