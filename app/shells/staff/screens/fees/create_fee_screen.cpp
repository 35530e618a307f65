/*
 * Takes in a payment for a student and sends it to the staff repository. Choosing a student makes
 * the balance controller look up what is owed for the current period, and its change signal
 * redraws the balance card and the buttons. Sending waits for that balance, because the payment's
 * status and term total are derived from it. The period, the sending flag and the controller's
 * state together decide whether a payment can go out, so a change to one of them has to be
 * followed by updateButtons(). After a payment both the balance and the cached fee records are
 * reloaded.
 */
#include "shells/staff/screens/fees/create_fee_screen.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/format/text_format.h"
#include "core/ui/banner.h"
#include "core/ui/card.h"
#include "core/ui/drop_down.h"
#include "core/ui/linear_progress.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/status_pill.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "shells/staff/data/finance/fee_balance_controller.h"
#include "shells/staff/data/finance/fee_rules.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/fees/fee_pieces.h"
#include "shells/staff/screens/results/term_session_pages.h"
#include "shells/staff/widgets/inline_retry.h"
#include "shells/staff/widgets/picker_slot.h"
#include "shells/staff/widgets/staff_button.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// One labelled figure of the balance card: the label in capitals over the value.
QWidget* balanceFigure(const QString& label, QLabel** value) {
    // The value label belongs to the box; the caller only receives a pointer to it, so that
    // showBalance() can fill in the amount later.
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(Theme::label(label.toUpper(), TextStyle::LabelSmall, Theme::colors().onSurfaceVariant));
    *value = Theme::label(QString(), TextStyle::TitleMedium);
    column->addWidget(*value);
    return box;
}

}  // namespace

CreateFeeScreen::CreateFeeScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"CreateFeeScreen"_s);
    // The controller has to exist before buildStudentBlock(), which connects the picker and the
    // retry row to it.
    m_balance = new FeeBalanceController(container, this);
    connect(m_balance, &FeeBalanceController::changed, this, &CreateFeeScreen::showBalance);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new TermSessionPages(container);
    outer->addWidget(m_pages);
    QScrollArea* scroll = pageScrollArea();
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(staffPagePadding());
    column->setSpacing(16);
    column->addWidget(feeTermBadge(&m_termText), 0, Qt::AlignLeft);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(20);
    m_grid->setVerticalSpacing(16);
    column->addLayout(m_grid);
    m_studentBlock = buildStudentBlock();
    m_payment = new FeePaymentFields(m_container, u"e.g. School Fees, PTA Levy, ICT Fee"_s);
    // The same widget under a second name: placeColumns() moves it as a plain block, while the
    // rest of the code reads the typed fields through m_payment.
    m_paymentBlock = m_payment;
    m_error = new Banner(Banner::Kind::Error, QString());
    m_error->setObjectName(u"paymentError"_s);
    m_error->hide();
    column->addWidget(m_error);
    m_record = new StaffButton(u"Record payment"_s, u"save"_s);
    m_record->setObjectName(u"recordPaymentButton"_s);
    m_record->setMaximumWidth(320);
    connect(m_record, &QPushButton::clicked, this, [this] { submit(); });
    column->addWidget(m_record, 0, Qt::AlignRight);
    QLabel* note = Theme::label(
        u"This sends a payment confirmation to the parent via the app. It cannot be cancelled once sent."_s,
        TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignRight);
    column->addWidget(note);
    column->addStretch(1);
    scroll->setWidget(form);
    m_pages->setContent(scroll);
    // The two blocks get their place in the grid only here, and the card and buttons their first
    // state right after. showBalance() also touches the payment fields and the record button, so
    // it cannot run before they are built.
    placeColumns();
    showBalance();

    auto* f5 = new QShortcut(QKeySequence::Refresh, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] { refresh(); });
    m_termSession = m_container.listen(
        currentTermSessionProvider,
        [this](const AsyncValue<TermSession>& next) {
            // The badge keeps its last text when there is no period, but the button does not stay
            // enabled: updateButtons() runs in both cases and needs a period.
            m_period = showFeeTermSession(m_pages, next);
            if (m_period) {
                m_termText->setText(feeTermText(*m_period));
            }
            updateButtons();
        },
        true);
}

CreateFeeScreen::~CreateFeeScreen() = default;

QWidget* CreateFeeScreen::buildStudentBlock() {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_picker = new FeeStudentPicker(m_container);
    // A new class makes the old student's balance meaningless, so the controller is cleared until
    // a student of the new class is chosen.
    connect(m_picker, &FeeStudentPicker::classChosen, this, [this] { m_balance->choose(std::nullopt, {}); });
    connect(m_picker, &FeeStudentPicker::studentChosen, this, [this] {
        // A balance is that of a student in one term and session, so without a period there is
        // nothing to look up.
        if (m_period) {
            m_balance->choose(m_picker->selectedStudent(), *m_period);
        }
    });
    column->addWidget(m_picker);

    auto* card = new Card;
    card->setObjectName(u"balanceCard"_s);
    card->setPadding(14);
    m_card = card;
    m_cardLoading = new LinearProgress;
    card->contentLayout()->addWidget(m_cardLoading);
    m_cardRetry = new InlineRetry(QString());
    connect(m_cardRetry, &InlineRetry::retryRequested, m_balance, &FeeBalanceController::reload);
    card->contentLayout()->addWidget(m_cardRetry);
    m_figures = new QWidget;
    auto* figures = new QVBoxLayout(m_figures);
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(10);
    auto* amounts = new QHBoxLayout;
    amounts->addWidget(balanceFigure(u"Term total"_s, &m_termTotal), 1);
    amounts->addWidget(balanceFigure(u"Balance"_s, &m_currentBalance), 1);
    m_termTotal->setObjectName(u"termTotalText"_s);
    m_currentBalance->setObjectName(u"currentBalanceText"_s);
    figures->addLayout(amounts);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(Theme::label(u"STATUS"_s, TextStyle::LabelSmall, Theme::colors().onSurfaceVariant));
    m_status = new StatusPill(QString(), StatusPill::Tone::Primary);
    m_status->setObjectName(u"balanceStatus"_s);
    statusRow->addWidget(m_status);
    statusRow->addStretch(1);
    figures->addLayout(statusRow);
    card->contentLayout()->addWidget(m_figures);
    column->addWidget(card);
    column->addStretch(1);
    return block;
}

void CreateFeeScreen::showBalance() {
    const FeeBalanceController::State& state = m_balance->state();
    // The card needs a student and something to say about them: a load in progress, an error or a
    // balance. Before a student is chosen it stays hidden.
    m_card->setVisible(state.student && (state.loading || state.error || state.balance));
    m_cardLoading->setVisible(state.loading);
    m_cardRetry->setVisible(state.error.has_value());
    if (state.error) {
        m_cardRetry->setMessage(*state.error);
    }
    // The figures disappear during a reload even though an earlier balance may still be held, so
    // an amount from before a payment is not read as the current one.
    m_figures->setVisible(state.balance.has_value() && !state.loading);
    if (state.balance) {
        m_termTotal->setText(naira(state.balance->termTotal));
        m_currentBalance->setText(naira(state.balance->currentBalance));
        // A student without a fee record still has a balance object; the pill then says so instead
        // of showing a status.
        m_status->setText(state.balance->hasRecord ? state.balance->status : u"No Record"_s);
    }
    updateButtons();
}

void CreateFeeScreen::updateButtons() {
    const FeeBalanceController::State& state = m_balance->state();
    // A payment's status comes from the balance: none is sent before it is in.
    const bool waiting = state.student && !state.settled();
    // With no student chosen the button stays available, since waiting is false then. This lets
    // submit() report the missing student and move the focus to the picker, where a disabled
    // button would explain nothing.
    m_record->setEnabled(m_period && !m_sending && !waiting);
    m_record->setBusy(m_sending);
    m_payment->setControlsEnabled(!m_sending);
}

void CreateFeeScreen::setError(const QString& text) {
    showFeeFormError(m_error, text);
}

// Finds the widget that should get the focus for a reported problem. If the problem names no field
// the record button is returned, so the caller has a widget in every case.
QWidget* CreateFeeScreen::fieldToMend(PaymentProblem::Field field) const {
    switch (field) {
        case PaymentProblem::Field::Student:
            // The class first while none is chosen: the student list is the chosen class's.
            return (m_picker->selectedClass() ? m_picker->studentSlot() : m_picker->classSlot())->dropDown();
        case PaymentProblem::Field::Amount:
            return m_payment->amountField();
        case PaymentProblem::Field::Method:
            return m_payment->methodSlot()->dropDown();
        case PaymentProblem::Field::Purpose:
            return m_payment->purposeField();
        case PaymentProblem::Field::None:
            break;
    }
    return m_record;
}

QCoro::Task<> CreateFeeScreen::submit() {
    // This refers to the controller's live state, not a copy. All reading from it is done before
    // the await below, because the reload after a payment changes it.
    const FeeBalanceController::State& state = m_balance->state();
    // The same conditions as for the button, checked again here because the method can be reached
    // without a click on it and the state may have moved on.
    if (!m_period || m_sending || (state.student && !state.settled())) {
        co_return;
    }
    const double amount = typedAmount(m_payment->amountField()->text());
    const QString purpose = m_payment->purposeField()->text().trimmed();
    // The first problem found is shown and focused, and nothing is sent. The code below reads
    // state.student without asking again, so a missing student has to be caught at this point.
    if (const PaymentProblem problem = paymentProblem(state.student.has_value(), amount, m_payment->method(), purpose);
        !problem.message.isEmpty()) {
        setError(problem.message);
        focusToMend(fieldToMend(problem.field));
        co_return;
    }
    // Without a fee record the term total and the amount owed both count as 0, and the status is
    // worked out from those.
    const bool billed = state.balance && state.balance->hasRecord;
    const double termTotal = billed ? state.balance->termTotal : 0;
    const double owed = billed ? state.balance->currentBalance : 0;
    // The status is computed from the balance as it was before this payment. The time field has no
    // seconds, so they are added as zeros: 14:05 is sent as 14:05:00.
    const FeeInput input{state.student->id,
                         m_period->term,
                         m_period->session,
                         termTotal,
                         amount,
                         m_payment->date().toString(u"yyyy-MM-dd"_s),
                         m_payment->time().toString(u"HH:mm"_s) + u":00"_s,
                         paymentStatus(owed, amount),
                         m_payment->method(),
                         purpose};
    const std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    // The helper gets the address of m_sending and a callback to updateButtons(), so the form can
    // be locked and released around the request. The last callback fetches the balance anew and
    // invalidates the fee records under whatever filter they were loaded, so that lists built on
    // them pick up the payment.
    auto sending = sendFeeWrite(
        this, &m_sending, m_error, [this] { updateButtons(); }, repository->createFee(input),
        u"Could not record the payment."_s,
        [this] {
            m_balance->reload();
            m_container.invalidate(feeRecordsProvider);
        });
    const std::optional<Json> reply = co_await sending;
    // Without a reply the method ends here, before it touches the screen or announces a success.
    if (!reply) {
        co_return;
    }
    if (SnackBarHost* host = SnackBarHost::of(this)) {
        host->showMessage(replyMessageLine(*reply, u"Payment recorded successfully."_s));
    }
    updateButtons();
}

QCoro::Task<> CreateFeeScreen::refresh() {
    // Only the classes of the picker are reloaded; the payment details already typed stay as they
    // are.
    auto reloading = m_picker->reloadClasses(true);
    co_await reloading;
}

void CreateFeeScreen::placeColumns() {
    // Both blocks leave the grid before they are added again, otherwise the layout would hold them
    // twice. On the first call they are not in it yet, and removing them does nothing.
    m_grid->removeWidget(m_studentBlock);
    m_grid->removeWidget(m_paymentBlock);
    m_grid->setColumnStretch(0, 0);
    // Clearing the stretch matters on the way from two columns to one: the second column would
    // otherwise keep claiming half of the width while empty.
    m_grid->setColumnStretch(1, 0);
    if (m_twoColumns) {
        m_grid->addWidget(m_studentBlock, 0, 0);
        m_grid->addWidget(m_paymentBlock, 0, 1);
        m_grid->setColumnStretch(0, 1);
        m_grid->setColumnStretch(1, 1);
    } else {
        m_grid->addWidget(m_studentBlock, 0, 0);
        m_grid->addWidget(m_paymentBlock, 1, 0);
        m_grid->setColumnStretch(0, 1);
    }
}

void CreateFeeScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool two = width() >= kTwoColumnWidth;
    // The blocks are moved only when the width crosses the limit, not at each step of a resize. A
    // width equal to kTwoColumnWidth already counts as two columns.
    if (two != m_twoColumns) {
        m_twoColumns = two;
        placeColumns();
    }
}

}  // namespace zorvi
