/*
 * Shared building blocks for the QR screens: label-and-value grids, headings, a pager with a
 * failure view, and messages about failed writes. A write failure goes either to a lasting warning
 * widget or, through tellLater, to the snack bar.
 */
#include "shells/staff/screens/qr/qr_pieces.h"

#include <QGridLayout>
#include <QLabel>
#include <QTimer>

#include "core/api/api_error.h"
#include "core/ui/async_pager.h"
#include "core/ui/button.h"
#include "core/ui/empty_state.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/theme.h"
#include "core/ui/write_warning.h"

namespace zorvi {

QGridLayout* detailGrid() {
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    return grid;
}

QLabel* addDetailLine(QGridLayout* grid, const QString& label, const QString& value) {
    // An empty QGridLayout already reports one row, so the first line lands in row 1, the next in
    // row 2, and no line overlaps an earlier one.
    const int row = grid->rowCount();
    auto* name = Theme::label(label, TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    name->setWordWrap(false);
    grid->addWidget(name, row, 0, Qt::AlignTop);
    auto* text = Theme::label(value, TextStyle::BodyMedium);
    // The value label can be looked up by its caption, so captions should be unique within a view.
    text->setObjectName(label);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(text, row, 1);
    return text;
}

AsyncPager* qrPager(EmptyState* error, QWidget* errorPage, QWidget* content) {
    auto* pager = new AsyncPager;
    if (errorPage == error) {
        pager->setFailurePage(error);
    } else {
        // The error view sits inside errorPage, the page shown.
        pager->setFailurePage(errorPage, [error](const QString& message, bool retrying) {
            error->setMessage(message);
            error->actionButton()->setEnabled(!retrying);
        });
    }
    pager->setContent(pageScrollArea(content));
    return pager;
}

QLabel* qrHeading(const QString& text) {
    auto* label = Theme::label(text, TextStyle::TitleMedium);
    label->setContentsMargins(0, 8, 0, 0);
    return label;
}

// The message waits for the next turn of the event loop, and the host is looked up only then. With
// from as the timer's context, nothing runs if it is destroyed first; without a host the message
// is dropped.
void tellLater(QWidget* from, const QString& message, bool error) {
    QTimer::singleShot(0, from, [from, message, error] {
        if (SnackBarHost* host = SnackBarHost::of(from)) {
            error ? host->showError(message) : host->showMessage(message);
        }
    });
}

// The warning is used only when one is given and the write may have taken effect despite the
// error; every other failure becomes a snack bar error.
void tellWriteFailure(QWidget* from, WriteWarning* warning, const ApiError& error) {
    if (warning && mayHaveBeenApplied(error)) {
        warning->warn(error.message());
        return;
    }
    tellLater(from, error.message(), true);
}

}  // namespace zorvi
