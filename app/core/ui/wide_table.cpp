/*
 * Builds a table from plain widgets stacked in one vertical layout inside a scroll area: the
 * header first, then the data rows, then a stretch. There is no shared grid: each row splits its
 * own width with columnWidths, and header and cells line up because all rows are equally wide and
 * use the same columns. setColumns throws the rows away, so columns are set before rows are added.
 * A click or activation key runs the row's onClick, which addRow ties to rowClicked with the index
 * the row got when it was made.
 */
#include "core/ui/wide_table.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/ui/click_surface.h"
#include "core/ui/elided_label.h"
#include "core/ui/focus_mark.h"
#include "core/ui/theme.h"

namespace zorvi {

namespace {

// One row (header or data): places its cells by the column rules.
class TableRow : public QWidget {
public:
    TableRow(WideTable* table, QList<QWidget*> cells, bool header, QWidget* parent)
        : QWidget(parent), m_table(table), m_cells(std::move(cells)), m_header(header) {
        // Reparenting makes the row the owner of its cells, so deleting the row deletes them. A
        // null entry is allowed and leaves its column empty.
        for (QWidget* cell : m_cells) {
            if (cell)
                cell->setParent(this);
        }
        if (!header) {
            setFocusPolicy(Qt::StrongFocus);
            setCursor(Qt::PointingHandCursor);
            // Repaints the row when the pointer enters or leaves; without it the underMouse tint
            // in paintEvent could stay stale.
            setAttribute(Qt::WA_Hover);
        }
        // The height stays at the hint, so spare height goes to the stretch at the end of the
        // layout and not into the rows.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QList<QWidget*> cells() const { return m_cells; }
    std::function<void()> onClick;

    // The tallest cell sets the height, plus 20 px in all for a header or 24 for a data row. Cells
    // that wrap are measured at the width their column has in the row's present width.
    QSize sizeHint() const override {
        int h = 0;
        const auto widths = WideTable::columnWidths(m_table->columns(), std::max(0, width() - 2 * WideTable::kPadding));
        for (qsizetype i = 0; i < m_cells.size(); ++i) {
            if (!m_cells[i])
                continue;
            const int w = std::max(0, widths.value(i) - WideTable::kGap);
            h = std::max(
                h, m_cells[i]->hasHeightForWidth() ? m_cells[i]->heightForWidth(w) : m_cells[i]->sizeHint().height());
        }
        return {m_table->minimumTableWidth(), h + (m_header ? 20 : 24)};
    }

protected:
    // Example: a row 448 wide has 400 inside the paddings. With a fixed column of 100 and one
    // flexible column the widths are 100 and 300, so the cells get 88 at x 24 and 288 at x 124. A
    // right-aligned cell in the second column that wants only 50 starts at 124 + 288 - 50 = 362.
    void resizeEvent(QResizeEvent*) override {
        const auto columns = m_table->columns();
        const auto widths = WideTable::columnWidths(columns, std::max(0, width() - 2 * WideTable::kPadding));
        int x = WideTable::kPadding;
        // Cells beyond the last column get no geometry here, while a null cell still moves x on,
        // so later cells stay under their headers.
        for (qsizetype i = 0; i < m_cells.size() && i < widths.size(); ++i) {
            const int w = std::max(0, widths[i] - WideTable::kGap);
            if (QWidget* cell = m_cells[i]) {
                const QSize hint = cell->sizeHint();
                // Cells that can expand, and elided labels, take the whole column; a label must
                // know the full width to cut its text there. Others keep their hint, at most the
                // column's width.
                const bool stretch =
                    cell->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag || qobject_cast<ElidedLabel*>(cell);
                const int cw = stretch ? w : std::min(w, hint.width());
                const int ch = std::min(height(), cell->hasHeightForWidth() ? cell->heightForWidth(cw) : hint.height());
                const int cx = (columns[i].alignment & Qt::AlignRight) ? x + w - cw : x;
                cell->setGeometry(cx, (height() - ch) / 2, cw, ch);
            }
            x += widths[i];
        }
    }

    void paintEvent(QPaintEvent*) override {
        const ColorScheme& c = Theme::colors();
        QPainter p(this);
        if (m_header) {
            p.fillRect(rect(), c.surfaceContainer);
            return;
        }
        p.fillRect(rect(), c.surfaceContainerLowest);
        if (underMouse())
            p.fillRect(rect(), Theme::withAlpha(c.onSurface, 0.05));
        p.setPen(c.outlineVariant);
        p.drawLine(rect().bottomLeft(), rect().bottomRight());
        if (focusMark::shows(this))
            focusMark::drawRing(p, QRectF(rect()), 0);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release must fall inside the row, so pressing and then dragging off cancels the
        // click.
        if (!m_header && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
            onClick();
    }

    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if (m_header) {
            QWidget::keyPressEvent(event);
        } else if (clickSurface::isActivationKey(event) && onClick) {
            onClick();
        } else if (key == Qt::Key_Down || key == Qt::Key_Up) {
            // Moves along the focus chain, so a focusable widget inside a cell is a stop on the
            // way too.
            focusNextPrevChild(key == Qt::Key_Down);
        } else {
            QWidget::keyPressEvent(event);
        }
    }

    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        // Scrolls a row reached by keyboard into view, with no extra margin around it.
        if (auto* area = qobject_cast<QScrollArea*>(m_table))
            area->ensureWidgetVisible(this, 0, 0);
        update();
    }

    void focusOutEvent(QFocusEvent* event) override {
        QWidget::focusOutEvent(event);
        update();
    }

private:
    // Columns and minimum width are read from the table at each layout and not copied, so the
    // table must outlive the row's use.
    WideTable* m_table;
    // Positions match the column indexes, null entries included.
    QList<QWidget*> m_cells;
    bool m_header;
};

ElidedLabel* textCell(const QString& text, QWidget* parent) {
    auto* label = new ElidedLabel(text, 1, parent);
    label->setFont(Theme::body());
    return label;
}

}  // namespace

// The content widget and its layout must exist before setColumns, which inserts the header into
// them.
WideTable::WideTable(const QList<TableColumn>& columns, QWidget* parent) : QScrollArea(parent), m_columns(columns) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_content = new QWidget;
    // The area below the last row is filled by the content widget, in the same colour as the data
    // rows.
    m_content->setAutoFillBackground(true);
    QPalette p = m_content->palette();
    p.setColor(QPalette::Window, Theme::colors().surfaceContainerLowest);
    m_content->setPalette(p);
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Keeps the rows at the top when the viewport is taller than they are. addRow relies on this
    // being the last item.
    m_layout->addStretch(1);
    setWidget(m_content);
    setColumns(columns);
}

// The rows go first, as their cells were made for the old columns. The old header is deleted,
// which also takes it out of the layout; on the first call it is null and the delete does nothing.
void WideTable::setColumns(const QList<TableColumn>& columns) {
    m_columns = columns;
    clearRows();
    delete m_header;
    QList<QWidget*> labels;
    for (const TableColumn& column : m_columns) {
        auto* label = new ElidedLabel(column.label.toUpper(), 1);
        QFont f = Theme::labelSmall();
        f.setWeight(QFont::Bold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        label->setFont(f);
        label->setAlignment(column.alignment & Qt::AlignRight ? Qt::AlignRight : Qt::AlignLeft);
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText, Theme::colors().onSurfaceVariant);
        label->setPalette(lp);
        labels.append(label);
    }
    m_header = new TableRow(this, labels, true, m_content);
    m_layout->insertWidget(0, m_header);
    updateMinimumWidth();
}

int WideTable::addRow(const QList<QWidget*>& cells) {
    const int index = int(m_rows.size());
    auto* row = new TableRow(this, cells, false, m_content);
    // The captured index stays right because rows are only appended or cleared all together;
    // removing or inserting a single row would need another way to find it.
    row->onClick = [this, index] { Q_EMIT rowClicked(index); };
    // Inserts just before the stretch: with a header and two rows the layout counts 4 items, so
    // the new row goes in at 3.
    m_layout->insertWidget(m_layout->count() - 1, row);
    m_rows.append(row);
    return index;
}

int WideTable::addTextRow(const QStringList& texts) {
    QList<QWidget*> cells;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        ElidedLabel* label = textCell(texts[i], nullptr);
        if (i < m_columns.size() && (m_columns[i].alignment & Qt::AlignRight))
            label->setAlignment(Qt::AlignRight);
        cells.append(label);
    }
    return addRow(cells);
}

// Deletes the rows at once, cells included, so pointers got from cell or rowWidget are invalid
// afterwards. Numbering starts again at 0.
void WideTable::clearRows() {
    qDeleteAll(m_rows);
    m_rows.clear();
}

// The cast holds because addRow puts nothing but TableRow objects into m_rows. A row or column out
// of range gives null.
QWidget* WideTable::cell(int row, int column) const {
    auto* r = static_cast<TableRow*>(m_rows.value(row));
    return r ? r->cells().value(column) : nullptr;
}

// A width of 0 or less brings back the computed default.
void WideTable::setMinimumTableWidth(int width) {
    m_minimumWidth = width;
    updateMinimumWidth();
}

int WideTable::minimumTableWidth() const {
    if (m_minimumWidth > 0)
        return m_minimumWidth;
    // Example: a fixed column of 120 and flexible ones of weight 2 and 1 give 48 + 120 + 192 + 96
    // = 456.
    int width = 2 * kPadding;
    for (const TableColumn& column : m_columns)
        width += column.fixedWidth > 0 ? column.fixedWidth : 96 * std::max(1, column.flex);
    return width;
}

QList<int> WideTable::columnWidths(const QList<TableColumn>& columns, int width) {
    int fixed = 0;
    int flex = 0;
    for (const TableColumn& column : columns) {
        if (column.fixedWidth > 0)
            fixed += column.fixedWidth;
        else
            flex += std::max(0, column.flex);
    }
    // Fixed columns are never shrunk: with 120 fixed in a width of 100 the rest is 0, and the
    // flexible columns get nothing.
    const int rest = std::max(0, width - fixed);
    QList<int> widths;
    int given = 0;
    int flexSeen = 0;
    for (const TableColumn& column : columns) {
        if (column.fixedWidth > 0) {
            widths.append(column.fixedWidth);
            continue;
        }
        // Running totals keep the rounding from losing pixels at the end.
        flexSeen += std::max(0, column.flex);
        // Each column gets the difference between two rounded-down running totals. Three columns
        // of weight 1 in 100 px reach 33, 66 and 100, so they get 33, 33 and 34. The 64-bit
        // product avoids overflow, and a weight sum of 0 avoids the division.
        const int upTo = flex > 0 ? int(qint64(rest) * flexSeen / flex) : 0;
        widths.append(upTo - given);
        given = upTo;
    }
    return widths;
}

void WideTable::updateMinimumWidth() {
    // The scroll area resizes its content with the viewport but not below this minimum, which is
    // what brings up the sideways scroll bar.
    m_content->setMinimumWidth(minimumTableWidth());
}

}  // namespace zorvi
