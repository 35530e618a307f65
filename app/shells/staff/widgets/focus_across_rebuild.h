#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <memory>

class QWidget;

namespace zorvi {

// Keeps the keyboard focus in a part of a page whose widgets a reload replaces (the pressed button or the field typed
// in is destroyed with the old part). Made before the old part goes, it notes the control that holds the focus there
// by the object names on its way up to the part (a row's name, then its button's) and which one of that name each is.
// Given the rebuilt part, it puts the focus on the same control there (of the same row; the last of a name when there
// are fewer now: the row after a removed one), else on the first control of what is left of the way (the row, when
// its button is not there now), else on the rebuilt part's first control, and brings it into view. While what it finds
// is busy with its action (disabled, or a row showing its progress instead of its buttons), the focus waits nowhere,
// so that no key presses a neighbour, and the next rebuild gives it back. Only while the focus has not gone anywhere
// the person chose since: within one turn of the event loop wherever Qt handed it on as the old part hid; across turns,
// only if it is still in the old part, nowhere, or on the widget noted by handedOn() right after the old part hid.
// Never while a dialog is open over the window.
class FocusAcrossRebuild {
public:
    FocusAcrossRebuild() = default;
    explicit FocusAcrossRebuild(const QWidget* old);

    // Whether there is a focus to give back: it was in the old part, and has not been given back yet.
    bool held() const { return m_state && m_state->held; }
    // Notes where the focus is now, after the old part hid: where Qt handed it on, not a choice of the person's.
    void handedOn();
    // Gives the focus back inside the rebuilt part (which may be the old part refilled). False while it waits for
    // the control to be enabled again, or for anything in the part to take it: call it again with the next rebuild.
    bool restore(QWidget* rebuilt);
    // The same on the next turn of the event loop, once the new widgets, just put into a shown part, show: call it once
    // they are in (where the focus is then, unless handedOn() noted it earlier, is where Qt handed it on). A wait for
    // the control to be enabled carries on in this object (copies share it).
    void restoreSoon(QWidget* rebuilt);

private:
    struct Step {
        QString name;
        int index = 0;
    };
    struct State {
        QPointer<const QWidget> old;
        QPointer<QWidget> window;
        QPointer<QWidget> handedOn;
        QList<Step> path;  // outermost first
        bool held = false;
        bool handedOnNoted = false;
    };

    std::shared_ptr<State> m_state;
};

}  // namespace zorvi
