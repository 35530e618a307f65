#pragma once

#include <QList>
#include <memory>

#include "core/auth/router/router.h"
#include "core/providers/provider_container.h"

namespace zorvi {

// The application's router over the given routes: starts at "/", redirects by the app mode (see
// RouterRedirect), refreshes on RouterSessionSignal and binds rootNavigatorKey. Everything it sets up
// ends with the build of `ref`.
std::shared_ptr<Router> buildRouter(Ref& ref, QList<Route> routes);

}  // namespace zorvi
