/*
 * Supplies the shared WorkspaceDrawer with the parent workspace's colour, texts and destination
 * entries; the behaviour is the base class's, and the select callback is moved on to it unchanged.
 */
#include "shells/parent/widgets/parent_drawer.h"

#include "core/ui/palette_colors.h"
#include "shells/parent/screens/parent_destinations.h"

namespace zorvi {

using namespace Qt::StringLiterals;

ParentDrawer::ParentDrawer(ProviderContainer& container, const QString& selectedKey,
                           std::function<void(const QString&)> select, QWidget* parent)
    : WorkspaceDrawer(container, {PaletteColors::kParentBlue, u"Parent"_s, u"ParentDrawer"_s, u"parentDrawerHeader"_s},
                      entriesOf(parentDestinations()), selectedKey, std::move(select), parent) {}

}  // namespace zorvi
