/*
 * Builds a bill for one student out of item rows and sends it. Choosing a student asks m_balance
 * for what is owed from the previous period; its changed signal leads to showBalance, which locks
 * that amount into the first row, and m_balanceToApply holds the generate button back until this
 * has happened. Edits of an amount redraw the total, and submit turns the row texts into items,
 * sends them and, on success, clears the form for the next student. The three blocks of the form
 * are created once and only moved between layouts.
 */
#include "shells/staff/screens/fees/term_bill_screen.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>

#include "core/format/text_format.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/icon_button.h"
#include "core/ui/icon_label.h"
#include "core/ui/linear_progress.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "shells/staff/data/finance/fee_balance_controller.h"
#include "shells/staff/data/finance/fee_rules.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/fees/fee_pieces.h"
#include "shells/staff/screens/results/term_session_pages.h"
#include "shells/staff/widgets/inline_retry.h"
#include "shells/staff/widgets/staff_button.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The pattern describes a single character, not a whole amount. It has no minus sign, so lock()
// replaces it for the row that may hold a credit.
const QRegularExpression& amountCharacters() {
    static const QRegularExpression kDigitsAndPoint(u"[0-9.]"_s);
    return kDigitsAndPoint;
}

QWidget* block(QVBoxLayout** layout) {
    auto* widget = new QWidget;
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(12);
    return widget;
}

}  // namespace

// The card does not know its index: it passes itself in removeRequested and the screen looks the
// position up, since positions shift when another row goes.
BillRowCard::BillRowCard(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card;
    card->setPadding(12);
    outer->addWidget(card);
    auto* head = new QHBoxLayout;
    m_title = Theme::label(QString(), TextStyle::TitleSmall);
    head->addWidget(m_title, 1);
    auto* remove = new IconButton(u"close"_s, u"Remove item"_s);
    connect(remove, &QToolButton::clicked, this, [this] { Q_EMIT removeRequested(this); });
    m_remove = remove;
    head->addWidget(remove);
    card->contentLayout()->addLayout(head);
    m_name = new TextField(u"Item name"_s, u"Item name"_s);
    m_amount = new TextField(u"Amount"_s, u"0.00"_s);
    m_amount->setPrefix(u"₦ "_s);
    m_amount->setAllowedCharacters(amountCharacters());
    connect(m_amount, &TextField::textChanged, this, &BillRowCard::amountChanged);
    m_fields = new QBoxLayout(QBoxLayout::TopToBottom);
    m_fields->setSpacing(10);
    m_fields->addWidget(m_name, 3);
    m_fields->addWidget(m_amount, 2);
    card->contentLayout()->addLayout(m_fields);
}

QWidget* BillRowCard::removeButton() const {
    return m_remove;
}

// The texts follow the position alone, locked or not: 1 gives "Item 1 · Brought forward", 4 gives
// "Item 4".
void BillRowCard::setNumber(int number, bool removable) {
    const bool first = number == 1;
    m_title->setText(first ? u"Item 1 · Brought forward"_s : u"Item "_s + QString::number(number));
    m_name->setHint(first ? u"Balance brought forward"_s : u"Item name"_s);
    m_remove->setVisible(removable);
}

// Nothing in the class unlocks a card again, so resetRows replaces it with a new one. A second
// call, for another student, overwrites the texts.
void BillRowCard::lock(const QString& name, const QString& amount) {
    m_locked = true;
    // A credit brought forward is negative: the locked row holds its sign, at the start only.
    static const QRegularExpression kSignedAmount(u"[-0-9.]"_s);
    // Matched from the start, "-250.50" fits whole, while of "2-50" only the "2" does.
    static const QRegularExpression kSignFirst(u"^-?[0-9.]*"_s);
    m_amount->setAllowedCharacters(kSignedAmount);
    m_amount->setLeadingMatch(kSignFirst);
    m_name->setText(name);
    m_name->setEnabled(false);
    m_amount->setText(amount);
}

// At 479 wide the fields are stacked, at 480 they lie side by side. The card's height differs
// between the two, so updateGeometry tells the layout around it to ask for the size again.
void BillRowCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const auto direction = width() >= kSideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_fields->direction() != direction) {
        m_fields->setDirection(direction);
        updateGeometry();
    }
}

// The order matters: buildForm reads the controller's state through updateButtons, so the
// controller comes first, and the term session callback writes to m_termText and the buttons, so
// the form has to exist before listen.
TermBillScreen::TermBillScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"TermBillScreen"_s);
    m_balance = new FeeBalanceController(container, this);
    connect(m_balance, &FeeBalanceController::changed, this, &TermBillScreen::showBalance);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new TermSessionPages(container);
    outer->addWidget(m_pages);
    QScrollArea* scroll = pageScrollArea();
    auto* form = new QWidget;
    buildForm(form);
    scroll->setWidget(form);
    m_pages->setContent(scroll);

    auto* f5 = new QShortcut(QKeySequence::Refresh, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] { refresh(); });
    m_termSession = m_container.listen(
        currentTermSessionProvider,
        [this](const AsyncValue<TermSession>& next) {
            m_period = showFeeTermSession(m_pages, next);
            if (m_period) {
                m_termText->setText(feeTermText(*m_period));
            }
            updateButtons();
        },
        true);
}

TermBillScreen::~TermBillScreen() = default;

void TermBillScreen::buildForm(QWidget* form) {
    m_form = form;

    QVBoxLayout* selection = nullptr;
    m_selection = block(&selection);
    selection->addWidget(feeTermBadge(&m_termText), 0, Qt::AlignLeft);
    m_picker = new FeeStudentPicker(m_container);
    // Another class means no chosen student: the pending flag is dropped before the controller is
    // emptied, so that no balance is put into the first row.
    connect(m_picker, &FeeStudentPicker::classChosen, this, [this] {
        m_balanceToApply = false;
        m_balance->choose(std::nullopt, {});
    });
    connect(m_picker, &FeeStudentPicker::studentChosen, this, &TermBillScreen::chooseStudent);
    selection->addWidget(m_picker);

    m_broughtForwardBanner = new QFrame;
    m_broughtForwardBanner->setObjectName(u"broughtForwardBanner"_s);
    // The selector names this one frame, so that the background and radius do not spread to the
    // labels inside it.
    m_broughtForwardBanner->setStyleSheet(u"#broughtForwardBanner { background: %1; border-radius: 12px; }"_s.arg(
        Theme::colors().secondaryContainer.name()));
    auto* bannerColumn = new QVBoxLayout(m_broughtForwardBanner);
    bannerColumn->setContentsMargins(14, 10, 14, 10);
    auto* bannerRow = new QHBoxLayout;
    bannerRow->addWidget(new IconLabel(u"account_balance_wallet"_s, Theme::colors().onSecondaryContainer, 20));
    m_broughtForwardText = Theme::label(QString(), TextStyle::BodyMedium, Theme::colors().onSecondaryContainer);
    m_broughtForwardText->setObjectName(u"broughtForwardText"_s);
    m_broughtForwardText->setWordWrap(true);
    bannerRow->addWidget(m_broughtForwardText, 1);
    bannerColumn->addLayout(bannerRow);
    m_broughtForwardRetry = new InlineRetry(QString());
    // The flag is raised before the read starts, so that the reply fills the first row just as it
    // does after a choice of student.
    connect(m_broughtForwardRetry, &InlineRetry::retryRequested, this, [this] {
        m_balanceToApply = true;
        m_balance->reload();
    });
    bannerColumn->addWidget(m_broughtForwardRetry);
    m_broughtForwardBanner->hide();
    selection->addWidget(m_broughtForwardBanner);

    QVBoxLayout* items = nullptr;
    m_items = block(&items);
    items->addWidget(Theme::label(u"BILL ITEMS"_s, TextStyle::LabelLarge, Theme::colors().onSurfaceVariant));
    items->addWidget(Theme::label(u"Row 1 is the balance brought forward. Add up to 15 items."_s, TextStyle::BodySmall,
                                  Theme::colors().onSurfaceVariant));
    m_rowList = new QVBoxLayout;
    m_rowList->setSpacing(10);
    items->addLayout(m_rowList);
    m_add = new Button(u"add"_s, u"Add item"_s, Button::Variant::Outlined);
    m_add->setObjectName(u"addItemButton"_s);
    connect(m_add, &QPushButton::clicked, this, &TermBillScreen::addItem);
    items->addWidget(m_add, 0, Qt::AlignLeft);

    QVBoxLayout* totals = nullptr;
    m_totals = block(&totals);
    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(Theme::label(u"Total"_s, TextStyle::TitleMedium), 1);
    m_total = Theme::label(naira(0), TextStyle::TitleLarge, Theme::colors().primary);
    m_total->setObjectName(u"billTotal"_s);
    totalRow->addWidget(m_total);
    totals->addLayout(totalRow);
    m_error = new Banner(Banner::Kind::Error, QString());
    m_error->setObjectName(u"billError"_s);
    m_error->hide();
    totals->addWidget(m_error);
    m_generate = new StaffButton(u"Generate bill"_s, u"receipt_long"_s);
    m_generate->setObjectName(u"generateBillButton"_s);
    connect(m_generate, &QPushButton::clicked, this, [this] { submit(); });
    totals->addWidget(m_generate);
    QLabel* note = Theme::label(u"This sends the bill to the parent via the app. It cannot be cancelled once sent."_s,
                                TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    note->setWordWrap(true);
    totals->addWidget(note);

    // These come last: adding the first row touches the row list, both buttons and the total, and
    // placeColumns needs all three blocks.
    resetRows();
    placeColumns();
}

// Raises the flag before asking, so that showBalance finds it set whenever the controller reports.
// Without a period there is no previous one to ask about, and nothing is requested.
void TermBillScreen::chooseStudent() {
    if (!m_period) {
        return;
    }
    m_balanceToApply = true;
    m_balance->choose(m_picker->selectedStudent(), previousFeePeriod(*m_period));
}

void TermBillScreen::showBalance() {
    const FeeBalanceController::State& state = m_balance->state();
    m_broughtForwardBanner->setVisible(state.student.has_value());
    m_broughtForwardRetry->setVisible(state.error.has_value());
    m_broughtForwardText->setVisible(!state.error);
    if (state.loading) {
        m_broughtForwardText->setText(u"Loading balance brought forward…"_s);
    } else if (state.error) {
        m_broughtForwardRetry->setMessage(*state.error);
    } else if (state.balance) {
        // A student without a record counts as owing nothing, and the first row is locked with a
        // zero amount.
        const double amount = state.balance->hasRecord ? state.balance->currentBalance : 0;
        m_broughtForwardText->setText(u"Balance brought forward "_s + naira(amount));
        // Applied once for each request: with the flag cleared, a later report does not write to
        // the row again. After an error the flag stays up, which keeps the generate button
        // disabled until a retry brings a balance.
        if (m_balanceToApply && !m_rows.isEmpty()) {
            m_rows.first()->lock(u"Bill balance brought forward"_s, fieldAmount(amount));
        }
        m_balanceToApply = false;
    }
    updateTotal();
    updateButtons();
}

void TermBillScreen::addItem() {
    if (m_rows.size() >= kMaxRows) {
        return;
    }
    auto* row = new BillRowCard;
    // The index is looked up when the button is pressed; one captured here would be out of date
    // once an earlier row is removed.
    connect(row, &BillRowCard::removeRequested, this, [this](BillRowCard* card) { removeItem(m_rows.indexOf(card)); });
    connect(row, &BillRowCard::amountChanged, this, &TermBillScreen::updateTotal);
    m_rows.append(row);
    m_rowList->addWidget(row);
    renumberRows();
    updateButtons();
}

// Keeps at least one row, because submit uses the first without a test. A card already taken out
// of the list gives -1 from indexOf and is ignored, so a repeated request cannot remove another
// row.
void TermBillScreen::removeItem(int index) {
    if (m_rows.size() <= 1 || index < 0 || index >= m_rows.size()) {
        return;
    }
    BillRowCard* row = m_rows.takeAt(index);
    // Later: the row's own button may be what asked.
    row->hide();
    row->deleteLater();
    renumberRows();
    updateTotal();
    updateButtons();
}

void TermBillScreen::resetRows() {
    for (BillRowCard* row : std::as_const(m_rows)) {
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    addItem();
    updateTotal();
}

void TermBillScreen::renumberRows() {
    for (int i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->setNumber(i + 1, m_rows.size() > 1);
    }
}

// Reads the texts as they stand in the fields. submit adds up its own total from the items it
// sends and does not use this label.
void TermBillScreen::updateTotal() {
    QList<BillRowText> texts;
    for (const BillRowCard* row : std::as_const(m_rows)) {
        texts.append({row->nameField()->text(), row->amountField()->text()});
    }
    m_total->setText(naira(shownBillTotal(texts)));
}

// The bill can go with a known term, a settled balance, that balance already in the first row and
// no send under way. Code that changes one of these, or the number of rows, has to call this
// afterwards.
void TermBillScreen::updateButtons() {
    const bool full = m_rows.size() >= kMaxRows;
    m_add->setText(full ? u"Maximum 15 items"_s : u"Add item"_s);
    m_add->setEnabled(!full);
    m_generate->setEnabled(m_period && m_balance->state().settled() && !m_balanceToApply && !m_sending);
    m_generate->setBusy(m_sending);
}

void TermBillScreen::setError(const QString& text) {
    showFeeFormError(m_error, text);
}

QCoro::Task<> TermBillScreen::submit() {
    const FeeBalanceController::State& state = m_balance->state();
    // Tested here too, because the method can be called without the button. settled() has to imply
    // a student, as state.student is read below without another test.
    if (!m_period || !state.settled() || m_sending) {
        co_return;
    }
    QList<BillRowText> texts;
    for (const BillRowCard* row : std::as_const(m_rows)) {
        texts.append({row->nameField()->text(), row->amountField()->text()});
    }
    const QList<TermBillItem> items = billItems(texts);
    if (items.isEmpty()) {
        setError(u"Add at least one item with an amount."_s);
        focusToMend(m_rows.first()->amountField());
        co_return;
    }
    double total = 0;
    for (const TermBillItem& item : items) {
        total += item.amount;
    }
    // Put together before the wait, so that the student, term and items sent are those of the
    // moment of the press.
    const TermBillInput input{state.student->id, m_period->term, m_period->session, items, total};
    const std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    auto sending = sendFeeWrite(
        this, &m_sending, m_error, [this] { updateButtons(); }, repository->generateTermBill(input),
        u"Could not generate the bill."_s, [this] { m_container.invalidate(feeRecordsProvider); });
    const std::optional<Json> reply = co_await sending;
    if (!reply) {
        co_return;
    }
    if (SnackBarHost* host = SnackBarHost::of(this)) {
        host->showMessage(replyMessageLine(*reply, u"Bill generated successfully."_s));
    }
    // The rows are replaced rather than emptied, because a locked card cannot be unlocked. The
    // flag is lowered before the controller is emptied, so that its report leaves the new row
    // alone.
    resetRows();
    m_picker->clearStudent();
    m_balanceToApply = false;
    m_balance->choose(std::nullopt, {});
    updateButtons();
}

QCoro::Task<> TermBillScreen::refresh() {
    auto reloading = m_picker->reloadClasses();
    co_await reloading;
}

void TermBillScreen::placeColumns() {
    // The blocks move between a two-column and a one-column layout of the form; the widgets stay.
    delete m_form->layout();
    // A widget holds one layout at a time, so the old one had to go before this one is made. On
    // the first call there is none, and deleting a null pointer does nothing.
    auto* page = new QBoxLayout(m_twoColumns ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, m_form);
    page->setContentsMargins(staffPagePadding());
    page->setSpacing(m_twoColumns ? 20 : 16);
    // Side by side, the totals sit under the selection with the items at their right; stacked,
    // they follow the items. The stretches keep the blocks at the top.
    if (m_twoColumns) {
        auto* left = new QVBoxLayout;
        left->setSpacing(16);
        left->addWidget(m_selection);
        left->addWidget(m_totals);
        left->addStretch(1);
        auto* right = new QVBoxLayout;
        right->addWidget(m_items);
        right->addStretch(1);
        page->addLayout(left, 2);
        page->addLayout(right, 3);
    } else {
        page->addWidget(m_selection);
        page->addWidget(m_items);
        page->addWidget(m_totals);
        page->addStretch(1);
    }
}

// 899 wide gives one column, 900 gives two. The comparison with m_twoColumns keeps the layout from
// being rebuilt on every resize.
void TermBillScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool two = width() >= kTwoColumnWidth;
    if (two != m_twoColumns) {
        m_twoColumns = two;
        placeColumns();
    }
}

}  // namespace zorvi
