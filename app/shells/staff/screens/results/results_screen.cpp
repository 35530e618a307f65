/*
 * Supplies the three results panes as factories that create a pane when its page is wanted. They
 * capture the container by reference, so it has to outlive this screen.
 */
#include "shells/staff/screens/results/results_screen.h"

#include "core/ui/segmented_button.h"
#include "shells/staff/screens/results/results_batch_entry_screen.h"
#include "shells/staff/screens/results/results_class_view_screen.h"
#include "shells/staff/screens/results/results_single_entry_screen.h"

namespace zorvi {

using namespace Qt::StringLiterals;

// The page order has to match the Tab values, because they are used as indexes: int(Tab::batch) is
// 1, which opens "Whole class" first.
ResultsScreen::ResultsScreen(ProviderContainer& container, QWidget* parent)
    : SegmentedPages({{u"Single"_s, u"person"_s, [&container] { return new ResultsSingleEntryScreen(container); }},
                      {u"Whole class"_s, u"groups"_s, [&container] { return new ResultsBatchEntryScreen(container); }},
                      {u"View"_s, u"table_chart"_s, [&container] { return new ResultsClassViewScreen(container); }}},
                     int(Tab::batch), parent) {
    setObjectName(u"ResultsScreen"_s);
    tabBar()->setObjectName(u"resultsTabs"_s);
}

void ResultsScreen::setTab(Tab tab) {
    tabBar()->setCurrentIndex(int(tab));
}

}  // namespace zorvi
