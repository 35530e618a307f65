/*
 * Hands the fields to a RowFlowLayout, which asks the given function for the number of fields per
 * row at the current width.
 */
#include "shells/staff/widgets/staff_field_row.h"

#include "core/ui/row_flow_layout.h"

namespace zorvi {

StaffFieldRow::StaffFieldRow(const QList<QWidget*>& fields, int minFieldWidth, int spacing, QWidget* parent)
    : QWidget(parent) {
    // The lambda copies both numbers, since the layout calls it after the constructor has
    // returned.
    auto* layout = new RowFlowLayout(
        [minFieldWidth, spacing](int width, int count) { return itemsPerRow(width, minFieldWidth, spacing, count); },
        spacing, spacing, this);
    layout->setStretchLastRow(true);
    for (QWidget* field : fields) {
        layout->addWidget(field);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

}  // namespace zorvi
