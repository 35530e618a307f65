#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "shells/staff/data/academic/academic_api.h"

class QLabel;
class QVBoxLayout;

namespace zorvi {

class Button;
class Card;
class CircularProgress;
class Clock;
class DropDown;
class InlineRetry;
class WriteWarning;

// What the sections of the academic settings page share: loading their list together with the active staff
// (each bounded in time), the failure pane with "Retry", the outcome snack bar, the warning of a change that may
// have been made (kept above the list until the section's next change), the confirmation dialog and the
// sub-heading. A section starts loading when it is made; it is made when its card opens and destroyed
// when it closes, so a reply that comes after that changes nothing and shows nothing.
class AcademicSection : public QWidget {
    Q_OBJECT
public:
    AcademicSection(std::shared_ptr<const AcademicApi> api, std::shared_ptr<Clock> clock, QWidget* parent = nullptr);

    // Loads the list and the active staff at once; ends when both have.
    QCoro::Task<> load();

    bool isLoading() const { return m_loading; }
    std::optional<TextFailure> loadError() const { return m_loadError; }
    bool staffFailed() const { return m_staffFailed; }
    bool isAssigning() const { return m_assigning; }
    const AcademicRows& rows() const { return m_rows; }
    const QList<StaffOption>& staffOptions() const { return m_options; }

    // The parts every section has (for tests).
    QWidget* loadErrorPane() const { return m_errorPane; }
    Button* retryButton() const { return m_retry; }
    InlineRetry* staffRetry() const { return m_staffRetry; }
    Button* assignButton() const { return m_assign; }
    WriteWarning* writeWarning() const { return m_warning; }
    // The cards of the list, in order.
    QList<Card*> rowCards() const { return m_rowCards; }

    // A heading line with an optional smaller, muted second line.
    static QWidget* subHeading(const QString& title, const QString& second = {});

protected:
    virtual QCoro::Task<AcademicResult<AcademicRows>> fetchRows(std::shared_ptr<const AcademicApi> api) const = 0;
    virtual void sortRows(AcademicRows& rows) const = 0;
    // After a load: re-binds the chosen people to the new options (staffLoaded), or keeps them.
    virtual void rebindChoices(bool staffLoaded) = 0;
    // Brings the widgets in line with the state; rows: the list changed too.
    virtual void render(bool rows) = 0;

    // Builds the frame, top to bottom: the section's own cards (put into topLayout()), the list's heading,
    // then the progress, the failure pane (failureTitle over the failure text, then "Retry") or the rows.
    // topWithListOnly: the cards and heading show only beside a loaded list (and stay, with "Assign" disabled, while
    // a shown list loads again, so the focus stays in the form). The section calls load() at the end of its
    // constructor.
    void buildFrame(const QString& failureTitle, const QString& listHeading, bool topWithListOnly);
    QVBoxLayout* topLayout() const { return m_topLayout; }
    // Shows or hides the frame's parts for the state; the sections call it from render().
    void renderFrame();
    // Replaces the row cards.
    void setRowCards(QList<Card*> cards, const QString& emptyText);

    // The "Assign" button with its busy form, and the inline retry for the staff list (placed by the section).
    Button* makeAssignButton();
    InlineRetry* makeStaffRetry(const QString& message);
    void renderAssignButton(bool enabled);

    // A picker over staff options by label; selects `shown` (or nothing).
    static void fillStaffPicker(DropDown* picker, const QList<StaffOption>& options,
                                const std::optional<StaffOption>& shown);
    std::optional<StaffOption> staffById(qint64 id) const;
    // The chosen person re-bound to the option with the same id, or cleared.
    std::optional<StaffOption> rebound(const std::optional<StaffOption>& chosen) const;

    // The outcome snack bar: replaces the one shown; error style on the theme's error colour.
    void report(const QString& text, bool error);
    // A change's outcome: its message or refusal on the snack bar, or its warning that it may have been made.
    void reportChange(const AcademicResult<QString>& result);
    // A change starts: the warning of the last one goes.
    void clearWriteWarning();
    // A choice refused by the section's own checks: the reason in the snack bar, the focus on the picker to mend.
    void refuse(const QString& text, QWidget* toMend);
    QCoro::Task<bool> confirm(QString title, QString text, QString confirmLabel, bool destructive);

    // One write to the server, made by the section's api.
    using Change = std::function<QCoro::Task<AcademicResult<QString>>(const AcademicApi&)>;
    // Makes the change, tells its outcome and reloads the list when it was made or may have been (or when
    // reloadAnyway: an earlier step already changed the server).
    QCoro::Task<> applyChange(Change change, bool reloadAnyway = false);
    // The same with the "Assign" button busy; clearChoices runs when the assignment was made.
    QCoro::Task<> applyAssignment(Change change, std::function<void()> clearChoices, bool reloadAnyway = false);
    // Asks first (a destructive "Remove"), then applies the change.
    QCoro::Task<> removeAfterConfirming(QString title, QString text, Change change);

    // A list card: a leading badge, a title, a subtitle (hidden when empty) and trailing buttons.
    static Card* rowCard(QWidget* badge, const QString& title, const QString& subtitle, QList<QWidget*> trailing);

    std::shared_ptr<const AcademicApi> m_api;
    std::shared_ptr<Clock> m_clock;
    AcademicRows m_rows;
    QList<StaffOption> m_options;
    bool m_loading = true;
    std::optional<TextFailure> m_loadError;
    bool m_staffFailed = false;
    bool m_assigning = false;

private:
    CircularProgress* m_progress = nullptr;
    QWidget* m_errorPane = nullptr;
    QLabel* m_errorText = nullptr;
    Button* m_retry = nullptr;
    QWidget* m_top = nullptr;
    QVBoxLayout* m_topLayout = nullptr;
    WriteWarning* m_warning = nullptr;
    QWidget* m_listHeading = nullptr;
    QWidget* m_rowsHolder = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QLabel* m_emptyRows = nullptr;
    QList<Card*> m_rowCards;
    InlineRetry* m_staffRetry = nullptr;
    Button* m_assign = nullptr;
    bool m_topWithListOnly = true;
    // Whether the rows shown are a loaded list (not a failure, not the first load).
    bool m_listShown = false;
    int m_loadSerial = 0;
};

}  // namespace zorvi
