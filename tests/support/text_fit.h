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

}  // namespace zorvi::test
