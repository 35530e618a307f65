#include "proprietor_shell_scaffold.h"

#include "shells/shared/widgets/placeholder_page.h"

namespace zorvi {

using namespace Qt::StringLiterals;

ProprietorShellScaffold::ProprietorShellScaffold(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    fillPlaceholderPage(this, u"ProprietorShellScaffold"_s, u"Proprietor workspace"_s, adultLogOut(container));
}

}  // namespace zorvi
