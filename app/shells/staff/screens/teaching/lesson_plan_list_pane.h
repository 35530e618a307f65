#pragma once

#include <QList>
#include <QStackedWidget>
#include <QStringList>
#include <functional>

#include "core/ui/wide_table.h"
#include "shells/staff/data/teaching/lesson_plan_models.h"

class QVBoxLayout;

namespace zorvi {

class ListTile;

// The body of a list of plans, one page at a time: loading, a message (failure or empty) with an optional
// button, a table from `tableWidth` pixels wide, or list entries below it. Every page scrolls, so the refresh
// action reaches each. Crossing the width redraws the same plans the other way.
class LessonPlanListPane : public QStackedWidget {
    Q_OBJECT
public:
    enum class State { Loading, Message, Table, Entries };
    using RowCells = std::function<QList<QWidget*>(const LessonPlanSummary&)>;
    using Entry = std::function<ListTile*(const LessonPlanSummary&)>;

    LessonPlanListPane(const QList<TableColumn>& columns, int tableWidth, RowCells row, Entry entry,
                       QWidget* parent = nullptr);

    void showLoading();
    // A centred message; with a button when `buttonText` is given (icon optional).
    void showMessage(const QString& icon, const QStringList& lines, const QString& buttonText = {},
                     const QString& buttonIcon = {}, const std::function<void()>& onButton = {});
    void showPlans(const QList<LessonPlanSummary>& plans);

    State state() const { return m_state; }
    QStringList messageLines() const;
    WideTable* table() const { return m_table; }
    QList<ListTile*> entries() const { return m_entries; }
    QList<LessonPlanSummary> plans() const { return m_plans; }

Q_SIGNALS:
    void planOpened(qint64 planId);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* clearedMessagePage();

    int m_tableWidth;
    RowCells m_row;
    Entry m_entry;
    State m_state = State::Loading;
    QList<LessonPlanSummary> m_plans;
    QWidget* m_message = nullptr;
    QWidget* m_messagePage = nullptr;
    WideTable* m_table = nullptr;
    QWidget* m_entryPage = nullptr;
    QVBoxLayout* m_entryList = nullptr;
    QList<ListTile*> m_entries;
};

// A table cell: the text on one line, cut with an ellipsis; bold for a title.
QWidget* lessonPlanCell(const QString& text, bool bold = false);

}  // namespace zorvi
