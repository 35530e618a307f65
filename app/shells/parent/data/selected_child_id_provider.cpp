/*
 * Defines the cell for the selected child's id, initially empty.
 */
#include "shells/parent/data/selected_child_id_provider.h"

namespace zorvi {

const StateProvider<std::optional<qint64>> selectedChildIdProvider(std::nullopt);

}  // namespace zorvi
