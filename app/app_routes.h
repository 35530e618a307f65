#pragma once

#include <QList>
#include <memory>

#include "core/auth/router/router.h"
#include "core/providers/provider_container.h"

namespace zorvi {

// The twelve routes of the application and their pages.
QList<Route> appRoutes();

// The application's one router, for the life of the container.
std::shared_ptr<Router> makeAppRouter(Ref& ref);
extern const Provider<std::shared_ptr<Router>> routerProvider;

}  // namespace zorvi
