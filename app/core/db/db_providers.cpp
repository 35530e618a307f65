/*
 * Builds the database around a lookup that shares ownership of the location, so the worker can
 * still call it later.
 */
#include "core/db/db_providers.h"

namespace zorvi {

const Provider<std::shared_ptr<AppDatabase>> appDatabaseProvider([](Ref& ref) {
    std::shared_ptr<DatabaseLocation> location = ref.watch(databaseLocationProvider);
    // No location and no folder both become the empty text that FolderLookup takes as not found.
    auto database = std::make_shared<AppDatabase>(
        [location] { return location ? location->folder().value_or(QString()) : QString(); });
    ref.onDispose([database] { database->close(); });
    return database;
});

}  // namespace zorvi
