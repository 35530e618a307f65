#pragma once

class QWidget;

namespace zorvi {

// When `control` hides while the keyboard focus is on it (or inside it), the focus goes to `heir` — a clear
// button to its field, a dismissed box to the button that replaces it — rather than on to whatever follows in the
// window, often the form's submit button, which a second Return would press. Not when the heir is hidden or
// disabled too (the whole page going away), nor for the window being minimised.
void passFocusOnHide(QWidget* control, QWidget* heir);

}  // namespace zorvi
