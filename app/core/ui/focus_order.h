#pragma once

#include <QList>

class QWidget;

namespace zorvi {

// Tab order that follows what the user sees rather than the order widgets were made in: screens build
// parts lazily (pickers once their list loads, rows once opened) and Qt appends each to the end of the
// window's focus chain, so Tab would otherwise wander between the page and the app bar. Siblings are
// taken row by row (top to bottom, then left to right) and each one's own widgets before the next sibling,
// so side-by-side panels are walked one panel at a time.

// The widget of `widget`'s window that holds the keyboard focus: the one Qt gives it to while the window is the
// active one, and still known while another window is (QApplication::focusWidget() is then of that window or none).
QWidget* windowFocusWidget(const QWidget* widget);

// True for a widget that Tab may land on now.
bool takesTabFocus(const QWidget* widget);

// Every widget under root that Tab may land on, in visual order.
QList<QWidget*> visualFocusChain(const QWidget* root);

// The widget Tab (next) or Shift+Tab moves to from `from` within root, wrapping at the ends; `from` may be
// a widget that no longer takes focus (just hidden or disabled) — the move is then from where it sits, and with
// `outsideFrom` nothing inside it is taken (a widget just hidden still counts its children shown until Qt has
// hidden them too). Null when root holds nothing focusable.
QWidget* visualFocusTarget(const QWidget* root, const QWidget* from, bool next, bool outsideFrom = false);

}  // namespace zorvi
