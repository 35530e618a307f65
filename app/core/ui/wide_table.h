#pragma once

#include <QList>
#include <QScrollArea>

class QVBoxLayout;

namespace zorvi {

// One column of a WideTable.
struct TableColumn {
    QString label;
    // Share of the width left after the fixed columns, in proportion to the other flexible columns.
    int flex = 1;
    // When above 0 the column is exactly this wide (flex is then ignored).
    int fixedWidth = 0;
    // Horizontal placement of the cells (vertically they are always centred): left or right.
    Qt::Alignment alignment = Qt::AlignLeft;
};

// A table for wide data: a header row (labels in upper case, small bold grey type on a light grey band)
// and rows of cell widgets placed by the column rules, 24 px padding at both ends and a 12 px gap on the
// right of each cell. When the viewport is narrower than the table's minimum width the table scrolls
// sideways. Rows react to a click, or Enter/Space when focused (Up/Down move between rows), with
// rowClicked(row).
class WideTable : public QScrollArea {
    Q_OBJECT
public:
    explicit WideTable(const QList<TableColumn>& columns = {}, QWidget* parent = nullptr);

    void setColumns(const QList<TableColumn>& columns);
    QList<TableColumn> columns() const { return m_columns; }

    // Adds a row of cells, one per column in order (the table takes ownership); returns its index.
    int addRow(const QList<QWidget*>& cells);
    // Adds a row of one-line texts, cut with an ellipsis.
    int addTextRow(const QStringList& texts);
    void clearRows();
    int rowCount() const { return int(m_rows.size()); }
    QWidget* cell(int row, int column) const;
    QWidget* rowWidget(int row) const { return m_rows.value(row); }
    QWidget* headerWidget() const { return m_header; }

    // Below this width the table scrolls sideways; by default the fixed widths plus 96 per flex unit.
    void setMinimumTableWidth(int width);
    int minimumTableWidth() const;

    // The widths of the columns for the width inside the paddings: fixed columns get their width,
    // flexible ones share the rest by weight (none below 0).
    static QList<int> columnWidths(const QList<TableColumn>& columns, int width);

    static constexpr int kPadding = 24;
    static constexpr int kGap = 12;

Q_SIGNALS:
    void rowClicked(int row);

private:
    void updateMinimumWidth();

    QList<TableColumn> m_columns;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_header = nullptr;
    QList<QWidget*> m_rows;
    int m_minimumWidth = 0;
};

}  // namespace zorvi
