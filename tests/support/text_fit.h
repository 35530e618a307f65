#pragma once

#include <QStringList>

class QWidget;

namespace zorvi::test {

// The texts on show inside root that are cut short without an ellipsis, one line each ("<class> '<text>':
// <how>"): a label or button narrower or lower than its text needs, one that sticks out of a parent that does
// not scroll, or a drop-down whose choice is wider than its box unless its tooltip gives the whole choice (it
// then draws it ending in "…"). Texts that end in "…" were cut on purpose and are not listed; neither is
// anything hidden or scrolled out of view inside a scroll area.
QStringList textsCutWithoutEllipsis(const QWidget* root);

}  // namespace zorvi::test
