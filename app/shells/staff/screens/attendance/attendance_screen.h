#pragma once

#include "shells/staff/widgets/segmented_pages.h"

namespace zorvi {

class ProviderContainer;

// The staff workspace's attendance page: a full-width segmented bar "Mark", "Records", "Update", "Checkout"
// over the chosen tab's page. Only that page exists: switching tabs discards the previous one with all its
// state (unsaved marks, chosen class, date and time).
class AttendanceScreen : public SegmentedPages {
    Q_OBJECT
public:
    enum class Tab { Mark, Records, Update, Checkout };

    explicit AttendanceScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void setTab(Tab tab);
    Tab tab() const { return Tab(currentIndex()); }
};

}  // namespace zorvi
