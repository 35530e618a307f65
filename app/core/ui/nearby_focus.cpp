#include "core/ui/nearby_focus.h"

#include <QScrollArea>
#include <QWidget>

#include "core/ui/focus_order.h"

namespace zorvi {

bool moveFocusNearby(QWidget* from) {
    for (QWidget* group = from->parentWidget(); group; group = group->isWindow() ? nullptr : group->parentWidget()) {
        QWidget* next = visualFocusTarget(group, from, true);
        // When nothing in it can take the focus, the page around it: a scroll area (no Tab stop of its own, but
        // it keeps the keys in the page and scrolls with them) or a group that takes the focus itself.
        if (!next && (takesTabFocus(group) || (qobject_cast<QScrollArea*>(group) && group->isVisible()))) {
            next = group;
        }
        if (next) {
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

}  // namespace zorvi
