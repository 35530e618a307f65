#pragma once

class QKeyEvent;
class QScrollArea;
class QWidget;

namespace zorvi {

// Keeps the focused widget in view: whenever the focus moves to a widget under root (by Tab, by the arrow keys
// of a list of choices, or set by code), every scroll area around it scrolls just enough to show it. Not when the
// window takes its focus back as it comes to the front again, nor when Qt hands the focus on from a widget just
// disabled: the page stays where the person left it.
void keepFocusInView(QWidget* root);

// Keeps the lowest `pixels` of the area's view clear whenever the focus is brought into view in it: a button
// floating over the area's lower edge would otherwise cover what Tab just reached. 0 (the default) keeps none.
void setFocusClearanceBelow(QScrollArea* area, int pixels);

// Scrolls every scroll area around widget to show it, once the layout has placed what was just shown: for an
// outcome that appears far from the button that was pressed.
void scrollIntoView(QWidget* widget);

// Gives widget the focus and scrolls it into view on the next turn, once the action of the button just pressed has
// ended (its busy button takes the focus back as it is enabled again) and the layout has made room for what the
// action showed: where a submit refused by the form's own checks sends the person to mend the form. The focus is not
// selecting the text, so a key typed there adds to it. Nothing when widget is by then hidden or disabled.
void focusToMend(QWidget* widget);

// Page Up/Down, the arrows and Home/End scroll the page's main scroll area (the largest one on screen) when the
// focus rests outside any scroll area — on the page itself or in its app bar. True when the key was used.
bool scrollPageByKey(QWidget* page, QKeyEvent* event);

}  // namespace zorvi
