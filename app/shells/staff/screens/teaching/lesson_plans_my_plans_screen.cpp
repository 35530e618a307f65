/*
 * Shows the teacher's own plans under a row of status chips, as table rows or tiles depending on
 * the width. One provider supplies the whole list, and show() is where everything meets: provider
 * notifications, chip clicks and resizes across the width limit all lead there. It reads the
 * provider, filters into m_shown and then switches the stacked widget to the message, table or
 * tile page. Filtering therefore happens locally and needs no new load. m_state names the page on
 * view and stays empty until show() has run once.
 */
#include "shells/staff/screens/teaching/lesson_plans_my_plans_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/chip.h"
#include "core/ui/circular_progress.h"
#include "core/ui/elided_label.h"
#include "core/ui/icon_label.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "core/ui/wide_table.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/teaching/lesson_plan_roles.h"
#include "shells/staff/screens/teaching/lesson_plan_detail_screen.h"
#include "shells/staff/screens/teaching/lesson_plan_pages.h"
#include "shells/staff/widgets/lesson_plan_status_chip.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The order matters: the constructor makes one chip per entry, and show() matches chip i with
// filter i. The values are compared directly with a plan's status, so apart from "all" they must
// be spelled as the status is.
const QStringList& myPlansFilters() {
    static const QStringList filters{u"all"_s, u"draft"_s, u"pending"_s, u"approved"_s, u"rejected"_s};
    return filters;
}

// Room below the last entry for the hub's floating "New plan".
constexpr int kMyPlansFloatRoom = 88;

IconLabel* myPlansStatusIcon(const QString& status) {
    if (status == u"approved"_s) {
        return new IconLabel(u"check_circle"_s, PaletteColors::kSuccess);
    }
    if (status == u"pending"_s) {
        return new IconLabel(u"hourglass_top"_s, PaletteColors::kPlanPending);
    }
    if (status == u"rejected"_s) {
        return new IconLabel(u"cancel"_s, PaletteColors::kDanger);
    }
    if (status == u"draft"_s) {
        return new IconLabel(u"edit_note"_s, PaletteColors::kInkDisabled);
    }
    // A status outside the four above still gets a neutral icon, so the row or tile keeps its
    // leading widget.
    return new IconLabel(u"description"_s, Theme::colors().onSurfaceVariant);
}

// Feedback is shown only for a rejected plan; text left on a plan with another status is ignored.
// Whitespace counts as no feedback, so "  " gives nothing and " Add goals " gives "Add goals".
std::optional<QString> myPlansFeedback(const LessonPlanSummary& plan) {
    if (plan.status != u"rejected"_s || !plan.feedback || plan.feedback->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return plan.feedback->trimmed();
}

}  // namespace

LessonPlansMyPlansScreen::LessonPlansMyPlansScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"LessonPlansMyPlansScreen"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* chipRow = new QWidget;
    auto* chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(16, 8, 16, 8);
    for (const QString& value : myPlansFilters()) {
        auto* chip =
            new Chip(value == u"all"_s ? u"All"_s : value.left(1).toUpper() + value.mid(1), Chip::Kind::Choice);
        chip->setObjectName(u"filterChip"_s);
        chip->setCheckable(true);
        // A click on a checkable button toggles it first, so clicking the active chip would switch
        // it off; setFilter() runs show(), which sets every chip's checked state again from
        // m_filter.
        connect(chip, &QAbstractButton::clicked, this, [this, value] { setFilter(value); });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    chips->addStretch(1);
    auto* chipScroll = new QScrollArea;
    chipScroll->setWidget(chipRow);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height is fixed to the chips' own hint plus 4 pixels, so the scroll area takes no more
    // of the column than the row needs. With vertical scrolling off, a narrow window scrolls the
    // chips sideways.
    chipScroll->setFixedHeight(chipRow->sizeHint().height() + 4);
    column->addWidget(chipScroll);

    // Holds three pages that are built once here and reused: the message page, the table and the
    // tile list. Only their contents are replaced later.
    m_pages = new QStackedWidget;
    m_message = new QWidget;
    m_pages->addWidget(m_message);
    m_table = new WideTable({{QString(), 0, 36},
                             {u"Title"_s, 4},
                             {u"Subject"_s, 3},
                             {u"Class"_s, 2},
                             {u"Week"_s, 0, 64},
                             {u"Period"_s, 0, 72},
                             {u"Dates"_s, 0, 170},
                             {u"Feedback"_s, 4},
                             {u"Status"_s, 0, 110, Qt::AlignRight}});
    m_table->setObjectName(u"myPlansTable"_s);
    // The table only shows from kTableWidth on: at that width, less a vertical scroll bar, it fits its pane.
    m_table->setMinimumTableWidth(kTableWidth - m_table->verticalScrollBar()->sizeHint().width());
    // Rows are added in the order of m_shown, so the row index finds the plan; sorting or
    // filtering one without the other would open the wrong plan.
    connect(m_table, &WideTable::rowClicked, this, [this](int row) { open(m_shown.value(row).id); });
    m_tableHolder = new QWidget;
    auto* holder = new QVBoxLayout(m_tableHolder);
    holder->setContentsMargins(0, 0, 0, kMyPlansFloatRoom);
    holder->addWidget(m_table);
    m_pages->addWidget(m_tableHolder);
    auto* tiles = new QWidget;
    m_tileList = new QVBoxLayout(tiles);
    m_tileList->setContentsMargins(16, 8, 16, kMyPlansFloatRoom);
    m_tileList->setSpacing(8);
    // This stretch stays the last item of the layout and pushes the tiles to the top; show()
    // counts on it when it inserts them.
    m_tileList->addStretch(1);
    m_tilePage = pageScrollArea(tiles);
    m_pages->addWidget(m_tilePage);
    column->addWidget(m_pages, 1);

    // Subscribing comes last because show() uses the chips, the pages and the tile layout.
    m_plans = m_container.listen(
        myLessonPlansProvider, [this](const AsyncValue<QList<LessonPlanSummary>>&) { show(); }, true);
}

void LessonPlansMyPlansScreen::setFilter(const QString& filter) {
    // An unknown value falls back to "all": "archived" would otherwise match no chip and leave
    // none checked.
    m_filter = myPlansFilters().contains(filter) ? filter : u"all"_s;
    show();
}

QString LessonPlansMyPlansScreen::shownText() const {
    QStringList texts;
    // Finds the lines by the object name that showMessagePage() gives them, so the two names must
    // agree. The other pages have no such labels inside m_message.
    for (QLabel* label : m_message->findChildren<QLabel*>(u"messageLine"_s)) {
        texts.append(label->text());
    }
    return texts.join(u'\n');
}

void LessonPlansMyPlansScreen::open(qint64 planId) {
    pushLessonPlanPage(new LessonPlanDetailScreen(m_container, planId, false));
}

QCoro::Task<> LessonPlansMyPlansScreen::refresh() {
    auto refreshing = m_container.refresh(myLessonPlansProvider);
    // A failure shows in the list, not as a message.
    co_await refreshing;
}

void LessonPlansMyPlansScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The list is rebuilt when the width no longer agrees with the layout it was last built for.
    // The check on m_state holds this back until show() has run for the first time.
    if ((width() >= kTableWidth) != m_wide && !m_state.isEmpty()) {
        show();
    }
}

// Builds the message page anew on every call, so nothing from an earlier state remains. The state
// name also decides whether a progress ring appears.
void LessonPlansMyPlansScreen::showMessagePage(const QString& state, const QString& icon, const QStringList& lines,
                                               bool retry) {
    m_state = state;
    // A widget accepts a new layout only once the old one is gone. Deleting a layout leaves its
    // widgets alive, which is why they are removed separately; on the first call there is no
    // layout, and deleting null does nothing.
    delete m_message->layout();
    // Direct children only: deeper ones are deleted with their parents, and listing them as well
    // would delete them twice.
    qDeleteAll(m_message->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    auto* column = new QVBoxLayout(m_message);
    column->addStretch(1);
    if (state == u"loading"_s) {
        column->addWidget(new CircularProgress, 0, Qt::AlignCenter);
    }
    if (!icon.isEmpty()) {
        column->addWidget(new IconLabel(icon, Theme::colors().onSurfaceVariant, 48), 0, Qt::AlignCenter);
    }
    for (const QString& line : lines) {
        auto* label = Theme::label(line, TextStyle::BodyLarge, Theme::colors().onSurfaceVariant);
        label->setObjectName(u"messageLine"_s);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }
    if (retry) {
        auto* button = new Button(u"refresh"_s, u"Try again"_s, Button::Variant::Outlined);
        button->setObjectName(u"tryAgainButton"_s);
        connect(button, &QPushButton::clicked, this, [this] { refresh(); });
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    m_pages->setCurrentWidget(m_message);
}

void LessonPlansMyPlansScreen::show() {
    for (int i = 0; i < m_chips.size(); ++i) {
        m_chips[i]->setChecked(myPlansFilters()[i] == m_filter);
    }
    const AsyncValue<QList<LessonPlanSummary>> plans = m_container.read(myLessonPlansProvider);
    // Emptied before any early return, so shownPlans() gives no plans while a message page is on
    // view.
    m_shown.clear();
    // A failure shows only when no load is running; while one is, an earlier list stays on view or
    // the loading page appears.
    if (plans.hasError() && !plans.isLoading()) {
        showMessagePage(u"failure"_s, QString(), {plans.error()}, true);
        return;
    }
    if (!plans.hasValue()) {
        showMessagePage(u"loading"_s, QString(), {}, false);
        return;
    }
    // Tests the unfiltered list, so the hint to start a first plan is kept apart from the case
    // below, where plans exist but none has the chosen status.
    if (plans.value().isEmpty()) {
        showMessagePage(u"none"_s, u"menu_book"_s,
                        {u"You have not created any lesson plans yet."_s, u"Tap \"New plan\" to start one."_s}, false);
        return;
    }
    for (const LessonPlanSummary& plan : plans.value()) {
        if (m_filter == u"all"_s || plan.status == m_filter) {
            m_shown.append(plan);
        }
    }
    if (m_shown.isEmpty()) {
        showMessagePage(u"nomatch"_s, QString(), {u"No %1 plans."_s.arg(m_filter)}, false);
        // The filter cannot be "all" here, since that keeps every plan of a list already known not
        // to be empty. For "draft" the line reads "No draft plans."
        return;
    }
    // Records the layout about to be built, which resizeEvent() compares with the new width: 900
    // gives the table, 899 the tiles.
    m_wide = width() >= kTableWidth;
    m_state = m_wide ? u"table"_s : u"tiles"_s;
    if (m_wide) {
        m_table->clearRows();
        for (const LessonPlanSummary& plan : std::as_const(m_shown)) {
            m_table->addRow(rowFor(plan));
        }
        m_pages->setCurrentWidget(m_tableHolder);
        return;
    }
    // Deleting a widget also takes it out of its layout, so only the stretch is left in
    // m_tileList. The pointers are cleared straight after, because they no longer point to
    // anything.
    qDeleteAll(m_tiles);
    m_tiles.clear();
    for (const LessonPlanSummary& plan : std::as_const(m_shown)) {
        QWidget* tile = tileFor(plan);
        // Inserts before the closing stretch: with the stretch alone the count is 1 and the first
        // tile goes to index 0, the next to index 1, which keeps the order of m_shown.
        m_tileList->insertWidget(m_tileList->count() - 1, tile);
        m_tiles.append(tile);
    }
    m_pages->setCurrentWidget(m_tilePage);
}

// Returns nine widgets in the order of the table's columns, so the two lists must change together.
// Plans without feedback still get an empty label to hold their place.
QList<QWidget*> LessonPlansMyPlansScreen::rowFor(const LessonPlanSummary& plan) {
    const auto text = [](const QString& value, int lines = 1, const QColor& color = {}) {
        auto* label = new ElidedLabel(value, lines);
        // A default QColor is invalid, so cells given no colour keep the palette they came with.
        if (color.isValid()) {
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, color);
            label->setPalette(p);
        }
        return label;
    };
    auto* title = text(plan.title);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    const std::optional<QString> feedback = myPlansFeedback(plan);
    return {myPlansStatusIcon(plan.status),
            title,
            text(plan.subject),
            text(plan.className),
            text(QString::number(plan.week)),
            text(plan.period ? QString::number(*plan.period) : u"-"_s),
            text(lessonPlanDateRange(plan.startDate, plan.endDate).value_or(u"-"_s)),
            text(feedback.value_or(QString()), 2, PaletteColors::kDanger),
            new LessonPlanStatusChip(plan.status)};
}

QWidget* LessonPlansMyPlansScreen::tileFor(const LessonPlanSummary& plan) {
    auto* tile = new Card(Card::Style::Outlined);
    tile->setClickable(true);
    tile->setObjectName(u"planTile"_s);
    // As tall as its wrapped lines need: capped at the height hinted for one line each, a wrapped subject line
    // would be drawn over the lines around it.
    tile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout;
    tile->contentLayout()->addLayout(row);
    row->addWidget(myPlansStatusIcon(plan.status), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new ElidedLabel(plan.title));
    QStringList line;
    for (const QString& part : {plan.subject, plan.className, u"Week %1"_s.arg(plan.week),
                                plan.period ? u"Period %1"_s.arg(*plan.period) : QString()}) {
        if (!part.isEmpty()) {
            line.append(part);
        }
    }
    auto* meta = Theme::label(line.join(u" · "_s), TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    meta->setObjectName(u"tileMeta"_s);
    texts->addWidget(meta);
    // Dates and feedback are added only when there are any, so a tile has no empty lines, whereas
    // the table has to fill those cells.
    if (const std::optional<QString> range = lessonPlanDateRange(plan.startDate, plan.endDate)) {
        auto* dates = Theme::label(*range, TextStyle::BodySmall, PaletteColors::kInkMuted);
        dates->setObjectName(u"tileDates"_s);
        texts->addWidget(dates);
    }
    if (const std::optional<QString> feedback = myPlansFeedback(plan)) {
        auto* note = new ElidedLabel(*feedback);
        note->setObjectName(u"tileFeedback"_s);
        QPalette p = note->palette();
        p.setColor(QPalette::WindowText, PaletteColors::kDanger);
        note->setPalette(p);
        texts->addWidget(note);
    }
    // The texts take all the spare width, which holds the status chip at the right edge.
    row->addLayout(texts, 1);
    row->addWidget(new LessonPlanStatusChip(plan.status), 0, Qt::AlignVCenter);
    // The id is copied for the click handler because plan refers to an element of m_shown, which
    // the next show() clears.
    const qint64 id = plan.id;
    connect(tile, &Card::clicked, this, [this, id] { open(id); });
    return tile;
}

}  // namespace zorvi
