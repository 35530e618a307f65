#pragma once

#include <QStringList>

class QWidget;

namespace zorvi::test {

// The texts on show inside root that are cut short without an ellipsis, one line each ("<class> '<text>':
// <how>"): a label, button or drop-down narrower than its text needs (unless its tooltip says the whole text:
// it then draws it ending in "…"), lower than its text needs, or sticking out of a parent that does not scroll.
// Texts that end in "…" were cut on purpose and are not listed; neither is anything hidden or scrolled out of
// view inside a scroll area.
QStringList textsCutWithoutEllipsis(const QWidget* root);

// Runs the layouts waiting for the next turns of the event loop: a wait that ended just as a reply filled a page
// has not yet run those the filling set off (on a loaded machine that is often so), and a scroll bar may still come
// or go.
void runPendingLayouts();

}  // namespace zorvi::test
