/*
 * Fills a modal panel with a header slot above one scrolling column of tiles. The column ends in a
 * stretch and additions go in just before it, so they stay packed at the top in the order they
 * were added. Tiles and badges are found by id in maps, which clear empties together with the
 * column. A click on a tile closes the modal through done, then reports the tile's id.
 */
#include "core/ui/navigation_drawer.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/ui/count_badge.h"
#include "core/ui/divider.h"
#include "core/ui/list_tile.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/theme.h"

namespace zorvi {

namespace {

constexpr int kMaxWidth = 360;

}  // namespace

NavigationDrawer::NavigationDrawer(QWidget* parent) : ModalOverlay(parent) {
    setPanelShape(Theme::colors().surfaceContainerLow, 0, 0);
    auto* column = new QVBoxLayout(panel());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_headerSlot = new QVBoxLayout;
    m_headerSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_headerSlot);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 8, 0, 8);
    m_list->setSpacing(2);
    m_list->addStretch(1);
    // Up and Down pressed on any tile, however deep (a section's own list), come up to the list unless the tile used
    // them.
    content->installEventFilter(this);
    QScrollArea* scroll = pageScrollArea(content);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    setAccessibleName(tr("Navigation menu"));
    // The drawer lies over the window, outside the page that keeps its own focus in view: a tile reached by the keys
    // below the list's fold is scrolled to.
    keepFocusInView(this);
}

void NavigationDrawer::setHeader(QWidget* header) {
    delete m_header;
    m_header = header;
    if (header)
        m_headerSlot->addWidget(header);
}

ListTile* NavigationDrawer::addItem(const QString& id, const QString& iconName, const QString& label) {
    auto* tile = new ListTile(label);
    tile->setLeadingIcon(iconName);
    tile->setPillShape(true);
    // The selected id may be set before its item exists; the tile picks up the highlight here.
    tile->setSelected(id == m_selected);
    connect(tile, &ListTile::clicked, this, [this, id] {
        done(QDialog::Accepted);
        Q_EMIT itemActivated(id);
    });
    m_list->insertWidget(m_list->count() - 1, tile);
    m_items.insert(id, tile);
    m_order.append(id);
    return tile;
}

void NavigationDrawer::addWidget(QWidget* widget) {
    m_list->insertWidget(m_list->count() - 1, widget);
}

void NavigationDrawer::addDivider() {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(28, 6, 28, 6);
    layout->addWidget(new Divider(Qt::Horizontal, holder));
    m_list->insertWidget(m_list->count() - 1, holder);
}

void NavigationDrawer::clear() {
    // Leaves the last entry, the stretch that later additions are placed before. takeAt hands over
    // the layout item alone, so the widget is deleted separately. The selected id is kept: a menu
    // rebuilt with the same ids shows the same highlight.
    while (m_list->count() > 1) {
        QLayoutItem* item = m_list->takeAt(0);
        delete item->widget();
        delete item;
    }
    m_items.clear();
    m_badges.clear();
    m_order.clear();
}

// An unknown id is ignored. The badge is made on the first count and then reused; a call without a
// valid colour keeps the colour it has, so a badge once set to red stays red.
void NavigationDrawer::setItemCount(const QString& id, int count, const QColor& color) {
    ListTile* tile = m_items.value(id);
    if (!tile)
        return;
    CountBadge* badge = m_badges.value(id);
    if (!badge) {
        badge = new CountBadge(Theme::colors().warning);
        tile->setTrailingWidget(badge);
        m_badges.insert(id, badge);
    }
    if (color.isValid())
        badge->setColor(color);
    badge->setCount(count);
}

int NavigationDrawer::itemCount(const QString& id) const {
    const CountBadge* badge = m_badges.value(id);
    return badge ? badge->count() : 0;
}

void NavigationDrawer::setSelectedId(const QString& id) {
    m_selected = id;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        it.value()->setSelected(it.key() == id);
}

// The base shows the drawer and places the focus, so the selected tile must ask for it afterwards.
// With no such tile, the base's choice stands.
void NavigationDrawer::open() {
    ModalOverlay::open();
    if (ListTile* selected = m_items.value(m_selected))
        selected->setFocus(Qt::OtherFocusReason);
}

QRect NavigationDrawer::panelGeometry(const QRect& area) const {
    // Leaves 56 px of the page beside the panel: an area 400 wide gives 344, one 600 wide gives
    // the full 360. Below 56 the width is 0 rather than negative.
    const int w = std::min(kMaxWidth, std::max(0, area.width() - 56));
    return {area.left(), area.top(), w, area.height()};
}

bool NavigationDrawer::eventFilter(QObject* watched, QEvent* event) {
    // A key no tile took goes up to the list before the scroll area around it would scroll by it.
    if (event->type() == QEvent::KeyPress && watched == m_list->parentWidget()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
            // Moves the focus as Tab and Shift+Tab would. Returning true ends the key here, so the
            // list does not scroll as well.
            focusNextPrevChild(key->key() == Qt::Key_Down);
            key->accept();
            return true;
        }
    }
    return ModalOverlay::eventFilter(watched, event);
}

}  // namespace zorvi
