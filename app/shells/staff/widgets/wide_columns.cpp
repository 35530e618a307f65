/*
 * Hands the views to a RowFlowLayout with a column count capped by both maxColumns and the number
 * of views.
 */
#include "shells/staff/widgets/wide_columns.h"

#include <algorithm>

#include "core/ui/row_flow_layout.h"

namespace zorvi {

WideColumns::WideColumns(const QList<QWidget*>& children, int minColumnWidth, int maxColumns, int hspacing,
                         int vspacing, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new RowFlowLayout(
        [minColumnWidth, maxColumns, hspacing](int width, int count) {
            // With maxColumns 2 and one view the cap is 1, so a single view is not held to half
            // the width.
            return itemsPerRow(width, minColumnWidth, hspacing, std::min(maxColumns, count));
        },
        hspacing, vspacing, this);
    for (QWidget* child : children) {
        layout->addWidget(child);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

}  // namespace zorvi
