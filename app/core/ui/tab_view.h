#pragma once

#include <QTabWidget>

namespace zorvi {

// Tabs over pages: labels (with optional icons) on a bar with a primary underline under the current tab.
// A tab's icon, label and badge sit together in the middle of the tab, however wide it is.
// Keyboard: Left/Right on the focused bar, Ctrl+Tab and Ctrl+Shift+Tab anywhere inside.
class TabView : public QTabWidget {
    Q_OBJECT
public:
    explicit TabView(QWidget* parent = nullptr);

    // Adds a page with a label and an optional icon of the icon font; returns its index.
    int addPage(QWidget* page, const QString& label, const QString& iconName = {});
    // The label of the page at index, exactly as given to addPage.
    QString pageLabel(int index) const;
    // Tabs share the whole width (true by default) or sit at the start, scrolling when many.
    void setTabsFillWidth(bool fill);
    // A small widget (a count) shown right after the label of the tab at index, or none (nullptr). The bar takes
    // it as its child; one it no longer shows is hidden, not deleted. Set it again after its size changed.
    void setTabBadge(int index, QWidget* badge);
    QWidget* tabBadge(int index) const;
};

}  // namespace zorvi
