#pragma once

#include "core/ui/modal_overlay.h"

class QVBoxLayout;

namespace zorvi {

// A modal panel that rises from the bottom of the window (at most 640 px wide, centred), with rounded
// top corners and an optional drag handle. Its height is either a fixed share of the window's height
// (setHeightFraction) or its content's height up to a share (setMaxHeightFraction; the default, 0.9);
// longer content should sit in a scroll area. Escape or a click above it closes it (reject) unless it
// is not dismissible (a click above it not while a text box in it holds typed text); when draggable, dragging the
// handle down by more than a third of its height closes it, a shorter drag snaps it back. With a drag range, dragging
// the handle resizes it instead, between the two shares of the window's height, and letting go below the smaller one
// closes it.
class BottomSheet : public ModalOverlay {
    Q_OBJECT
public:
    explicit BottomSheet(QWidget* parent);

    // Where the content goes (below the handle).
    QVBoxLayout* contentLayout() const { return m_content; }

    void setHeightFraction(double fraction);
    void setMaxHeightFraction(double fraction);
    void setDraggable(bool draggable);
    bool isDraggable() const { return m_draggable; }
    // Makes it draggable and lets the drag resize it between these shares of the window's height.
    void setDragRange(double minFraction, double maxFraction);
    // The handle strip (for tests and for screens that want it without dragging).
    QWidget* dragHandle() const { return m_handle; }
    void setShowDragHandle(bool show);

protected:
    QRect panelGeometry(const QRect& area) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sets the height a drag asks for, within the drag range; below it the sheet moves down instead.
    void resizeByDrag(int wanted);

    QVBoxLayout* m_content = nullptr;
    QWidget* m_handle = nullptr;
    double m_fraction = 0;
    double m_maxFraction = 0.9;
    bool m_draggable = false;
    double m_dragMin = 0;  // 0: no drag range
    double m_dragMax = 0;
    int m_dragOffset = 0;
    int m_dragStartY = -1;
    int m_dragStartHeight = 0;
};

}  // namespace zorvi
