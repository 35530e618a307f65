#pragma once

// Pieces both exam pages (authoring and results) are drawn with.

#include <QString>

#include "core/ui/page_scaffold.h"

class QLabel;
class QVBoxLayout;
class QWidget;

namespace zorvi {

// The page's scaffold in the page: its title, a back arrow and the Back key that leave the page, and the
// refresh action (the app-bar button and F5).
PageScaffold* examPageScaffold(QWidget* page, const QString& title, PageScaffold::RefreshAction refresh);

// A plain widget with a column layout of no margins.
QWidget* examColumn(QVBoxLayout** layout, int spacing);
// Small muted text that wraps.
QLabel* examHelpText(const QString& text);
// A real with at least one decimal digit (60.0, 12.5).
QString examRealText(double value);
// Empties the layout; its widgets go later, since a widget's own click may be what redraws the list.
void examClearLayout(QVBoxLayout* layout);

}  // namespace zorvi
