#pragma once

#include "core/providers/provider_container.h"
#include "core/ui/icon_button.h"

namespace zorvi {

// The app-bar bell of the adult workspaces: an outlined bell ("Notifications") with the unread count in a
// red badge (none at 0, "99+" from 100). The count is the last one read: 0 before the first arrives, kept
// while it is read again or when a read fails. Pressing it puts "/notifications" on top of the page.
class NotificationBell : public IconButton {
    Q_OBJECT
public:
    explicit NotificationBell(ProviderContainer& container, QWidget* parent = nullptr);

private:
    Subscription m_count;
};

}  // namespace zorvi
