/*
 * Shows one class's results for a session and term: three headline figures, a student count and a
 * ranking table. The section reads its keyed loader once for the first state, then listens for
 * changes, and both routes end in show. That lets the block choose between spinner, error and
 * content, and calls performancePage only when content has to be built. Each built page is a fresh
 * widget tree made from the record, so nothing in it is updated in place.
 */
#include "shells/proprietor/screens/academics/class_performance_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/ui/elided_label.h"
#include "core/ui/theme.h"
#include "core/ui/wide_table.h"
#include "shells/proprietor/data/proprietor_academic_figures.h"
#include "shells/proprietor/screens/academics/academics_block.h"
#include "shells/proprietor/widgets/proprietor_kit.h"

namespace zorvi {

using namespace Qt::StringLiterals;
using namespace zorvi::proprietor;

namespace {

// As tall as its rows, so the page scrolls it up and down; sideways it scrolls on its own when narrower than
// its columns need.
class RankingTable : public WideTable {
public:
    explicit RankingTable(const QList<TableColumn>& columns) : WideTable(columns) {
        // The vertical bar can stay off because heightForWidth asks for the full height of the
        // rows.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    bool hasHeightForWidth() const override { return true; }
    // Adds room for the horizontal bar only when it will appear, or it would cover the last row.
    // If the columns need 600 pixels, a width of 600 gives the rows' height alone and 599 gives
    // that plus the bar's height.
    int heightForWidth(int width) const override {
        const int scrollBar = width < minimumTableWidth() ? horizontalScrollBar()->sizeHint().height() : 0;
        return widget()->sizeHint().height() + scrollBar;
    }
    QSize sizeHint() const override { return {minimumTableWidth(), heightForWidth(minimumTableWidth())}; }
    // A minimum width of 0 lets the layout make the table narrower than its columns, which is when
    // sideways scrolling starts; otherwise the table would force the whole page wider.
    QSize minimumSizeHint() const override { return {0, heightForWidth(0)}; }
};

ElidedLabel* rankingCell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* cell = new ElidedLabel(text);
    cell->setFont(Theme::body());
    cell->setAlignment(alignment);
    return cell;
}

QString orDash(const QString& text) {
    return text.isEmpty() ? u"—"_s : text;
}

QWidget* rankingTable(const QList<ClassRankingRow>& ranking) {
    constexpr int kRankWidth = 56;
    // The cells given to addRow below must follow this order. Average and Subjects are
    // right-aligned here and again on their cells, so change both together.
    const QList<TableColumn> columns = {
        {u"Rank"_s, 0, kRankWidth + WideTable::kGap},
        {u"Student"_s, 0, ClassPerformanceSection::kNameColumnWidth + WideTable::kGap},
        {u"Average"_s, 1, 0, Qt::AlignRight},
        {u"Subjects"_s, 1, 0, Qt::AlignRight},
        {u"Grade"_s, 1},
        {u"Remark"_s, 2},
    };
    auto* table = new RankingTable(columns);
    table->setObjectName(u"RankingTable"_s);
    for (const ClassRankingRow& row : ranking) {
        // An empty name, grade or remark appears as a dash. The numbers have no such fallback, so
        // a missing rank, read as 0, shows as 0.
        const int index = table->addRow({rankingCell(QString::number(row.rank)), rankingCell(orDash(row.studentName)),
                                         rankingCell(oneDecimalPercentText(row.averageScore), Qt::AlignRight),
                                         rankingCell(QString::number(row.numSubjects), Qt::AlignRight),
                                         rankingCell(orDash(row.grade)), rankingCell(orDash(row.remark))});
        // Rows take focus so the keyboard can scroll the table, but choosing one does nothing.
        table->rowWidget(index)->setCursor(Qt::ArrowCursor);
    }
    auto* box = new InfoCard(0);
    box->setObjectName(u"RankingBox"_s);
    box->contentLayout()->addWidget(table);
    // The caller gets the surrounding card, not the table; the section's rankingTable method later
    // finds the table by searching the content's descendants.
    return box;
}

QWidget* metricTile(const QString& label, double value, const QString& secondLine, const QColor& color,
                    const QString& name) {
    auto* tile = new InfoCard(14);
    tile->setObjectName(name);
    // The three tiles of a row share the tallest one's height.
    tile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    tile->contentLayout()->setSpacing(4);
    tile->contentLayout()->addWidget(Theme::label(label.toUpper(), TextStyle::LabelSmall, PaletteColors::kInkMuted));
    QLabel* valueLabel = Theme::label(oneDecimalPercentText(value), TextStyle::HeadlineSmall, color);
    QFont font = valueLabel->font();
    font.setWeight(QFont::Bold);
    valueLabel->setFont(font);
    valueLabel->setObjectName(u"metricValue"_s);
    tile->contentLayout()->addWidget(valueLabel);
    // An empty second line adds no label at all, so the tile has no blank row or extra spacing.
    if (!secondLine.isEmpty()) {
        auto* second = new ElidedLabel(secondLine);
        Theme::setTextStyle(second, TextStyle::BodySmall, PaletteColors::kInkMuted);
        second->setObjectName(u"metricSecondLine"_s);
        tile->contentLayout()->addWidget(second);
    }
    // Takes up the spare height when a neighbouring tile is taller, for instance the highest one
    // with its student's name, so the texts stay at the top.
    tile->contentLayout()->addStretch(1);
    return tile;
}

// The page is returned without a parent; the block's layout adopts it in setContent.
QWidget* performancePage(const ClassPerformance& performance) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Only the ranking decides whether there are results. Returning here keeps the figures, which
    // default to 0, from being shown as real averages.
    if (performance.ranking.isEmpty()) {
        column->addWidget(emptyBox(u"No results have been entered for this class yet."_s));
        return page;
    }
    auto* metrics = new QHBoxLayout;
    metrics->setSpacing(10);
    // The equal stretch of 1 shares the width evenly: at 620 pixels, less two gaps of 10, each
    // tile gets 200 if its contents fit.
    metrics->addWidget(metricTile(u"Highest in class"_s, performance.highestAverage, performance.highestStudent,
                                  ProprietorColors::kGood, u"highestMetric"_s),
                       1);
    metrics->addWidget(
        metricTile(u"Lowest in class"_s, performance.lowestAverage, {}, ProprietorColors::kBad, u"lowestMetric"_s), 1);
    metrics->addWidget(
        metricTile(u"Class average"_s, performance.classAverage, {}, ProprietorColors::kNeutral, u"averageMetric"_s),
        1);
    column->addLayout(metrics);
    QLabel* count = Theme::label(QString::number(performance.totalStudents) + u" student(s) with results"_s,
                                 TextStyle::BodySmall, PaletteColors::kInkMuted);
    count->setObjectName(u"studentCount"_s);
    column->addWidget(count);
    column->addWidget(sectionLabel(u"Student ranking"_s));
    column->addWidget(rankingTable(performance.ranking));
    return page;
}

}  // namespace

ClassPerformanceSection::ClassPerformanceSection(ProviderContainer& container, ClassPerformanceKey key, QWidget* parent)
    : QWidget(parent), m_container(container), m_key(std::move(key)) {
    setObjectName(u"ClassPerformanceSection"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_block = new AcademicsBlock([this] { m_container.invalidate(proprietorClassPerformanceProvider(m_key)); }, 24);
    layout->addWidget(m_block);
    const auto member = proprietorClassPerformanceProvider(m_key);
    // The block must exist by now, since show draws into it. Reading first fills the section with
    // the current state, such as a cached report, without waiting for a change.
    show(container.read(member));
    m_subscription = container.listen(member, [this](const AsyncValue<ClassPerformance>& value) { show(value); });
}

ClassPerformanceSection::~ClassPerformanceSection() = default;

// Null while the spinner or the error is showing, even if older content still exists hidden behind
// it. The pointer lasts only until the content is replaced, so fetch it again after a reload.
// Within the class this name hides the free function that builds the table.
WideTable* ClassPerformanceSection::rankingTable() const {
    QWidget* content = m_block->content();
    return content && m_block->page() == AcademicsBlock::Page::Content ? content->findChild<WideTable*>() : nullptr;
}

// While a refresh runs over visible content the block is left untouched, so the table keeps its
// sideways scroll position until the new result replaces it.
void ClassPerformanceSection::show(const AsyncValue<ClassPerformance>& value) {
    showAcademicsBlock(m_block, value, &performancePage);
}

}  // namespace zorvi
