#include "core/ui/tab_view.h"

#include <QTabBar>

#include "core/ui/icons.h"
#include "core/ui/theme.h"

namespace zorvi {

using namespace Qt::StringLiterals;

TabView::TabView(QWidget* parent) : QTabWidget(parent) {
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

}  // namespace zorvi
