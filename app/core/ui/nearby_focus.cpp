#include "core/ui/nearby_focus.h"

#include <QDialog>
#include <QScrollArea>
#include <QWidget>

#include "core/ui/focus_order.h"

namespace zorvi {

bool moveFocusNearby(QWidget* from) {
    // A dialog is as far as it looks: the focus never leaves an open dialog for the page beneath it.
    const auto last = [](const QWidget* group) { return group->isWindow() || qobject_cast<const QDialog*>(group); };
    for (QWidget* group = from->parentWidget(); group; group = last(group) ? nullptr : group->parentWidget()) {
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
