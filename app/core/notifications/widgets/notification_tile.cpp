/*
 * Fills a list row from one notification. The constructor creates the icon and the dot once, and
 * setNotification() then sets their look together with the texts, so one tile can show different
 * notifications in turn.
 */
#include "core/notifications/widgets/notification_tile.h"

#include <QLabel>

#include "core/notifications/notification_texts.h"
#include "core/notifications/widgets/notification_style.h"
#include "core/ui/icon_label.h"
#include "core/ui/theme.h"

namespace zorvi {

using namespace Qt::StringLiterals;

NotificationTile::NotificationTile(QWidget* parent) : ListTile(QString(), QString(), parent) {
    setObjectName(u"notificationTile"_s);
    m_icon = new IconLabel(QString(), QColor(), 22);
    setLeadingWidget(m_icon);
    m_dot = new QLabel;
    m_dot->setFixedSize(8, 8);
    // The radius of 4 is half the side of 8, which makes the square a circle.
    m_dot->setStyleSheet(u"background: %1; border-radius: 4px;"_s.arg(Theme::colors().error.name()));
    setTitleTrailingWidget(m_dot);
    setSubtitleMaxLines(2);
}

void NotificationTile::setNotification(const AppNotification& notification, const QDateTime& now) {
    m_notification = notification;
    // Each look that depends on this is set for both cases, since a reused tile may have shown an
    // unread notification before.
    const bool unread = !notification.isRead;
    const NotificationStyle style = notificationStyleFor(notification.category);
    m_icon->setIconName(style.iconName);
    m_icon->setColor(style.color);
    m_icon->setBackground(Theme::withAlpha(style.color, unread ? 0.18 : 0.10), 40, 10);
    setTitle(notification.title);
    QFont font = Theme::bodyLarge();
    font.setWeight(unread ? QFont::Bold : QFont::Medium);
    setTitleFont(font);
    m_dot->setVisible(unread);
    setSubtitle(notification.body.value_or(QString()));
    setCaption(notificationAgeText(notification.createdAt, now));
}

bool NotificationTile::showsUnread() const {
    // Asks for the dot's own hidden flag, because isVisible() would also be false while the tile
    // or its page is not on screen.
    return !m_dot->isHidden();
}

}  // namespace zorvi
