#pragma once

class QWidget;

namespace zorvi {

// Gives the keyboard focus of `from` to the control that follows it on screen inside the closest group that has
// one (its parent, then the parent's parent …): a button that disables itself while busy hands its focus to
// its neighbour, or to the page around it, rather than to whatever comes next in the whole window (Qt's
// choice, which is often the drawer's menu button). Inside a dialog it looks no further than the dialog, inside a
// page no further than the page's body (never its app bar). False when nothing there can take it.
bool moveFocusNearby(QWidget* from);
// The control moveFocusNearby gives the focus to; null for none.
QWidget* nearbyFocusTarget(QWidget* from);

// Installs, once for the application, the rule that a widget of a page disabled while it holds the focus (a field
// or a button of a form busy with its submit) takes the focus back once enabled again, and is brought into view, when
// the person's last act was typing in it (Space on the button, Return in the field, a choice in a drop-down's open
// list or by its arrow keys, text from an input method) or clicking it (a button): a submit that is refused, here or
// by the server, leaves the focus where it was. A field that merely held the focus while the person clicked a button
// is left. Meanwhile the
// focus waits where no key edits anything: on the busy button itself (holdFocusWhileDisabled), else nowhere or on a
// control Qt handed it to that takes no text — never a text field, whose selected text a key would replace — and
// follows that one when it is disabled or hidden in turn. Every key typed there but Tab, and every text from an input
// method, is dropped. Nothing is given back once the person types or presses a mouse button, or turns the wheel,
// anywhere but where the focus waits or in a dialog the submit opened within the window (a confirmation), or once the
// focus is moved elsewhere (Tab included), nor while another window, dialog or pop-up is open. Inside a dialog the
// dialog gives its own focus back. A control of a page that hides or goes away (a reload that rebuilt its form) with
// the focus in it gives the focus to the nearest control of its form or section, shown, once the page has laid out
// what replaced it: never to the app bar, never nowhere. The kit's buttons install it.
void returnFocusOnceEnabled();

// For a control asked by Qt for a successor to its focus as it is disabled: true when it keeps the focus itself
// while it waits to be enabled again (it is what the person last typed in or clicked, outside any dialog), so nothing
// moves. The wait ends when the action ends: the control is enabled again (the focus is back on it), hides or goes
// away, or stays disabled once nothing in its window shows progress any more (a busy button's spinner, a bar of what
// the action reloads) or, for an action that shows none, once the page has been still for a moment: an exam closed.
// The focus then goes to the nearest control of its form, in view. A file
// dialog the action opened does not end it: the control keeps the focus after the dialog and has it back once the
// upload is over.
bool holdFocusWhileDisabled(QWidget* control);

// Tells the focus that waits for an action that a busy state ended (the kit's buttons call it).
void busyStateEnded();

// The control that takes the focus when `control` hides with the focus in it (passFocusOnHide).
void setFocusHeir(QWidget* control, QWidget* heir);

// A part of a page whose widgets a reload replaces, and whose page gives a focus lost with them back itself (to the
// same control once the rebuilt part shows it ready): the kit gives such a focus no home of its own meanwhile.
void pageGivesFocusBack(const QWidget* part);

}  // namespace zorvi
