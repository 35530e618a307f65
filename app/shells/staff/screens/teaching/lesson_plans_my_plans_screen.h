#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "core/providers/provider_container.h"
#include "shells/staff/screens/staff_destinations.h"
#include "shells/staff/data/teaching/lesson_plan_models.h"

class QStackedWidget;
class QVBoxLayout;

namespace zorvi {

class Chip;
class WideTable;

// The "My plans" tab: the signed-in teacher's plans, filtered by status, as a table from 900 pixels wide and
// as tiles below; a plan opens its detail page.
class LessonPlansMyPlansScreen : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    static constexpr int kTableWidth = 900;

    explicit LessonPlansMyPlansScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // "all", "draft", "pending", "approved" or "rejected".
    QString filter() const { return m_filter; }
    void setFilter(const QString& filter);
    QList<Chip*> chips() const { return m_chips; }
    // The list's current page: "loading", "failure", "none" (no plans), "nomatch", "table" or "tiles".
    QString shownState() const { return m_state; }
    WideTable* table() const { return m_table; }
    QList<QWidget*> tiles() const { return m_tiles; }
    // The text of the failure, first-plan hint or no-match line on show.
    QString shownText() const;
    QList<LessonPlanSummary> shownPlans() const { return m_shown; }

    void open(qint64 planId);
    QCoro::Task<> refresh() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void show();
    void showMessagePage(const QString& state, const QString& icon, const QStringList& lines, bool retry);
    QWidget* tileFor(const LessonPlanSummary& plan);
    QList<QWidget*> rowFor(const LessonPlanSummary& plan);

    ProviderContainer& m_container;
    QString m_filter = QStringLiteral("all");
    QString m_state;
    bool m_wide = false;
    QList<LessonPlanSummary> m_shown;
    QList<Chip*> m_chips;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_message = nullptr;
    WideTable* m_table = nullptr;
    QWidget* m_tableHolder = nullptr;
    QWidget* m_tilePage = nullptr;
    QVBoxLayout* m_tileList = nullptr;
    QList<QWidget*> m_tiles;
    Subscription m_plans;
};

}  // namespace zorvi
