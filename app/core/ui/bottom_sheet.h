#pragma once

#include "core/ui/modal_overlay.h"

class QVBoxLayout;

namespace zorvi {

// A modal panel that rises from the bottom of the window (at most 640 px wide, centred), with rounded
// top corners and an optional drag handle. Its height is either a fixed share of the window's height
// (setHeightFraction) or its content's height up to a share (setMaxHeightFraction; the default, 0.9);
// longer content should sit in a scroll area. Escape or a click above it closes it (reject) unless it
// is not dismissible; when draggable, dragging the handle down by more than a third of its height
// closes it, a shorter drag snaps it back.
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
    // The handle strip (for tests and for screens that want it without dragging).
    QWidget* dragHandle() const { return m_handle; }
    void setShowDragHandle(bool show);

protected:
    QRect panelGeometry(const QRect& area) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVBoxLayout* m_content = nullptr;
    QWidget* m_handle = nullptr;
    double m_fraction = 0;
    double m_maxFraction = 0.9;
    bool m_draggable = false;
    int m_dragOffset = 0;
    int m_dragStartY = -1;
};

}  // namespace zorvi
