/*
 * Shows a child's results for a term, as subject cards or as a table, above a panel of report card
 * PDFs. ParentResultsScreen makes a ResultsPage from a child and a term and remembers the chosen
 * view, so that a later page starts in it. The page listens for the results and puts a ResultsList
 * in its refreshable area, while ReportCardPanel follows a provider of its own. A choice on the
 * selector goes up to the screen through a callback and comes back down through setTableView() on
 * the page and then the list, which rebuilds its widget from the results it holds.
 */
#include "shells/parent/screens/results/parent_results_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/ui/async_pager.h"
#include "core/ui/card.h"
#include "core/ui/divider.h"
#include "core/ui/elided_label.h"
#include "core/ui/fit_scroll_area.h"
#include "core/ui/icon_label.h"
#include "core/ui/linear_progress.h"
#include "core/ui/list_tile.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/row_flow_layout.h"
#include "core/ui/segmented_button.h"
#include "core/ui/theme.h"
#include "core/ui/wide_table.h"
#include "shells/parent/screens/parent_screen_text.h"
#include "shells/parent/screens/results/result_rules.h"
#include "shells/parent/widgets/parent_ui.h"
#include "shells/shared/utils/document_opener.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The boxes' minimum width and the count per row both use this number and the spacing below, so
// the two stay in step: three boxes need 3 × 62 + 2 × 8 = 202.
constexpr int kComponentMinWidth = 62;
constexpr int kComponentSpacing = 8;
constexpr int kSubjectCellWidth = 130;
// The seven component columns and the total. It must match the labels listed in resultsTable(),
// because the table's minimum width is worked out from it.
constexpr int kScoreColumns = 8;

QWidget* resultsTermChip(const TermSession& term) {
    auto* chip = new Card(Card::Style::Filled);
    chip->setObjectName(u"termChip"_s);
    chip->setBackground(Theme::colors().primaryContainer);
    chip->setCornerRadius(14);
    chip->setPadding(6);
    auto* text = new ElidedLabel(termSessionText(term));
    text->setObjectName(u"termText"_s);
    Theme::setTextStyle(text, TextStyle::LabelLarge, PaletteColors::kParentBlue);
    QFont font = text->font();
    font.setBold(true);
    text->setFont(font);
    chip->contentLayout()->setContentsMargins(12, 6, 12, 6);
    chip->contentLayout()->addWidget(text);
    // Maximum stops the chip from growing past its text but lets it shrink in a narrow row, where
    // the label is elided.
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

// One labelled score of a subject card: a small light-grey box, the label above the score.
QWidget* componentBox(const parent::ResultComponent& component) {
    auto* box = new Card(Card::Style::Filled);
    box->setObjectName(u"component"_s);
    box->setBackground(PaletteColors::kTagFill);
    box->setCornerRadius(Theme::kCornerSmall);
    box->setPadding(6);
    box->setSpacing(0);
    box->setMinimumWidth(kComponentMinWidth);
    QLabel* label = Theme::label(component.label, TextStyle::LabelSmall, PaletteColors::kInkMuted);
    label->setObjectName(u"componentLabel"_s);
    label->setAlignment(Qt::AlignHCenter);
    // The label keeps to one line, so every box has the same shape of one label line above the
    // score.
    label->setWordWrap(false);
    box->contentLayout()->addWidget(label);
    QLabel* score = boldLabel(parent::componentText(component.score), TextStyle::TitleSmall, PaletteColors::kInk);
    score->setObjectName(u"componentScore"_s);
    score->setAlignment(Qt::AlignHCenter);
    box->contentLayout()->addWidget(score);
    return box;
}

QWidget* subjectCard(const ChildSubjectResult& result) {
    // The label is worked out from the grade and the final score together, and the colour is taken
    // from that label, not from the raw grade. The badge and the total share this colour and so
    // agree.
    const QString grade = parent::gradeLabel(result.grade, result.finalScore);
    const QColor color = parent::gradeColor(grade);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    QLabel* subject = boldLabel(result.subject, TextStyle::TitleMedium, PaletteColors::kInk);
    subject->setObjectName(u"subjectName"_s);
    heading->addWidget(subject, 1);
    StatusPill* badge = tintedChip(grade, color);
    badge->setObjectName(u"gradeBadge"_s);
    heading->addWidget(badge, 0, Qt::AlignTop);
    column->addLayout(heading);

    auto* score = new QHBoxLayout;
    score->setSpacing(6);
    QLabel* total = boldLabel(parent::totalText(result.finalScore), TextStyle::HeadlineSmall, color);
    total->setObjectName(u"subjectTotal"_s);
    score->addWidget(total, 0, Qt::AlignBottom);
    score->addWidget(Theme::label(u"/ 100"_s, TextStyle::BodySmall, PaletteColors::kInkMuted), 0, Qt::AlignBottom);
    score->addStretch(1);
    // Without a remark the stretch alone fills the row. With one, the spare width is shared 1 to 2
    // between the stretch and the remark, whose text is set to the right.
    if (result.remark) {
        QLabel* remark = Theme::label(*result.remark, TextStyle::BodySmall, PaletteColors::kInkMuted);
        remark->setObjectName(u"subjectRemark"_s);
        QFont italic = remark->font();
        italic.setItalic(true);
        remark->setFont(italic);
        remark->setAlignment(Qt::AlignRight | Qt::AlignBottom);
        score->addWidget(remark, 2, Qt::AlignBottom);
    }
    column->addLayout(score);
    column->addWidget(new Divider);

    auto* components = new QWidget;
    // The layout asks this function how many boxes go in a row of a given width, so the boxes
    // regroup when the card gets wider or narrower.
    auto* flow = new RowFlowLayout(
        [](int width, int count) { return itemsPerRow(width, kComponentMinWidth, kComponentSpacing, count); },
        kComponentSpacing, kComponentSpacing, components);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const parent::ResultComponent& component : parent::cardComponents(result)) {
        flow->addWidget(componentBox(component));
    }
    column->addWidget(components);

    auto* card = new ParentCard(body);
    card->setObjectName(u"subjectCard"_s);
    return card;
}

// The page of subject cards asks for the height its width needs, never for the height of its narrowest layout
// (every card's chips stacked one to a row): the scroll area around it then scrolls only when the cards do not fit.
class SubjectCardsPage : public QWidget {
public:
    // Only the height is given up; the usual minimum width stays, so the cards are not squeezed
    // below what their contents need.
    QSize minimumSizeHint() const override { return {QWidget::minimumSizeHint().width(), 0}; }
};

QWidget* subjectCards(const QList<ChildSubjectResult>& results) {
    auto* page = new SubjectCardsPage;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(10);
    for (const ChildSubjectResult& result : results) {
        column->addWidget(subjectCard(result));
    }
    // Keeps a short list of cards at the top of the page.
    column->addStretch(1);
    QScrollArea* area = pageScrollArea(page);
    area->setObjectName(u"resultCards"_s);
    return area;
}

// Component scores and totals both come from here, so they differ in weight alone and line up on
// the right.
ElidedLabel* scoreCell(const QString& text, bool bold) {
    auto* cell = new ElidedLabel(text);
    QFont font = Theme::body();
    font.setBold(bold);
    cell->setFont(font);
    cell->setAlignment(Qt::AlignRight);
    return cell;
}

WideTable* resultsTable(const QList<ChildSubjectResult>& results) {
    // The subject column has a width of its own, 130 plus the gap, while the score columns are
    // given none and share the rest equally.
    QList<TableColumn> columns = {{u"Subject"_s, 0, kSubjectCellWidth + WideTable::kGap, Qt::AlignLeft}};
    for (const QString& label : {u"CA1"_s, u"CA2"_s, u"CA3"_s, u"Proj"_s, u"Assg"_s, u"Att"_s, u"Exam"_s, u"Total"_s}) {
        columns.append({label, 1, 0, Qt::AlignRight});
    }
    auto* table = new WideTable(columns);
    table->setObjectName(u"resultsTable"_s);
    // The subject takes 130 and the scores 8 × 60 = 480, which makes 610 before the gap and the
    // padding on both sides are added.
    table->setMinimumTableWidth(kSubjectCellWidth + WideTable::kGap + kScoreColumns * 60 + 2 * WideTable::kPadding);
    for (const ChildSubjectResult& result : results) {
        auto* subject = new ElidedLabel(result.subject);
        subject->setFont(Theme::body());
        QList<QWidget*> cells = {subject};
        // Cells meet their columns by position alone, so tableComponents() must give seven scores
        // in the order of the labels from CA1 to Exam; the total is added after them.
        for (const double score : parent::tableComponents(result)) {
            cells.append(scoreCell(parent::tableScoreText(score), false));
        }
        cells.append(scoreCell(parent::totalText(result.finalScore), true));
        table->addRow(cells);
    }
    return table;
}

}  // namespace

// ---- ParentResultsScreen ---------------------------------------------------------------------------------------

ParentResultsScreen::ParentResultsScreen(ProviderContainer& container, QWidget* parent)
    : ChildLoaderTab(container, u"grade"_s, parent) {
    setObjectName(u"ParentResultsScreen"_s);
    followWithChild(parentTermSessionProvider, [this](qint64 childId, const TermSession& term) -> QWidget* {
        // m_table is read when a page is made, so another child or term opens in the view chosen
        // last. The page reports a new choice through the callback instead of keeping it to
        // itself.
        return new ResultsPage(m_container, childId, term, m_table, [this](bool table) { setTableView(table); });
    });
}

void ParentResultsScreen::setTableView(bool table) {
    // Stored even when no page is shown, so that one made later starts in this view.
    m_table = table;
    if (ResultsPage* shown = page()) {
        shown->setTableView(table);
    }
}

ResultsPage* ParentResultsScreen::page() const {
    // There may be no view yet, and a pager on its loading or failure page shows no results, so
    // both cases give null.
    if (!view() || view()->pager()->page() != AsyncPager::Page::Content) {
        return nullptr;
    }
    // Gives null when the content is some other kind of widget.
    return qobject_cast<ResultsPage*>(view()->content());
}

// ---- ResultsList -----------------------------------------------------------------------------------------------

ResultsList::ResultsList(QList<ChildSubjectResult> results, bool table, QWidget* parent)
    : QWidget(parent), m_results(std::move(results)), m_table(!table) {
    setObjectName(u"ResultsList"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // m_table starts as the opposite of the wanted view so that this call gets past the equality
    // test and builds the first widget. Were it set to the wanted view, the call would return
    // early and the list would stay empty.
    setTableView(table);
}

void ResultsList::setTableView(bool table) {
    if (table == m_table) {
        return;
    }
    m_table = table;
    // The new view is built from the stored results, with no new fetch. The cast gives both
    // branches of the conditional the same pointer type.
    QWidget* next = table ? static_cast<QWidget*>(resultsTable(m_results)) : subjectCards(m_results);
    if (m_shown) {
        // replaceWidget() hands back the old widget's layout item, which the caller then owns.
        // Deleting that item does not delete the widget, so m_shown needs a delete of its own.
        delete layout()->replaceWidget(m_shown, next);
        // The selector that asked sits outside; the old view can go at once.
        delete m_shown;
    } else {
        layout()->addWidget(next);
    }
    m_shown = next;
}

WideTable* ResultsList::table() const {
    // The cast relies on m_table and the kind of widget in m_shown changing together, which
    // setTableView() sees to.
    return m_table ? static_cast<WideTable*>(m_shown) : nullptr;
}

QList<QWidget*> ResultsList::cards() const {
    // The cards are found by the object name that subjectCard() gives them, so the two names must
    // stay equal.
    return m_table ? QList<QWidget*>() : m_shown->findChildren<QWidget*>(u"subjectCard"_s);
}

// ---- ReportCardPanel -------------------------------------------------------------------------------------------

ReportCardPanel::ReportCardPanel(ProviderContainer& container, qint64 childId, QWidget* parent)
    : QWidget(parent), m_container(container), m_childId(childId) {
    setObjectName(u"ReportCardPanel"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(6);
    column->addWidget(sectionLabel(u"Report card (PDF)"_s));
    m_slot = newSlot();
    column->addWidget(m_slot);
    // Maximum keeps the panel from growing taller than its content asks for, which leaves spare
    // height to the results above it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // The slot is already in place at this point, because show() fills it as soon as a value
    // comes.
    m_subscription = m_container.listen(
        childResultPdfsProvider(m_childId), [this](const AsyncValue<QList<ResultPdf>>& value) { show(value); }, true);
}

ReportCardPanel::~ReportCardPanel() = default;

void ReportCardPanel::setWindowHeight(int height) {
    // The limit is kept as well as applied: a resize can come before there is a list, and show()
    // gives the limit to each list it makes.
    m_limit = parent::reportCardListLimit(height);
    if (m_list) {
        m_list->setMaximumHeight(m_limit);
    }
}

// Paints its own white ground and a hairline along the top edge, which sets the panel apart from
// the results above.
void ReportCardPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), PaletteColors::kWhite);
    painter.setPen(PaletteColors::kHairline);
    painter.drawLine(rect().topLeft(), rect().topRight());
}

void ReportCardPanel::show(const AsyncValue<QList<ResultPdf>>& value) {
    // When the present content may stay for this value, nothing below runs, so the rows are not
    // rebuilt.
    if (keepsShown(value, m_settled)) {
        return;
    }
    // An outcome carried over by a reload does not count as settled, so the panel goes back to the
    // progress bar even though the value still holds data or an error.
    m_settled = (value.hasValue() || value.hasError()) && !value.isReloading();
    // The list and its entries are forgotten before the slot is refilled, so that
    // setWindowHeight() does not reach a list that is being replaced.
    m_list = nullptr;
    m_entries.clear();
    if (!m_settled) {
        auto* progress = new LinearProgress;
        progress->setObjectName(u"reportCardsLoading"_s);
        fillSlot(m_slot, progress);
    } else if (value.hasError()) {
        // Trying again only invalidates the provider; the subscription then brings the next state
        // back to show().
        fillSlot(m_slot,
                 miniError(value.error(), [this] { m_container.invalidate(childResultPdfsProvider(m_childId)); }));
    } else if (value.value().isEmpty()) {
        QLabel* none = Theme::label(u"No report card PDF has been published yet."_s, TextStyle::BodySmall,
                                    PaletteColors::kInkMuted);
        none->setObjectName(u"noReportCards"_s);
        fillSlot(m_slot, none);
    } else {
        auto* rows = new QWidget;
        auto* column = new QVBoxLayout(rows);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (const ResultPdf& pdf : value.value()) {
            auto* entry = new ListTile(pdf.name, parent::reportCardSubtitle(pdf));
            entry->setObjectName(u"reportCard"_s);
            entry->setDense(true);
            entry->setSubtitleMaxLines(1);
            entry->setLeadingIcon(u"picture_as_pdf"_s, PaletteColors::kDanger);
            entry->setTrailingWidget(new IconLabel(u"download"_s));
            // The record is captured by value because the row can be clicked long after the list
            // being looped over has gone.
            connect(entry, &ListTile::clicked, this, [this, pdf] { open(pdf); });
            column->addWidget(entry);
            m_entries.append(entry);
        }
        auto* list = new FitScrollArea(rows);
        list->setObjectName(u"reportCardList"_s);
        list->setMaximumHeight(m_limit);
        fillSlot(m_slot, list);
        m_list = list;
    }
}

// Only the PDF's name and the child's id are passed on to open it.
QCoro::Task<> ReportCardPanel::open(ResultPdf pdf) {
    return openResultPdf(this, &m_container, pdf.name, m_childId);
}

// ---- ResultsPage -----------------------------------------------------------------------------------------------

ResultsPage::ResultsPage(ProviderContainer& container, qint64 childId, const TermSession& term, bool table,
                         std::function<void(bool)> viewChosen, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_childId(childId),
      m_key{term.session.isEmpty() ? std::nullopt : std::optional(term.session), childId, term.term},
      m_table(table) {
    setObjectName(u"ResultsPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(16, 12, 16, 8);
    top->setSpacing(12);
    m_termChip = resultsTermChip(term);
    top->addWidget(m_termChip, 1, Qt::AlignLeft | Qt::AlignVCenter);
    m_selector = new SegmentedButton;
    m_selector->setObjectName(u"resultsViewSelector"_s);
    m_selector->addSegment(u"Cards"_s, u"view_agenda"_s);
    m_selector->addSegment(u"Table"_s, u"table_chart"_s);
    // Set before the signal is connected, so the starting view is not reported as a choice.
    m_selector->setCurrentIndex(table ? 1 : 0);
    m_selector->setFixedWidth(220);
    // Index 0 means cards and 1 means table, which follows from the order of the addSegment()
    // calls. setTableView() relies on the same order.
    connect(m_selector, &SegmentedButton::currentChanged, this,
            [viewChosen = std::move(viewChosen)](int index) { viewChosen(index == 1); });
    top->addWidget(m_selector);
    column->addLayout(top);

    // Retry, reload and the listener below use the same m_key and so reach the same provider. An
    // empty session is held in that key as no value, not as an empty string.
    m_results = new RefreshableAsync(
        m_container, [this] { return reloadResults(); },
        [this] { m_container.invalidate(childResultsProvider(m_key)); });
    m_results->setObjectName(u"resultsView"_s);
    column->addWidget(m_results, 1);

    m_panel = new ReportCardPanel(m_container, m_childId);
    column->addWidget(m_panel);

    // Comes after m_results is made, because the callback hands each value to it.
    m_subscription = m_container.listen(
        childResultsProvider(m_key),
        [this](const AsyncValue<QList<ChildSubjectResult>>& value) {
            m_results->setValue(value, [this](const QList<ChildSubjectResult>& results) -> QWidget* {
                if (results.isEmpty()) {
                    // An empty result shows a message in place of a list, so setTableView() must
                    // find no list to switch.
                    m_list = nullptr;
                    return scrollableMessage(u"inbox"_s, u"No results published for this term yet."_s);
                }
                // m_table is read when the content is built, so results that arrive after a switch
                // appear in the view now chosen.
                m_list = new ResultsList(results, m_table);
                return m_list;
            });
        },
        true);
}

ResultsPage::~ResultsPage() = default;

ResultsList* ResultsPage::resultsList() const {
    // m_list can still point to a list while the pager shows another page, so the page on screen
    // is checked first.
    return m_results->pager()->page() == AsyncPager::Page::Content ? m_list.data() : nullptr;
}

void ResultsPage::setTableView(bool table) {
    m_table = table;
    // Without the block, setting the index would send currentChanged, and the callback would go up
    // to the screen and come back here. The block lasts until the function returns.
    const QSignalBlocker quiet(m_selector);
    m_selector->setCurrentIndex(table ? 1 : 0);
    if (m_list) {
        m_list->setTableView(table);
    }
}

void ResultsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The limit follows the height of the whole window, not of this page, so the panel's own size
    // does not feed back into it.
    m_panel->setWindowHeight(window()->height());
}

QCoro::Task<> ResultsPage::refresh() {
    // Goes through m_results, which was given reloadResults() in the constructor, instead of
    // calling that directly.
    return m_results->refresh();
}

QCoro::Task<> ResultsPage::reloadResults() {
    // The report cards reload too, but only the results are waited for.
    m_container.invalidate(childResultPdfsProvider(m_childId));
    // The value awaited here is not used, since the listener set up in the constructor is what
    // shows the new results.
    QCoro::Task<AsyncValue<QList<ChildSubjectResult>>> arriving = m_container.refresh(childResultsProvider(m_key));
    co_await arriving;
}

}  // namespace zorvi
