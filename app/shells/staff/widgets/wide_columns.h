#pragma once

#include <QList>
#include <QWidget>

namespace zorvi {

// Views in up to maxColumns equal columns, as many as fit at the minimum column width (never more than there
// are views); they flow left to right and top to bottom, and a last row that is not full keeps the column
// width. With no views it shows nothing.
class WideColumns : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinColumnWidth = 260;
    static constexpr int kMaxColumns = 2;
    static constexpr int kHSpacing = 16;
    static constexpr int kVSpacing = 14;

    explicit WideColumns(const QList<QWidget*>& children, int minColumnWidth = kMinColumnWidth,
                         int maxColumns = kMaxColumns, int hspacing = kHSpacing, int vspacing = kVSpacing,
                         QWidget* parent = nullptr);
};

}  // namespace zorvi
