/*
 * Stacks a spinner, the failure page and the scrolled content, and turns to one of them as the
 * loaded value's state changes.
 */
#include "shells/staff/screens/qr/qr_load_pages.h"

#include <QVBoxLayout>

#include "core/ui/button.h"
#include "core/ui/circular_progress.h"
#include "core/ui/empty_state.h"
#include "core/ui/page_scroll_area.h"

namespace zorvi {

QrLoadPages::QrLoadPages(EmptyState* error, QWidget* errorPage, QWidget* content, QWidget* parent)
    : QStackedWidget(parent), m_error(error) {
    auto* loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new CircularProgress, 0, Qt::AlignCenter);
    // The three pages go in by the order of State, because setState uses the enum value as the
    // index: Failed is 1, so errorPage comes second.
    addWidget(loading);
    addWidget(errorPage);
    addWidget(pageScrollArea(content));
}

void QrLoadPages::setState(State state) {
    m_state = state;
    setCurrentIndex(int(state));
}

void QrLoadPages::showFailure(const QString& message, bool retrying) {
    m_error->setMessage(message);
    m_error->actionButton()->setEnabled(!retrying);
    setState(State::Failed);
}

}  // namespace zorvi
