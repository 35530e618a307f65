#include "shells/staff/widgets/focus_across_rebuild.h"

#include <QList>
#include <QWidget>
#include <algorithm>

#include "core/ui/focus_order.h"
#include "core/ui/modal_overlay.h"
#include "core/ui/scroll_focus.h"

namespace zorvi {

namespace {

// The widgets of that name under root that are part of what root shows (not taken out and hidden on their way out).
QList<QWidget*> namedWithin(const QWidget* root, const QString& name) {
    QList<QWidget*> named;
    for (QWidget* widget : root->findChildren<QWidget*>(name)) {
        if (widget->isVisibleTo(root)) {
            named.append(widget);
        }
    }
    return named;
}

}  // namespace

FocusAcrossRebuild::FocusAcrossRebuild(const QWidget* old) : m_old(old) {
    if (!old) {
        return;
    }
    m_window = old->window();
    QWidget* focus = windowFocusWidget(old);
    if (!focus || !(focus == old || old->isAncestorOf(focus))) {
        return;
    }
    m_held = true;
    for (const QWidget* widget = focus; widget && widget != old; widget = widget->parentWidget()) {
        if (!widget->objectName().isEmpty()) {
            m_name = widget->objectName();
            m_index = int(namedWithin(old, m_name).indexOf(widget));
            break;
        }
    }
}

void FocusAcrossRebuild::handedOn() {
    m_handedOnNoted = true;
    m_handedOn = m_old ? windowFocusWidget(m_old) : nullptr;
}

bool FocusAcrossRebuild::restore(QWidget* rebuilt) {
    if (!m_held || !rebuilt || !rebuilt->isVisible() || (m_window && ModalOverlay::hasOpen(m_window))) {
        return true;
    }
    // Still where the rebuild left it; a focus the person moved since stays where it is.
    QWidget* now = windowFocusWidget(rebuilt);
    const bool inOld = now && m_old && (now == m_old || m_old->isAncestorOf(now));
    if (now && !inOld && m_handedOnNoted && now != m_handedOn) {
        m_held = false;
        return true;
    }
    QWidget* target = nullptr;
    if (!m_name.isEmpty() && m_index >= 0) {
        const QList<QWidget*> named = namedWithin(rebuilt, m_name);
        if (!named.isEmpty()) {
            QWidget* same = named.at(std::min(qsizetype(m_index), named.size() - 1));
            if (!same->isEnabled()) {
                // Busy: the focus waits nowhere until a rebuild shows it enabled again.
                if (now && !inOld) {
                    now->clearFocus();
                }
                m_handedOnNoted = true;
                m_handedOn = nullptr;
                return false;
            }
            target = takesTabFocus(same) ? same : visualFocusChain(same).value(0);
        }
    }
    if (!target) {
        target = visualFocusChain(rebuilt).value(0);
    }
    m_held = false;
    if (target) {
        target->setFocus(Qt::OtherFocusReason);
        scrollIntoView(target);
    }
    return true;
}

}  // namespace zorvi
