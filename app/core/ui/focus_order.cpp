#include "core/ui/focus_order.h"

#include <QWidget>
#include <algorithm>

namespace zorvi {

namespace {

// Children that sit in one row (a child starting above the middle of the row's first one) are ordered
// left to right; rows go top to bottom.
QList<QWidget*> childrenInReadingOrder(const QWidget* parent, const QWidget* keep) {
    QList<QWidget*> children;
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && (!child->isHidden() || child == keep)) {
            children.append(child);
        }
    }
    std::stable_sort(children.begin(), children.end(),
                     [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    for (qsizetype start = 0; start < children.size();) {
        const QRect first = children[start]->geometry();
        qsizetype end = start + 1;
        while (end < children.size() && children[end]->y() < first.top() + first.height() / 2) {
            ++end;
        }
        std::stable_sort(children.begin() + start, children.begin() + end,
                         [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
        start = end;
    }
    return children;
}

// All widgets under parent in visual order. Hidden branches are skipped, except `keep`: a widget being
// hidden is already hidden when focus leaves it, and the move starts from where it was.
void walk(const QWidget* parent, const QWidget* keep, QList<QWidget*>& out) {
    for (QWidget* child : childrenInReadingOrder(parent, keep)) {
        out.append(child);
        walk(child, keep, out);
    }
}

}  // namespace

QWidget* windowFocusWidget(const QWidget* widget) {
    const QWidget* top = widget ? widget->window() : nullptr;
    return top ? top->focusWidget() : nullptr;
}

bool takesTabFocus(const QWidget* widget) {
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
           !widget->focusProxy();
}

QList<QWidget*> visualFocusChain(const QWidget* root) {
    QList<QWidget*> all;
    walk(root, nullptr, all);
    all.removeIf([](const QWidget* w) { return !takesTabFocus(w); });
    return all;
}

QWidget* visualFocusTarget(const QWidget* root, const QWidget* from, bool next, bool outsideFrom) {
    // A hidden ancestor of `from` (the page being replaced) keeps its place so the move starts there.
    const QWidget* anchor = nullptr;
    for (const QWidget* w = from; w && w != root; w = w->parentWidget()) {
        if (w->isHidden()) {
            anchor = w;
        }
    }
    QList<QWidget*> all;
    walk(root, anchor, all);
    qsizetype at = -1;
    for (const QWidget* w = from; w && w != root && at < 0; w = w->parentWidget()) {
        at = all.indexOf(const_cast<QWidget*>(w));
    }
    const qsizetype n = all.size();
    for (qsizetype step = 1; step <= n; ++step) {
        const qsizetype i = at < 0 ? (next ? step - 1 : n - step) : ((at + (next ? step : -step)) % n + n) % n;
        QWidget* candidate = all[i];
        if (candidate != from && takesTabFocus(candidate) && !(from && candidate->isAncestorOf(from)) &&
            !(outsideFrom && from && from->isAncestorOf(candidate))) {
            return candidate;
        }
    }
    return nullptr;
}

}  // namespace zorvi
