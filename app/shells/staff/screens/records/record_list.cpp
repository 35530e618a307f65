/*
 * Turns a list of JSON records into a searchable column of row widgets that grows a page at a
 * time. Records pass through three stages: m_rows holds them all, m_listed the indexes that match
 * the search, and m_built the widgets made so far, keyed by the same indexes. A change of records,
 * key or search ends in refilter(), which calls rebuild(); showing more calls rebuild() alone,
 * since the matches stay the same.
 */
#include "shells/staff/screens/records/record_list.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/button.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"

namespace zorvi {

using namespace Qt::StringLiterals;

RecordList::RecordList(const QString& searchHint, const QString& emptyText, Matches matches, RowBuilder rowBuilder,
                       QWidget* parent)
    : QWidget(parent), m_matches(std::move(matches)), m_build(std::move(rowBuilder)) {
    setObjectName(u"recordList"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_search = new TextField(QString(), searchHint);
    m_search->setObjectName(u"recordSearch"_s);
    m_search->setLeadingIcon(u"search"_s);
    m_search->setHint(searchHint);
    column->addWidget(m_search);
    m_count = Theme::label(QString(), TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    m_count->setObjectName(u"recordCount"_s);
    column->addWidget(m_count);
    m_empty = Theme::label(emptyText, TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    m_empty->setObjectName(u"recordEmpty"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setContentsMargins(0, 16, 0, 16);
    column->addWidget(m_empty);
    m_rowsBox = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    column->addWidget(m_rowsBox);
    m_more = new Button(QString(), Button::Variant::Text);
    m_more->setObjectName(u"recordShowMore"_s);
    column->addWidget(m_more, 0, Qt::AlignHCenter);
    connect(m_search, &TextField::textChanged, this, &RecordList::setSearch);
    connect(m_more, &QPushButton::clicked, this, &RecordList::showMore);
    // Run once without records, so the count, the empty text and the more button are right before
    // setRows() is first called.
    refilter();
}

void RecordList::setRows(QList<Json> rows) {
    m_rows = std::move(rows);
    // m_built is keyed by position in m_rows, so the old widgets would stand for the wrong records
    // once m_rows changes. Deleting a widget also takes it out of its layout, so rebuild() meets
    // no dangling rows.
    qDeleteAll(m_built);
    m_built.clear();
    refilter();
}

void RecordList::setKey(const QString& key) {
    if (key == m_key) {
        return;
    }
    m_key = key;
    m_limit = kPage;
    // With the box already empty there is no text change to bring setSearch() in, so the list is
    // refiltered directly.
    if (m_search->text().isEmpty()) {
        refilter();
    } else {
        m_search->setText(QString());  // refilters through setSearch
    }
}

void RecordList::setSearch(const QString& text) {
    m_searchText = text.trimmed().toLower();
    m_limit = kPage;
    refilter();
}

void RecordList::showMore() {
    m_limit += kPage;
    rebuild();
}

int RecordList::visibleCount() const {
    // With 95 matches the limits 40, 80 and 120 show 40, 80 and 95 rows, leaving 55, 15 and 0.
    return std::min(m_limit, listedCount());
}

QList<QWidget*> RecordList::visibleRows() const {
    QList<QWidget*> rows;
    for (int i = 0; i < m_rowsLayout->count(); ++i) {
        rows.append(m_rowsLayout->itemAt(i)->widget());
    }
    return rows;
}

void RecordList::refilter() {
    m_listed.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_searchText.isEmpty() || m_matches(m_rows[i], m_searchText)) {
            m_listed.append(i);
        }
    }
    rebuild();
}

void RecordList::rebuild() {
    const int visible = visibleCount();
    m_count->setText(u"Showing "_s + QString::number(visible) + u" of "_s + QString::number(listedCount()));
    m_empty->setVisible(m_listed.isEmpty());
    const int left = listedCount() - visible;
    m_more->setText(u"Show more ("_s + QString::number(left) + u" left)"_s);
    m_more->setVisible(left > 0);

    // Rows that stay are moved, not rebuilt; the others are only taken out of the layout. Painting waits for the
    // whole new order, and a row shown before and after is never hidden in between.
    m_rowsBox->setUpdatesEnabled(false);
    QList<QWidget*> next;
    next.reserve(visible);
    for (int i = 0; i < visible; ++i) {
        const int index = m_listed[i];
        // operator[] adds a null entry for an index not built yet, and the reference stores the
        // new row in place. It is good only for this pass, as a later insertion may move the
        // entries.
        QWidget*& row = m_built[index];
        if (!row) {
            row = m_build(m_rows[index]);
            row->setParent(m_rowsBox);
            // A list tile is no taller than its size hint, worked out with its details on one line; in a narrow
            // window they wrap, and the row takes its height for its width instead.
            row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        }
        next.append(row);
    }
    // Deleting a layout item leaves its widget alive as a child of m_rowsBox, so a row that drops
    // out is hidden by hand and waits in m_built.
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        if (!next.contains(item->widget())) {
            item->widget()->hide();
        }
        delete item;
    }
    for (QWidget* row : std::as_const(next)) {
        m_rowsLayout->addWidget(row);
        row->show();
    }
    m_rowsBox->setUpdatesEnabled(true);
}

}  // namespace zorvi
