/*
 * Lists inventory items as clickable tiles, either all of them or those low in stock; the kind
 * picks the provider, the texts and whether there is a "New item" button. A value from the
 * provider goes through follow() to showItems(), which rebuilds header and tiles, and then to the
 * pager. A click on a tile opens the item's page by its id. The button floats over the list
 * outside any layout, so placeNewItem() positions it after each value and each resize.
 */
#include "shells/staff/screens/inventory/inventory_item_lists.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/ui/async_pager.h"
#include "core/ui/icon_label.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/theme.h"
#include "shells/staff/data/admin/inventory_rules.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/screens/inventory/inventory_item_screens.h"
#include "shells/staff/widgets/staff_button.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Room below the last row for the floating "New item", which sits this far from the list's corner.
constexpr int kRoomForNewItem = 96;
constexpr int kNewItemMargin = 16;

QLabel* inventoryTileText(const QString& text, TextStyle style, const QColor& color = {}) {
    QLabel* label = Theme::label(text, style, color);
    // Without text interaction a label ignores mouse presses, so a click on the text reaches the
    // tile underneath and opens the item.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

}  // namespace

InventoryTile::InventoryTile(Values values, QWidget* parent) : InvCard(true, parent), m_values(std::move(values)) {
    setObjectName(u"inventoryTile"_s);
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* square = new IconLabel(m_values.low ? u"warning"_s : u"inventory_2"_s,
                                 m_values.low ? PaletteColors::kDanger : PaletteColors::kStaffBlue, 22);
    square->setBackground(m_values.low ? InventoryColors::kLowStockFill : InventoryColors::kItemFill, 44, 10);
    row->addWidget(square, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* name = inventoryTileText(m_values.name, TextStyle::TitleSmall);
    name->setObjectName(u"tileName"_s);
    name->setWordWrap(true);
    // Room for two lines and 2 pixels more: a line spacing of 20 gives 42. A longer name wraps
    // further but is cut off there, so it cannot stretch the row.
    name->setMaximumHeight(2 * name->fontMetrics().lineSpacing() + 2);
    texts->addWidget(name);
    if (m_values.subtitle && !m_values.subtitle->isEmpty()) {
        QLabel* subtitle =
            inventoryTileText(*m_values.subtitle, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
        subtitle->setObjectName(u"tileSubtitle"_s);
        texts->addWidget(subtitle);
    }
    if (showsLowPill()) {
        texts->addWidget(new InvPill(u"Low stock"_s), 0, Qt::AlignLeft);
    }
    // The texts keep to the top, so a row without the pill puts its category where a row with it does.
    texts->addStretch(1);
    row->addLayout(texts, 1);

    auto* amounts = new QVBoxLayout;
    amounts->setSpacing(0);
    QLabel* quantity =
        inventoryTileText(m_values.quantity, TextStyle::TitleMedium, m_values.low ? PaletteColors::kDanger : QColor());
    QFont big = quantity->font();
    big.setPixelSize(18);
    big.setBold(true);
    quantity->setFont(big);
    quantity->setObjectName(u"tileQuantity"_s);
    quantity->setAlignment(Qt::AlignRight);
    amounts->addWidget(quantity);
    if (m_values.unit && !m_values.unit->isEmpty()) {
        QLabel* unit = inventoryTileText(*m_values.unit, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
        unit->setObjectName(u"tileUnit"_s);
        unit->setAlignment(Qt::AlignRight);
        amounts->addWidget(unit);
    }
    auto* amountBox = new QWidget;
    amountBox->setLayout(amounts);
    // The cap keeps a long quantity or unit from taking the width of the name, which has the row's
    // stretch.
    amountBox->setMaximumWidth(88);
    row->addWidget(amountBox, 0, Qt::AlignVCenter);
    row->addWidget(new IconLabel(u"chevron_right"_s, Theme::colors().onSurfaceVariant, 22), 0, Qt::AlignVCenter);
    contentLayout()->addLayout(row);
}

InventoryItemList::InventoryItemList(ProviderContainer& container, Kind kind, QWidget* parent)
    : QWidget(parent), m_container(container), m_kind(kind) {
    setObjectName(kind == Kind::Items ? u"InventoryItemsTab"_s : u"InventoryLowStockTab"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pager = new AsyncPager;
    outer->addWidget(m_pager);
    // The callback invalidates the provider of this list's own kind, so the other kind is not
    // reloaded with it.
    QWidget* error = inventoryErrorView(&m_errorText, this, [this] { m_container.invalidate(loader()); });
    m_pager->setFailurePage(error, [this](const QString& message, bool) { m_errorText->setText(message); });

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    m_headerSlot = new QVBoxLayout;
    m_headerSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_headerSlot);
    // Page 0 holds the rows and page 1 the empty text; showItems() and tiles() rely on this order.
    m_body = new QStackedWidget;
    auto* list = new QWidget;
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(16, 4, 16, kind == Kind::Items ? kRoomForNewItem : 16);
    m_rows->setSpacing(8);
    m_rows->addStretch(1);
    m_listArea = pageScrollArea(list);
    m_body->addWidget(m_listArea);
    m_empty = kind == Kind::Items ? new InvEmptyState(u"inventory_2"_s,
                                                      u"No inventory items yet.\nTap “New item” to add "
                                                      u"the first one."_s)
                                  : new InvEmptyState(u"check_circle"_s, u"Everything is above its minimum level."_s);
    m_body->addWidget(m_empty);
    column->addWidget(m_body, 1);
    m_pager->setContent(content);

    if (kind == Kind::Items) {
        // A direct child of the list and in no layout, so that it can lie over the rows. For the
        // low stock list m_newItem stays null, which placeNewItem() checks.
        m_newItem = new StaffButton(u"New item"_s, u"add"_s, true, this);
        m_newItem->setObjectName(u"newItemButton"_s);
        m_newItem->setMaxLines(1);
        connect(m_newItem, &QPushButton::clicked, this,
                [this] { pushInventoryPage(new InventoryCreateScreen(m_container)); });
    }
    m_subscription = m_container.listen(
        loader(), [this](const AsyncValue<QList<InventoryItem>>& next) { follow(next); }, true);
}

const FutureProvider<QList<InventoryItem>>& InventoryItemList::loader() const {
    return m_kind == Kind::Items ? inventoryItemsProvider : inventoryLowStockProvider;
}

QList<InventoryTile*> InventoryItemList::tiles() const {
    // Rows of an earlier list wait hidden for their deletion.
    QList<InventoryTile*> shown;
    // isHidden() looks at the row's own state, so tiles count even while the empty page or another
    // tab is shown.
    for (InventoryTile* row : m_body->widget(0)->findChildren<InventoryTile*>()) {
        if (!row->isHidden()) {
            shown.append(row);
        }
    }
    return shown;
}

QString InventoryItemList::errorText() const {
    return m_errorText->text();
}

void InventoryItemList::follow(const AsyncValue<QList<InventoryItem>>& value) {
    if (value.hasValue()) {
        showItems(value.value());
    }
    m_pager->show(value);
    placeNewItem();
}

void InventoryItemList::showItems(const QList<InventoryItem>& items) {
    const bool all = m_kind == Kind::Items;
    // The header is made anew because its count and its export button depend on the items; an
    // empty list gets no button. On the first call m_header is null, which delete accepts.
    delete m_header;
    if (!items.isEmpty()) {
        m_export = new InventoryExportButton([this] { return exportList(); },
                                             all ? u"Items exported."_s : u"Low stock items exported."_s);
    }
    m_header = new InvListHeader(all ? inventoryCountTitle(items.size(), u"item"_s, u"No items"_s)
                                     : inventoryCountTitle(items.size(), u"low stock item"_s, u"No low stock items"_s),
                                 items.isEmpty() ? nullptr : m_export.data());
    m_headerSlot->addWidget(m_header);

    clearInventoryRows(m_rows);
    int at = 0;
    for (const InventoryItem& item : items) {
        InventoryTile::Values values{
            item.isLowStock(), true, item.itemName, std::nullopt, QString::number(item.quantity), item.unit};
        if (all) {
            if (item.category && !item.category->isEmpty()) {
                values.subtitle = item.category;
            }
        } else {
            // The server listed it as low.
            values.low = true;
            // No pill here, since each row of this list is low; the subtitle gives the limit
            // instead of the category, for example "Minimum 10".
            values.showLowBadge = false;
            values.subtitle = u"Minimum "_s + QString::number(item.minimumThreshold);
        }
        auto* tile = new InventoryTile(std::move(values));
        // The click comes long after this loop, when the list that item refers to may be gone, so
        // the lambda takes a copy of the id.
        const qint64 id = item.id;
        connect(tile, &Card::clicked, this, [this, id] { openItem(id); });
        m_rows->insertWidget(at++, tile);
    }
    m_body->setCurrentIndex(items.isEmpty() ? 1 : 0);
}

void InventoryItemList::openItem(qint64 id) {
    pushInventoryPage(new InventoryItemDetailScreen(m_container, id));
}

QCoro::Task<> InventoryItemList::refresh() {
    // The low stock list is derived from the same items, so a refresh of all items marks it stale
    // as well, which also renews the count on the tab. Only this list's own reload is waited for.
    if (m_kind == Kind::Items) {
        m_container.invalidate(inventoryLowStockProvider);
    }
    auto reloading = m_container.refresh(loader());
    co_await reloading;
}

QCoro::Task<std::optional<QString>> InventoryItemList::exportList() {
    const bool all = m_kind == Kind::Items;
    // Asks the provider again instead of using the rows on screen, as its state may have changed
    // since the button was made. With no value or no items a message is returned and no file is
    // made; otherwise the result of the export is passed on.
    const AsyncValue<QList<InventoryItem>> value = m_container.read(loader());
    if (!value.hasValue()) {
        co_return all ? u"Items are still loading. Try again in a moment."_s
                      : u"Low stock items are still loading. Try again in a moment."_s;
    }
    if (value.value().isEmpty()) {
        co_return u"Nothing to export."_s;
    }
    auto exporting = exportInventoryCsv(&m_container, all ? u"inventory_items.csv"_s : u"inventory_low_stock.csv"_s,
                                        inventoryItemsCsv(value.value()).toUtf8());
    co_return co_await exporting;
}

void InventoryItemList::placeNewItem() {
    if (!m_newItem) {
        return;
    }
    // Puts the button at its preferred size into the bottom right corner. In a list of 800 by 600
    // a button of 140 by 48 gets its top left corner at 644, 536. raise() keeps it above the
    // pager, which fills the same area.
    const QSize size = m_newItem->sizeHint();
    m_newItem->setGeometry(width() - size.width() - kNewItemMargin, height() - size.height() - kNewItemMargin,
                           size.width(), size.height());
    m_newItem->raise();
    // Tab brings a row into view at the list's bottom edge, under the button: it scrolls on until the row ends
    // above it.
    setFocusClearanceBelow(m_listArea, size.height() + kNewItemMargin + m_rows->spacing());
}

void InventoryItemList::resizeEvent(QResizeEvent* event) {
    // The button's place is worked out from the new width and height, and no layout would move it.
    QWidget::resizeEvent(event);
    placeNewItem();
}

}  // namespace zorvi
