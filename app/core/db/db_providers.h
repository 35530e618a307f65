#pragma once

#include <memory>

#include "core/db/app_database.h"
#include "core/platform/platform_providers.h"
#include "core/providers/provider_container.h"

namespace zorvi {

// The local database, for the life of the container. The file is opened on the first request, in the
// folder that databaseLocationProvider names (looked up on the database worker); disposing the provider
// closes it, even while a repository still holds the object (its later requests then fail).
inline const auto appDatabaseProvider = Provider<std::shared_ptr<AppDatabase>>([](Ref& ref) {
    std::shared_ptr<DatabaseLocation> location = ref.watch(databaseLocationProvider);
    auto database = std::make_shared<AppDatabase>(
        [location] { return location ? location->folder().value_or(QString()) : QString(); });
    ref.onDispose([database] { database->close(); });
    return database;
});

}  // namespace zorvi
