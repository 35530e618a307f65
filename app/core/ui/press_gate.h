#pragma once

class QAbstractButton;
class QWidget;

namespace zorvi {

// A press is one act. A control that acts (sends a write, opens a confirmation or a file dialog) takes no second
// press within the platform's double-click interval of its last one: two keys, a mouse double-click or a key held
// down act once, also when the first act was over (its reply came) before the second press. A deliberate press
// after that interval acts again. The kit's buttons install it.
void actOncePerDoublePress(QAbstractButton* control);

// For a control that only steps or moves (a month, a question, a page): every press counts.
void keepEveryPress(QAbstractButton* control);

// Whether the control acted within the double-click interval (for a press that does not reach it as an event of its
// own: Return in a dialog presses its default button).
bool actedWithinDoubleClick(const QWidget* control);

// The platform's double-click interval, in milliseconds: no input within it of an act or of a dialog's opening can
// be meant for what that act or dialog brought.
int doubleClickInterval();

}  // namespace zorvi
