/*
 * Builds the payment controller from the current repository, the URL launcher and the clock, with
 * a callback that reloads the fee data.
 */
#include "shells/parent/fee_controller_provider.h"

#include "core/desktop/desktop_providers.h"
#include "core/platform/platform_providers.h"
#include "shells/parent/data/parent_providers.h"

namespace zorvi {

namespace {

std::shared_ptr<FeeController> makeFeeController(Ref& ref) {
    Ref self = ref;
    // Only the repository is watched, so only its replacement rebuilds the controller; the other
    // two are read once.
    return std::make_shared<FeeController>(ref.watch(parentRepositoryProvider), ref.read(urlLauncherProvider),
                                           ref.read(clockProvider), [self]() mutable {
                                               // The callback can outlive the cell, so the copied
                                               // Ref is checked before use.
                                               if (self.mounted()) {
                                                   self.invalidate(childFeeBalanceProvider);
                                                   self.invalidate(childFeeHistoryProvider);
                                               }
                                           });
}

}  // namespace

const ControllerProvider<FeeController> feeControllerProvider(&makeFeeController);

}  // namespace zorvi
