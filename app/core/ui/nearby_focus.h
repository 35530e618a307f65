#pragma once

class QWidget;

namespace zorvi {

// Gives the keyboard focus of `from` to the control that follows it on screen inside the closest group that has
// one (its parent, then the parent's parent …): a button that disables itself while busy hands its focus to
// its neighbour, or to the page around it, rather than to whatever comes next in the whole window (Qt's
// choice, which is often the drawer's menu button). Inside a dialog it looks no further than the dialog.
// False when nothing in the window (or the dialog) can take it.
bool moveFocusNearby(QWidget* from);

}  // namespace zorvi
