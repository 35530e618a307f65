#pragma once

class QWidget;

namespace zorvi {

// Gives the keyboard focus of `from` to the control that follows it on screen inside the closest group that has
// one (its parent, then the parent's parent …): a button that disables itself while busy hands its focus to
// its neighbour, or to the page around it, rather than to whatever comes next in the whole window (Qt's
// choice, which is often the drawer's menu button). Inside a dialog it looks no further than the dialog.
// False when nothing in the window (or the dialog) can take it.
bool moveFocusNearby(QWidget* from);

// Installs, once for the application, the rule that a widget of a page disabled while it holds the focus (a field
// or a button of a form busy with its submit) takes the focus back once enabled again, and is brought into view: a
// submit that is refused, here or by the server, leaves the focus where it was. Meanwhile the focus rests on a
// stand-in (moveFocusNearby's choice, Qt's, or nowhere) and follows it when that one is disabled or hidden in turn.
// Nothing is given back once the person presses a key or a mouse button on the page or the focus is moved elsewhere
// on it, nor while a dialog is open; a dialog the submit opened meanwhile (a confirmation) does not count. Inside a
// dialog the dialog gives its own focus back. The kit's buttons install it.
void returnFocusOnceEnabled();

}  // namespace zorvi
