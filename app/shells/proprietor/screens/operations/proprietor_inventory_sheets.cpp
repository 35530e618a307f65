/*
 * Builds two bottom sheets: the stock movements of one item and a finished report. Both show their
 * data as InventoryReportLine rows through the same helpers, so a movement looks alike in either.
 * The history sheet subscribes to a provider in its constructor and swaps the widget in its holder
 * whenever a new state arrives. The report sheet receives complete data and is laid out once. Both
 * are set to delete themselves on closing, so they must be created with new and not be used
 * through a kept pointer afterwards.
 */
#include "shells/proprietor/screens/operations/proprietor_inventory_sheets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/ui/banner.h"
#include "core/ui/circular_progress.h"
#include "core/ui/divider.h"
#include "core/ui/fit_scroll_area.h"
#include "core/ui/icon_label.h"
#include "core/ui/letter_avatar.h"
#include "core/ui/status_pill.h"
#include "core/ui/theme.h"
#include "shells/proprietor/data/proprietor_inventory_providers.h"
#include "shells/proprietor/widgets/proprietor_kit.h"

namespace zorvi {

using namespace Qt::StringLiterals;
using namespace zorvi::proprietor;

namespace {

// Bad leaves the switch for the final return. There is no default case, so a compiler that checks
// enum switches can point out a tone added later.
QColor inventoryToneColor(InventoryReportLine::Tone tone) {
    switch (tone) {
        case InventoryReportLine::Tone::Good:
            return ProprietorColors::kGood;
        case InventoryReportLine::Tone::Warning:
            return ProprietorColors::kWarning;
        case InventoryReportLine::Tone::Rank:
            return ProprietorColors::kPurple;
        case InventoryReportLine::Tone::Bad:
            break;
    }
    return ProprietorColors::kBad;
}

// Picks the mark by the kind of row, while the colour comes from its tone. Only a rank gets a
// lettered badge; stock leaves the switch for the box icon at the end.
QWidget* inventoryLeading(const InventoryReportLine& line, const QColor& color) {
    switch (line.lead) {
        case InventoryReportLine::Lead::MoveIn:
            return new IconLabel(u"south_west"_s, color, 22);
        case InventoryReportLine::Lead::MoveOut:
            return new IconLabel(u"north_east"_s, color, 22);
        case InventoryReportLine::Lead::Rank: {
            auto* badge = new LetterAvatar(QString(), 28);
            badge->setObjectName(u"rankBadge"_s);
            badge->setLetters(line.badge);
            // The workspace's purple on its lightest tint.
            badge->setColors(Theme::blend(PaletteColors::kWhite, ProprietorColors::kPurple, 0.11), color);
            return badge;
        }
        case InventoryReportLine::Lead::Stock:
            break;
    }
    return new IconLabel(u"inventory_2"_s, color, 22);
}

// One compact row of a sheet: the leading mark, the title in the row's colour over the detail, and the amount.
QWidget* inventoryLineRow(const InventoryReportLine& line) {
    const QColor color = inventoryToneColor(line.tone);
    // One part of the row's text at most carries the tone: the title for a movement in or out, the
    // amount for stock, and neither for a rank, where just the badge is coloured.
    const bool coloredTitle =
        line.lead == InventoryReportLine::Lead::MoveIn || line.lead == InventoryReportLine::Lead::MoveOut;
    auto* row = new QWidget;
    row->setObjectName(u"inventoryLine"_s);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 8, 4, 8);
    layout->setSpacing(12);
    layout->addWidget(inventoryLeading(line, color), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(weightedLabel(line.title, TextStyle::TitleSmall, coloredTitle ? color : PaletteColors::kInk,
                                   QFont::DemiBold, u"lineTitle"_s));
    if (!line.subtitle.isEmpty()) {
        texts->addWidget(weightedLabel(line.subtitle, TextStyle::BodySmall, PaletteColors::kInkMuted, QFont::Normal,
                                       u"lineDetail"_s));
    }
    layout->addLayout(texts, 1);
    if (!line.trailing.isEmpty()) {
        const bool stock = line.lead == InventoryReportLine::Lead::Stock;
        QLabel* trailing = weightedLabel(line.trailing, TextStyle::TitleSmall, stock ? color : PaletteColors::kInk,
                                         QFont::Bold, u"lineAmount"_s);
        // The amount stays on one line; the text column has the stretch and gives up the width
        // instead.
        trailing->setWordWrap(false);
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    return row;
}

// The rows separated by thin dividers, scrolling inside the sheet when they are longer than its room.
QScrollArea* inventoryLines(const QList<InventoryReportLine>& lines) {
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const InventoryReportLine& line : lines) {
        if (column->count() > 0) {
            column->addWidget(new Divider);
        }
        column->addWidget(inventoryLineRow(line));
    }
    column->addStretch(1);
    auto* area = new FitScrollArea(list);
    area->setObjectName(u"inventoryLines"_s);
    return area;
}

// The setup both sheets share. Delete on close is what frees a sheet, because the code that opens
// it keeps no pointer.
void prepareInventorySheet(BottomSheet* sheet) {
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setMaxHeightFraction(0.85);
    sheet->setDraggable(true);
    sheet->contentLayout()->setContentsMargins(20, 4, 20, 20);
    sheet->contentLayout()->setSpacing(10);
}

}  // namespace

// The sheet owns its row, since the retry handler needs the id long after the constructor has
// returned. The parameter has been moved from by the time the body runs, so the body reads m_row.
InventoryHistorySheet::InventoryHistorySheet(ProviderContainer& container, InventoryRow row, QWidget* parent)
    : BottomSheet(parent), m_container(container), m_row(std::move(row)) {
    setObjectName(u"InventoryHistorySheet"_s);
    prepareInventorySheet(this);
    QVBoxLayout* content = contentLayout();
    content->addWidget(
        weightedLabel(m_row.itemName, TextStyle::TitleLarge, PaletteColors::kInk, QFont::Bold, u"sheetTitle"_s));
    content->addWidget(weightedLabel(u"Now: "_s + m_row.stockText(), TextStyle::BodyMedium, PaletteColors::kInkMuted,
                                     QFont::Normal, u"stockNow"_s));
    // showHistory() uses the holder without a check, so it has to be in place before listen() can
    // call back.
    m_holder = new QVBoxLayout;
    m_holder->setContentsMargins(0, 0, 0, 0);
    content->addLayout(m_holder, 1);
    // The callback uses this, so the subscription is a member and ends with the sheet. It is
    // declared last and is therefore destroyed before the other members.
    m_subscription = container.listen(
        proprietorInventoryHistoryProvider(m_row.id),
        [this](const AsyncValue<QList<InventoryMove>>& value) { showHistory(value); }, true);
}

InventoryHistorySheet::~InventoryHistorySheet() = default;

// Replaces the shown widget to match the provider's state. The order of the tests matters: an
// error shows only once loading has ended, so a retry shows the spinner even if the old error is
// still held, and a reload hides the earlier rows. The last two branches can read value() because
// a missing value was caught before them.
void InventoryHistorySheet::showHistory(const AsyncValue<QList<InventoryMove>>& value) {
    QWidget* shown = nullptr;
    if (value.hasError() && !value.isLoading()) {
        shown = inlineError(value.error(),
                            [this] { m_container.invalidate(proprietorInventoryHistoryProvider(m_row.id)); });
    } else if (!value.hasValue() || value.isLoading()) {
        shown = new QWidget;
        shown->setObjectName(u"historyLoading"_s);
        auto* centre = new QVBoxLayout(shown);
        centre->addWidget(new CircularProgress, 0, Qt::AlignCenter);
    } else if (value.value().isEmpty()) {
        shown = emptyBox(u"No movements recorded."_s);
    } else {
        QList<InventoryReportLine> lines;
        for (const InventoryMove& move : value.value()) {
            // Each movement becomes a report line, so the row builder needs no second form.
            lines.append(historyLine(move));
        }
        shown = inventoryLines(lines);
    }
    // The call may come from the retry button inside the old widget, so deletion waits for the
    // event loop. Hiding it first keeps the old and new widgets from showing together. On the
    // first call there is nothing to replace.
    if (m_history) {
        m_history->hide();
        m_history->deleteLater();
    }
    m_history = shown;
    m_holder->addWidget(shown);
}

InventoryReportSheet::InventoryReportSheet(InventoryReport report, QWidget* parent) : BottomSheet(parent) {
    setObjectName(u"InventoryReportSheet"_s);
    prepareInventorySheet(this);
    QVBoxLayout* content = contentLayout();
    content->addWidget(
        weightedLabel(report.title, TextStyle::TitleLarge, PaletteColors::kInk, QFont::Bold, u"sheetTitle"_s));
    if (!report.summary.isEmpty()) {
        auto* chips = new QWidget;
        chips->setObjectName(u"reportSummary"_s);
        auto* flow = new QHBoxLayout(chips);
        flow->setContentsMargins(0, 0, 0, 0);
        flow->setSpacing(6);
        auto* wrap = new QVBoxLayout;
        wrap->setSpacing(6);
        QHBoxLayout* line = nullptr;
        int used = 0;
        // Wrap at a width every sheet has, so many pairs do not force it wider than a narrow window.
        for (const auto& [label, value] : std::as_const(report.summary)) {
            auto* pill = new StatusPill(label + u": "_s + value, StatusPill::Tone::Neutral);
            pill->setObjectName(u"summaryChip"_s);
            // Starts a new line when the pill would pass 320. Pills of 150, 120 and 100 give 150,
            // then 156 + 120 = 276, which fits, then 282 + 100 = 382, which wraps. A pill wider
            // than 320 gets a line to itself.
            if (!line || used + pill->sizeHint().width() > 320) {
                line = new QHBoxLayout;
                line->setSpacing(6);
                wrap->addLayout(line);
                used = 0;
            }
            used += pill->sizeHint().width() + 6;
            line->addWidget(pill);
        }
        for (int i = 0; i < wrap->count(); ++i) {
            // The cast holds because only QHBoxLayouts were added to wrap above. The stretch keeps
            // the pills at the left instead of spreading them.
            static_cast<QHBoxLayout*>(wrap->itemAt(i)->layout())->addStretch(1);
        }
        flow->addLayout(wrap, 1);
        content->addWidget(chips);
    }
    if (report.lines.isEmpty()) {
        content->addWidget(emptyBox(u"No records found."_s));
    } else {
        content->addWidget(inventoryLines(report.lines), 1);
    }
    // The note sits outside the scrolling rows, so it stays in place while they move.
    const QString note = report.latestNote();
    if (!note.isEmpty()) {
        content->addWidget(
            weightedLabel(note, TextStyle::BodySmall, PaletteColors::kInkMuted, QFont::Normal, u"latestNote"_s));
    }
}

}  // namespace zorvi
