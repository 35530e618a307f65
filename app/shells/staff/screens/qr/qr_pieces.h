#pragma once

// Small pieces the QR tabs share.

#include <QString>

class QGridLayout;
class QLabel;
class QWidget;

namespace zorvi {

class ApiError;
class AsyncPager;
class EmptyState;
class WriteWarning;

// A grid of "label  value" lines; addDetailLine appends one and returns its value label.
QGridLayout* detailGrid();
QLabel* addDetailLine(QGridLayout* grid, const QString& label, const QString& value);

// The pages of a tab over one loaded value: a spinner, the failure in `error` (shown in `errorPage`, the error
// view itself or what holds it) with its button disabled while a retry runs, and the content in a scroll area.
AsyncPager* qrPager(EmptyState* error, QWidget* errorPage, QWidget* content);

// A section heading inside a tab.
QLabel* qrHeading(const QString& text);

// Shows message in the window's snack bar once the current event has been handled (after the redraw that
// follows an action), and only if `from` is still there then.
void tellLater(QWidget* from, const QString& message, bool error = false);

// Tells a write's failure: one that may have been made on `warning`, kept until the action is pressed again; any
// other in the snack bar, as tellLater does.
void tellWriteFailure(QWidget* from, WriteWarning* warning, const ApiError& error);

}  // namespace zorvi
