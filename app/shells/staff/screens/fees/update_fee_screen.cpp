/*
 * Reads a student's fee record for the current term, lets its payment be edited and sends back
 * what differs, or deletes the record. load fills m_record, which decides through showRecord what
 * is on screen; save and remove work on that record and clear it on success. Each load takes a
 * number from m_read, by which a late reply is recognised. When a write fails but may have reached
 * the server, the record is read again under the error message, so that the next attempt starts
 * from the server's state.
 */
#include "shells/staff/screens/fees/update_fee_screen.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/format/text_format.h"
#include "core/platform/clock.h"
#include "core/platform/platform_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/linear_progress.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/status_pill.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "shells/staff/data/finance/fee_rules.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/fees/fee_pieces.h"
#include "shells/staff/screens/results/term_session_pages.h"
#include "shells/staff/widgets/staff_button.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

UpdateFeeScreen::UpdateFeeScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"UpdateFeeScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new TermSessionPages(container);
    outer->addWidget(m_pages);
    QScrollArea* scroll = pageScrollArea();
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(staffPagePadding());
    column->setSpacing(16);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(20);
    m_grid->setVerticalSpacing(16);
    column->addLayout(m_grid);
    m_selection = buildSelection();
    m_payment = new FeePaymentFields(m_container, QString());
    m_error = new Banner(Banner::Kind::Error, QString());
    m_error->setObjectName(u"updateError"_s);
    m_error->hide();
    column->addWidget(m_error);
    m_actions = new QWidget;
    auto* actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->addStretch(1);
    m_delete = new Button(u"delete"_s, u"Delete record"_s, Button::Variant::OutlinedDanger);
    m_delete->setObjectName(u"deleteRecordButton"_s);
    connect(m_delete, &QPushButton::clicked, this, [this] { remove(); });
    actions->addWidget(m_delete);
    m_save = new StaffButton(u"Save changes"_s, u"save"_s);
    m_save->setObjectName(u"saveChangesButton"_s);
    m_save->setMaximumWidth(260);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    actions->addWidget(m_save);
    column->addWidget(m_actions);
    column->addStretch(1);
    scroll->setWidget(form);
    m_pages->setContent(scroll);

    auto* f5 = new QShortcut(QKeySequence::Refresh, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] { refresh(); });
    // The callback runs updateControls, which touches the picker, the payment fields and the
    // buttons, so they all have to exist before this.
    m_termSession = m_container.listen(
        currentTermSessionProvider,
        [this](const AsyncValue<TermSession>& next) {
            m_period = showFeeTermSession(m_pages, next);
            updateControls();
        },
        true);
    // Sets the first state, without a record: cards, payment fields and actions are hidden, and
    // placeColumns puts the two blocks into the grid for the first time.
    showRecord();
}

UpdateFeeScreen::~UpdateFeeScreen() = default;

QWidget* UpdateFeeScreen::buildSelection() {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_picker = new FeeStudentPicker(m_container);
    // Raising m_read makes a read still under way stale. Its reply then returns before it lowers
    // m_loading, which is why that is done here.
    connect(m_picker, &FeeStudentPicker::classChosen, this, [this] {
        ++m_read;
        m_loading = false;
        m_record.reset();
        showRecord();
    });
    // The previous student's record is dropped before load, which can return at once without
    // clearing it.
    connect(m_picker, &FeeStudentPicker::studentChosen, this, [this] {
        m_record.reset();
        load();
    });
    column->addWidget(m_picker);
    m_loadingBar = new LinearProgress;
    column->addWidget(m_loadingBar);
    // Shown when there is neither a record nor a read under way, so it also serves to try again
    // after a failed read and to open the record once more after a save.
    m_load = new Button(u"download"_s, u"Load current fee record"_s, Button::Variant::Tonal);
    m_load->setObjectName(u"loadRecordButton"_s);
    connect(m_load, &QPushButton::clicked, this, [this] { load(); });
    column->addWidget(m_load, 0, Qt::AlignLeft);
    m_cards = buildCards();
    column->addWidget(m_cards);
    column->addStretch(1);
    return block;
}

QWidget* UpdateFeeScreen::buildCards() {
    auto* card = new Card;
    card->setObjectName(u"currentRecordCards"_s);
    card->setPadding(14);
    card->contentLayout()->addWidget(Theme::label(u"Current Fee Record"_s, TextStyle::TitleSmall));
    m_figureGrid = new QGridLayout;
    m_figureGrid->setHorizontalSpacing(12);
    m_figureGrid->setVerticalSpacing(10);
    // showRecord fills these boxes by index, so its amounts have to keep this order and its loop
    // this count.
    for (const QString& label : {u"Term Total"_s, u"Old Balance"_s, u"Amount Paid"_s, u"New Balance"_s}) {
        auto* box = new QWidget;
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(2);
        boxColumn->addWidget(Theme::label(label.toUpper(), TextStyle::LabelSmall, Theme::colors().onSurfaceVariant));
        QLabel* value = Theme::label(QString(), TextStyle::TitleMedium);
        boxColumn->addWidget(value);
        m_figureBoxes.append(box);
        m_figures.append(value);
    }
    card->contentLayout()->addLayout(m_figureGrid);
    m_status = new StatusPill(QString());
    m_status->setObjectName(u"recordStatus"_s);
    card->contentLayout()->addWidget(m_status, 0, Qt::AlignLeft);
    placeFigures();
    return card;
}

// Brings what is visible in line with m_record and m_loading, so it has to follow a change of
// either. During a repeated read both are set, and the form stays visible along with the loading
// bar.
void UpdateFeeScreen::showRecord() {
    m_cards->setVisible(m_record.has_value());
    m_payment->setVisible(m_record.has_value());
    m_actions->setVisible(m_record.has_value());
    m_loadingBar->setVisible(m_loading);
    m_load->setVisible(!m_loading && !m_record);
    if (m_record) {
        const double amounts[] = {m_record->termTotal, m_record->oldBalance, m_record->amountPaid,
                                  m_record->newBalance};
        for (int i = 0; i < 4; ++i) {
            m_figures[i]->setText(naira(amounts[i]));
        }
        m_status->setText(u"Status: "_s + m_record->status);
        const FeeStatusColors colors = feeStatusColors(m_record->status);
        m_status->setColors(colors.text, colors.chip);
    }
    // Two columns need a record as well as the width, so the grid is laid out again even though
    // the screen has not been resized.
    placeColumns();
    updateControls();
}

// A date or time that the record does not give becomes the current one, a missing purpose or
// method an empty text. The clock is read once, so that a date and time taken from it belong
// together even around midnight.
void UpdateFeeScreen::fillFrom(const FeeRecord& record) {
    const QDateTime now = m_container.read(clockProvider)->now();
    m_payment->amountField()->setText(fieldAmount(record.amountPaid));
    m_payment->purposeField()->setText(record.paymentPurpose.value_or(QString()));
    m_payment->setDate(feeRecordDate(record).value_or(now.date()));
    m_payment->setTime(feeClockTime(record.paymentTime).value_or(now.time()));
    m_payment->chooseMethod(record.paymentMethod.value_or(QString()));
}

void UpdateFeeScreen::updateControls() {
    const bool busy = isBusy();
    m_picker->setPickersEnabled(!busy && !m_loading);
    // m_loading is not tested here, because showRecord hides this button during a read.
    m_load->setEnabled(m_period && m_picker->selectedStudent() && !busy);
    // A record read again stays on screen meanwhile: nothing of it is sent before the server's is in.
    m_payment->setControlsEnabled(!busy && !m_loading);
    m_delete->setEnabled(!busy && !m_loading);
    m_delete->setBusy(m_deleting);
    m_save->setEnabled(!busy && !m_loading);
    m_save->setBusy(m_saving);
}

void UpdateFeeScreen::setError(const QString& text) {
    showFeeFormError(m_error, text);
}

// notice is a message to keep in the banner; keepTyped leaves the payment fields as they are
// instead of filling them from the record read.
QCoro::Task<> UpdateFeeScreen::load(QString notice, bool keepTyped) {
    const std::optional<ClassStudent> student = m_picker->selectedStudent();
    if (!student || !m_period || isBusy()) {
        co_return;
    }
    // For example, read 4 is waiting when another class is chosen and m_read goes to 5: the reply
    // finds 4 != 5 and is dropped.
    const quint64 read = ++m_read;
    m_loading = true;
    // Read again after a write that may have been made, the form keeps its place (and the focus) on screen.
    const bool reread = !notice.isEmpty() && m_record.has_value();
    // On a first read the old record goes at once, so that it is not shown while another is
    // awaited.
    if (!reread) {
        m_record.reset();
    }
    setError(notice);
    showRecord();
    // The screen can be destroyed during the wait, and m_read with it, so self has to be tested
    // before members are read.
    QPointer<UpdateFeeScreen> self(this);
    const std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    QCoro::Task<ApiResult<QList<FeeRecord>>> asking =
        repository->listStudentFees(student->id, m_period->term, m_period->session);
    // Stays empty when the request throws, which tells that case from a reply holding an error.
    // The exception is kept as text, so that both are handled in one place below.
    std::optional<ApiResult<QList<FeeRecord>>> result;
    QString thrown;
    try {
        result = co_await asking;
    } catch (const std::exception& e) {
        thrown = QString::fromUtf8(e.what());
    }
    // A reply for a student no longer chosen (or a load started again) is dropped.
    if (!self || read != m_read) {
        co_return;
    }
    m_loading = false;
    const QString failure = !result ? thrown : result->errorIf() ? result->errorIf()->message() : QString();
    // A notice (a write that may have been made) stays what the banner says, whatever the read found. A failed read
    // leaves a record read again as it was shown, with what was typed.
    if (!result || result->errorIf()) {
        // The first text that is not empty is shown: notice, failure, then the fixed wording.
        // After a first read m_record is already empty here, so showRecord offers the load button
        // again.
        setError(!notice.isEmpty() ? notice : failure.isEmpty() ? u"Could not load student fees."_s : failure);
    } else if (result->data().isEmpty()) {
        // An empty list is an answer, not a failure: after a repeated read it takes the form off
        // the screen.
        m_record.reset();
        setError(notice.isEmpty() ? QString(kNoRecord) : notice);
    } else {
        // With several records the last in the list is the one edited; the branch above has ruled
        // out an empty list.
        m_record = result->data().constLast();
        if (!keepTyped) {
            fillFrom(*m_record);
        }
    }
    showRecord();
}

// The banner's text becomes the notice, so the failed write's message has to be in m_error
// already: with an empty text, load would count as a first read and drop the record. isBusy() has
// to be false again too, or load returns at once.
QCoro::Task<> UpdateFeeScreen::reloadUnderWarning(bool keepTyped) {
    // The record shown may no longer be the server's: read it again, so that a second press sends what is still
    // needed (an update already made then has "No changes detected.", a deleted record is gone).
    auto reading = load(m_error->text(), keepTyped);
    co_await reading;
}

QCoro::Task<> UpdateFeeScreen::save() {
    if (!m_record || isBusy()) {
        co_return;
    }
    const Json changes = feeChanges(*m_record, {m_payment->amountField()->text(), m_payment->date(), m_payment->time(),
                                                m_payment->method(), m_payment->purposeField()->text()});
    if (changes.empty()) {
        setError(u"No changes detected."_s);
        co_return;
    }
    QPointer<UpdateFeeScreen> self(this);
    // Set by the last callback given to sendFeeWrite. It lives as long as this coroutine, which
    // waits for the send, so the reference captured below stays valid meanwhile.
    bool mayHaveChanged = false;
    const std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    auto sending = sendFeeWrite(
        this, &m_saving, m_error, [this] { updateControls(); }, repository->updateFee(m_record->id, changes),
        u"Could not update the fee record."_s,
        [this, &mayHaveChanged] {
            mayHaveChanged = true;
            m_container.invalidate(feeRecordsProvider);
        });
    if (!co_await sending) {
        // What was typed is kept. Say 5000 was on record, 8000 was typed and the update was made
        // although the write failed: the new read gives 8000, the field still says 8000, and a
        // second press finds no difference in the amount.
        if (self && mayHaveChanged) {
            auto reloading = reloadUnderWarning(true);
            co_await reloading;
        }
        co_return;
    }
    if (SnackBarHost* host = SnackBarHost::of(this)) {
        host->showMessage(u"Fee record updated."_s, std::chrono::seconds(4));
    }
    // The record is let go rather than patched from the fields, so that the next edit starts from
    // a fresh read.
    m_record.reset();
    showRecord();
}

QCoro::Task<> UpdateFeeScreen::remove() {
    if (!m_record || isBusy()) {
        co_return;
    }
    QPointer<UpdateFeeScreen> self(this);
    // A copy, because m_record can be replaced or cleared while the dialog is open; the question
    // and the request then speak of the same record.
    const FeeRecord record = *m_record;
    auto asking =
        AlertDialog::confirm(this, u"Delete this fee record?"_s, feeDeleteQuestion(record), u"Delete"_s, true);
    const bool confirmed = co_await asking;
    // Everything is tested again after the dialog: the screen may be gone, the record cleared or
    // another one loaded, or a write begun. self comes before the tests that read members.
    if (!self || !confirmed || !m_record || m_record->id != record.id || isBusy()) {
        co_return;
    }
    bool mayHaveChanged = false;
    const std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    auto deleting = sendFeeWrite(
        this, &m_deleting, m_error, [this] { updateControls(); }, repository->deleteFee(record.id),
        u"Could not delete the fee record."_s,
        [this, &mayHaveChanged] {
            mayHaveChanged = true;
            m_container.invalidate(feeRecordsProvider);
        });
    if (!co_await deleting) {
        // Unlike after a failed save, the fields are filled from the record if it is still there,
        // since nothing typed was part of the delete.
        if (self && mayHaveChanged) {
            auto reloading = reloadUnderWarning(false);
            co_await reloading;
        }
        co_return;
    }
    if (SnackBarHost* host = SnackBarHost::of(this)) {
        host->showMessage(u"Fee record deleted."_s, std::chrono::seconds(4));
    }
    m_record.reset();
    showRecord();
}

// Only the picker is asked to read again; this does not itself read the record on screen.
QCoro::Task<> UpdateFeeScreen::refresh() {
    auto reloading = m_picker->reloadClasses(true);
    co_await reloading;
}

// In two columns the payment goes to row 0, column 1, otherwise to row 1, column 0. A grid column
// keeps its stretch when its widgets leave, so column 1 is set back to 0 or it would go on taking
// half the width.
void UpdateFeeScreen::placeColumns() {
    const bool two = m_twoColumns && m_record.has_value();
    m_grid->removeWidget(m_selection);
    m_grid->removeWidget(m_payment);
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, two ? 1 : 0);
    m_grid->addWidget(m_selection, 0, 0);
    m_grid->addWidget(m_payment, two ? 0 : 1, two ? 1 : 0);
}

// In one row, box 3 goes to row 0, column 3; in pairs it goes to row 1, column 1 (3 / 2 and 3 %
// 2).
void UpdateFeeScreen::placeFigures() {
    for (QWidget* box : std::as_const(m_figureBoxes)) {
        m_figureGrid->removeWidget(box);
    }
    for (int i = 0; i < m_figureBoxes.size(); ++i) {
        m_figureGrid->addWidget(m_figureBoxes[i], m_figuresInRow ? 0 : i / 2, m_figuresInRow ? i : i % 2);
    }
}

void UpdateFeeScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool two = width() >= kTwoColumnWidth;
    if (two != m_twoColumns) {
        m_twoColumns = two;
        placeColumns();
    }
    // Measured on the card and not on the screen, because in two columns the card has only part of
    // the width.
    const bool row = m_cards->width() >= kFigureRowWidth;
    if (row != m_figuresInRow) {
        m_figuresInRow = row;
        placeFigures();
    }
}

}  // namespace zorvi
