/*
 * Takes a fee payment for the selected child and follows it to its outcome. Three inputs drive the
 * form: the child clears it and picks the balance to follow, the balance sets the banners and may
 * fill the amount, and the payment flow sets the buttons and the status. A payment runs through
 * pay, which checks the amount, asks for confirmation and hands over to the fee controller; after
 * that the screen reflects the controller's phases and sends it checks and resets. Calling
 * m_prefill.forget lets the next balance fill the amount again.
 */
#include "shells/parent/screens/fees/parent_fees_pay_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/desktop/desktop_providers.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/icon_label.h"
#include "core/ui/modal_overlay.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "shells/parent/data/fee_pay_rules.h"
#include "shells/parent/data/parent_providers.h"
#include "shells/parent/fee_controller_provider.h"
#include "shells/parent/screens/fees/pay_summary_sheet.h"
#include "shells/parent/widgets/parent_ui.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// What the status banner shows for one phase of the flow; showFlow copies the three parts into
// m_status.
struct PayStatus {
    Banner::Kind kind;
    QString icon;
    QString text;
};

// The flow's message, or the fallback when it has none: a blank message would leave an empty box.
QString messageOr(const std::optional<QString>& message, const QString& fallback) {
    // Trimming serves the test only: a message with text in it is returned with its own spaces.
    return message && !message->trimmed().isEmpty() ? *message : fallback;
}

PayStatus payStatusOf(const PayFlowState& state) {
    // There is no default case, so a compiler that checks switches over enums can point out a
    // phase added later without a text.
    switch (state.phase) {
        case PayFlowPhase::Initiating:
            return {Banner::Kind::Info, u"hourglass_top"_s, u"Preparing your payment…"_s};
        case PayFlowPhase::CheckoutOpened:
        case PayFlowPhase::AwaitingConfirmation:
            return {Banner::Kind::Info, u"open_in_new"_s,
                    u"Complete the payment in the browser. When you return here, the balance refreshes "
                    u"automatically."_s};
        case PayFlowPhase::Completed:
            // The amount is optional in the state, and a missing one is shown as zero.
            return {Banner::Kind::Success, u"check_circle"_s,
                    u"Payment of "_s + formatNaira(state.amount.value_or(0)) +
                        u" received. Your balance has been updated."_s};
        case PayFlowPhase::Failed:
            return {Banner::Kind::Error, u"error"_s, messageOr(state.failureMessage, u"Payment failed."_s)};
        case PayFlowPhase::TimedOut:
            return {Banner::Kind::Warning, u"hourglass_bottom"_s,
                    messageOr(state.failureMessage, u"We could not confirm the payment in time."_s)};
        case PayFlowPhase::Idle:
            break;
    }
    // Idle ends here with empty parts, which are not seen because showFlow hides the banner in
    // that phase.
    return {Banner::Kind::Info, QString(), QString()};
}

// The red box over the amount while something is owed.
Card* outstandingBox(QLabel** amount) {
    // The amount label starts empty and is handed back through the pointer, because showBalance
    // sets its text whenever a new balance is owed.
    auto* box = new Card(Card::Style::Filled);
    box->setObjectName(u"outstandingBanner"_s);
    box->setBackground(PaletteColors::kDangerFill);
    box->setPadding(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new IconLabel(u"info"_s, PaletteColors::kDanger, 22), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(Theme::label(u"Outstanding"_s, TextStyle::BodySmall, PaletteColors::kDanger));
    *amount = Theme::label(QString(), TextStyle::TitleLarge, PaletteColors::kDanger);
    (*amount)->setObjectName(u"outstandingAmount"_s);
    // QWidget::font gives read-only access, so the font is copied, changed and set again.
    QFont bold = (*amount)->font();
    bold.setBold(true);
    (*amount)->setFont(bold);
    texts->addWidget(*amount);
    row->addLayout(texts, 1);
    box->contentLayout()->addLayout(row);
    return box;
}

QWidget* securityNote() {
    auto* note = new QWidget;
    auto* row = new QHBoxLayout(note);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new IconLabel(u"lock"_s, PaletteColors::kInkMuted, 16), 0, Qt::AlignTop);
    QLabel* text = Theme::label(
        u"Payments are processed by Paystack. Your card details are never seen or stored by the school app."_s,
        TextStyle::BodySmall, PaletteColors::kInkMuted);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return note;
}

}  // namespace

ParentFeesPayScreen::ParentFeesPayScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"ParentFeesPayScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget;
    outer->addWidget(m_pages);
    // This must stay page 0 and the form page 1: showChild switches by these numbers and
    // showsNoChild tests for 0.
    m_pages->addWidget(statePane(u"payment"_s, u"No child selected."_s));

    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    // Both banners are built once and kept; showBalance shows one of them or neither.
    m_outstanding = outstandingBox(&m_outstandingAmount);
    column->addWidget(m_outstanding);
    m_paid = infoBanner(u"check_circle"_s,
                        u"Fees are fully paid. You can still make an extra payment if the school has asked for one."_s,
                        PaletteColors::kSuccess, PaletteColors::kSuccessFill);
    m_paid->setObjectName(u"paidBanner"_s);
    column->addWidget(m_paid);

    m_amount = new TextField(u"Amount"_s, u"e.g. 15000"_s);
    m_amount->setObjectName(u"amountField"_s);
    m_amount->setPrefix(u"₦ "_s);
    m_amount->setLeadingMatch(payAmountPattern());
    m_amount->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Enter starts a payment only from Idle. After a failure or a completion the button means
    // something else, and Enter must not start a new payment over an outcome that hasn't been
    // dismissed.
    connect(m_amount, &TextField::submitted, this, [this] {
        if (m_container.read(feeControllerProvider).phase == PayFlowPhase::Idle) {
            pay();
        }
    });
    column->addWidget(m_amount);

    m_action = new Button(u"payment"_s, u"Pay with Paystack"_s, Button::Variant::Filled);
    m_action->setObjectName(u"payActionButton"_s);
    connect(m_action, &QPushButton::clicked, this, &ParentFeesPayScreen::runAction);
    column->addWidget(m_action);
    m_startOver = new Button(u"Start over"_s, Button::Variant::Outlined);
    m_startOver->setObjectName(u"startOverButton"_s);
    connect(m_startOver, &QPushButton::clicked, this, &ParentFeesPayScreen::resetFlow);
    column->addWidget(m_startOver);

    m_status = new Banner(Banner::Kind::Info, QString());
    m_status->setObjectName(u"payStatusBox"_s);
    column->addWidget(m_status);
    column->addWidget(securityNote());
    column->addStretch(1);
    m_pages->addWidget(pageScrollArea(form));

    // The parent pays in a browser outside this window, so coming back to the app is the moment to
    // ask for the result; onLifecycle does that.
    m_lifecycle = m_container.read(appLifecycleProvider);
    connect(m_lifecycle.get(), &AppLifecycle::stateChanged, this, &ParentFeesPayScreen::onLifecycle);

    // The subscriptions come after all the widgets, because their callbacks write to the field,
    // the buttons and the banners without checking for null.
    m_flowSubscription = m_container.listen(
        feeControllerProvider,
        [this](const PayFlowState& previous, const PayFlowState& next) { showFlow(previous, next); }, true);
    // Loaded ahead, so that the term and session are at hand when the parent pays.
    m_termSubscription = m_container.listen(parentTermSessionProvider, [](const AsyncValue<TermSession>&) {});
    m_childSubscription = m_container.listen(
        selectedChildProvider, [this](const std::optional<Child>& child) { showChild(child); }, true);
}

ParentFeesPayScreen::~ParentFeesPayScreen() = default;

// Read from the container at each call, so the screen holds no controller of its own.
std::shared_ptr<FeeController> ParentFeesPayScreen::controller() const {
    return m_container.read(feeControllerProvider.controller());
}

bool ParentFeesPayScreen::showsNoChild() const {
    return m_pages->currentIndex() == 0;
}

void ParentFeesPayScreen::showChild(const std::optional<Child>& child) {
    // Compared before m_child is overwritten. The same id with new details updates m_child but
    // keeps the typed amount and the balance subscription; two empty selections don't count as the
    // same child.
    const bool sameChild = child && m_child && child->id == m_child->id;
    m_child = child;
    m_pages->setCurrentIndex(child ? 1 : 0);
    if (sameChild) {
        return;
    }
    // Nothing typed or filled for the previous child may be paid for this one: the field stays empty until this
    // child's balance fills it.
    m_prefill.forget();
    m_amount->setText(QString());
    // The old child's subscription is dropped and a loading value is shown at once. That hides
    // both banners and empties m_balance, so pay can't check an amount against the previous
    // child's debt while the new balance is on its way.
    m_balanceSubscription = {};
    showBalance(AsyncValue<parent::FeeBalance>::loading());
    if (child) {
        m_balanceSubscription = m_container.listen(
            childFeeBalanceProvider(child->id),
            [this](const AsyncValue<parent::FeeBalance>& value) { showBalance(value); }, true);
    }
}

void ParentFeesPayScreen::showBalance(const AsyncValue<parent::FeeBalance>& value) {
    // A value that is being reloaded or has failed counts as unknown, even if an older one is
    // still attached. With 12000 owed, a reload hides the banner until the new balance arrives.
    const bool present = value.hasValue() && !value.isLoading() && !value.hasError();
    m_balance = present ? std::optional(value.value()) : std::nullopt;
    // With no bill both banners stay hidden: a zero balance then doesn't mean that the fees are
    // paid.
    const bool billed = m_balance && m_balance->hasRecord;
    const bool owed = billed && owesToTheKobo(m_balance->balance);
    m_outstanding->setVisible(owed);
    m_paid->setVisible(billed && !owed);
    if (owed) {
        m_outstandingAmount->setText(formatNaira(m_balance->balance));
    }
    if (!m_child) {
        return;
    }
    // An unknown balance is passed on as empty. When take returns nothing the field is left alone,
    // so what the parent has typed survives a balance update.
    const std::optional<QString> filled =
        m_prefill.take(m_child->id, m_balance ? std::optional(m_balance->balance) : std::nullopt);
    if (filled) {
        m_amount->setText(*filled);
    }
}

// Sets every flow-dependent part of the form from next alone; previous serves only to notice the
// moment of completion.
void ParentFeesPayScreen::showFlow(const PayFlowState& previous, const PayFlowState& next) {
    const PayFlowPhase phase = next.phase;
    m_amount->setEnabled(!next.isBusy());
    m_action->setBusy(next.isBusy());
    m_action->setEnabled(!next.isBusy());
    // Only a timeout offers two ways on, since the payment may still have gone through: check
    // again with the main button, or start over with this one.
    m_startOver->setVisible(phase == PayFlowPhase::TimedOut);
    switch (phase) {
        case PayFlowPhase::Idle:
            m_action->setText(u"Pay with Paystack"_s);
            m_action->setIconName(u"payment"_s);
            m_action->setVariant(Button::Variant::Filled);
            break;
        case PayFlowPhase::Initiating:
        case PayFlowPhase::CheckoutOpened:
        case PayFlowPhase::AwaitingConfirmation:
            m_action->setText(u"Processing…"_s);
            m_action->setIconName(QString());
            m_action->setVariant(Button::Variant::Filled);
            break;
        case PayFlowPhase::Completed:
            m_action->setText(u"Done"_s);
            m_action->setIconName(u"check"_s);
            m_action->setVariant(Button::Variant::Success);
            break;
        case PayFlowPhase::Failed:
            m_action->setText(u"Try again"_s);
            m_action->setIconName(u"refresh"_s);
            m_action->setVariant(Button::Variant::Filled);
            break;
        case PayFlowPhase::TimedOut:
            m_action->setText(u"Check again"_s);
            m_action->setIconName(u"sync"_s);
            m_action->setVariant(Button::Variant::Filled);
            break;
    }
    const PayStatus status = payStatusOf(next);
    m_status->setVisible(phase != PayFlowPhase::Idle);
    m_status->setKind(status.kind);
    m_status->setIconName(status.icon);
    m_status->setText(status.text);

    // The completion reloads the balances; the new balance fills the field (not the one still shown).
    if (phase == PayFlowPhase::Completed && previous.phase != PayFlowPhase::Completed) {
        // Reached only on the step into Completed. A later state in the same phase must not wipe
        // an amount that the reloaded balance has already filled in.
        m_amount->setText(QString());
        m_prefill.forget();
    }
}

void ParentFeesPayScreen::runAction() {
    // The phase is read at the click, and the cases must match the button texts set in showFlow:
    // "Check again" rechecks, while "Done" and "Try again" both reset. The busy phases do nothing,
    // so a second click can't start a second payment.
    switch (m_container.read(feeControllerProvider).phase) {
        case PayFlowPhase::Idle:
            pay();
            break;
        case PayFlowPhase::TimedOut:
            controller()->recheck();
            break;
        case PayFlowPhase::Completed:
        case PayFlowPhase::Failed:
            resetFlow();
            break;
        case PayFlowPhase::Initiating:
        case PayFlowPhase::CheckoutOpened:
        case PayFlowPhase::AwaitingConfirmation:
            break;
    }
}

void ParentFeesPayScreen::resetFlow() {
    // The reset comes first, to take the flow out of its finished phase. Then m_prefill forgets
    // and the current balance is shown again by hand, because the balance itself hasn't changed
    // and its subscription has no reason to report it.
    controller()->reset();
    m_prefill.forget();
    if (m_child) {
        showBalance(m_container.read(childFeeBalanceProvider(m_child->id)));
    }
}

void ParentFeesPayScreen::onLifecycle(AppLifecycle::State state) {
    if (state == AppLifecycle::State::Resumed) {
        controller()->checkNow();
    }
}

QCoro::Task<> ParentFeesPayScreen::refresh() {
    if (!m_child) {
        co_return;
    }
    // A refresh gives up what was typed: the reloaded balance may fill the field again.
    m_prefill.forget();
    // A failed reload stays in the loader; the banners then show none.
    QCoro::Task<AsyncValue<parent::FeeBalance>> reloading = m_container.refresh(childFeeBalanceProvider(m_child->id));
    // The result is not used here; the new balance reaches the banners through
    // m_balanceSubscription. Waiting only tells the caller when the reload is over.
    co_await reloading;
}

QCoro::Task<> ParentFeesPayScreen::pay() {
    if (!m_child) {
        co_return;
    }
    // The sheet stays open for as long as the parent likes, and this screen may be destroyed
    // meanwhile. The pointer then turns null, and no member may be touched after the wait before
    // it is tested.
    const QPointer<ParentFeesPayScreen> self(this);
    // Copied, as the amount is below, so that the payment started is the one shown on the sheet
    // even if the selection or the field changes while it is open.
    const Child child = *m_child;
    const PayAmountCheck check =
        checkPayAmount(m_amount->text(), m_balance ? std::optional(m_balance->balance) : std::nullopt);
    if (!check.amount) {
        // Without a host the problem text is not shown, but the field still gets the focus and the
        // payment still stops.
        if (SnackBarHost* host = SnackBarHost::of(this)) {
            host->hideCurrent();
            host->showMessage(check.problem);
        }
        focusToMend(m_amount);
        co_return;
    }
    auto* sheet = new PaySummarySheet(child, *check.amount, this);
    // Stays empty unless the sheet emits confirmed, so closing it in some other way starts no
    // payment. The slot shares ownership of the value, so it doesn't refer to a local of this
    // coroutine.
    const auto purpose = std::make_shared<std::optional<QString>>();
    connect(sheet, &PaySummarySheet::confirmed, sheet, [purpose](const QString& chosen) { *purpose = chosen; });
    QCoro::Task<int> closing = showModal(sheet);
    co_await closing;
    if (!self || !*purpose) {
        co_return;
    }
    // Read after the confirmation, without waiting for it. If the term hasn't loaded, both parts
    // are passed on empty and the payment starts all the same.
    const AsyncValue<TermSession> termSession = m_container.read(parentTermSessionProvider);
    std::optional<QString> term;
    std::optional<QString> session;
    if (termSession.hasValue()) {
        term = termSession.value().term;
        session = termSession.value().session;
    }
    controller()->startPayment(child.id, *check.amount, **purpose, term, session);
}

}  // namespace zorvi
