#include "shells/staff/widgets/focus_across_rebuild.h"

#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "core/ui/focus_order.h"
#include "core/ui/modal_overlay.h"
#include "core/ui/nearby_focus.h"
#include "core/ui/scroll_focus.h"

namespace zorvi {

namespace {

// Whether widget is part of what root shows: not hidden on purpose (taken out on its way out) on the way up to root.
// A widget just put into a shown part counts: it shows on the next turn of the event loop.
bool shownWithin(const QWidget* widget, const QWidget* root) {
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            return false;
        }
    }
    return true;
}

QList<QWidget*> namedWithin(const QWidget* root, const QString& name) {
    QList<QWidget*> named;
    for (QWidget* widget : root->findChildren<QWidget*>(name)) {
        if (shownWithin(widget, root)) {
            named.append(widget);
        }
    }
    return named;
}

QWidget* firstControlOf(QWidget* widget) {
    return takesTabFocus(widget) ? widget : visualFocusChain(widget).value(0);
}

}  // namespace

FocusAcrossRebuild::FocusAcrossRebuild(const QWidget* old) : m_state(std::make_shared<State>()) {
    State& s = *m_state;
    s.old = old;
    if (!old) {
        return;
    }
    pageGivesFocusBack(old);
    s.window = old->window();
    QWidget* focus = windowFocusWidget(old);
    if (!focus || !(focus == old || old->isAncestorOf(focus))) {
        return;
    }
    s.held = true;
    QList<const QWidget*> named;
    for (const QWidget* widget = focus; widget && widget != old; widget = widget->parentWidget()) {
        if (!widget->objectName().isEmpty()) {
            named.prepend(widget);
        }
    }
    const QWidget* level = old;
    for (const QWidget* widget : std::as_const(named)) {
        s.path.append({widget->objectName(), int(namedWithin(level, widget->objectName()).indexOf(widget))});
        level = widget;
    }
}

void FocusAcrossRebuild::handedOn() {
    if (!m_state) {
        return;
    }
    m_state->handedOnNoted = true;
    m_state->handedOn = m_state->old ? windowFocusWidget(m_state->old) : nullptr;
}

bool FocusAcrossRebuild::restore(QWidget* rebuilt) {
    if (!held()) {
        return true;
    }
    State& s = *m_state;
    if (!rebuilt || !rebuilt->isVisible() || (s.window && ModalOverlay::hasOpen(s.window))) {
        return true;
    }
    // Still where the rebuild left it; a focus the person moved since stays where it is.
    QWidget* now = windowFocusWidget(rebuilt);
    const bool inOld = now && s.old && (now == s.old || s.old->isAncestorOf(now));
    if (now && !inOld && s.handedOnNoted && now != s.handedOn) {
        s.held = false;
        return true;
    }
    // As far down the way as the rebuilt part has it.
    QWidget* found = nullptr;
    QWidget* level = rebuilt;
    for (const Step& step : std::as_const(s.path)) {
        const QList<QWidget*> named = namedWithin(level, step.name);
        if (named.isEmpty() || step.index < 0) {
            break;
        }
        found = named.at(std::min(qsizetype(step.index), named.size() - 1));
        level = found;
    }
    QWidget* target = found ? firstControlOf(found) : visualFocusChain(rebuilt).value(0);
    if (found && (!found->isEnabled() || !target)) {
        // Busy (disabled, or a row showing its progress instead of its buttons): the focus waits nowhere until a
        // rebuild shows it ready again.
        if (now && !inOld) {
            now->clearFocus();
        }
        s.handedOnNoted = true;
        s.handedOn = nullptr;
        return false;
    }
    if (!target) {
        return false;  // nothing to take it yet (the part shows its progress): the next rebuild may have
    }
    s.held = false;
    target->setFocus(Qt::OtherFocusReason);
    scrollIntoView(target);
    return true;
}

void FocusAcrossRebuild::restoreSoon(QWidget* rebuilt) {
    if (!held() || !rebuilt) {
        return;
    }
    if (!m_state->handedOnNoted) {
        handedOn();
    }
    QTimer::singleShot(0, rebuilt, [pending = *this, rebuilt]() mutable { pending.restore(rebuilt); });
}

}  // namespace zorvi
