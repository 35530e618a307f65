#pragma once

class QWidget;

namespace zorvi {

// Gives the keyboard focus of `from` to the control that follows it on screen inside the closest group that has
// one (its parent, then the parent's parent …): a button that disables itself while busy hands its focus to
// its neighbour, or to the page around it, rather than to whatever comes next in the whole window (Qt's
// choice, which is often the drawer's menu button). Inside a dialog it looks no further than the dialog.
// False when nothing in the window (or the dialog) can take it.
bool moveFocusNearby(QWidget* from);

// Gives the focus back to `owner`, which has just lost it by being disabled (a button busy with the action it
// started), once it is enabled again, and brings it into view: a submit that is refused, here or by the server,
// leaves the focus on the button that was pressed. Meanwhile the focus rests on a stand-in (moveFocusNearby's choice,
// or nowhere) and follows it when that one is disabled or hidden in turn. Nothing is given back once the person presses
// a key or a mouse button on the page or the focus is moved elsewhere on it, nor while a dialog is open; a dialog the
// action opened meanwhile (a confirmation) does not count. Inside a dialog the dialog gives its own focus back.
void returnFocusOnceEnabled(QWidget* owner);

}  // namespace zorvi
