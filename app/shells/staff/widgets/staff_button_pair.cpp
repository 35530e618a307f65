/*
 * Places two buttons in a flow layout whose column count depends on the width available.
 */
#include "shells/staff/widgets/staff_button_pair.h"

#include "core/ui/row_flow_layout.h"
#include "shells/staff/widgets/staff_button.h"

namespace zorvi {

StaffButtonPair::StaffButtonPair(StaffButton* first, StaffButton* second, int threshold, bool secondOnTop,
                                 QWidget* parent)
    : QWidget(parent), m_first(first), m_second(second) {
    auto* layout =
        new RowFlowLayout([threshold](int width, int) { return width >= threshold ? 2 : 1; }, kGap, kGap, this);
    layout->setEqualHeights(true);
    layout->setReversedWhenStacked(secondOnTop);
    layout->addWidget(first);
    layout->addWidget(second);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

}  // namespace zorvi
