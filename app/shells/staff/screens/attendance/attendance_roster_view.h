#pragma once

#include <QHash>
#include <QSet>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/attendance/attendance_controller.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QScrollArea;

namespace zorvi {

class AsyncPager;
class AttendanceStudentRow;
class Button;
class PullRefreshError;
class RowFlowLayout;
class StatusPill;

// The register of one class on one date: watches its attendance controller and shows the counts, the
// selection, one row per roster student with its status toggle, and the actions. Created anew (empty
// selection) for every class and date.
class AttendanceRosterView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideWidth = 900;
    static constexpr int kTileMaxWidth = 640;
    static constexpr int kTileHeight = 72;
    // Rows of the register the list keeps in view at the least.
    static constexpr int kRowsInView = 5;

    AttendanceRosterView(ProviderContainer& container, QString className, QString date,
                         std::optional<QString> arrivalTime, QWidget* parent = nullptr);

    void setArrivalTime(std::optional<QString> arrivalTime) { m_arrivalTime = std::move(arrivalTime); }
    const AttendanceKey& key() const { return m_key; }
    const AttendanceState& state() const { return m_state; }

    // What the controls do.
    void toggleSelected(qint64 studentId);
    void toggleSelectAll();
    void applyToSelected(const QString& status);
    void markRestPresent();
    QCoro::Task<> save();

    QSet<qint64> selection() const { return m_selected; }
    AttendanceStudentRow* row(qint64 studentId) const { return m_rows.value(studentId); }
    QCheckBox* selectAllBox() const { return m_selectAll; }
    QString summaryText() const;
    Button* statusButton(const QString& status) const;
    Button* restPresentButton() const { return m_restPresent; }
    Button* saveButton() const { return m_save; }
    PullRefreshError* errorPane() const { return m_error; }
    bool isWide() const { return m_wide; }

    static constexpr QLatin1StringView kCouldNotLoad{"Could not load the roster."};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::shared_ptr<AttendanceController> controller() const;
    void showState(const AttendanceState& state);
    void rebuildRows();
    void updateRows();
    void updateSelection();
    void placeActions();
    void updateWidth();
    void keepRowsInView();
    QCoro::Task<> reload();

    ProviderContainer& m_container;
    AttendanceKey m_key;
    std::optional<QString> m_arrivalTime;
    AttendanceState m_state;
    QSet<qint64> m_selected;
    bool m_wide = false;

    AsyncPager* m_stack = nullptr;
    PullRefreshError* m_error = nullptr;
    StatusPill* m_present = nullptr;
    StatusPill* m_late = nullptr;
    StatusPill* m_absent = nullptr;
    QLabel* m_marked = nullptr;
    QCheckBox* m_selectAll = nullptr;
    QScrollArea* m_rowsArea = nullptr;
    QWidget* m_list = nullptr;
    RowFlowLayout* m_flow = nullptr;
    QList<ClassStudent> m_shownRoster;
    QHash<qint64, AttendanceStudentRow*> m_rows;
    QWidget* m_actions = nullptr;
    QLabel* m_selectedLabel = nullptr;
    QList<Button*> m_statusButtons;
    Button* m_restPresent = nullptr;
    Button* m_save = nullptr;
    Subscription m_subscription;
};

// One roster student: the selection box, the name (admission number and, once locked, the note under it)
// and the Present / Late / Absent toggle. A click anywhere on the row toggles the selection.
class AttendanceStudentRow : public QWidget {
    Q_OBJECT
public:
    explicit AttendanceStudentRow(const ClassStudent& student, QWidget* parent = nullptr);

    void showEntry(const AttendanceEntry* entry, bool locked, bool selected);
    void setShortLabels(bool shortLabels);
    void setLineBelow(bool line);

    qint64 studentId() const { return m_student.id; }
    QCheckBox* selectBox() const { return m_box; }
    QAbstractButton* statusSegment(const QString& status) const;
    QString currentStatus() const { return m_status; }
    bool showsLockedNote() const;

    static constexpr QStringView kLockedNote{u"Already marked · change it in the Update tab"};

Q_SIGNALS:
    void selectionToggled();
    void statusChosen(const QString& status);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ClassStudent m_student;
    QString m_status;
    bool m_lineBelow = false;
    QCheckBox* m_box = nullptr;
    QLabel* m_note = nullptr;
    QList<QAbstractButton*> m_segments;
};

}  // namespace zorvi
