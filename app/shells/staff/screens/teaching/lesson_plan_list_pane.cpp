/*
 * Shows a list of lesson plans on one of three stacked pages: a message page, shared by the
 * spinner and the messages, a table, or a column of entries. Callers drive it with showLoading,
 * showMessage and showPlans, each of which records m_state and redraws its page. showPlans picks
 * table or entries by the current width, and resizeEvent calls it again with the kept m_plans when
 * that choice no longer fits. A click in either form ends in planOpened with the plan's id.
 */
#include "shells/staff/screens/teaching/lesson_plan_list_pane.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/ui/button.h"
#include "core/ui/circular_progress.h"
#include "core/ui/divider.h"
#include "core/ui/elided_label.h"
#include "core/ui/icon_label.h"
#include "core/ui/list_tile.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/theme.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The spinner's distance from the top of the list.
constexpr int kLoadingTop = 120;

}  // namespace

QWidget* lessonPlanCell(const QString& text, bool bold) {
    auto* label = new ElidedLabel(text);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

LessonPlanListPane::LessonPlanListPane(const QList<TableColumn>& columns, int tableWidth, RowCells row, Entry entry,
                                       QWidget* parent)
    : QStackedWidget(parent), m_tableWidth(tableWidth), m_row(std::move(row)), m_entry(std::move(entry)) {
    m_message = new QWidget;
    m_messagePage = pageScrollArea(m_message);
    addWidget(m_messagePage);
    m_table = new WideTable(columns);
    m_table->setObjectName(u"planTable"_s);
    // The table is only shown from this width on, so it fits it without scrolling sideways.
    m_table->setMinimumTableWidth(tableWidth);
    // Rows are added in the order of m_plans, so the row number doubles as an index into it; a
    // number outside the list is ignored.
    connect(m_table, &WideTable::rowClicked, this, [this](int row) {
        if (row >= 0 && row < m_plans.size()) {
            Q_EMIT planOpened(m_plans[row].id);
        }
    });
    addWidget(m_table);
    auto* entries = new QWidget;
    m_entryList = new QVBoxLayout(entries);
    m_entryList->setContentsMargins(0, 0, 0, 0);
    m_entryList->setSpacing(0);
    // This stretch stays the last item: entries and dividers are inserted just before it, which
    // keeps them packed at the top.
    m_entryList->addStretch(1);
    m_entryPage = pageScrollArea(entries);
    addWidget(m_entryPage);
    showLoading();
}

// Deleting a layout leaves its widgets alive, so they are deleted separately. The old layout has
// to be gone before the caller installs a new one, since a widget holds only one. Only direct
// children are listed, because each takes its own children with it.
QWidget* LessonPlanListPane::clearedMessagePage() {
    delete m_message->layout();
    qDeleteAll(m_message->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    setCurrentWidget(m_messagePage);
    return m_message;
}

void LessonPlanListPane::showLoading() {
    m_state = State::Loading;
    m_plans.clear();
    auto* column = new QVBoxLayout(clearedMessagePage());
    column->setContentsMargins(0, kLoadingTop, 0, 0);
    column->addWidget(new CircularProgress, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void LessonPlanListPane::showMessage(const QString& icon, const QStringList& lines, const QString& buttonText,
                                     const QString& buttonIcon, const std::function<void()>& onButton) {
    m_state = State::Message;
    m_plans.clear();
    auto* column = new QVBoxLayout(clearedMessagePage());
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch(1);
    if (!icon.isEmpty()) {
        column->addWidget(new IconLabel(icon, Theme::colors().onSurfaceVariant, 48), 0, Qt::AlignHCenter);
    }
    for (const QString& line : lines) {
        auto* label = Theme::label(line, TextStyle::BodyLarge, Theme::colors().onSurfaceVariant);
        label->setObjectName(u"messageLine"_s);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }
    if (!buttonText.isEmpty()) {
        auto* button = new Button(buttonIcon, buttonText, Button::Variant::Outlined);
        button->setObjectName(u"messageButton"_s);
        connect(button, &QPushButton::clicked, this, [onButton] {
            if (onButton) {
                onButton();
            }
        });
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}

QStringList LessonPlanListPane::messageLines() const {
    QStringList lines;
    // showPlans leaves the labels of an earlier message in place on the hidden page, so the state
    // decides whether they still count.
    if (m_state == State::Message) {
        for (const QLabel* label : m_message->findChildren<QLabel*>(u"messageLine"_s)) {
            lines.append(label->text());
        }
    }
    return lines;
}

// With an m_tableWidth of 600, a pane 600 pixels wide gets the table and one of 599 gets entries.
// An empty list leaves that page blank; an "empty" text has to come from showMessage.
void LessonPlanListPane::showPlans(const QList<LessonPlanSummary>& plans) {
    m_plans = plans;
    qDeleteAll(m_entries);
    m_entries.clear();
    // With the tiles deleted, the dividers and the final stretch are left. Stopping at one item
    // spares the stretch, which the insertions below count on.
    while (m_entryList->count() > 1) {
        delete m_entryList->takeAt(0)->widget();
    }
    m_table->clearRows();
    if (width() >= m_tableWidth) {
        m_state = State::Table;
        for (const LessonPlanSummary& plan : plans) {
            m_table->addRow(m_row(plan));
        }
        setCurrentWidget(m_table);
        return;
    }
    m_state = State::Entries;
    for (const LessonPlanSummary& plan : plans) {
        if (!m_entries.isEmpty()) {
            m_entryList->insertWidget(m_entryList->count() - 1, new Divider);
        }
        ListTile* entry = m_entry(plan);
        // The handler keeps its own copy of the id, so it depends neither on the loop variable nor
        // on m_plans.
        const qint64 id = plan.id;
        connect(entry, &ListTile::clicked, this, [this, id] { Q_EMIT planOpened(id); });
        m_entryList->insertWidget(m_entryList->count() - 1, entry);
        m_entries.append(entry);
    }
    setCurrentWidget(m_entryPage);
}

void LessonPlanListPane::resizeEvent(QResizeEvent* event) {
    QStackedWidget::resizeEvent(event);
    const bool wide = width() >= m_tableWidth;
    // Plans are rebuilt only when the shown form no longer fits the width. Loading and Message
    // match neither test, so a resize leaves them alone.
    if ((m_state == State::Table && !wide) || (m_state == State::Entries && wide)) {
        showPlans(m_plans);
    }
}

}  // namespace zorvi
