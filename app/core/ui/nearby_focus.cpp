#include "core/ui/nearby_focus.h"

#include <QWidget>

namespace zorvi {

namespace {

bool takesTabFocus(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && !widget->focusProxy() &&
           widget->isVisibleTo(widget->window());
}

}  // namespace

bool moveFocusNearby(QWidget* from) {
    for (QWidget* group = from->parentWidget(); group; group = group->isWindow() ? nullptr : group->parentWidget()) {
        for (QWidget* next = from->nextInFocusChain(); next && next != from; next = next->nextInFocusChain()) {
            if ((next == group || group->isAncestorOf(next)) && takesTabFocus(next)) {
                next->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return false;
}

}  // namespace zorvi
