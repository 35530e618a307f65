/*
 * Builds and drives the form pieces of the record tabs: fields that check their own text, a
 * searchable picker sheet, and the steps that send an action and report its end. A field registers
 * with a RecordForm, which runs its validator as it changes and again for the whole form on
 * validate(). The picker field only emits signals and shows what setSelected() gives it; the
 * choice comes from showRecordPicker(), whose sheet filters a model and hands back one option. The
 * coroutines hold their pages through QPointer and test them after each wait, since a page can be
 * destroyed meanwhile.
 */
#include "shells/staff/screens/records/record_fields.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "core/platform/clock.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/date_picker_dialog.h"
#include "core/ui/drop_down.h"
#include "core/ui/elided_label.h"
#include "core/ui/icon_button.h"
#include "core/ui/icon_label.h"
#include "core/ui/letter_avatar.h"
#include "core/ui/palette_colors.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/status_pill.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "core/ui/write_warning.h"

namespace zorvi {

using namespace Qt::StringLiterals;

// A null context, or one without a snack bar host, drops the message silently, so a caller needs
// no check of its own but also gets no sign that nothing was shown.
void showRecordToast(QWidget* context, const QString& message, bool error) {
    SnackBarHost* host = context ? SnackBarHost::of(context) : nullptr;
    if (!host) {
        return;
    }
    host->hideCurrent();
    if (error) {
        host->showError(message);
    } else {
        host->showMessage(message);
    }
}

// The warning is made without a parent: the caller has to put it in a layout or give it a parent,
// which then owns it.
WriteWarning* recordWriteWarning(const QString& objectName) {
    auto* warning = new WriteWarning;
    warning->setObjectName(objectName);
    return warning;
}

// The parameters are taken by value because they must live in the coroutine's frame across the
// wait; references to a caller's locals could dangle by the time the reply arrives.
QCoro::Task<RecordActionEnd> endRecordAction(QPointer<QWidget> page, QPointer<WriteWarning> warning,
                                             QCoro::Task<TextResult<QString>> sending) {
    // Cleared before the wait, so an earlier attempt's warning is not on screen while this one is
    // pending. The warning has its own null test because it can be gone, or never given, while the
    // page is there.
    if (warning) {
        warning->clear();
    }
    const TextResult<QString> result = co_await sending;
    // With the page gone there is nowhere to show the outcome. Both flags of the returned value
    // are then false, so the caller neither clears its form nor reloads, even if the action
    // succeeded.
    if (!page) {
        co_return RecordActionEnd{};
    }
    // An uncertain outcome goes to the lasting warning rather than a passing toast. Without a
    // warning widget it falls through to the toast, so the person still hears of it.
    if (result.mayHaveBeenMade() && warning) {
        warning->warn(result.errorText());
    } else {
        showRecordToast(page, result.isOk() ? result.data() : shownFailureText(result), !result.isOk());
    }
    co_return RecordActionEnd{result.isOk(), result.mayHaveChanged()};
}

// Takes a function that starts the request, not a running task: a QCoro task begins as soon as it
// is created, so passing one would send the reset before the question was answered. Calling send()
// after the confirmation keeps the two in order.
QCoro::Task<> resetRecordPassword(QPointer<QWidget> page, QPointer<WriteWarning> warning, QString name, QString kind,
                                  std::function<QCoro::Task<TextResult<QString>>()> send) {
    QCoro::Task<bool> asking = AlertDialog::confirm(
        page, u"Reset password for "_s + name + u"?"_s,
        u"Their password will be replaced with the school's default "_s + kind +
            u" password. They will be forced to change it at their next login. You will not see the value."_s,
        u"Reset password"_s, true);
    const bool confirmed = co_await asking;
    // The page is tested along with the answer, since it may have been destroyed while the dialog
    // was open; in either case send() is never called and nothing is reset.
    if (!page || !confirmed) {
        co_return;
    }
    QCoro::Task<RecordActionEnd> resetting = endRecordAction(page, warning, send());
    co_await resetting;
}

// ---- Form ------------------------------------------------------------------------------------------------------

void RecordForm::add(TextField* field, RecordValidator validator) {
    // The entry keeps a plain pointer to the field, also inside its text function, so the field
    // must still exist whenever the form validates or resets.
    m_entries.append({field, [field] { return field->text(); }, std::move(validator)});
    // The handler captures the position, not a reference to the entry: a later add() can make the
    // list reallocate, which would leave a reference dangling. Positions stay right because
    // entries are only ever appended.
    const qsizetype index = m_entries.size() - 1;
    connect(field, &TextField::textChanged, this, [this, index] {
        Entry& entry = m_entries[index];
        entry.touched = true;
        check(entry);
    });
}

// Works as for a text field, except that the check runs on the drop-down's activated signal and
// reads its current text.
void RecordForm::add(DropDown* field, RecordValidator validator) {
    m_entries.append({field, [field] { return field->currentText(); }, std::move(validator)});
    const qsizetype index = m_entries.size() - 1;
    connect(field, &DropDown::activated, this, [this, index] {
        Entry& entry = m_entries[index];
        entry.touched = true;
        check(entry);
    });
}

// A validator that returns no message yields a null string here, which also takes down the message
// of an earlier failure. An entry without a validator is left as it is.
void RecordForm::check(Entry& entry) {
    if (!entry.validator) {
        return;
    }
    entry.field->setErrorText(entry.validator(entry.text()).value_or(QString()));
}

// Does not stop at the first failure: check() runs before the result is combined, so with three
// fields of which the last two fail, both show their messages. The fields are collected in the
// order they were added, and that order decides which one counts as first in error, so add them
// from top to bottom.
bool RecordForm::validate() {
    bool valid = true;
    QList<FieldFrame*> fields;
    for (Entry& entry : m_entries) {
        entry.touched = true;
        check(entry);
        valid = valid && !entry.field->hasError();
        fields.append(entry.field);
    }
    if (!valid) {
        revealFirstError(fields);
    }
    return valid;
}

// Leaves the texts alone and removes just the marks and messages. Empty the fields first and call
// this afterwards: a change that emits a field's signal runs its check again and could put back a
// message such as one for a required field.
void RecordForm::reset() {
    for (Entry& entry : m_entries) {
        entry.touched = false;
        entry.field->setErrorText(QString());
    }
}

// ---- Text, date and drop-down fields ------------------------------------------------------------------------------

TextField* recordTextField(const QString& label, RecordForm* form, RecordValidator validator, bool enabled,
                           const QString& helper, RecordKeyboard keyboard) {
    auto* field = new TextField(label);
    field->setEnabled(enabled);
    if (!helper.isEmpty()) {
        field->setHelperText(helper);
    }
    // The hints steer an input method such as an on-screen keyboard; a hardware keyboard can still
    // type other characters, so the validator remains what decides whether the text is accepted.
    switch (keyboard) {
        case RecordKeyboard::Text:
            break;
        case RecordKeyboard::Phone:
            field->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
            break;
        case RecordKeyboard::Email:
            field->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
            break;
    }
    // Both are needed: a validator given without a form is never run, and a field given without a
    // validator is not known to the form, so validate() and reset() pass it by.
    if (form && validator) {
        form->add(field, std::move(validator));
    }
    return field;
}

RecordDateField::RecordDateField(const QString& label, std::shared_ptr<Clock> clock, RecordForm* form, QWidget* parent)
    : QWidget(parent), m_clock(std::move(clock)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_field = new TextField(label);
    m_field->setClickToOpen(true);
    m_clear = m_field->addTrailingAction(u"close"_s, u"Clear"_s);
    m_field->addTrailingIcon(u"calendar_today"_s);
    column->addWidget(m_field);
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_field->setText(QString()); });
    connect(m_field, &TextField::textChanged, this, [this] { updateClear(); });
    connect(m_field, &TextField::clicked, this, [this] { pick(); });
    // The inner text field is what gets registered, so a date error appears under it and its text
    // is what validateDate receives, whether it was picked, cleared or set by setText().
    if (form) {
        form->add(m_field, &validateDate);
    }
    // Sets the button's first state directly, as no text change has been signalled yet.
    updateClear();
}

QString RecordDateField::text() const {
    return m_field->text();
}

void RecordDateField::setText(const QString& text) {
    m_field->setText(text);
}

void RecordDateField::updateClear() {
    m_clear->setVisible(!m_field->text().isEmpty());
}

// With today at 2024-05-10, "2024-03-01" opens on that day, while "2024-05-12" (later than today),
// "2024-02-30" (no such day) and an empty text all open on 2024-05-10.
QDate RecordDateField::pickerStart(const QString& text, const QDate& today) {
    const QDate date = QDate::fromString(text.trimmed(), u"yyyy-MM-dd"_s);
    return date.isValid() && date <= today ? date : today;
}

QCoro::Task<> RecordDateField::pick() {
    // A second click or key press while the dialog is open ends here, so one field cannot open two
    // pickers.
    if (m_picking) {
        co_return;
    }
    m_picking = true;
    QPointer<RecordDateField> self(this);
    // Read once, so the start date and the upper limit agree even if midnight passes between the
    // two uses.
    const QDate today = m_clock->now().date();
    QCoro::Task<std::optional<QDate>> picking =
        DatePickerDialog::pick(window(), pickerStart(text(), today), QDate(1940, 1, 1), today);
    const std::optional<QDate> picked = co_await picking;
    // The field may have been destroyed while the dialog was open, so no member may be touched
    // before this test.
    if (!self) {
        co_return;
    }
    m_picking = false;
    // A dismissed dialog gives no date and leaves the text as it was.
    if (picked) {
        m_field->setText(picked->toString(u"yyyy-MM-dd"_s));
    }
}

DropDown* recordDropDown(const QStringList& items, const QString& label, const QString& value, bool enabled,
                         RecordForm* form, RecordValidator validator) {
    auto* dropDown = new DropDown(label, items);
    // The value is set before the field joins the form, so selecting it cannot set off the
    // validator and show an error on a form nobody has touched.
    dropDown->setCurrentText(value);
    dropDown->setEnabled(enabled);
    if (form && validator) {
        form->add(dropDown, std::move(validator));
    }
    return dropDown;
}

// ---- Tap-to-choose field ------------------------------------------------------------------------------------------

RecordPickerField::RecordPickerField(const QString& label, bool clearable, QWidget* parent)
    : FieldFrame(label, parent), m_clearable(clearable) {
    // A plain widget stands in for the text editor. It needs a strong focus policy to be reached
    // with Tab and to receive key presses, and the event filter below turns its events into
    // tapped().
    auto* editor = new QWidget;
    editor->setObjectName(u"pickerFieldText"_s);
    editor->setFocusPolicy(Qt::StrongFocus);
    editor->setCursor(Qt::PointingHandCursor);
    auto* lines = new QVBoxLayout(editor);
    lines->setContentsMargins(0, 6, 0, 6);
    lines->setSpacing(0);
    m_title = new ElidedLabel;
    Theme::setTextStyle(m_title, TextStyle::BodyLarge);
    m_subtitle = new ElidedLabel;
    Theme::setTextStyle(m_subtitle, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    lines->addWidget(m_title);
    lines->addWidget(m_subtitle);
    setEditor(editor);
    editor->installEventFilter(this);
    m_clear = addTrailingAction(u"close"_s, u"Clear"_s);
    m_arrow = addTrailingIcon(u"arrow_drop_down"_s);
    // Only announces the wish: the selection stays until the owner answers cleared() with
    // setSelected(std::nullopt).
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        if (isEnabled()) {
            Q_EMIT cleared();
        }
    });
    // Must come after the labels, the button and the arrow exist, because refresh() uses all of
    // them.
    refresh();
}

void RecordPickerField::setSelected(const std::optional<RecordOption>& option) {
    m_selected = option;
    refresh();
}

QString RecordPickerField::shownTitle() const {
    return m_title->text();
}

QString RecordPickerField::shownSubtitle() const {
    // isVisible() is false for every child of a window not yet shown, so the hidden flag set by
    // refresh() is what tells whether the subtitle belongs to the field.
    return m_subtitle->isVisible() || !m_subtitle->isHidden() ? m_subtitle->text() : QString();
}

void RecordPickerField::refresh() {
    m_title->setText(m_selected ? m_selected->title : u"Tap to choose"_s);
    m_title->setPalette({});
    Theme::setTextStyle(m_title, TextStyle::BodyLarge,
                        m_selected ? Theme::colors().onSurface : Theme::colors().onSurfaceVariant);
    const QString subtitle = m_selected ? m_selected->subtitle : QString();
    m_subtitle->setText(subtitle);
    m_subtitle->setHidden(subtitle.isEmpty());
    // The button and the arrow take turns at the end of the field. One that is not clearable keeps
    // the arrow even with an option chosen.
    const bool clear = m_selected && m_clearable;
    m_clear->setVisible(clear);
    m_arrow->setVisible(!clear);
    refreshLabel();
}

bool RecordPickerField::eventFilter(QObject* watched, QEvent* event) {
    // A disabled field skips this block, so its events go to the base class and tapped() is not
    // emitted.
    if (watched == editor() && isEnabled()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            Q_EMIT tapped();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                Q_EMIT tapped();
                return true;
            }
        }
    }
    return FieldFrame::eventFilter(watched, event);
}

// ---- Picker sheet -------------------------------------------------------------------------------------------------

// The options and, for the search, the rows of those shown; the view asks only for the rows it draws.
class RecordOptionModel : public QAbstractListModel {
public:
    static constexpr int kSubtitleRole = Qt::UserRole;
    static constexpr int kSelectedRole = Qt::UserRole + 1;

    // m_shown is empty until a search has run, so the first one is made here.
    RecordOptionModel(QList<RecordOption> options, std::optional<qint64> selectedId, QObject* parent)
        : QAbstractListModel(parent), m_options(std::move(options)), m_selectedId(selectedId) {
        setSearch({});
    }

    // Expects text already trimmed and in lower case, as applySearch() passes it. The rows keep
    // the order of the options. The reset makes the view forget its current row, so the caller has
    // to set one again.
    void setSearch(const QString& search) {
        beginResetModel();
        m_shown.clear();
        for (qsizetype i = 0; i < m_options.size(); ++i) {
            if (optionMatches(m_options[i], search)) {
                m_shown.append(i);
            }
        }
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_shown.size()); }
    int total() const { return int(m_options.size()); }
    // Maps a shown row to its option: if the search matches the first and third of three options,
    // m_shown is {0, 2} and row 1 is the third. The row is not checked here, so callers must keep
    // it below rowCount().
    const RecordOption& option(int row) const { return m_options[m_shown[row]]; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= m_shown.size()) {
            return {};
        }
        const RecordOption& shown = option(index.row());
        switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
                return shown.title;
            case kSubtitleRole:
                return shown.subtitle;
            case kSelectedRole:
                // Compared by id, so two options with the same title are told apart; without a
                // selected id no row is marked.
                return m_selectedId && *m_selectedId == shown.id;
            default:
                return {};
        }
    }

private:
    QList<RecordOption> m_options;
    QList<qsizetype> m_shown;
    std::optional<qint64> m_selectedId;
};

namespace {

// A row of the picker: the title and, when not empty, the subtitle; the selected option tinted.
class RecordOptionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kRowHeight = 56;

    // The same height with or without a subtitle. The list is set to uniform item sizes and
    // measures one row for all, so a height that varied by row would be laid out wrongly.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {200, kRowHeight}; }

    // The tint for the chosen option comes from the model's role, not from the view's own
    // selection, and it wins over the focus tint, which wins over the hover tint. The painter is
    // shared between rows, hence the save and restore around the changes.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const ColorScheme& colors = Theme::colors();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect box = option.rect.adjusted(8, 2, -8, -2);
        const bool selected = index.data(RecordOptionModel::kSelectedRole).toBool();
        QColor fill;
        if (selected) {
            fill = colors.secondaryContainer;
        } else if (option.state & QStyle::State_HasFocus) {
            fill = Theme::withAlpha(colors.onSurface, 0.10);
        } else if (option.state & QStyle::State_MouseOver) {
            fill = Theme::withAlpha(colors.onSurface, 0.06);
        }
        if (fill.isValid()) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            painter->drawRoundedRect(box, Theme::kCornerSmall, Theme::kCornerSmall);
        }
        const QRect text = box.adjusted(16, 0, -16, 0);
        const QString title = index.data(Qt::DisplayRole).toString();
        const QString subtitle = index.data(RecordOptionModel::kSubtitleRole).toString();
        const QFont titleFont = Theme::bodyLarge();
        const QFont subtitleFont = Theme::bodySmall();
        const QFontMetrics titleMetrics(titleFont);
        const QFontMetrics subtitleMetrics(subtitleFont);
        painter->setFont(titleFont);
        painter->setPen(selected ? colors.onSecondaryContainer : colors.onSurface);
        if (subtitle.isEmpty()) {
            painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                              titleMetrics.elidedText(title, Qt::ElideRight, text.width()));
        } else {
            // Centres the two lines as one block. A 56 high row leaves a box of 52; with a title
            // 24 high and a subtitle 16 high, the block starts (52 - 24 - 16) / 2 = 6 below the
            // top of the box.
            const int top = text.top() + (text.height() - titleMetrics.height() - subtitleMetrics.height()) / 2;
            painter->drawText(QRect(text.left(), top, text.width(), titleMetrics.height()), Qt::AlignLeft,
                              titleMetrics.elidedText(title, Qt::ElideRight, text.width()));
            painter->setFont(subtitleFont);
            painter->setPen(colors.onSurfaceVariant);
            painter->drawText(QRect(text.left(), top + titleMetrics.height(), text.width(), subtitleMetrics.height()),
                              Qt::AlignLeft, subtitleMetrics.elidedText(subtitle, Qt::ElideRight, text.width()));
        }
        painter->restore();
    }
};

}  // namespace

RecordPickerSheet::RecordPickerSheet(QWidget* parent, QList<RecordOption> options, std::optional<qint64> selectedId,
                                     const QString& title)
    : BottomSheet(parent) {
    setObjectName(u"recordPickerSheet"_s);
    setHeightFraction(0.75);
    setShowDragHandle(true);
    setDraggable(true);
    m_model = new RecordOptionModel(std::move(options), selectedId, this);

    QVBoxLayout* content = contentLayout();
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 16, 0);
    auto* heading = Theme::label(title, TextStyle::TitleMedium);
    heading->setObjectName(u"pickerTitle"_s);
    header->addWidget(heading, 1);
    m_count = Theme::label(QString(), TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    m_count->setObjectName(u"pickerCount"_s);
    m_count->setWordWrap(false);
    header->addWidget(m_count, 0, Qt::AlignRight | Qt::AlignVCenter);
    content->addLayout(header);

    m_search = new TextField(QString(), u"Search"_s);
    m_search->setObjectName(u"pickerSearch"_s);
    m_search->setLeadingIcon(u"search"_s);
    m_search->setHint(u"Search"_s);
    // Only narrows the list: a click beside the sheet still closes it.
    markAsSearch(m_search);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 0);
    searchRow->addWidget(m_search);
    content->addLayout(searchRow);

    auto* area = new QWidget;
    auto* stack = new QStackedLayout(area);
    m_list = new QListView;
    m_list->setObjectName(u"pickerList"_s);
    m_list->setModel(m_model);
    // A view does not take ownership of its delegate, so the list is made its parent to have it
    // deleted along with it.
    m_list->setItemDelegate(new RecordOptionDelegate(m_list));
    // Uniform rows: the view lays out and draws only the rows in sight, so long lists open at once.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(u"QListView { background: transparent; }"_s);
    m_noMatches = Theme::label(u"No matches."_s, TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    m_noMatches->setObjectName(u"pickerNoMatches"_s);
    m_noMatches->setAlignment(Qt::AlignCenter);
    stack->addWidget(m_list);
    stack->addWidget(m_noMatches);
    content->addWidget(area, 1);

    connect(m_list, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    connect(m_list, &QAbstractItemView::activated, this, [this](const QModelIndex& index) { choose(index.row()); });
    // The stack's pages follow the order they were added in: 0 is the list, 1 the "No matches."
    // label. The count of rows is read after applySearch() has refilled the model.
    connect(m_search, &TextField::textChanged, this, [this, stack](const QString& text) {
        applySearch(text);
        stack->setCurrentIndex(m_model->rowCount() == 0 ? 1 : 0);
    });
    // Enter takes the current row, which is the first after each search unless the arrow keys
    // moved it. With no match it does nothing and the sheet stays open.
    connect(m_search, &TextField::submitted, this, [this] {
        if (m_model->rowCount() > 0) {
            choose(std::max(0, m_list->currentIndex().row()));
        }
    });
    m_search->lineEdit()->installEventFilter(this);
    // No text change has been signalled yet, so the count, the current row and the visible page
    // are set here by hand.
    applySearch({});
    stack->setCurrentIndex(m_model->rowCount() == 0 ? 1 : 0);
    // The search takes the keyboard once the sheet is open.
    QMetaObject::invokeMethod(
        this, [this] { m_search->lineEdit()->setFocus(Qt::PopupFocusReason); }, Qt::QueuedConnection);
}

void RecordPickerSheet::applySearch(const QString& text) {
    // Typing " Ann " searches for "ann"; with two matches among three options the label then reads
    // "2 of 3".
    m_model->setSearch(text.trimmed().toLower());
    m_count->setText(QString::number(m_model->rowCount()) + u" of "_s + QString::number(m_model->total()));
    // The model's reset has dropped the current row, so the first is made current again, ready for
    // Enter.
    if (m_model->rowCount() > 0) {
        m_list->setCurrentIndex(m_model->index(0));
    }
}

QList<RecordOption> RecordPickerSheet::shownOptions() const {
    QList<RecordOption> shown;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        shown.append(m_model->option(row));
    }
    return shown;
}

void RecordPickerSheet::choose(int row) {
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    // Stored before accept(), because the handler that showRecordPicker() connects to accepted
    // reads it at that moment.
    m_chosen = m_model->option(row);
    accept();
}

bool RecordPickerSheet::eventFilter(QObject* watched, QEvent* event) {
    // Up and Down in the search field move through the rows, so the keyboard alone can choose.
    if (m_search && watched == m_search->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The test for rows also protects the clamp, whose upper limit would otherwise be -1,
        // below its lower one. With three rows, Down on row 2 gives 3 and is held at 2, and Up on
        // row 0 stays at 0. Handled keys are not passed on to the search field.
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && m_model->rowCount() > 0) {
            const int row =
                std::clamp(m_list->currentIndex().row() + (key == Qt::Key_Down ? 1 : -1), 0, m_model->rowCount() - 1);
            m_list->setCurrentIndex(m_model->index(row));
            return true;
        }
    }
    return BottomSheet::eventFilter(watched, event);
}

QCoro::Task<std::optional<RecordOption>> showRecordPicker(QWidget* context, QList<RecordOption> options,
                                                          std::optional<qint64> selectedId, QString title) {
    auto* sheet = new RecordPickerSheet(context, std::move(options), selectedId, title);
    // Read before showModal deletes the sheet: the choice is kept when it is accepted.
    auto chosen = std::make_shared<std::optional<RecordOption>>();
    // Connected before the sheet is shown, so the choice is copied in time. The shared pointer
    // keeps the copy alive in this coroutine after the sheet and its handler are gone.
    QObject::connect(sheet, &QDialog::accepted, sheet, [sheet, chosen] { *chosen = sheet->chosen(); });
    const int result = co_await showModal(sheet);
    co_return result == QDialog::Accepted ? *chosen : std::nullopt;
}

// ---- Decorations --------------------------------------------------------------------------------------------------

StatusPill* recordStatusChip(const QString& label, bool active) {
    // The inactive colours are taken from the theme as it is when the chip is made; the active
    // ones are fixed palette constants.
    const ColorScheme& colors = Theme::colors();
    auto* pill = active ? new StatusPill(label, PaletteColors::kSuccessStrong, PaletteColors::kSuccessFill)
                        : new StatusPill(label, colors.onErrorContainer, colors.errorContainer);
    pill->setObjectName(u"statusChip"_s);
    return pill;
}

LetterAvatar* recordAvatar(const QString& name, int size) {
    auto* avatar = new LetterAvatar(name, size);
    avatar->setObjectName(u"recordAvatar"_s);
    return avatar;
}

}  // namespace zorvi
