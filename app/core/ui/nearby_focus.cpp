#include "core/ui/nearby_focus.h"

#include <QWidget>

#include "core/ui/focus_order.h"

namespace zorvi {

bool moveFocusNearby(QWidget* from) {
    for (QWidget* group = from->parentWidget(); group; group = group->isWindow() ? nullptr : group->parentWidget()) {
        QWidget* next = visualFocusTarget(group, from, true);
        if (!next && takesTabFocus(group)) {
            next = group;  // the page around it (a scroll area) when nothing in it can take the focus
        }
        if (next) {
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

}  // namespace zorvi
