/*
 * Defines the providers that read appraisal and inventory data through the staff repository. Each
 * passes loadFromStaffRepository a lambda naming one repository call and returns the resulting
 * load. The families add a key, a category or an item id, which the lambda hands on to that call.
 */
#include "shells/staff/data/staff_loaders.h"

#include "shells/staff/data/staff_providers.h"

// The loaders of appraisals and the inventory (declared in staff_loaders.h).

namespace zorvi {

namespace {

// Released when no screen watches them.
constexpr Lifetime kReleased = Lifetime::AutoDispose;

}  // namespace

const FutureProvider<QList<ActiveStaff>> appraisalActiveStaffProvider([](Ref& ref) {
    return loadFromStaffRepository(ref, [](const StaffRepository& r) { return r.listActiveStaffForAppraisal(); });
});

const FutureProviderFamily<QList<AppraisalFactor>, QString> appraisalFactorsProvider([](Ref& ref, QString category) {
    return loadFromStaffRepository(ref,
                                   [&category](const StaffRepository& r) { return r.listAppraisalFactors(category); });
});

const FutureProvider<QList<InventoryItem>> inventoryItemsProvider([](Ref& ref) {
    return loadFromStaffRepository(ref, [](const StaffRepository& r) { return r.listInventoryItems(); });
});

// Asked of the repository separately, not filtered from inventoryItemsProvider, so reloading one
// list does not by itself renew the other.
const FutureProvider<QList<InventoryItem>> inventoryLowStockProvider([](Ref& ref) {
    return loadFromStaffRepository(ref, [](const StaffRepository& r) { return r.listLowStockItems(); });
});

// A family holds a value per item id; releasing unwatched ones keeps opened items from piling up.
const FutureProviderFamily<InventoryItem, qint64> inventoryItemProvider(
    [](Ref& ref, qint64 itemId) {
        return loadFromStaffRepository(ref, [itemId](const StaffRepository& r) { return r.getInventoryItem(itemId); });
    },
    kReleased);

const FutureProviderFamily<QList<InventoryMovement>, qint64> inventoryHistoryProvider(
    [](Ref& ref, qint64 itemId) {
        return loadFromStaffRepository(ref,
                                       [itemId](const StaffRepository& r) { return r.listInventoryHistory(itemId); });
    },
    kReleased);

}  // namespace zorvi
