#include "core/ui/nearby_focus.h"

#include <QWidget>

#include "core/ui/focus_order.h"

namespace zorvi {

bool moveFocusNearby(QWidget* from) {
    for (QWidget* group = from->parentWidget(); group; group = group->isWindow() ? nullptr : group->parentWidget()) {
        if (QWidget* next = visualFocusTarget(group, from, true)) {
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

}  // namespace zorvi
