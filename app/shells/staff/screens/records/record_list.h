#pragma once

// The searchable list of one tab's records: a search box, "Showing <n> of <m>", the rows the tab builds for the
// first 40 records that match, and "Show more (<k> left)" for 40 more. Typing a search starts again at 40; a new
// key (the tab's filter changed) also clears the search.

#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>
#include <nlohmann/json.hpp>

class QLabel;
class QVBoxLayout;

namespace zorvi {

using Json = nlohmann::ordered_json;

class Button;
class TextField;

class RecordList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPage = 40;

    // Whether the record matches the search text (trimmed and lower-cased, never empty).
    using Matches = std::function<bool(const Json& record, const QString& search)>;
    // The row shown for one record; the list owns it.
    using RowBuilder = std::function<QWidget*(const Json& record)>;

    RecordList(const QString& searchHint, const QString& emptyText, Matches matches, RowBuilder rowBuilder,
               QWidget* parent = nullptr);

    // The records to list, in order; the search and the limit stay.
    void setRows(QList<Json> rows);
    // A new key: empty search, limit 40.
    void setKey(const QString& key);
    QString key() const { return m_key; }

    int limit() const { return m_limit; }
    // How many records match, and how many rows are shown.
    int listedCount() const { return int(m_listed.size()); }
    int visibleCount() const;
    // The rows on screen, in order.
    QList<QWidget*> visibleRows() const;

    TextField* searchField() const { return m_search; }
    QLabel* countHint() const { return m_count; }
    QLabel* emptyLabel() const { return m_empty; }
    Button* showMoreButton() const { return m_more; }

    void showMore();

private:
    void setSearch(const QString& text);
    void refilter();
    void rebuild();

    Matches m_matches;
    RowBuilder m_build;
    QList<Json> m_rows;
    QList<int> m_listed;  // indexes into m_rows
    QString m_searchText;
    QString m_key;
    int m_limit = kPage;
    // Rows already built, by record index; reused while the records stay the same, so typing rebuilds little.
    QHash<int, QWidget*> m_built;
    TextField* m_search = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_rowsBox = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    Button* m_more = nullptr;
};

}  // namespace zorvi
