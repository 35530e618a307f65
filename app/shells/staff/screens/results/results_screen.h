#pragma once

#include "shells/staff/widgets/segmented_pages.h"

namespace zorvi {

class ProviderContainer;

// The staff workspace's results page: "Single", "Whole class" and "View" over the chosen pane. Only that pane
// exists: switching builds the new one afresh and removes the old one with its controllers (a whole-class
// autosave still due is queued then).
class ResultsScreen : public SegmentedPages {
    Q_OBJECT
public:
    enum class Tab { single, batch, classView };

    explicit ResultsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void setTab(Tab tab);
    Tab tab() const { return Tab(currentIndex()); }
};

}  // namespace zorvi
