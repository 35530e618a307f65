/*
 * Shows the stock movements of one inventory item, chosen from a picker above them. The screen
 * listens to the item list; a loaded list or a picked item goes through showItems(), which looks
 * up the remembered item, fills the stock card and, when the shown item changes, replaces the
 * movement list. That list listens to the movements of its own item and rebuilds header and rows
 * from each value. In both classes a value fills the content first and then goes to the pager. The
 * callbacks use the widgets, so listening starts last in both constructors.
 */
#include "shells/staff/screens/inventory/inventory_history_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/ui/async_pager.h"
#include "core/ui/drop_down.h"
#include "core/ui/icon_label.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "shells/staff/data/admin/inventory_rules.h"
#include "shells/staff/data/staff_loaders.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

QLabel* movementText(const QString& text, TextStyle style, const QColor& color = {}) {
    QLabel* label = Theme::label(text, style, color);
    label->setObjectName(u"movementLine"_s);
    label->setWordWrap(true);
    return label;
}

// A widget holding a layout with no margins.
template <typename Layout>
QWidget* historyBox(Layout** layout) {
    auto* box = new QWidget;
    *layout = new Layout(box);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    return box;
}

}  // namespace

InventoryMovementRow::InventoryMovementRow(const InventoryMovement& movement, QWidget* parent)
    : InvCard(false, parent) {
    setObjectName(u"inventoryMovement"_s);
    // Everything that tells the direction hangs on this flag: wording, colour, arrow and the
    // arrow's object name. The quantity is printed as it stands in the record, with no sign added.
    const bool in = movement.isStockIn();
    const QColor colour = in ? InventoryColors::kStockIn : PaletteColors::kDanger;
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* arrow = new IconLabel(in ? u"south"_s : u"north"_s, colour, 22);
    arrow->setObjectName(in ? u"arrowIn"_s : u"arrowOut"_s);
    arrow->setBackground(in ? InventoryColors::kStockInFill : InventoryColors::kLowStockFill, 40, 20);
    row->addWidget(arrow, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* top = new QHBoxLayout;
    QLabel* kind = movementText(in ? u"Stock added"_s : u"Stock removed"_s, TextStyle::TitleSmall);
    QFont semiBold = kind->font();
    semiBold.setWeight(QFont::DemiBold);
    kind->setFont(semiBold);
    top->addWidget(kind, 1);
    QLabel* amount = movementText(QString::number(movement.quantityChanged), TextStyle::TitleMedium, colour);
    QFont bold = amount->font();
    bold.setBold(true);
    amount->setFont(bold);
    amount->setWordWrap(false);
    top->addWidget(amount);
    texts->addLayout(top);
    // The time, like the person and the reason below, may be missing or empty; its line is then
    // left out, so lines() returns fewer entries rather than blank ones.
    if (movement.createdAt && !movement.createdAt->isEmpty()) {
        texts->addWidget(movementText(*movement.createdAt, TextStyle::BodySmall, Theme::colors().onSurfaceVariant));
    }
    auto* chip = new QLabel;
    // The chip is not made by movementText(), so it sets the name lines() searches for itself. The
    // explicit rich text format matters too: lines() strips markup only from labels that report
    // it.
    chip->setObjectName(u"movementLine"_s);
    chip->setTextFormat(Qt::RichText);
    chip->setText(u"<span style=\"color:%1\">Balance&nbsp;&nbsp;</span><b>%2&nbsp;&nbsp;→&nbsp;&nbsp;%3</b>"_s.arg(
        Theme::colors().onSurfaceVariant.name(), QString::number(movement.previousQuantity),
        QString::number(movement.newQuantity)));
    chip->setFont(Theme::font(TextStyle::BodySmall));
    chip->setStyleSheet(u"QLabel { background: %1; border-radius: 8px; padding: 3px 8px; }"_s.arg(
        Theme::colors().surfaceContainerHigh.name()));
    texts->addWidget(chip, 0, Qt::AlignLeft);
    if (movement.performedBy && !movement.performedBy->isEmpty()) {
        texts->addWidget(movementText(u"By: "_s + *movement.performedBy, TextStyle::BodySmall));
    }
    if (movement.reason && !movement.reason->isEmpty()) {
        texts->addWidget(movementText(u"Reason: "_s + *movement.reason, TextStyle::BodySmall));
    }
    row->addLayout(texts, 1);
    contentLayout()->addLayout(row);
}

QStringList InventoryMovementRow::lines() const {
    QStringList lines;
    // The chip of a change from 12 to 9 loses its tags and has each no-break space entity turned
    // into a plain space, which gives "Balance  12  →  9", with two spaces in each gap.
    for (const QLabel* label : findChildren<QLabel*>(u"movementLine"_s)) {
        QString text = label->text();
        if (label->textFormat() == Qt::RichText) {
            text.remove(QRegularExpression(u"<[^>]*>"_s));
            text.replace(u"&nbsp;"_s, u" "_s);
        }
        lines.append(text);
    }
    return lines;
}

InventoryHistoryList::InventoryHistoryList(ProviderContainer& container, qint64 itemId, QString itemName,
                                           QWidget* parent)
    : QWidget(parent), m_container(container), m_itemId(itemId), m_itemName(std::move(itemName)) {
    setObjectName(u"inventoryHistoryList"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pager = new AsyncPager;
    outer->addWidget(m_pager);
    m_failure = new InvEmptyState(u"error_outline"_s, QString());
    m_pager->setFailurePage(m_failure, [this](const QString& message, bool) { m_failure->setMessage(message); });

    QVBoxLayout* column = nullptr;
    QWidget* content = historyBox(&column);
    column->setSpacing(0);
    m_headerSlot = new QVBoxLayout;
    column->addLayout(m_headerSlot);
    // Page 0 holds the rows and page 1 the empty text. showMovements() switches by these numbers
    // and rows() searches page 0, so the order of the addWidget() calls matters.
    m_body = new QStackedWidget;
    auto* list = new QWidget;
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(16, 4, 16, 16);
    m_rows->setSpacing(8);
    m_rows->addStretch(1);
    m_body->addWidget(pageScrollArea(list));
    m_empty = new InvEmptyState(u"history"_s, u"No history for this item yet."_s);
    m_body->addWidget(m_empty);
    column->addWidget(m_body, 1);
    m_pager->setContent(content);

    m_subscription = m_container.listen(
        inventoryHistoryProvider(m_itemId), [this](const AsyncValue<QList<InventoryMovement>>& next) { follow(next); },
        true);
}

QList<InventoryMovementRow*> InventoryHistoryList::rows() const {
    // Rows of an earlier list wait hidden for their deletion.
    QList<InventoryMovementRow*> shown;
    // isHidden() asks about the row itself. isVisible() would also be false whenever the page or
    // the whole tab is not on screen, and the rows would seem to be gone.
    for (InventoryMovementRow* row : m_body->widget(0)->findChildren<InventoryMovementRow*>()) {
        if (!row->isHidden()) {
            shown.append(row);
        }
    }
    return shown;
}

void InventoryHistoryList::follow(const AsyncValue<QList<InventoryMovement>>& value) {
    // A state without a value leaves the header and rows as they were and goes to the pager alone.
    if (value.hasValue()) {
        showMovements(value.value());
    }
    m_pager->show(value);
}

void InventoryHistoryList::showMovements(const QList<InventoryMovement>& movements) {
    delete m_header;
    if (!movements.isEmpty()) {
        m_export = new InventoryExportButton([this] { return exportHistory(); }, u"History exported."_s);
    }
    m_header = new InvListHeader(inventoryCountTitle(movements.size(), u"movement"_s, u"No movements"_s),
                                 movements.isEmpty() ? nullptr : m_export.data());
    m_headerSlot->addWidget(m_header);
    clearInventoryRows(m_rows);
    int at = 0;
    for (const InventoryMovement& movement : movements) {
        // Inserting by a counted index keeps the order of the list and puts the rows ahead of the
        // closing stretch; appended rows would come after it.
        m_rows->insertWidget(at++, new InventoryMovementRow(movement));
    }
    m_body->setCurrentIndex(movements.isEmpty() ? 1 : 0);
}

QCoro::Task<> InventoryHistoryList::refresh() {
    auto reloading = m_container.refresh(inventoryHistoryProvider(m_itemId));
    co_await reloading;
}

QCoro::Task<std::optional<QString>> InventoryHistoryList::exportHistory() {
    // Reads the provider's state at the moment of the export, not the rows on screen. Without a
    // current value the previous one is used; with neither, the file is made from an empty list.
    const AsyncValue<QList<InventoryMovement>> value = m_container.read(inventoryHistoryProvider(m_itemId));
    const QList<InventoryMovement> movements = value.valueOrPrevious().value_or(QList<InventoryMovement>());
    auto exporting =
        exportInventoryCsv(&m_container, inventoryHistoryFileName(m_itemName), inventoryHistoryCsv(movements).toUtf8());
    co_return co_await exporting;
}

InventoryHistoryScreen::InventoryHistoryScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"InventoryHistoryScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pager = new AsyncPager;
    outer->addWidget(m_pager);
    m_failure = new InvEmptyState(u"error_outline"_s, QString());
    m_pager->setFailurePage(m_failure, [this](const QString& message, bool) { m_failure->setMessage(message); });
    m_pager->setEmptyPage(new InvEmptyState(u"inventory_2"_s, u"No inventory items yet."_s));

    QVBoxLayout* column = nullptr;
    QWidget* content = historyBox(&column);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(12);
    m_picker = new DropDown(u"Select item"_s);
    m_picker->setObjectName(u"historyItemPicker"_s);
    m_picker->setLeadingIcon(u"inventory_2"_s);
    m_picker->setMaxPopupHeight(360);
    auto* pickerRow = new QHBoxLayout;
    pickerRow->setContentsMargins(16, 0, 16, 0);
    pickerRow->addWidget(m_picker);
    column->addLayout(pickerRow);

    m_stockCard = new InvCard(false);
    m_stockCard->setObjectName(u"currentStockCard"_s);
    auto* stockRow = new QHBoxLayout;
    auto* stockTexts = new QVBoxLayout;
    stockTexts->setSpacing(2);
    QLabel* heading = Theme::label(u"CURRENT STOCK"_s, TextStyle::LabelSmall, Theme::colors().onSurfaceVariant);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    heading->setFont(headingFont);
    stockTexts->addWidget(heading);
    m_stock = Theme::label(QString(), TextStyle::HeadlineSmall);
    m_stock->setObjectName(u"currentStock"_s);
    QFont stockFont = m_stock->font();
    stockFont.setBold(true);
    m_stock->setFont(stockFont);
    stockTexts->addWidget(m_stock);
    stockRow->addLayout(stockTexts, 1);
    m_lowPill = new InvPill(u"Low stock"_s);
    stockRow->addWidget(m_lowPill, 0, Qt::AlignVCenter);
    m_stockCard->contentLayout()->addLayout(stockRow);
    auto* cardRow = new QHBoxLayout;
    cardRow->setContentsMargins(16, 0, 16, 0);
    cardRow->addWidget(m_stockCard);
    column->addLayout(cardRow);

    m_listSlot = new QVBoxLayout;
    // The placeholder stays in the slot for good and is only shown or hidden, while the movement
    // list is added after it and deleted as the choice changes.
    m_placeholder = new InvEmptyState(u"history"_s, u"Select an item to view its history."_s);
    m_listSlot->addWidget(m_placeholder);
    column->addLayout(m_listSlot, 1);
    m_pager->setContent(content);

    // The picker's labels are in the order of m_items, so an index maps straight to an item. The
    // check drops a negative index and one past the end.
    connect(m_picker, &DropDown::activated, this, [this](int index, const QString&) {
        if (index >= 0 && index < m_items.size()) {
            choose(m_items[index].id);
        }
    });
    m_subscription = m_container.listen(
        inventoryItemsProvider, [this](const AsyncValue<QList<InventoryItem>>& next) { follow(next); }, true);
}

// With no item selected the card is hidden but its text is not cleared, so this still returns the
// text of the last item shown.
QString InventoryHistoryScreen::stockText() const {
    return m_stock->text();
}

// Runs the stored items through showItems() again with the new id. An id they do not hold clears
// the selection but stays remembered, so the item appears once a later list has it.
void InventoryHistoryScreen::choose(qint64 itemId) {
    m_rememberedId = itemId;
    showItems(m_items);
}

void InventoryHistoryScreen::follow(const AsyncValue<QList<InventoryItem>>& value) {
    if (value.hasValue()) {
        showItems(value.value());
    }
    m_pager->show(value, value.hasValue() && value.value().isEmpty());
}

void InventoryHistoryScreen::showItems(const QList<InventoryItem>& items) {
    m_items = items;
    QStringList labels;
    // Points into items, and its distance from the first element is the picker's index further
    // down: the third item gives 2. An unset m_rememberedId equals no id, so nothing is selected
    // before the first choice.
    const InventoryItem* selected = nullptr;
    for (const InventoryItem& item : items) {
        labels.append(item.dropdownLabel());
        if (m_rememberedId == item.id && !selected) {
            selected = &item;
        }
    }
    if (m_picker->items() != labels) {
        m_picker->setItems(labels);
    }
    const std::optional<qint64> shown = selected ? std::optional<qint64>(selected->id) : std::nullopt;
    if (selected) {
        m_picker->setCurrentIndex(int(selected - items.constData()));
        m_stock->setText(inventoryQuantityText(selected->quantity, selected->unit));
        m_lowPill->setVisible(selected->isLowStock());
    } else {
        m_picker->setCurrentIndex(-1);
    }
    m_stockCard->setVisible(selected != nullptr);
    m_placeholder->setVisible(selected == nullptr);
    // Only a change of item replaces the movement list. A reloaded item list with the same choice
    // updates the stock card but keeps the list below, with its scroll position. The delete also
    // clears m_list, a QPointer, so refresh() finds null once no item is selected.
    if (shown != m_shownId) {
        delete m_list;
        if (selected) {
            m_list = new InventoryHistoryList(m_container, selected->id, selected->itemName);
            m_listSlot->addWidget(m_list);
        }
        m_shownId = shown;
    }
}

QCoro::Task<> InventoryHistoryScreen::refresh() {
    // Reloads the movements of the shown item, not the item list; with no item chosen it finishes
    // at once.
    if (m_list) {
        co_await m_list->refresh();
    }
}

}  // namespace zorvi
