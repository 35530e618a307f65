#pragma once

#include <QDateTime>

#include "core/notifications/app_notification.h"
#include "core/ui/list_tile.h"

class QLabel;

namespace zorvi {

class IconLabel;

// One row of the notification list: the category icon in a tinted square (stronger while unread), the
// title (bold and followed by a red dot while unread), the body in up to two lines and how long ago it came.
class NotificationTile : public ListTile {
    Q_OBJECT
public:
    explicit NotificationTile(QWidget* parent = nullptr);

    // Shows the notification, its age counted from now.
    void setNotification(const AppNotification& notification, const QDateTime& now);
    const AppNotification& notification() const { return m_notification; }
    bool showsUnread() const;

private:
    AppNotification m_notification;
    IconLabel* m_icon = nullptr;
    QLabel* m_dot = nullptr;
};

}  // namespace zorvi
