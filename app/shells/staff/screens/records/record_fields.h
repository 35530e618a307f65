#pragma once

// The small pieces the school-records tabs build their forms from: toasts, a form that validates its fields
// together, text, date, drop-down and tap-to-choose fields, the searchable picker sheet, the status label and
// the letter avatar. Every value they show comes from their arguments.

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/ui/bottom_sheet.h"
#include "core/ui/field_frame.h"
#include "shells/staff/data/records/record_rules.h"
#include "shells/staff/data/text_result.h"

class QLabel;
class QListView;

namespace zorvi {

class Clock;
class DropDown;
class ElidedLabel;
class IconButton;
class IconLabel;
class LetterAvatar;
class StatusPill;
class TextField;
class WriteWarning;

// Hides the snack bar on screen, if any, and shows the message; an error one in the error colour.
void showRecordToast(QWidget* context, const QString& message, bool error = false);

// How an action ended, for a page that is still there.
struct RecordActionEnd {
    bool done = false;            // it succeeded: the caller clears its form
    bool mayHaveChanged = false;  // it succeeded, or it may have been made: the caller reloads what it changes
};

// The warning of one section's action that it may have been made, placed above the section's button.
WriteWarning* recordWriteWarning(const QString& objectName);

// Awaits an action's reply (sending: just started, so the press clears the section's earlier warning) and shows
// its outcome over page: a success, or a refusal in its shown form in the error colour, as a toast; a failure that
// may have been made in the section's warning, which stays until the action is pressed again.
QCoro::Task<RecordActionEnd> endRecordAction(QPointer<QWidget> page, QPointer<WriteWarning> warning,
                                             QCoro::Task<TextResult<QString>> sending);

// Asks whether to reset name's password to the school's default one for kind ("staff", "parent") and, once
// confirmed, sends it; a reset that may have been made says so in warning.
QCoro::Task<> resetRecordPassword(QPointer<QWidget> page, QPointer<WriteWarning> warning, QString name, QString kind,
                                  std::function<QCoro::Task<TextResult<QString>>()> send);

// A field's check: the message, or none when valid.
using RecordValidator = std::function<std::optional<QString>(const QString&)>;

// The fields of one form and their checks. A field is checked on each change once the person has edited it,
// and every field when the form is validated; reset() (a new form) clears the marks.
class RecordForm : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void add(TextField* field, RecordValidator validator);
    void add(DropDown* field, RecordValidator validator);
    // Checks every field and shows each message under its field; true when none fails. A refusal brings the first
    // field in error into view with the focus (a submit's check: call it only when the person submits).
    bool validate();
    void reset();

private:
    struct Entry {
        FieldFrame* field;
        std::function<QString()> text;
        RecordValidator validator;
        bool touched = false;
    };
    void check(Entry& entry);

    QList<Entry> m_entries;
};

// How a text field is typed into.
enum class RecordKeyboard { Text, Phone, Email };

// A one-line text field; a disabled one shows its text but cannot be edited. With a form and a check, the form
// checks it.
TextField* recordTextField(const QString& label, RecordForm* form = nullptr, RecordValidator validator = {},
                           bool enabled = true, const QString& helper = {},
                           RecordKeyboard keyboard = RecordKeyboard::Text);

// A date field nobody types into: clicking it (or Enter/Space) opens the date picker, from 1 January 1940 to
// today on the clock, on the field's date or on today when it holds none, a bad one or one in the future. A
// picked date is written yyyy-MM-dd. While it holds text a "Clear" button empties it. Checked by validateDate.
class RecordDateField : public QWidget {
    Q_OBJECT
public:
    RecordDateField(const QString& label, std::shared_ptr<Clock> clock, RecordForm* form = nullptr,
                    QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    TextField* field() const { return m_field; }
    IconButton* clearButton() const { return m_clear; }

    // The date the picker opens on for the field's text, today being today.
    static QDate pickerStart(const QString& text, const QDate& today);

    // Opens the picker (what a click does).
    QCoro::Task<> pick();

private:
    void updateClear();

    TextField* m_field = nullptr;
    IconButton* m_clear = nullptr;
    std::shared_ptr<Clock> m_clock;
    bool m_picking = false;
};

// A drop-down over texts, selecting value when it is one of them; disabled when not enabled.
DropDown* recordDropDown(const QStringList& items, const QString& label, const QString& value = {}, bool enabled = true,
                         RecordForm* form = nullptr, RecordValidator validator = {});

// A tap-to-choose field: "Tap to choose", or the chosen option's title and, when not empty, its subtitle on a
// smaller second line. At its end a "Clear" button while something is chosen and clearing is offered, else a
// drop-down arrow. A click (or Enter/Space) emits tapped() unless it is disabled.
class RecordPickerField : public FieldFrame {
    Q_OBJECT
public:
    explicit RecordPickerField(const QString& label, bool clearable = false, QWidget* parent = nullptr);

    void setSelected(const std::optional<RecordOption>& option);
    const std::optional<RecordOption>& selected() const { return m_selected; }
    QString shownTitle() const;
    QString shownSubtitle() const;
    IconButton* clearButton() const { return m_clear; }

Q_SIGNALS:
    void tapped();
    void cleared();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    std::optional<RecordOption> m_selected;
    bool m_clearable = false;
    ElidedLabel* m_title = nullptr;
    ElidedLabel* m_subtitle = nullptr;
    IconButton* m_clear = nullptr;
    IconLabel* m_arrow = nullptr;
};

// Opens the picker sheet over the window: the title and "<shown> of <all>", a search field (focused), and the
// options that match the search, built as they scroll into view; the selected one marked. Completes with the
// option chosen, or none when the sheet is dismissed.
QCoro::Task<std::optional<RecordOption>> showRecordPicker(QWidget* context, QList<RecordOption> options,
                                                          std::optional<qint64> selectedId, QString title);

// "Active" or "Inactive" and the like: green on pale green when active, the error container's colours otherwise.
StatusPill* recordStatusChip(const QString& label, bool active);

// The name's first letter in a circle of the secondary container colour; "?" for a blank name.
LetterAvatar* recordAvatar(const QString& name, int size = 36);

}  // namespace zorvi

namespace zorvi {

class RecordOptionModel;

// The picker sheet itself (showRecordPicker opens one): three quarters of the window's height, with a drag
// handle. Enter in the search field, or a click or Enter on a row, chooses.
class RecordPickerSheet : public BottomSheet {
    Q_OBJECT
public:
    RecordPickerSheet(QWidget* parent, QList<RecordOption> options, std::optional<qint64> selectedId,
                      const QString& title);

    TextField* searchField() const { return m_search; }
    QListView* listView() const { return m_list; }
    QLabel* countLabel() const { return m_count; }
    QLabel* noMatchesLabel() const { return m_noMatches; }
    // The options shown for the search now, in order.
    QList<RecordOption> shownOptions() const;
    // The option chosen (set when the sheet is accepted).
    const std::optional<RecordOption>& chosen() const { return m_chosen; }
    // Closes the sheet with the shown option at row.
    void choose(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applySearch(const QString& text);

    RecordOptionModel* m_model = nullptr;
    TextField* m_search = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_noMatches = nullptr;
    std::optional<RecordOption> m_chosen;
};

}  // namespace zorvi
