/*
 * Supplies the shared workspace drawer with the proprietor's colour, title, object names and
 * entries, and moves the selection callback on to that base class, so nothing is stored or handled
 * here.
 */
#include "shells/proprietor/widgets/proprietor_drawer.h"

#include "shells/proprietor/screens/proprietor_destinations.h"
#include "shells/proprietor/widgets/proprietor_kit.h"

namespace zorvi {

using namespace Qt::StringLiterals;

ProprietorDrawer::ProprietorDrawer(ProviderContainer& container, const QString& selectedKey,
                                   std::function<void(const QString&)> select, QWidget* parent)
    : WorkspaceDrawer(
          container,
          {proprietor::ProprietorColors::kPurple, u"Proprietor"_s, u"ProprietorDrawer"_s, u"proprietorDrawerHeader"_s},
          entriesOf(proprietorDestinations()), selectedKey, std::move(select), parent) {}

}  // namespace zorvi
