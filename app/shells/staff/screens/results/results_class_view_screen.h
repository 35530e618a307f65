#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/assessment/assessment_profile.h"
#include "shells/staff/data/results/results_controller.h"
#include "shells/staff/data/staff_providers.h"

class QLabel;
class QStackedWidget;
class QTableView;

namespace zorvi {

class AsyncPager;
class Button;
class CircularProgress;
class EmptyState;
class PickerSlot;
class RankingAnalysisView;
class SegmentedButton;
class TermSessionPages;

// A bordered box with a value over its label.
class StatTile : public QFrame {
    Q_OBJECT
public:
    StatTile(const QString& label, const QString& value, QWidget* parent = nullptr);
    void setValue(const QString& value);
    QString value() const;

private:
    QLabel* m_value = nullptr;
};

// The saved scores of a class as a table: "Student", one column per active component, "Total" and "Grade".
class ClassScoresModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { SerialRole = Qt::UserRole + 1, GradeRole, MutedRole };

    using QAbstractTableModel::QAbstractTableModel;

    void setSheet(QList<ClassStudent> roster, QList<ResultRow> rows, AssessmentProfile profile, QString subject,
                  QString term, QString session);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The row shown for roster student i: the saved one, or a row of zeros.
    const ResultRow& rowAt(int i) const { return m_rows[i]; }

    // The heading of a component: its trimmed label up to 6 characters, else a short form by slot.
    static QString abbrevLabel(const AssessmentComponent& component);
    // Green for "A" and "B", blue "C", amber "D", red for anything else (exact text).
    static QColor gradeColor(const QString& grade);

private:
    QList<ClassStudent> m_roster;
    QList<ResultRow> m_rows;
    AssessmentProfile m_profile;
    QList<AssessmentComponent> m_active;
};

// Paints the student cell (serial number, then the name) and the grade chip.
class ClassScoresDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The table of one class and subject: reads the whole-class controller's state and asks it to reload.
class ResultsTableView : public QWidget {
    Q_OBJECT
public:
    ResultsTableView(ProviderContainer& container, ClassScoresKey key, AssessmentProfile profile,
                     QWidget* parent = nullptr);

    const ClassScoresKey& key() const { return m_key; }
    void setProfile(const AssessmentProfile& profile);
    ClassScoresModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }
    EmptyState* emptyState() const { return m_empty; }
    bool showsTable() const;
    QString statValue(int tile) const;

private:
    void showState(const ResultsState& state);
    void reload();

    ProviderContainer& m_container;
    ClassScoresKey m_key;
    AssessmentProfile m_profile;
    ResultsState m_state;
    AsyncPager* m_pages = nullptr;
    EmptyState* m_empty = nullptr;
    QList<StatTile*> m_tiles;
    QTableView* m_table = nullptr;
    ClassScoresModel* m_model = nullptr;
    Subscription m_watch;
};

// The "View" pane: a class and subject's saved scores as a table, or the class analysis; and, for staff who
// may export CSV files, the class ranking export.
class ResultsClassViewScreen : public QWidget {
    Q_OBJECT
public:
    explicit ResultsClassViewScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void chooseClass(const QString& className);
    void chooseSubject(const QString& subject);
    void setView(int view);
    QCoro::Task<> exportRanking();

    PickerSlot* classSlot() const { return m_classSlot; }
    PickerSlot* subjectSlot() const { return m_subjectSlot; }
    SegmentedButton* viewSwitch() const { return m_switch; }
    QWidget* rankingTile() const { return m_rankingTile; }
    Button* exportButton() const { return m_export; }
    bool isExporting() const { return m_exporting; }
    QString termLine() const;
    EmptyState* bodyEmptyState() const { return m_empty; }
    ResultsTableView* tableView() const { return m_tableView; }
    RankingAnalysisView* analysisView() const { return m_analysis; }

private:
    void showTermSession(const AsyncValue<TermSession>& value);
    void showProfile();
    void updateHeader();
    void updateBody();
    AssessmentProfile profile() const;

    ProviderContainer& m_container;
    std::optional<QString> m_className;
    std::optional<QString> m_subject;
    std::optional<TermSession> m_termSession;
    int m_view = 0;
    bool m_exporting = false;
    bool m_canExport = false;

    TermSessionPages* m_pages = nullptr;
    QLabel* m_termLine = nullptr;
    QWidget* m_termRow = nullptr;
    PickerSlot* m_classSlot = nullptr;
    PickerSlot* m_subjectSlot = nullptr;
    QWidget* m_rankingTile = nullptr;
    Button* m_export = nullptr;
    CircularProgress* m_exportSpinner = nullptr;
    SegmentedButton* m_switch = nullptr;
    QStackedWidget* m_body = nullptr;
    EmptyState* m_empty = nullptr;
    ResultsTableView* m_tableView = nullptr;
    RankingAnalysisView* m_analysis = nullptr;
    Subscription m_termWatch;
    Subscription m_classesWatch;
    Subscription m_subjectsWatch;
    Subscription m_exportWatch;
    Subscription m_profileWatch;
};

}  // namespace zorvi
