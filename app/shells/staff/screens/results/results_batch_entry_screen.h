#pragma once

#include <QHash>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/assessment/assessment_profile.h"
#include "shells/staff/data/results/results_controller.h"
#include "shells/staff/data/staff_providers.h"

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace zorvi {

class AsyncPager;
class Button;
class CircularProgress;
class DropDown;
class ElidedLabel;
class FileOpener;
class IconLabel;
class InlineRetry;
class PickerSlot;
class PullRefreshError;
class ScoreFieldsPublic;
class TermSessionPages;

// One student of the whole-class sheet: the name and "Total: <total>[ · <grade>]", opening onto the score
// fields (made when first opened).
class StudentScoreRow : public QWidget {
    Q_OBJECT
public:
    StudentScoreRow(const ClassStudent& student, const ResultRow& row, const AssessmentProfile& profile,
                    QWidget* parent = nullptr);

    void setRow(const ResultRow& row);
    void setProfile(const AssessmentProfile& profile);
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }

    QString title() const;
    QString subtitle() const;
    QWidget* header() const { return m_header; }
    // Nothing until first opened.
    ScoreFieldsPublic* fields() const { return m_fields; }

    // "Total: 45.0 · E"; no grade for a total of 0.
    static QString subtitleFor(const ResultRow& row, const AssessmentProfile& profile);

Q_SIGNALS:
    void rowEdited(const ResultRow& row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ResultRow m_row;
    AssessmentProfile m_profile;
    QWidget* m_header = nullptr;
    ElidedLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    IconLabel* m_chevron = nullptr;
    ScoreFieldsPublic* m_fields = nullptr;
    bool m_expanded = false;
};

// The sheet of one class, subject, term and session: watches its controller, which lives while this view does
// (leaving queues edits whose autosave is due), and the class's profile.
class ResultsBatchView : public QWidget {
    Q_OBJECT
public:
    ResultsBatchView(ProviderContainer& container, ClassScoresKey key, QWidget* parent = nullptr);

    const ClassScoresKey& key() const { return m_key; }
    StudentScoreRow* row(qint64 studentId) const { return m_rows.value(studentId); }
    QString enteredText() const;
    Button* saveButton() const { return m_save; }
    PullRefreshError* errorPane() const { return m_error; }
    bool showsSpinner() const;
    std::shared_ptr<ResultsController> controller() const;

    QCoro::Task<> save();

    static constexpr QLatin1StringView kCouldNotLoad{"Could not load the roster."};

private:
    // Opens the first student of the sheet and gives the focus to its first score.
    void focusFirstScore();
    void showState(const ResultsState& state);
    void showProfile(const AssessmentProfile& profile);
    void rebuildRows(const ResultsState& state);

    ProviderContainer& m_container;
    ClassScoresKey m_key;
    AssessmentProfile m_profile;
    QList<qint64> m_rosterIds;
    QHash<qint64, StudentScoreRow*> m_rows;
    AsyncPager* m_pages = nullptr;
    PullRefreshError* m_error = nullptr;
    QLabel* m_entered = nullptr;
    CircularProgress* m_saving = nullptr;
    QVBoxLayout* m_list = nullptr;
    Button* m_save = nullptr;
    Subscription m_state;
    Subscription m_profileWatch;
};

// The "Whole class" pane: a class and a subject over that class's sheet for the current term and session.
class ResultsBatchEntryScreen : public QWidget {
    Q_OBJECT
public:
    explicit ResultsBatchEntryScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void chooseClass(const QString& className);
    void chooseSubject(const QString& subject);

    DropDown* classPicker() const;
    DropDown* subjectPicker() const;
    InlineRetry* classRetry() const;
    InlineRetry* subjectRetry() const;
    // The sheet shown, if any.
    ResultsBatchView* batchView() const { return m_view; }
    bool showsHint() const;

private:
    void showTermSession(const AsyncValue<TermSession>& value);
    void updateBody();

    ProviderContainer& m_container;
    std::optional<QString> m_className;
    std::optional<QString> m_subject;
    std::optional<TermSession> m_termSession;

    TermSessionPages* m_pages = nullptr;
    PickerSlot* m_classSlot = nullptr;
    PickerSlot* m_subjectSlot = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_hint = nullptr;
    ResultsBatchView* m_view = nullptr;
    Subscription m_termWatch;
    Subscription m_classesWatch;
    Subscription m_subjectsWatch;
};

// The class's profile as the results screens use it: the loaded one, else the built-in default (no class,
// still loading, failed).
AssessmentProfile profileOf(const AsyncValue<AssessmentProfile>& value);

// Shows a message in the window's snack bar, replacing the one on screen.
void showResultsMessage(const QWidget* context, const QString& text, bool error,
                        std::optional<std::chrono::milliseconds> duration = std::nullopt);

// Tells how a CSV export ended: its failure, else `done` when the saved file opened, else where it was saved.
void showExportOutcome(const QWidget* context, FileOpener& opener, const std::optional<QString>& failure,
                       const QString& path, const QString& done);

}  // namespace zorvi
