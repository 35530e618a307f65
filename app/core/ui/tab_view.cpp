#include "core/ui/tab_view.h"

#include <QTabBar>

#include "core/ui/icons.h"
#include "core/ui/theme.h"

namespace zorvi {

TabView::TabView(QWidget* parent) : QTabWidget(parent) {
    setDocumentMode(true);
    tabBar()->setFont(Theme::titleSmall());
    tabBar()->setDrawBase(false);
    tabBar()->setFocusPolicy(Qt::StrongFocus);
    setIconSize(QSize(20, 20));
    setTabsFillWidth(true);
}

int TabView::addPage(QWidget* page, const QString& label, const QString& iconName) {
    const ColorScheme& c = Theme::colors();
    if (iconName.isEmpty())
        return addTab(page, label);
    return addTab(page, Icons::icon(iconName, c.onSurfaceVariant, c.primary), label);
}

void TabView::setTabsFillWidth(bool fill) {
    tabBar()->setExpanding(fill);
    tabBar()->setUsesScrollButtons(!fill);
    tabBar()->setElideMode(fill ? Qt::ElideRight : Qt::ElideNone);
}

}  // namespace zorvi
