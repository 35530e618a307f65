/*
 * Carries the common behaviour of the academic sections: a frame with a form, a list and its
 * loading and error states, and the cycle of sending a change, reporting it and reading the list
 * again. buildFrame must run first, since the other steps use the widgets it creates. load fetches
 * the rows and the active staff together, stores both and then renders. After each wait the
 * coroutines check that the section still exists before they touch its members.
 */
#include "shells/staff/screens/academic/academic_section.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/platform/clock.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/circular_progress.h"
#include "core/ui/drop_down.h"
#include "core/ui/list_tile.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/theme.h"
#include "core/ui/write_warning.h"
#include "shells/staff/widgets/focus_across_rebuild.h"
#include "shells/staff/widgets/inline_retry.h"

namespace zorvi {

using namespace Qt::StringLiterals;

AcademicSection::AcademicSection(std::shared_ptr<const AcademicApi> api, std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent), m_api(std::move(api)), m_clock(std::move(clock)) {}

// The heading is returned without a parent, so the caller owns it until it is put into a layout.
// An empty second text leaves out the second label altogether.
QWidget* AcademicSection::subHeading(const QString& title, const QString& second) {
    auto* heading = new QWidget;
    auto* layout = new QVBoxLayout(heading);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(2);
    auto* titleLabel = Theme::label(title, TextStyle::TitleSmall);
    titleLabel->setObjectName(u"subHeading"_s);
    titleLabel->setWordWrap(true);
    layout->addWidget(titleLabel);
    if (!second.isEmpty()) {
        auto* secondLabel = Theme::label(second, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
        secondLabel->setWordWrap(true);
        layout->addWidget(secondLabel);
    }
    return heading;
}

// Call this once per section. All parts are created here in their order from top to bottom, and
// renderFrame later only shows or hides them.
void AcademicSection::buildFrame(const QString& failureTitle, const QString& listHeading, bool topWithListOnly) {
    m_topWithListOnly = topWithListOnly;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_top = new QWidget;
    m_topLayout = new QVBoxLayout(m_top);
    m_topLayout->setContentsMargins(0, 0, 0, 0);
    m_topLayout->setSpacing(12);
    layout->addWidget(m_top);
    // Beside the list whatever its state: a failed reread shows its pane under it.
    m_warning = new WriteWarning;
    m_warning->setObjectName(u"writeWarning"_s);
    layout->addWidget(m_warning);
    m_listHeading = subHeading(listHeading);
    layout->addWidget(m_listHeading);

    m_progress = new CircularProgress;
    layout->addWidget(m_progress, 0, Qt::AlignHCenter);

    m_errorPane = new QWidget;
    m_errorPane->setObjectName(u"loadErrorPane"_s);
    auto* errorLayout = new QVBoxLayout(m_errorPane);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    auto* title = Theme::label(failureTitle, TextStyle::BodyMedium, Theme::colors().error);
    title->setWordWrap(true);
    errorLayout->addWidget(title);
    m_errorText = Theme::label({}, TextStyle::BodySmall, Theme::colors().error);
    m_errorText->setObjectName(u"loadErrorText"_s);
    m_errorText->setWordWrap(true);
    errorLayout->addWidget(m_errorText);
    m_retry = new Button(u"Retry"_s, Button::Variant::Outlined);
    m_retry->setObjectName(u"retryButton"_s);
    // The task that load returns is not kept: a QCoro task starts at once and runs on without its
    // handle.
    connect(m_retry, &QPushButton::clicked, this, [this] { load(); });
    errorLayout->addWidget(m_retry, 0, Qt::AlignLeft);
    layout->addWidget(m_errorPane);

    m_rowsHolder = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rowsHolder);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(8);
    m_emptyRows = Theme::label({}, TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    m_emptyRows->setObjectName(u"emptyRows"_s);
    m_emptyRows->setWordWrap(true);
    m_rowsLayout->addWidget(m_emptyRows);
    layout->addWidget(m_rowsHolder);
}

void AcademicSection::renderFrame() {
    const bool failed = !m_loading && m_loadError.has_value();
    // Loading, failed and listed exclude one another, so exactly one of the progress ring, the
    // error pane and the rows is visible.
    const bool listed = !m_loading && !failed;
    // A list loading again keeps the form above it: the control that was pressed (or the field typed in) keeps the
    // focus rather than giving it to whatever follows the section.
    const bool formShown = listed || !m_topWithListOnly || (m_loading && m_listShown);
    // Remembers through a reload that the list had been shown. On the first load it is false and a
    // form tied to the list stays hidden; after a success it is true and survives the next load; a
    // failure resets it, so the form is also hidden during the retry.
    m_listShown = listed || (m_loading && m_listShown);
    m_progress->setVisible(m_loading);
    m_errorPane->setVisible(failed);
    m_errorText->setText(m_loadError ? shownFailureText(*m_loadError) : QString());
    m_rowsHolder->setVisible(listed);
    m_top->setVisible(formShown);
    m_listHeading->setVisible(formShown);
    // The retry line exists only in sections that have called makeStaffRetry.
    if (m_staffRetry) {
        m_staffRetry->setVisible(m_staffFailed);
    }
}

void AcademicSection::setRowCards(QList<Card*> cards, const QString& emptyText) {
    // The old cards are deleted at once and not later, so no pointer to them or to their buttons
    // may be used afterwards. The cards passed in must be new ones, and from here on they belong
    // to this section.
    qDeleteAll(m_rowCards);
    m_rowCards = std::move(cards);
    for (Card* card : m_rowCards) {
        m_rowsLayout->addWidget(card);
    }
    m_emptyRows->setText(emptyText);
    m_emptyRows->setVisible(m_rowCards.isEmpty());
}

// Must be called before renderAssignButton, which uses the stored pointer. The button comes back
// without a parent, for the caller to place.
Button* AcademicSection::makeAssignButton() {
    m_assign = new Button(u"add"_s, u"Assign"_s, Button::Variant::Filled);
    m_assign->setObjectName(u"assignButton"_s);
    return m_assign;
}

InlineRetry* AcademicSection::makeStaffRetry(const QString& message) {
    m_staffRetry = new InlineRetry(message);
    m_staffRetry->setObjectName(u"staffRetry"_s);
    m_staffRetry->setVisible(false);
    // Retrying reads the rows again as well as the staff, since load always fetches both.
    connect(m_staffRetry, &InlineRetry::retryRequested, this, [this] { load(); });
    return m_staffRetry;
}

void AcademicSection::renderAssignButton(bool enabled) {
    m_assign->setBusy(m_assigning);
    m_assign->setText(m_assigning ? u"Assigning…"_s : u"Assign"_s);
    // Its choices come from the list: none is sent while the list loads again.
    m_assign->setEnabled(enabled && !m_assigning && !(m_loading && m_topWithListOnly));
}

void AcademicSection::fillStaffPicker(DropDown* picker, const QList<StaffOption>& options,
                                      const std::optional<StaffOption>& shown) {
    QStringList labels;
    int selected = -1;
    for (const StaffOption& option : options) {
        // The choice is matched by id, because two people may have the same label. With the ids 4,
        // 7 and 9 and 7 chosen, the index is 1; with no choice, or one that is no longer in the
        // list, it stays -1 and nothing is selected.
        if (shown && option.id == shown->id && selected < 0) {
            selected = int(labels.size());
        }
        labels.append(option.label());
    }
    // The items are replaced only when the labels differ, so an ordinary render leaves the
    // picker's list alone. The index is set every time.
    if (picker->items() != labels) {
        picker->setItems(labels);
    }
    picker->setCurrentIndex(selected);
}

std::optional<StaffOption> AcademicSection::staffById(qint64 id) const {
    for (const StaffOption& option : m_options) {
        if (option.id == id) {
            return option;
        }
    }
    return std::nullopt;
}

// Carries a choice over to the newly loaded options: the same id gives the fresh entry, and an id
// that has gone gives no choice. After a failed staff load the options are empty, so every choice
// is lost.
std::optional<StaffOption> AcademicSection::rebound(const std::optional<StaffOption>& chosen) const {
    return chosen ? staffById(chosen->id) : std::nullopt;
}

QCoro::Task<> AcademicSection::load() {
    QPointer<AcademicSection> self(this);
    // Each load takes the next number. If a retry starts load 2 while load 1 is waiting, load 1
    // finds 2 in the member when it resumes and leaves without touching the state, which load 2
    // will settle.
    const int serial = ++m_loadSerial;
    // The rows hide while the list loads and are made anew: a row's button that held the focus (Edit, Remove) has
    // its equivalent in the new rows take it back, or the next row's once its own row is gone.
    FocusAcrossRebuild rowsFocus(m_rowsHolder);
    m_loading = true;
    m_loadError.reset();
    render(false);
    rowsFocus.handedOn();
    // A copy of the shared pointer keeps the API object alive for the requests even if the section
    // is destroyed while they run.
    const std::shared_ptr<const AcademicApi> api = m_api;
    // Both requests are started before either is awaited, so they run side by side and the wait is
    // that of the slower one, not the sum.
    QCoro::Task<AcademicResult<AcademicRows>> list = guarded(m_clock, fetchRows(api));
    QCoro::Task<AcademicResult<QList<StaffOption>>> staff = guarded(m_clock, api->listActiveStaff());
    const AcademicResult<AcademicRows> rows = co_await list;
    const AcademicResult<QList<StaffOption>> options = co_await staff;
    // A newer load (a retry) decides what shows.
    if (!self || serial != m_loadSerial) {
        co_return;
    }
    m_loading = false;
    if (rows.isOk()) {
        m_rows = rows.data();
        sortRows(m_rows);
    } else {
        m_loadError = rows.failure();
        m_rows.clear();
    }
    // A staff failure is kept apart from a list failure: the rows are still shown, and only the
    // staff retry line appears.
    m_staffFailed = !options.isOk();
    if (options.isOk()) {
        m_options = options.data();
    } else {
        m_options.clear();
    }
    // Runs after the options have been replaced and before the render, so that the pickers are
    // drawn from choices that match the new list.
    rebindChoices(options.isOk());
    // True is passed only here, where the rows have just been replaced or cleared; the other
    // renders pass false because the rows are unchanged.
    render(true);
    rowsFocus.restoreSoon(m_rowsHolder);
}

void AcademicSection::report(const QString& text, bool error) {
    SnackBarHost* snacks = SnackBarHost::of(this);
    // Without a snack bar host around the section the text is dropped silently.
    if (!snacks) {
        return;
    }
    snacks->hideCurrent();
    error ? snacks->showError(text) : snacks->showMessage(text);
}

void AcademicSection::reportChange(const AcademicResult<QString>& result) {
    // An uncertain write goes to the warning beside the list, which stays until the next change
    // clears it, and not to a snack bar that would pass by.
    if (result.mayHaveBeenMade()) {
        m_warning->warn(result.errorText());
        return;
    }
    report(result.isOk() ? result.data() : shownFailureText(result), !result.isOk());
}

void AcademicSection::clearWriteWarning() {
    m_warning->clear();
}

void AcademicSection::refuse(const QString& text, QWidget* toMend) {
    report(text, true);
    focusToMend(toMend);
}

QCoro::Task<bool> AcademicSection::confirm(QString title, QString text, QString confirmLabel, bool destructive) {
    return AlertDialog::confirm(this, std::move(title), std::move(text), std::move(confirmLabel), destructive);
}

// The change is taken by value so that the function and what it captured live in this frame until
// its call has ended.
QCoro::Task<> AcademicSection::applyChange(Change change, bool reloadAnyway) {
    QPointer<AcademicSection> self(this);
    const std::shared_ptr<const AcademicApi> api = m_api;
    clearWriteWarning();
    QCoro::Task<AcademicResult<QString>> call = change(*api);
    const AcademicResult<QString> result = co_await call;
    if (!self) {
        co_return;
    }
    reportChange(result);
    // A plain refusal changed nothing, so the list is left as it is unless the caller asks for a
    // reload anyway, for example when the refusal suggests that the shown rows are out of date.
    if (result.mayHaveChanged() || reloadAnyway) {
        co_await load();
    }
}

QCoro::Task<> AcademicSection::applyAssignment(Change change, std::function<void()> clearChoices, bool reloadAnyway) {
    QPointer<AcademicSection> self(this);
    // Set before the render, so the button is busy and disabled before the request goes out and a
    // second press cannot send the assignment twice.
    m_assigning = true;
    render(false);
    const std::shared_ptr<const AcademicApi> api = m_api;
    clearWriteWarning();
    QCoro::Task<AcademicResult<QString>> call = change(*api);
    const AcademicResult<QString> result = co_await call;
    if (!self) {
        co_return;
    }
    m_assigning = false;
    // The choices are cleared only after a confirmed success. After a refusal or an uncertain
    // write they stay, so the person need not pick them again.
    if (result.isOk()) {
        clearChoices();
    }
    render(false);
    reportChange(result);
    if (result.mayHaveChanged() || reloadAnyway) {
        co_await load();
    }
}

QCoro::Task<> AcademicSection::removeAfterConfirming(QString title, QString text, Change change) {
    QPointer<AcademicSection> self(this);
    QCoro::Task<bool> asking = confirm(std::move(title), std::move(text), u"Remove"_s, true);
    const bool confirmed = co_await asking;
    // The section may have been destroyed while the dialog was open, so this is checked before
    // applyChange uses its members.
    if (!self || !confirmed) {
        co_return;
    }
    QCoro::Task<> applying = applyChange(std::move(change));
    co_await applying;
}

// The trailing widgets stand in a row in the order given, and an empty list creates no holder for
// them. The tile itself is not clickable, so a row acts only through those widgets.
Card* AcademicSection::rowCard(QWidget* badge, const QString& title, const QString& subtitle,
                               QList<QWidget*> trailing) {
    auto* card = new Card(Card::Style::Outlined);
    card->setPadding(0);
    auto* tile = new ListTile(title, subtitle);
    tile->setObjectName(u"rowTile"_s);
    tile->setClickable(false);
    tile->setLeadingWidget(badge);
    if (!trailing.isEmpty()) {
        auto* actions = new QWidget;
        auto* row = new QHBoxLayout(actions);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (QWidget* widget : trailing) {
            row->addWidget(widget);
        }
        tile->setTrailingWidget(actions);
    }
    card->contentLayout()->addWidget(tile);
    return card;
}

}  // namespace zorvi
