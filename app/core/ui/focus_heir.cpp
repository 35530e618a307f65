/*
 * Keeps no state here: setFocusHeir() receives both widgets unchanged.
 */
#include "core/ui/focus_heir.h"

#include "core/ui/nearby_focus.h"

namespace zorvi {

void passFocusOnHide(QWidget* control, QWidget* heir) {
    setFocusHeir(control, heir);
}

}  // namespace zorvi
