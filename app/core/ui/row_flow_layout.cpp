/*
 * Lays items out in rows of equally wide columns, with the number per row decided by a callback
 * from the width. flowSlots() works out row, left edge and width for each item, and arrange()
 * turns these into row heights and positions. Measuring and placing share arrange(), so
 * heightForWidth() reports the same height that setGeometry() fills.
 */
#include "core/ui/row_flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace zorvi {

namespace {

int heightAt(QLayoutItem* item, int width) {
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

}  // namespace

QList<FlowSlot> flowSlots(int n, int perRow, int width, int spacing, bool stretchLastRow) {
    QList<FlowSlot> slots;
    if (n <= 0) {
        return slots;
    }
    // Five items at 3 per row, width 320 and spacing 10 make 2 rows. The first row starts at 0,
    // 110 and 220, each item 100 wide. The last row's two items keep that width, or with
    // stretchLastRow start at 0 and 165, each 155 wide.
    const int k = std::clamp(perRow, 1, n);
    const int rows = (n + k - 1) / k;
    for (int i = 0; i < n; ++i) {
        const int row = i / k;
        const bool last = row == rows - 1;
        const int inRow = last && stretchLastRow ? n - row * k : k;
        const int column = i % k;
        // Left edges at column * (width + spacing) / inRow keep every item equal to within a pixel and the
        // row exactly as wide as the width.
        const int x = int(qint64(column) * (width + spacing) / inRow);
        const int next = int(qint64(column + 1) * (width + spacing) / inRow);
        // next - spacing is the item's right edge; the floor of 0 covers a width too small to hold
        // the gaps.
        slots.append({row, x, std::max(0, next - spacing - x)});
    }
    return slots;
}

int itemsPerRow(int width, int minWidth, int spacing, int maxPerRow) {
    // Each item is counted with one gap, and the width gets one extra to match: at minWidth 100
    // and spacing 10, a width of 320 fits 330 / 110 = 3, while 319 fits 2. The check avoids
    // dividing by zero.
    const int fit = minWidth + spacing > 0 ? (width + spacing) / (minWidth + spacing) : maxPerRow;
    return std::clamp(fit, 1, std::max(1, maxPerRow));
}

RowFlowLayout::RowFlowLayout(PerRow perRow, int hspacing, int vspacing, QWidget* parent)
    : QLayout(parent), m_perRow(std::move(perRow)), m_hspacing(hspacing), m_vspacing(vspacing) {
    setContentsMargins(0, 0, 0, 0);
}

RowFlowLayout::~RowFlowLayout() {
    // The layout owns its items; takeAt() returns null once the list is empty, which ends the
    // loop.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void RowFlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

QLayoutItem* RowFlowLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int RowFlowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

QSize RowFlowLayout::sizeHint() const {
    return sizeFrom(&QLayoutItem::sizeHint);
}

QSize RowFlowLayout::minimumSize() const {
    return sizeFrom(&QLayoutItem::minimumSize);
}

QSize RowFlowLayout::sizeFrom(QSize (QLayoutItem::*itemSize)() const) const {
    int width = 0;
    for (QLayoutItem* item : m_items) {
        // Empty items, such as hidden widgets, take no part here or in arrange(), so they leave no
        // gap.
        if (!item->isEmpty()) {
            width = std::max(width, (item->*itemSize)().width());
        }
    }
    const QMargins m = contentsMargins();
    width += m.left() + m.right();
    return {width, heightForWidth(width)};
}

void RowFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int RowFlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    QList<QLayoutItem*> shown;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty()) {
            shown.append(item);
        }
    }
    const int n = int(shown.size());
    const QMargins m = contentsMargins();
    if (n == 0) {
        return m.top() + m.bottom();
    }
    // The callback sees the width inside the margins and the count of shown items; a result of 0
    // becomes 1, and one above n becomes n.
    const int perRow = std::clamp(m_perRow(area.width(), n), 1, n);
    if (perRow == 1 && m_reversedWhenStacked) {
        std::reverse(shown.begin(), shown.end());
    }
    const QList<FlowSlot> slots = flowSlots(n, perRow, area.width(), m_hspacing, m_stretchLastRow);
    int y = area.top();
    for (int start = 0; start < n;) {
        int end = start;
        int rowHeight = 0;
        while (end < n && slots[end].row == slots[start].row) {
            rowHeight = std::max(rowHeight, heightAt(shown[end], slots[end].width));
            ++end;
        }
        if (apply) {
            for (int i = start; i < end; ++i) {
                // Without equal heights, a shorter item keeps its own height at the top of the
                // row.
                const int h = m_equalHeights ? rowHeight : std::min(rowHeight, heightAt(shown[i], slots[i].width));
                shown[i]->setGeometry(QRect(area.left() + slots[i].x, y, slots[i].width, h));
            }
        }
        // The gap is added only between rows, so none trails the last one.
        y += rowHeight + (end < n ? m_vspacing : 0);
        start = end;
    }
    return y - area.top() + m.top() + m.bottom();
}

}  // namespace zorvi
