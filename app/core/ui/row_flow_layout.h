#pragma once

#include <QLayout>
#include <QList>
#include <functional>

namespace zorvi {

// Where a row flow puts one item: its row, and its left edge and width inside the flow.
struct FlowSlot {
    int row = 0;
    int x = 0;
    int width = 0;

    bool operator==(const FlowSlot&) const = default;
};

// n items, perRow to a row, across width with spacing between them. Every item of a full row is
// (width - (perRow - 1) * spacing) / perRow wide (pixels shared so that the row spans the width exactly);
// the last row's items share the whole width the same way when stretchLastRow, else keep that width.
QList<FlowSlot> flowSlots(int n, int perRow, int width, int spacing, bool stretchLastRow);

// Items per row: floor((width + spacing) / (minWidth + spacing)), held between 1 and maxPerRow.
int itemsPerRow(int width, int minWidth, int spacing, int maxPerRow);

// Lays its visible items out in rows: how many share a row is asked of perRow(width, count) for the width
// available; rows are vspacing apart, items of a row hspacing apart. Items keep the height they want for
// their width (the tallest sets the row's height), aligned to the row's top, or all take the row's height
// with setEqualHeights. The whole follows the width it is given: its height depends on it.
class RowFlowLayout : public QLayout {
public:
    using PerRow = std::function<int(int width, int count)>;

    RowFlowLayout(PerRow perRow, int hspacing, int vspacing, QWidget* parent = nullptr);
    ~RowFlowLayout() override;

    void setStretchLastRow(bool stretch) { m_stretchLastRow = stretch; }
    void setEqualHeights(bool equal) { m_equalHeights = equal; }
    // With one item per row, the items are stacked last first.
    void setReversedWhenStacked(bool reversed) { m_reversedWhenStacked = reversed; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // As wide as the widest visible item by itemSize (plus the margins), as high as that width needs.
    QSize sizeFrom(QSize (QLayoutItem::*itemSize)() const) const;
    // Lays the items out in rect (or only measures, when apply is false); returns the height used.
    int arrange(const QRect& rect, bool apply) const;

    PerRow m_perRow;
    int m_hspacing;
    int m_vspacing;
    bool m_stretchLastRow = false;
    bool m_equalHeights = false;
    bool m_reversedWhenStacked = false;
    QList<QLayoutItem*> m_items;
};

}  // namespace zorvi
