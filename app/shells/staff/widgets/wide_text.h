#pragma once

#include <QFont>

#include "core/ui/elided_label.h"
#include "core/ui/wide_table.h"

namespace zorvi {

// A column of a wide table: label, flex weight, optional fixed width, alignment. The header row and the
// rows (cells placed by the column rules, 24 padding, 12 gap, a tap on a row) are the kit's WideTable.
using WideCol = TableColumn;

// A text cell of a wide table: the text in the given font (13.5 px when none), cut with an ellipsis after
// maxLines lines.
class WideText : public ElidedLabel {
    Q_OBJECT
public:
    explicit WideText(const QString& text, const QFont& font = defaultFont(), int maxLines = 1,
                      QWidget* parent = nullptr);

    static QFont defaultFont();
};

}  // namespace zorvi
