#pragma once

#include <QList>

#include "shells/parent/data/parent_models.h"
#include "shells/parent/screens/school/school_list_screen.h"

namespace zorvi {

// The "announcements" destination: every announcement the school lists, in full, in the server's order.
class ParentAnnouncementsScreen : public SchoolListScreen {
    Q_OBJECT
public:
    explicit ParentAnnouncementsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // What a loaded list shows.
    static QWidget* content(const QList<Announcement>& announcements);
};

}  // namespace zorvi
