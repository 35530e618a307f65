/*
 * Fetches the inventory tab's data through the shared API client and hands the replies to the
 * record readers. The three providers load the item list, the report filters and one item's
 * history, while a report is fetched by a direct call with the user's choices. List loads signal
 * failure by throwing, the filters fall back to empty, and a report returns its failure as a
 * value.
 */
#include "shells/proprietor/data/proprietor_inventory_providers.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "core/api/api_client.h"
#include "core/auth/auth_providers.h"
#include "shells/proprietor/data/proprietor_api_exception.h"
#include "shells/proprietor/data/proprietor_models.h"
#include "shells/proprietor/data/proprietor_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;
using namespace zorvi::proprietor;

namespace {

// The reply's "data" list, object elements only, each read in order; anything else is an empty list. A
// reader that throws fails the whole load as unreadable.
template <typename T>
QList<T> inventoryDataList(const Json& reply) {
    QList<T> records;
    const Json* data = field(reply, "data");
    if (!data || !data->is_array()) {
        return records;
    }
    try {
        for (const Json& item : *data) {
            if (item.is_object()) {
                records.append(T::fromJson(item));
            }
        }
    } catch (const std::exception&) {
        // The reader's own message names a JSON key, so it is replaced by the text meant for the
        // user. Records already read are dropped with it.
        throw ProprietorApiException(ProprietorRepository::kUnreadable.toString());
    }
    return records;
}

// The client is taken by value so that the coroutine shares ownership of it while it is suspended
// on the request; a reference could dangle by then.
template <typename T>
QCoro::Task<QList<T>> loadInventoryList(std::shared_ptr<ApiClient> api, QString path) {
    const ApiResult<Json> reply = co_await api->get(std::move(path));
    if (const ApiError* error = reply.errorIf()) {
        throw ProprietorApiException(error->message());
    }
    co_return inventoryDataList<T>(reply.data());
}

QCoro::Task<InventoryFilters> loadInventoryFilters(std::shared_ptr<ApiClient> api) {
    const ApiResult<Json> reply = co_await api->get(u"/admin/inventory/filters"_s);
    co_return reply.isSuccess() ? InventoryFilters::fromJson(reply.data()) : InventoryFilters();
}

}  // namespace

const FutureProvider<QList<InventoryRow>> proprietorInventoryProvider(
    [](Ref& ref) {
        // The result is not used: watching the token is what makes the provider load again when it
        // changes.
        ref.watch(authSessionProvider, &sessionTokenOf);
        return loadInventoryList<InventoryRow>(ref.watch(apiClientProvider), u"/admin/inventory/all"_s);
    },
    Lifetime::AutoDispose);

const FutureProvider<InventoryFilters> proprietorInventoryFiltersProvider(
    [](Ref& ref) {
        ref.watch(authSessionProvider, &sessionTokenOf);
        return loadInventoryFilters(ref.watch(apiClientProvider));
    },
    Lifetime::AutoDispose);

const FutureProviderFamily<QList<InventoryMove>, qint64> proprietorInventoryHistoryProvider(
    [](Ref& ref, qint64 itemId) {
        return loadInventoryList<InventoryMove>(ref.watch(apiClientProvider),
                                                u"/admin/inventory/history/"_s + QString::number(itemId));
    },
    Lifetime::AutoDispose);

QCoro::Task<ApiResult<InventoryReport>> fetchInventoryReport(std::shared_ptr<ApiClient> api,
                                                             InventoryReportChoices choices) {
    // The choices are held by value in the coroutine, and the query is built from them only here.
    const ApiResult<Json> reply = co_await api->get(u"/admin/inventory/report"_s, choices.query());
    if (const ApiError* error = reply.errorIf()) {
        co_return ApiResult<InventoryReport>(*error);
    }
    // Nothing read by InventoryReport::fromJson may throw past this point, as callers look at the
    // result and not for an exception.
    try {
        co_return InventoryReport::fromJson(reply.data());
    } catch (const std::exception&) {
        co_return ApiResult<InventoryReport>(
            ServerRejection{ProprietorRepository::kUnreadable.toString(), std::nullopt, std::nullopt});
    }
}

}  // namespace zorvi
