/*
 * Invalidates the status and failed-delivery providers together, so neither tab keeps figures
 * older than the other's.
 */
#include "shells/staff/screens/qr/qr_bulk_action.h"

#include "shells/staff/data/staff_loaders.h"

namespace zorvi {

void reloadQrLists(ProviderContainer& container) {
    container.invalidate(qrStatusProvider);
    container.invalidate(qrFailedDeliveriesProvider);
}

}  // namespace zorvi
