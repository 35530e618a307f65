#pragma once

// The proprietor inventory tab's loaders. They call the shared client directly (not ProprietorRepository) and
// fail with ProprietorApiException; each is released when nothing shows it and fetched again when next shown.

#include <QCoroTask>
#include <QList>
#include <memory>

#include "core/api/api_result.h"
#include "core/providers/provider_container.h"
#include "shells/proprietor/data/proprietor_inventory.h"

namespace zorvi {

class ApiClient;

// GET "/admin/inventory/all": the items in the reply's order; again when the session's token changes.
extern const FutureProvider<QList<proprietor::InventoryRow>> proprietorInventoryProvider;
// GET "/admin/inventory/filters": the report pickers' options; quietly none when the request fails.
extern const FutureProvider<proprietor::InventoryFilters> proprietorInventoryFiltersProvider;
// GET "/admin/inventory/history/<id>": one item's movements in the reply's order.
extern const FutureProviderFamily<QList<proprietor::InventoryMove>, qint64> proprietorInventoryHistoryProvider;

// GET "/admin/inventory/report" for the choices. A reply that cannot be read is a failure with the workspace's
// unreadable-data message.
QCoro::Task<ApiResult<proprietor::InventoryReport>> fetchInventoryReport(std::shared_ptr<ApiClient> api,
                                                                         proprietor::InventoryReportChoices choices);

}  // namespace zorvi
