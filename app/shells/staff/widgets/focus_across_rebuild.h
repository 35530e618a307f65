#pragma once

#include <QPointer>
#include <QString>

class QWidget;

namespace zorvi {

// Keeps the keyboard focus in a part of a page whose widgets a reload replaces (the pressed button or the field typed
// in is destroyed with the old part). Made before the old part goes, it notes the control that holds the focus there:
// its object name, or its closest named parent's, and which one of the part's widgets of that name it is. Given the
// rebuilt part, it puts the focus on the same one there (the last of that name when there are fewer now: the row after
// a removed one), else on the rebuilt part's first control, and brings it into view. While that same control cannot
// take the focus yet (disabled while its action runs), the focus waits nowhere, so that no key presses a neighbour,
// and the next rebuild gives it back. Only while the focus has not gone anywhere the person chose since: within one
// turn of the event loop wherever Qt handed it on as the old part hid; across turns (a rebuild after a reply), only if
// it is still in the old part, nowhere, or on the widget noted by handedOn() right after the old part hid. Never while
// a dialog is open over the window.
class FocusAcrossRebuild {
public:
    FocusAcrossRebuild() = default;
    explicit FocusAcrossRebuild(const QWidget* old);

    // Whether there is a focus to give back: it was in the old part, and has not been given back yet.
    bool held() const { return m_held; }
    // Notes where the focus is now, after the old part hid: where Qt handed it on, not a choice of the person's.
    void handedOn();
    // Gives the focus back inside the rebuilt part (which may be the old part refilled; widgets put into a part on show
    // show on the next turn of the event loop: call it then). False while it waits for the same control to be enabled:
    // call it again with the next rebuild.
    bool restore(QWidget* rebuilt);

private:
    QPointer<const QWidget> m_old;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_handedOn;
    QString m_name;
    int m_index = -1;
    bool m_held = false;
    bool m_handedOnNoted = false;
};

}  // namespace zorvi
