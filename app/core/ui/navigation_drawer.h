#pragma once

#include <QColor>
#include <QHash>

#include "core/ui/modal_overlay.h"

class QVBoxLayout;

namespace zorvi {

class CountBadge;
class ListTile;

// The side menu that slides over the page from the left (at most 360 px wide): a header slot, then a
// scrolling list of destination items (icon, label, optional count badge, the selected one highlighted)
// and any other tiles and dividers. Choosing an item closes the drawer first, then emits
// itemActivated(id). Escape or a click beside it closes it. Keyboard: Up/Down move between all its tiles
// (those inside a section added with addWidget included), Enter/Space choose. It is a ModalOverlay, so
// ModalOverlay::closeAll closes it too.
class NavigationDrawer : public ModalOverlay {
    Q_OBJECT
public:
    explicit NavigationDrawer(QWidget* parent);

    // The header at the top (the drawer takes ownership; replaces the previous one).
    void setHeader(QWidget* header);
    // A destination item; ids are unique.
    ListTile* addItem(const QString& id, const QString& iconName, const QString& label);
    // Any other tile or widget (Sync now, Log out), in order after what was added before.
    void addWidget(QWidget* widget);
    void addDivider();
    // Removes every item, tile and divider (not the header).
    void clear();

    ListTile* item(const QString& id) const { return m_items.value(id); }
    QStringList itemIds() const { return m_order; }
    // A count badge at the end of an item: hidden at 0, "99+" above 99; color defaults to the theme's
    // warning amber.
    void setItemCount(const QString& id, int count, const QColor& color = {});
    int itemCount(const QString& id) const;
    // Highlights the item with this id (none when no item has it).
    void setSelectedId(const QString& id);
    QString selectedId() const { return m_selected; }

    bool isOpen() const { return isVisible(); }
    void open() override;

Q_SIGNALS:
    // An item was chosen; the drawer is already closed.
    void itemActivated(const QString& id);

protected:
    QRect panelGeometry(const QRect& area) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVBoxLayout* m_headerSlot = nullptr;
    QVBoxLayout* m_list = nullptr;
    QWidget* m_header = nullptr;
    QHash<QString, ListTile*> m_items;
    QHash<QString, CountBadge*> m_badges;
    QStringList m_order;
    QString m_selected;
};

}  // namespace zorvi
