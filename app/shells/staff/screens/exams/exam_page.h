#pragma once

// Pieces both exam pages (authoring and results) are drawn with.

#include <QString>

#include "core/ui/page_scaffold.h"

class QLabel;
class QVBoxLayout;
class QWidget;

namespace zorvi {

class DropDown;

// Item data of an exam drop-down's entries for their markers: whether the exam has questions, an essay paper.
inline constexpr int kExamHasQuestionsRole = Qt::UserRole + 1;
inline constexpr int kExamHasEssayRole = Qt::UserRole + 2;

// The page's scaffold in the page: its title, a back arrow and the Back key that leave the page, and the
// refresh action (the app-bar button and F5).
PageScaffold* examPageScaffold(QWidget* page, const QString& title, PageScaffold::RefreshAction refresh);

// A plain widget with a column layout of no margins.
QWidget* examColumn(QVBoxLayout** layout, int spacing);
// Small muted text that wraps.
QLabel* examHelpText(const QString& text);
// A real with at least one decimal digit (60.0, 12.5).
QString examRealText(double value);
// Draws the entries of an exam drop-down's list, as wide as the drop-down, on at most two lines each, wrapped at word
// boundaries and cut with an ellipsis; with markers, each entry ends in the compact "Q" and "Essay" markers (ticked in
// green when the role says loaded, an empty circle in amber when not).
void showExamEntriesOnTwoLines(DropDown* drop, bool markers);
// Empties the layout; its widgets go later, since a widget's own click may be what redraws the list.
void examClearLayout(QVBoxLayout* layout);

}  // namespace zorvi
