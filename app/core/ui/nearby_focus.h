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
// or a button of a form busy with its submit) takes the focus back once enabled again, and is brought into view, when
// the person's last act was a key pressed in it (Space on the button, Return in the field): a submit that is
// refused, here or by the server, leaves the focus where it was. A field that merely held the focus while the person
// clicked a button is left. Meanwhile the focus rests on a stand-in (moveFocusNearby's choice, Qt's, or nowhere) and
// follows it when that one is disabled or hidden in turn; Space and Return pressed again there are dropped, so a
// repeated press edits no field and presses no neighbour. Nothing is given back once the person presses another key
// or a mouse button, or turns the wheel, anywhere but in a dialog the submit opened within the window (a
// confirmation), or once the focus is moved elsewhere, nor while another window, dialog or pop-up is open. Inside a
// dialog the dialog gives its own focus back. The kit's buttons install it.
void returnFocusOnceEnabled();

}  // namespace zorvi
