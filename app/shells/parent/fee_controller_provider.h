#pragma once

#include "core/providers/provider_container.h"
#include "shells/parent/data/fee_controller.h"

namespace zorvi {

// The online payment flow of the parent repository of the moment: a new token (or a repository recreated after
// a failure) disposes the controller and starts an idle one. A completed payment reloads every child's balance
// and history. It opens the checkout page in the browser, so it is defined with the screens, not the data.
extern const ControllerProvider<FeeController> feeControllerProvider;

}  // namespace zorvi
