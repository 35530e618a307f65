#include "core/ui/tab_view.h"

#include <QPaintEvent>
#include <QPointer>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>

#include "core/ui/focus_mark.h"
#include "core/ui/icons.h"
#include "core/ui/theme.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

constexpr int kIconGap = 8;
constexpr int kBadgeGap = 6;
// The current tab's underline, which the focus ring stays clear of.
constexpr int kUnderline = 3;

// The style draws a tab's icon at the tab's left edge and its label centred in the rest, and places a tab
// button at the right edge: in a wide tab they end up far apart. This bar lets the style draw the tab itself
// (background, underline) and puts the icon, the label and the badge side by side in the tab's middle.
class TabViewBar : public QTabBar {
public:
    using QTabBar::QTabBar;

    void setBadge(int index, QWidget* badge) {
        if (index < 0 || index >= count())
            return;
        if (m_badges.size() < count())
            m_badges.resize(count());
        if (QWidget* old = m_badges[index]; old && old != badge)
            old->hide();
        m_badges[index] = badge;
        if (badge) {
            badge->setParent(this);
            badge->show();
        }
        // Makes the bar measure its tabs again (the badge's room).
        setTabText(index, tabText(index));
        placeBadges();
    }
    QWidget* badge(int index) const { return index >= 0 && index < m_badges.size() ? m_badges[index] : nullptr; }

protected:
    QSize tabSizeHint(int index) const override { return withBadge(index, QTabBar::tabSizeHint(index)); }
    QSize minimumTabSizeHint(int index) const override { return withBadge(index, QTabBar::minimumTabSizeHint(index)); }

    void tabInserted(int index) override {
        if (index <= m_badges.size())
            m_badges.insert(index, nullptr);
        QTabBar::tabInserted(index);
    }
    void tabRemoved(int index) override {
        if (index < m_badges.size()) {
            if (QWidget* badge = m_badges.takeAt(index))
                badge->hide();
        }
        QTabBar::tabRemoved(index);
    }
    void tabLayoutChange() override {
        QTabBar::tabLayoutChange();
        placeBadges();
    }
    void resizeEvent(QResizeEvent* event) override {
        QTabBar::resizeEvent(event);
        placeBadges();
    }

    void paintEvent(QPaintEvent* event) override {
        QStylePainter painter(this);
        const int current = currentIndex();
        for (int i = 0; i < count(); ++i) {
            if (i != current)
                paintTab(painter, i, event->rect());
        }
        if (current >= 0)
            paintTab(painter, current, event->rect());
    }

private:
    struct Parts {
        QRect icon;
        QRect text;
        QString shownText;
        QRect badge;
    };

    QSize withBadge(int index, QSize size) const {
        if (const QWidget* shown = badge(index))
            size.rwidth() += kBadgeGap + shown->sizeHint().width();
        return size;
    }

    // Where the icon, the label (cut with an ellipsis when it does not fit) and the badge of a tab go.
    Parts partsOf(const QStyleOptionTab& option, int index) const {
        QStyleOptionTab plain(option);
        plain.icon = QIcon();
        plain.leftButtonSize = QSize();
        plain.rightButtonSize = QSize();
        const QRect room = style()->subElementRect(QStyle::SE_TabBarTabText, &plain, this);
        const QSize iconSize = option.icon.isNull() ? QSize() : option.iconSize;
        const int iconPart = option.icon.isNull() ? 0 : iconSize.width() + kIconGap;
        const QWidget* shown = badge(index);
        const QSize badgeSize = shown ? shown->sizeHint() : QSize();
        const int badgePart = shown ? kBadgeGap + badgeSize.width() : 0;
        const QString label = QString(option.text).replace(u"&&"_s, u"&"_s);
        const QFontMetrics metrics = fontMetrics();
        Parts parts;
        parts.shownText = metrics.elidedText(label, elideMode(), std::max(0, room.width() - iconPart - badgePart));
        const int textWidth = metrics.horizontalAdvance(parts.shownText);
        const int left = room.left() + std::max(0, (room.width() - iconPart - textWidth - badgePart) / 2);
        if (!option.icon.isNull())
            parts.icon = QRect(QPoint(left, room.center().y() - iconSize.height() / 2 + 1), iconSize);
        parts.text = QRect(left + iconPart, room.top(), textWidth, room.height());
        if (shown)
            parts.badge = QRect(
                QPoint(parts.text.right() + 1 + kBadgeGap, room.center().y() - badgeSize.height() / 2 + 1), badgeSize);
        return parts;
    }

    void paintTab(QStylePainter& painter, int index, const QRect& dirty) {
        QStyleOptionTab option;
        initStyleOption(&option, index);
        if (!option.rect.intersects(dirty))
            return;
        painter.drawControl(QStyle::CE_TabBarTabShape, option);
        // The keys act on the current tab: it carries the mark while the bar has the keyboard focus (Tab reaches
        // the bar, a click does not give it the focus), apart from the hover tint and the selection underline.
        if (index == currentIndex() && focusMark::shows(this))
            focusMark::drawRing(painter, QRectF(option.rect).adjusted(4, 4, -4, -4 - kUnderline), Theme::kCornerSmall);
        const Parts parts = partsOf(option, index);
        const bool selected = option.state & QStyle::State_Selected;
        const bool enabled = option.state & QStyle::State_Enabled;
        if (!parts.icon.isNull()) {
            const QPixmap pixmap =
                option.icon.pixmap(option.iconSize, devicePixelRatio(), enabled ? QIcon::Normal : QIcon::Disabled,
                                   selected ? QIcon::On : QIcon::Off);
            painter.drawPixmap(parts.icon.topLeft(), pixmap);
        }
        const ColorScheme& c = Theme::colors();
        QColor colour = selected ? c.primary : c.onSurfaceVariant;
        if (!enabled)
            colour = Theme::withAlpha(c.onSurface, 0.38);
        painter.setPen(colour);
        painter.setFont(font());
        painter.drawText(parts.text, Qt::AlignCenter | Qt::TextSingleLine, parts.shownText);
    }

    void placeBadges() {
        for (int i = 0; i < m_badges.size() && i < count(); ++i) {
            QWidget* shown = m_badges[i];
            if (!shown)
                continue;
            QStyleOptionTab option;
            initStyleOption(&option, i);
            shown->setGeometry(partsOf(option, i).badge);
        }
    }

    QList<QPointer<QWidget>> m_badges;
};

}  // namespace

TabView::TabView(QWidget* parent) : QTabWidget(parent) {
    setTabBar(new TabViewBar(this));
    setDocumentMode(true);
    tabBar()->setFont(Theme::titleSmall());
    tabBar()->setDrawBase(false);
    // Reached with Tab; a click switches tabs without leaving a focus ring on the bar.
    tabBar()->setFocusPolicy(Qt::TabFocus);
    setIconSize(QSize(20, 20));
    setTabsFillWidth(true);
}

int TabView::addPage(QWidget* page, const QString& label, const QString& iconName) {
    const ColorScheme& c = Theme::colors();
    // Tab labels are shown as written: "&" is not a mnemonic marker here.
    const QString shown = QString(label).replace(u'&', u"&&"_s);
    if (iconName.isEmpty())
        return addTab(page, shown);
    return addTab(page, Icons::icon(iconName, c.onSurfaceVariant, c.primary), shown);
}

QString TabView::pageLabel(int index) const {
    return tabText(index).replace(u"&&"_s, u"&"_s);
}

void TabView::setTabsFillWidth(bool fill) {
    tabBar()->setExpanding(fill);
    tabBar()->setUsesScrollButtons(!fill);
    tabBar()->setElideMode(fill ? Qt::ElideRight : Qt::ElideNone);
}

void TabView::setTabBadge(int index, QWidget* badge) {
    static_cast<TabViewBar*>(tabBar())->setBadge(index, badge);
}

QWidget* TabView::tabBadge(int index) const {
    return static_cast<const TabViewBar*>(tabBar())->badge(index);
}

}  // namespace zorvi
