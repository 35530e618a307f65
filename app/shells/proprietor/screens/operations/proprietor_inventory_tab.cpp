/*
 * Shows the stock list with its counters, search and filter chips, along with the controls that
 * ask the server for a report. Items arrive through one subscription and reach content() by way of
 * the report view; picker options arrive through another and go to showFilters(), in either order.
 * The page is built once and then updated, so the search text, filter and report choices survive a
 * reload. The pickers and quick chips both write m_choices, which run() sends, and m_busy allows
 * one request at a time. Item histories and reports open in sheets of their own.
 */
#include "shells/proprietor/screens/operations/proprietor_inventory_tab.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/api/api_client.h"
#include "core/auth/auth_providers.h"
#include "core/ui/button.h"
#include "core/ui/chip.h"
#include "core/ui/drop_down.h"
#include "core/ui/icon_label.h"
#include "core/ui/row_flow_layout.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "shells/proprietor/data/proprietor_inventory_providers.h"
#include "shells/proprietor/screens/operations/proprietor_inventory_sheets.h"
#include "shells/proprietor/widgets/proprietor_kit.h"
#include "shells/proprietor/widgets/proprietor_report_view.h"

namespace zorvi {

using namespace Qt::StringLiterals;
using namespace zorvi::proprietor;

namespace {

// In leaves the switch for the final return, so green is also the result for a value outside the
// enum.
QColor stockColor(StockStatus status) {
    switch (status) {
        case StockStatus::Out:
            return ProprietorColors::kBad;
        case StockStatus::Low:
            return ProprietorColors::kWarning;
        case StockStatus::In:
            break;
    }
    return ProprietorColors::kGood;
}

// A counter card: the number above its label, in its colour.
InfoCard* inventoryStat(const QString& label, const QColor& color, const QString& name, QLabel** value) {
    // The number label is handed back through value, so content() can change the text later
    // without rebuilding the card.
    auto* card = new InfoCard(12);
    card->setObjectName(u"inventoryStat"_s);
    *value = weightedLabel(u"0"_s, TextStyle::HeadlineSmall, color, QFont::Bold, name);
    (*value)->setAlignment(Qt::AlignHCenter);
    card->contentLayout()->addWidget(*value);
    QLabel* caption = weightedLabel(label, TextStyle::BodySmall, PaletteColors::kInkMuted, QFont::Normal);
    caption->setAlignment(Qt::AlignHCenter);
    card->contentLayout()->addWidget(caption);
    return card;
}

// The item card: its status bar, name over "<category> · min <threshold>", the stock in the status colour and
// a chevron; a click or Enter opens its history.
InfoCard* inventoryItemTile(const InventoryRow& row) {
    const QColor color = stockColor(row.status());
    auto* tile = new InfoCard(12);
    tile->setObjectName(u"inventoryItemTile"_s);
    tile->setClickable(true);
    // Strong focus lets Tab reach the tile as well as a click, so that it can receive the Enter
    // key.
    tile->setFocusPolicy(Qt::StrongFocus);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    auto* bar = new QFrame;
    bar->setObjectName(u"statusBar"_s);
    bar->setFixedWidth(4);
    bar->setMinimumHeight(36);
    bar->setStyleSheet(u"#statusBar { background: %1; border-radius: 2px; }"_s.arg(color.name()));
    bar->setProperty("statusColor", color);
    line->addWidget(bar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        weightedLabel(row.itemName, TextStyle::TitleSmall, PaletteColors::kInk, QFont::Bold, u"itemName"_s));
    const QString category = row.category.isEmpty() ? u"Uncategorised"_s : row.category;
    texts->addWidget(weightedLabel(category + u" · min "_s + QString::number(row.minimumThreshold),
                                   TextStyle::BodySmall, PaletteColors::kInkMuted, QFont::Normal, u"itemDetail"_s));
    line->addLayout(texts, 1);
    QLabel* stock = weightedLabel(row.stockText(), TextStyle::TitleSmall, color, QFont::Bold, u"itemStock"_s);
    stock->setWordWrap(false);
    line->addWidget(stock);
    line->addWidget(new IconLabel(u"chevron_right"_s, PaletteColors::kInkMuted, 20));
    tile->contentLayout()->addLayout(line);
    return tile;
}

// The picker's options: the first for none, then each distinct non-empty text once, in order.
QStringList pickerOptions(const QString& none, const QStringList& texts) {
    QStringList options{none};
    for (const QString& text : texts) {
        // The duplicate test skips the first entry, so a real text equal to the none label is
        // still listed. With none "Any", the texts Food, empty, Food, Tools give Any, Food, Tools.
        if (!text.isEmpty() && !options.mid(1).contains(text)) {
            options.append(text);
        }
    }
    return options;
}

// Keeps the order of the options, because the pickers' handlers use the chosen index to look up
// the option again.
QStringList reportLabels(const QList<ReportOption>& options) {
    QStringList labels;
    for (const ReportOption& option : options) {
        labels.append(option.label);
    }
    return labels;
}

// Goes from a stored key to the label a picker shows. A key that is not among the options gives a
// null string.
QString reportLabelFor(const QList<ReportOption>& options, const QString& key) {
    for (const ReportOption& option : options) {
        if (option.key == key) {
            return option.label;
        }
    }
    return {};
}

// Shows the chosen text, or the first option (none) when nothing or something no longer offered is chosen.
void selectPicker(DropDown* picker, const std::optional<QString>& chosen) {
    // Nothing chosen and a text not found both give -1, which ends at index 0. With Any, Food,
    // Tools, a chosen Tools selects 2 and a chosen Books selects 0.
    const qsizetype at = chosen ? picker->items().indexOf(*chosen) : -1;
    picker->setCurrentIndex(at > 0 ? int(at) : 0);
}

}  // namespace

ProprietorInventoryTab::ProprietorInventoryTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"ProprietorInventoryTab"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new ProprietorReportView(this);
    layout->addWidget(m_view);
    connect(m_view, &ProprietorReportView::retryRequested, this,
            [this] { m_container.invalidate(proprietorInventoryProvider); });
    const auto show = [this](const AsyncValue<QList<InventoryRow>>& value) {
        m_view->show(value, [this](const QList<InventoryRow>& rows) { return content(rows); });
    };
    // The view has to exist before this call, because the callback uses it without a check.
    m_items = container.listen(proprietorInventoryProvider, show, true);
    m_filters = container.listen(
        proprietorInventoryFiltersProvider,
        [this](const AsyncValue<InventoryFilters>& value) {
            // While there is no value, the pickers keep what they have. The stock list does not
            // wait for the filter options.
            if (value.hasValue()) {
                showFilters(value.value());
            }
        },
        true);
}

ProprietorInventoryTab::~ProprietorInventoryTab() = default;

// Asks for both sets of data again but waits only for the items, so slow filter options do not
// hold up the end of the refresh. The awaited value is dropped because the subscription to the
// same provider already displays it.
QCoro::Task<> ProprietorInventoryTab::refresh() {
    m_container.invalidate(proprietorInventoryFiltersProvider);
    QCoro::Task<AsyncValue<QList<InventoryRow>>> arriving = m_container.refresh(proprietorInventoryProvider);
    co_await arriving;
}

// Stores the rows and brings the page up to date, building it on the first call only. Later calls
// return the same widget with new counts and tiles.
QWidget* ProprietorInventoryTab::content(const QList<InventoryRow>& rows) {
    m_rows = rows;
    if (!m_content) {
        m_content = buildContent();
        // Options that arrived before the page existed were only stored in m_options, so they are
        // put into the new pickers here.
        showFilters(m_options);
    }
    // The counters cover all rows, so neither the search nor the filter chips change them.
    const InventoryCounts counts = inventoryCounts(m_rows);
    m_itemsCount->setText(QString::number(counts.items));
    m_lowCount->setText(QString::number(counts.low));
    m_outCount->setText(QString::number(counts.out));
    showRows();
    return m_content;
}

// Creates the widgets that the other methods reach through members, so those pointers are unset
// until the first items arrive. Methods that can run earlier have to check for that.
QWidget* ProprietorInventoryTab::buildContent() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(10);

    auto* stats = new QHBoxLayout;
    stats->setSpacing(8);
    stats->addWidget(inventoryStat(u"Items"_s, ProprietorColors::kPurple, u"itemsCount"_s, &m_itemsCount), 1);
    stats->addWidget(inventoryStat(u"Low"_s, ProprietorColors::kWarning, u"lowCount"_s, &m_lowCount), 1);
    stats->addWidget(inventoryStat(u"Out"_s, ProprietorColors::kBad, u"outCount"_s, &m_outCount), 1);
    column->addLayout(stats);

    column->addWidget(buildReportControls());

    m_search = new TextField(QString(), u"Search item or category"_s);
    m_search->setObjectName(u"inventorySearch"_s);
    m_search->setLeadingIcon(u"search"_s);
    connect(m_search, &TextField::textChanged, this, [this] { showRows(); });
    column->addWidget(m_search);

    auto* filters = new QHBoxLayout;
    filters->setSpacing(8);
    auto* group = new QButtonGroup(page);
    group->setExclusive(true);
    // The order must match the values of InventoryFilter, because setFilter() turns a chip's
    // position back into a filter.
    const std::pair<QString, InventoryFilter> kFilterChips[] = {
        {u"All"_s, InventoryFilter::All}, {u"Low"_s, InventoryFilter::Low}, {u"Out"_s, InventoryFilter::Out}};
    for (const auto& [label, filter] : kFilterChips) {
        auto* chip = new Chip(label, Chip::Kind::Choice);
        chip->setObjectName(u"filterChip"_s);
        chip->setCheckable(true);
        chip->setChecked(filter == m_filter);
        group->addButton(chip);
        connect(chip, &Chip::clicked, this, [this, filter] { setFilter(filter); });
        m_filterChips.append(chip);
        filters->addWidget(chip);
    }
    filters->addStretch(1);
    column->addLayout(filters);

    m_heading = sectionLabel(QString());
    m_heading->setObjectName(u"stockHeading"_s);
    column->addWidget(m_heading);
    m_list = new QVBoxLayout;
    m_list->setSpacing(8);
    column->addLayout(m_list);
    column->addStretch(1);
    return scrollingPage(page);
}

// Builds the quick report chips and the card with four pickers. The report and period pickers show
// labels while m_choices holds keys; the category and person pickers store the shown text itself.
QWidget* ProprietorInventoryTab::buildReportControls() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(sectionLabel(u"Quick reports"_s));
    auto* chips = new QWidget;
    auto* flow = new RowFlowLayout([](int width, int count) { return itemsPerRow(width, 132, 8, count); }, 8, 8, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QuickReport& quick : quickReports()) {
        auto* chip = new Chip(quick.label, Chip::Kind::Assist);
        chip->setObjectName(u"quickReport"_s);
        // The kind and period are copied into the handler, so a click does not depend on the
        // loop's reference.
        connect(chip, &Chip::clicked, this, [this, kind = quick.kind, period = quick.period] { preset(kind, period); });
        m_quickChips.append(chip);
        flow->addWidget(chip);
    }
    column->addWidget(chips);

    auto* card = new InfoCard(14);
    card->setObjectName(u"reportCard"_s);
    card->contentLayout()->setSpacing(10);
    m_kind = new DropDown(u"Report"_s, reportLabels(inventoryReportKinds()));
    m_kind->setObjectName(u"reportKind"_s);
    m_period = new DropDown(u"Period"_s, reportLabels(inventoryReportPeriods()));
    m_period->setObjectName(u"reportPeriod"_s);
    // The pickers start from the stored choices, so an untouched card already shows what run()
    // would send.
    m_kind->setCurrentText(reportLabelFor(inventoryReportKinds(), m_choices.kind));
    m_period->setCurrentText(reportLabelFor(inventoryReportPeriods(), m_choices.period));
    connect(m_kind, &DropDown::activated, this, [this](int index) {
        if (index >= 0) {
            // The index refers to the list the labels were made from, so index 2 stores the key of
            // the third kind. A negative index leaves the choice alone.
            m_choices.kind = inventoryReportKinds().value(index).key;
        }
    });
    connect(m_period, &DropDown::activated, this, [this](int index) {
        if (index >= 0) {
            m_choices.period = inventoryReportPeriods().value(index).key;
        }
    });
    card->contentLayout()->addWidget(m_kind);
    card->contentLayout()->addWidget(m_period);

    // Until options arrive, the category and person pickers offer only their none entry, and a
    // report can be run without them.
    m_category = new DropDown(u"Category"_s, {u"Any"_s});
    m_category->setObjectName(u"reportCategory"_s);
    m_person = new DropDown(u"Done by"_s, {u"Anyone"_s});
    m_person->setObjectName(u"reportPerson"_s);
    m_category->setCurrentIndex(0);
    m_person->setCurrentIndex(0);
    connect(m_category, &DropDown::activated, this, [this](int index, const QString& text) {
        // Index 0 is the none entry and clears the choice, so its label is not sent as if it were
        // a category.
        m_choices.category = index > 0 ? std::optional(text) : std::nullopt;
    });
    connect(m_person, &DropDown::activated, this, [this](int index, const QString& text) {
        m_choices.performedBy = index > 0 ? std::optional(text) : std::nullopt;
    });
    auto* pair = new QHBoxLayout;
    pair->setSpacing(8);
    pair->addWidget(m_category, 1);
    pair->addWidget(m_person, 1);
    card->contentLayout()->addLayout(pair);

    m_showReport = new Button(u"summarize"_s, u"Show report"_s, Button::Variant::Filled);
    m_showReport->setObjectName(u"showReport"_s);
    // A QCoro task starts when it is called and keeps running after its Task object is dropped, so
    // nothing has to hold the result here.
    connect(m_showReport, &Button::clicked, this, [this] { run(); });
    card->contentLayout()->addWidget(m_showReport);
    column->addWidget(card);
    return box;
}

// Stores the options even when there are no pickers yet, so that content() can apply them after
// building the page.
void ProprietorInventoryTab::showFilters(const InventoryFilters& filters) {
    m_options = filters;
    if (!m_category) {
        return;
    }
    m_category->setItems(pickerOptions(u"Any"_s, filters.categories));
    m_person->setItems(pickerOptions(u"Anyone"_s, filters.people));
    // Replacing the items calls for choosing again. If Books was chosen and the new list has only
    // Food and Tools, the picker goes back to Any and the stored choice is cleared below.
    selectPicker(m_category, m_choices.category);
    selectPicker(m_person, m_choices.performedBy);
    // What the pickers show is what is sent.
    if (m_category->currentIndex() == 0) {
        m_choices.category.reset();
    }
    if (m_person->currentIndex() == 0) {
        m_choices.performedBy.reset();
    }
}

void ProprietorInventoryTab::setFilter(InventoryFilter filter) {
    m_filter = filter;
    for (int i = 0; i < int(m_filterChips.size()); ++i) {
        // Sets every chip from the filter, so the chips also agree with m_filter when this is
        // called from somewhere other than a click.
        m_filterChips[i]->setChecked(InventoryFilter(i) == filter);
    }
    showRows();
}

void ProprietorInventoryTab::showRows() {
    // The list is created after the heading and the search field, so this one check covers all
    // three.
    if (!m_list) {
        return;
    }
    // Taking an item shifts the rest down, so position 0 is taken until it returns null. A taken
    // item belongs to the caller, and deleting it does not delete its widget, which is why the
    // widget is released separately. Hiding it first clears it from view before the deferred
    // deletion.
    while (QLayoutItem* item = m_list->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const QList<InventoryRow> shown = matchingRows(m_rows, m_filter, m_search->text());
    // Counts the matches, not the whole stock: 3 hits among 40 items read STOCK (3).
    m_heading->setText(QString(u"Stock ("_s + QString::number(shown.size()) + u")"_s).toUpper());
    if (shown.isEmpty()) {
        m_list->addWidget(emptyBox(u"No items match."_s));
        return;
    }
    for (const InventoryRow& row : shown) {
        InfoCard* tile = inventoryItemTile(row);
        // The tile keeps its own copy of the row, so the click does not depend on the local list
        // or on m_rows.
        connect(tile, &InfoCard::clicked, this, [this, row] { openHistory(row); });
        m_list->addWidget(tile);
    }
}

// Reads the tiles from the layout in display order. The object name sets them apart from the empty
// message, so it must stay the same as the one inventoryItemTile() sets. Before the page is built
// the result is empty.
QList<QWidget*> ProprietorInventoryTab::itemTiles() const {
    QList<QWidget*> tiles;
    for (int i = 0; m_list && i < m_list->count(); ++i) {
        QWidget* widget = m_list->itemAt(i)->widget();
        if (widget && widget->objectName() == u"inventoryItemTile"_s) {
            tiles.append(widget);
        }
    }
    return tiles;
}

// No pointer is kept, since the sheet deletes itself on closing; as a child of the tab it also
// goes when the tab does.
void ProprietorInventoryTab::openHistory(const InventoryRow& row) {
    (new InventoryHistorySheet(m_container, row, this))->open();
}

// Switches the controls that start a report and sets the flag run() tests. Before the page is
// built there are no quick chips to visit, and the button is checked for null.
void ProprietorInventoryTab::setBusy(bool busy) {
    m_busy = busy;
    for (Chip* chip : std::as_const(m_quickChips)) {
        chip->setEnabled(!busy);
    }
    if (m_showReport) {
        m_showReport->setEnabled(!busy);
        m_showReport->setBusy(busy);
    }
}

// Stores the quick report's kind and period, shows them in the pickers and runs the report. The
// category and person stay as chosen, so they apply to a quick report too. This is no coroutine
// itself: it passes on the task from run().
QCoro::Task<> ProprietorInventoryTab::preset(QString kind, QString period) {
    m_choices.kind = kind;
    m_choices.period = period;
    m_kind->setCurrentText(reportLabelFor(inventoryReportKinds(), kind));
    m_period->setCurrentText(reportLabelFor(inventoryReportPeriods(), period));
    return run();
}

// Fetches the report for the current choices and opens it in a sheet, or shows the error message.
// A call made while another is in progress ends at once without a request.
QCoro::Task<> ProprietorInventoryTab::run() {
    if (m_busy) {
        co_return;
    }
    setBusy(true);
    // The tab may be destroyed while the request is pending. The QPointer then turns null, and no
    // member may be touched after the wait until it has been tested.
    QPointer<ProprietorInventoryTab> self(this);
    ApiResult<InventoryReport> result = co_await fetchInventoryReport(m_container.read(apiClientProvider), m_choices);
    if (!self) {
        co_return;
    }
    // Comes before the error test, so the controls work again after a failure as well as a
    // success.
    setBusy(false);
    if (const ApiError* error = result.errorIf()) {
        if (SnackBarHost* snacks = SnackBarHost::of(this)) {
            // Removes the message on show first, so the new error does not have to wait behind it.
            snacks->hideCurrent();
            snacks->showMessage(error->message());
        }
        co_return;
    }
    (new InventoryReportSheet(std::move(result).data(), this))->open();
}

}  // namespace zorvi
