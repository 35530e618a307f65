#pragma once

#include <memory>

#include "core/db/app_database.h"
#include "core/platform/platform_providers.h"
#include "core/providers/provider_container.h"

namespace zorvi {

// The local database, for the life of the container. The file is opened on the first request, in the
// folder that databaseLocationProvider names (looked up on the database worker); disposing the provider
// closes it, even while a repository still holds the object (its later requests then fail).
extern const Provider<std::shared_ptr<AppDatabase>> appDatabaseProvider;

}  // namespace zorvi
