/*
 * Runs two inventory pages: a form that creates an item, and a page that shows one item and
 * changes its stock. The form checks the typed text, goes busy and awaits the send, then either
 * shows the failure in its banner or closes with a snack bar. The detail page fills its card from
 * the item's provider through follow and showItem; its stock buttons open a modal sheet whose
 * signals come back to the page, which awaits the reply and hands it out in answerStockChange.
 * Both pages hold off a second request with a flag, and check after each awaited request that they
 * still exist.
 */
#include "shells/staff/screens/inventory/inventory_item_screens.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>

#include "core/auth/auth_providers.h"
#include "core/ui/async_pager.h"
#include "core/ui/banner.h"
#include "core/ui/modal_overlay.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "core/ui/write_warning.h"
#include "shells/staff/data/admin/inventory_rules.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/screens/inventory/inventory_kit.h"
#include "shells/staff/screens/inventory/inventory_stock_sheet.h"
#include "shells/staff/widgets/staff_button.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Measured against the width left inside the form's side margins, not the page's own width.
constexpr int kSideBySideWidth = 340;
// The row order of the detail card. showItem writes its values by the same index and value() finds
// a label's row here, so a label added, removed or moved needs the same change in showItem's list.
const QStringList kDetailLabels = {u"Item ID"_s,           u"Category"_s, u"Quantity"_s,
                                   u"Minimum threshold"_s, u"Unit"_s,     u"Created"_s};

// Without a host for the widget the text is dropped. A snack bar that is still up is hidden first,
// so the newest message takes its place.
void showInventorySnack(QWidget* context, const QString& text, bool error = false) {
    if (SnackBarHost* host = SnackBarHost::of(context)) {
        host->hideCurrent();
        if (error) {
            host->showError(text);
        } else {
            host->showMessage(text);
        }
    }
}

}  // namespace

InventoryCreateScreen::InventoryCreateScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"InventoryCreateScreen"_s);
    PageScaffold* scaffold = inventoryPageScaffold(this, u"Create item"_s);
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(14);
    m_name = new TextField(u"Item name *"_s);
    m_name->setObjectName(u"itemName"_s);
    m_category = new TextField(u"Category"_s);
    m_category->setObjectName(u"itemCategory"_s);
    // The point stays, so that 1.5 is refused as such rather than read as 15.
    static const QRegularExpression digitOrPoint(u"[0-9.]"_s);
    m_quantity = new TextField(u"Opening quantity"_s);
    m_quantity->setObjectName(u"itemQuantity"_s);
    m_minimum = new TextField(u"Minimum threshold"_s);
    m_minimum->setObjectName(u"itemMinimum"_s);
    // Both numbers start at 0, so a form with just a name typed still sends a text for each. The
    // filter works on single characters; whether the whole text is accepted is settled in submit.
    for (TextField* number : {m_quantity, m_minimum}) {
        number->setAllowedCharacters(digitOrPoint);
        number->setText(u"0"_s);
    }
    m_unit = new TextField(u"Unit"_s, u"e.g. pcs, boxes"_s);
    m_unit->setObjectName(u"itemUnit"_s);
    column->addWidget(m_name);
    column->addWidget(m_category);
    m_numbers = new QBoxLayout(QBoxLayout::LeftToRight);
    m_numbers->setSpacing(12);
    m_numbers->addWidget(m_quantity, 1);
    m_numbers->addWidget(m_minimum, 1);
    column->addLayout(m_numbers);
    column->addWidget(m_unit);
    m_error = new Banner(Banner::Kind::Error, QString());
    m_error->setObjectName(u"createError"_s);
    m_error->hide();
    column->addWidget(m_error);
    m_create = new StaffButton(u"Create item"_s, QString(), true);
    m_create->setObjectName(u"createItemButton"_s);
    column->addWidget(m_create);
    column->addStretch(1);
    scaffold->setBody(pageScrollArea(form));

    // Enter moves on, as the keyboard's Next; in "Unit" it sends the form.
    const QList<TextField*> order = {m_name, m_category, m_quantity, m_minimum, m_unit};
    // Stops one short of the end, as each field hands the focus to its successor: five fields give
    // four links, and "Unit" gets its own handler below.
    for (qsizetype i = 0; i + 1 < order.size(); ++i) {
        TextField* next = order[i + 1];
        connect(order[i], &TextField::submitted, next, [next] { next->lineEdit()->setFocus(); });
    }
    // A QCoro task starts at once and runs on when the returned object is dropped, so nothing has
    // to await submit here.
    connect(m_unit, &TextField::submitted, this, [this] { submit(); });
    connect(m_create, &QPushButton::clicked, this, [this] { submit(); });
    m_name->lineEdit()->setFocus();
}

bool InventoryCreateScreen::numbersSideBySide() const {
    return m_numbers->direction() == QBoxLayout::LeftToRight;
}

void InventoryCreateScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // 32 is the form's left and right margin of 16 each: a page 372 wide leaves 340 and keeps one
    // row, one 371 wide leaves 339 and stacks the fields.
    m_numbers->setDirection(width() - 32 >= kSideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// The flag turns away a second submit from any caller, and the disabled fields keep the text as it
// was sent.
void InventoryCreateScreen::setBusy(bool busy) {
    m_busy = busy;
    for (TextField* field : {m_name, m_category, m_quantity, m_minimum, m_unit}) {
        field->setEnabled(!busy);
    }
    m_create->setBusy(busy);
    m_create->setEnabled(!busy);
}

void InventoryCreateScreen::setError(const std::optional<QString>& error) {
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

// Everything up to the co_await runs within the click or Enter that started it, so the busy flag
// is up before a second one can be handled.
QCoro::Task<> InventoryCreateScreen::submit() {
    if (m_busy) {
        co_return;
    }
    // The keyboard stays in the form: a refusal puts it on the field the message names; a failed send finds it
    // where it was (the button, or "Unit" after Enter), as the kit gives the focus back to what busy disabled.
    const auto checked =
        inventoryInputFrom({m_name->text(), m_category->text(), m_quantity->text(), m_minimum->text(), m_unit->text()});
    // A refusal returns before setBusy, while the fields are still enabled; a disabled field could
    // not take the focus.
    if (const InventoryFormRefusal* refusal = std::get_if<InventoryFormRefusal>(&checked)) {
        setError(refusal->message);
        // The last branch takes every field that is neither the name nor the quantity, so a new
        // kind of refusal would land on the minimum threshold until it gets a branch here.
        TextField* named = refusal->field == InventoryFormField::ItemName   ? m_name
                           : refusal->field == InventoryFormField::Quantity ? m_quantity
                                                                            : m_minimum;
        named->lineEdit()->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    const InventoryInput input = std::get<InventoryInput>(checked);
    setBusy(true);
    setError(std::nullopt);
    // The page can be destroyed while the request is out. The pointer is null then, and no member
    // may be touched before it has been tested.
    QPointer<InventoryCreateScreen> self(this);
    auto sending = createInventoryItem(&m_container, input);
    const std::optional<QString> failure = co_await sending;
    if (!self) {
        co_return;
    }
    if (failure) {
        // Frees the fields with the typed text still in them, so the same form can be sent again.
        setBusy(false);
        setError(failure);
        co_return;
    }
    // Shown before the close, as the host is looked up from this page. Busy is not lifted on
    // success, so the item cannot be sent again while the page goes away.
    showInventorySnack(this, u"Item '"_s + input.itemName + u"' created."_s);
    closeInventoryPage(this);
}

InventoryItemDetailScreen::InventoryItemDetailScreen(ProviderContainer& container, qint64 itemId, QWidget* parent)
    : QWidget(parent), m_container(container), m_itemId(itemId) {
    setObjectName(u"InventoryItemDetailScreen"_s);
    PageScaffold* scaffold = inventoryPageScaffold(this, u"Item"_s);
    m_pager = new AsyncPager;
    // Over the item whatever it shows: a change that may have been made reads the item again.
    m_warning = new WriteWarning;
    m_warning->setObjectName(u"stockWarning"_s);
    scaffold->setBody(m_warning->over(m_pager, {16, 16, 16, 0}));
    // This call also sets m_errorText, which the failure callback below writes to. "Retry"
    // invalidates the item's provider, and the new state comes in through the subscription at the
    // end of the constructor.
    QWidget* error =
        inventoryErrorView(&m_errorText, this, [this] { m_container.invalidate(inventoryItemProvider(m_itemId)); });
    m_pager->setFailurePage(error, [this](const QString& message, bool) { m_errorText->setText(message); });

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(16);
    auto* card = new InvCard(false);
    card->contentLayout()->setSpacing(10);
    m_title = Theme::label(QString(), TextStyle::TitleLarge);
    m_title->setObjectName(u"itemTitle"_s);
    m_title->setWordWrap(true);
    card->contentLayout()->addWidget(m_title);
    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(12);
    rows->setVerticalSpacing(8);
    rows->setColumnStretch(0, 4);
    rows->setColumnStretch(1, 6);
    // One value label for each entry of kDetailLabels, appended in that order, so both lists share
    // their index.
    for (int i = 0; i < kDetailLabels.size(); ++i) {
        QLabel* label = Theme::label(kDetailLabels[i], TextStyle::TitleSmall, PaletteColors::kInkMuted);
        rows->addWidget(label, i, 0, Qt::AlignTop);
        QLabel* value = Theme::label(QString(), TextStyle::BodyMedium);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rows->addWidget(value, i, 1, Qt::AlignTop);
        m_values.append(value);
    }
    card->contentLayout()->addLayout(rows);
    column->addWidget(card);
    m_low = new Banner(u"warning"_s, u"Low stock: at or below the minimum threshold."_s, PaletteColors::kDanger,
                       InventoryColors::kLowStockFill);
    m_low->setObjectName(u"lowStockBanner"_s);
    column->addWidget(m_low);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_add = new StaffButton(u"Add stock"_s, u"add"_s, true);
    m_add->setObjectName(u"addStockButton"_s);
    m_remove = new StaffButton(u"Remove stock"_s, u"remove"_s, false);
    m_remove->setObjectName(u"removeStockButton"_s);
    buttons->addWidget(m_add, 1);
    buttons->addWidget(m_remove, 1);
    column->addLayout(buttons);
    column->addStretch(1);
    m_pager->setContent(pageScrollArea(content));
    connect(m_add, &QPushButton::clicked, this, [this] { openStockSheet(StockMode::Add); });
    connect(m_remove, &QPushButton::clicked, this, [this] { openStockSheet(StockMode::Remove); });

    // Made last, because the callback writes to the labels, the banner and the pager built above.
    // The subscription is also the last member declared, so it is destroyed before the other
    // members that the callback uses.
    m_subscription = m_container.listen(
        inventoryItemProvider(m_itemId), [this](const AsyncValue<InventoryItem>& next) { follow(next); }, true);
}

QString InventoryItemDetailScreen::errorText() const {
    return m_errorText->text();
}

// An unknown label gives an empty text. A category, unit or date that the item lacks gives the
// dash that showItem wrote.
QString InventoryItemDetailScreen::value(const QString& label) const {
    const qsizetype at = kDetailLabels.indexOf(label);
    return at < 0 ? QString() : m_values[at]->text();
}

QString InventoryItemDetailScreen::title() const {
    return m_title->text();
}

// The card is filled before the pager is told, so the content is up to date when it comes into
// view. A state without a value leaves the card and m_item as they were.
void InventoryItemDetailScreen::follow(const AsyncValue<InventoryItem>& value) {
    if (value.hasValue()) {
        showItem(value.value());
    }
    m_pager->show(value);
}

void InventoryItemDetailScreen::showItem(const InventoryItem& item) {
    m_item = item;
    const QString none = u"—"_s;
    m_title->setText(item.itemName);
    // In the order of kDetailLabels. The unit goes into two rows: 40 with "boxes" gives "40 boxes"
    // under "Quantity" and "boxes" under "Unit"; without a unit these read "40" and a dash.
    const QStringList values = {QString::number(item.id),
                                item.category.value_or(none),
                                inventoryQuantityText(item.quantity, item.unit),
                                QString::number(item.minimumThreshold),
                                item.unit.value_or(none),
                                item.createdAt.value_or(none)};
    for (qsizetype i = 0; i < values.size(); ++i) {
        m_values[i]->setText(values[i]);
    }
    m_low->setVisible(item.isLowStock());
}

// Does nothing before the first item is in or while a change or a recheck is on its way. The sheet
// gets the item's values as they are at opening; showItem does not pass later ones on to it.
QCoro::Task<> InventoryItemDetailScreen::openStockSheet(StockMode mode) {
    if (!m_item || m_changing) {
        co_return;
    }
    const AsyncValue<AuthSession> session = m_container.read(authSessionProvider);
    // A session that has no value, or no name, leaves the performer empty; the sheet opens all the
    // same.
    const QString performer = session.hasValue() ? session.value().name.value_or(QString()) : QString();
    auto* sheet =
        new InventoryStockSheet(this, {mode, m_item->id, m_item->itemName, m_item->unit, m_item->quantity, performer});
    // The captured sheet is the one sending the signal, so it is alive when the lambda runs. The
    // call turns it into a QPointer, which covers the time after that.
    connect(sheet, &InventoryStockSheet::changeRequested, this,
            [this, sheet, mode](const StockChange& change) { sendStockChange(sheet, mode, change); });
    connect(sheet, &InventoryStockSheet::countRequested, this, [this, sheet, mode] { recheckStock(sheet, mode); });
    auto showing = showModal(sheet);
    // Nothing follows this await, so it needs no check that the page still exists.
    co_await showing;
}

// The sheet and the change are taken by value because a coroutine keeps such parameters in its
// frame, while the signal's reference may be gone after the first suspension. The page and the
// sheet can each go away during the await: self covers the page, and a destroyed sheet reaches
// answerStockChange as null.
QCoro::Task<> InventoryItemDetailScreen::sendStockChange(QPointer<InventoryStockSheet> sheet, StockMode mode,
                                                         StockChange change) {
    QPointer<InventoryItemDetailScreen> self(this);
    setChanging(true);
    m_warning->clear();
    auto sending = changeInventoryStock(&m_container, mode, std::move(change));
    const StockChangeOutcome outcome = co_await sending;
    if (!self) {
        co_return;
    }
    answerStockChange(sheet, mode, outcome);
}

// Takes the same course as sendStockChange, started by the sheet's countRequested: it holds the
// stock buttons, awaits recheckInventoryItem and ends in answerStockChange, so an outcome of Done
// brings the same snack bar here.
QCoro::Task<> InventoryItemDetailScreen::recheckStock(QPointer<InventoryStockSheet> sheet, StockMode mode) {
    QPointer<InventoryItemDetailScreen> self(this);
    setChanging(true);
    m_warning->clear();
    auto reading = recheckInventoryItem(&m_container, mode, m_itemId, QString());
    const StockChangeOutcome outcome = co_await reading;
    if (!self) {
        co_return;
    }
    answerStockChange(sheet, mode, outcome);
}

// Needs a live page, but the sheet may be null. While the sheet is shown, a refusal is told there
// alone; once it is gone, the refusal becomes an error snack bar. An unknown outcome goes to the
// page's warning in both cases, and Done gives the success snack bar in both.
void InventoryItemDetailScreen::answerStockChange(InventoryStockSheet* sheet, StockMode mode,
                                                  const StockChangeOutcome& outcome) {
    setChanging(false);
    const bool done = outcome.kind == StockChangeOutcome::Kind::Done;
    // A closed sheet may not be deleted yet and still have a valid pointer, so its visibility is
    // tested too.
    const bool sheetShown = sheet && sheet->isVisible();
    if (sheetShown) {
        sheet->finish(outcome);
    }
    if (outcome.kind == StockChangeOutcome::Kind::Unknown) {
        // Kept on the page after the sheet is closed: its buttons would send the change again.
        m_warning->warn(outcome.message);
    } else if (done) {
        showInventorySnack(this, mode == StockMode::Add ? u"Stock added."_s : u"Stock removed."_s);
    } else if (!sheetShown) {
        // The sheet was closed for the person (the window closed its modals): what happened still shows.
        showInventorySnack(this, outcome.message, true);
    }
}

// The flag is what openStockSheet tests, so a direct call is turned away as well as a click on the
// disabled buttons.
void InventoryItemDetailScreen::setChanging(bool changing) {
    m_changing = changing;
    m_add->setEnabled(!changing);
    m_remove->setEnabled(!changing);
}

}  // namespace zorvi
