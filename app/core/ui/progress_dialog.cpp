/*
 * Lays a spinner and a message side by side in the alert dialog's content area. The label is kept,
 * so the text can change while the dialog is open, and message() reads it back from there.
 */
#include "core/ui/progress_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/circular_progress.h"
#include "core/ui/theme.h"

namespace zorvi {

ProgressDialog::ProgressDialog(QWidget* parent, const QString& message, const QString& title)
    : AlertDialog(parent, title) {
    setDismissible(false);
    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    row->addWidget(new CircularProgress(36, 4, panel()));
    m_message = Theme::label(message, TextStyle::BodyLarge, Theme::colors().onSurface, panel());
    // The stretch gives the label all the width the spinner leaves.
    row->addWidget(m_message, 1);
    contentLayout()->addLayout(row);
    setPanelWidth(280, 420);
}

void ProgressDialog::setMessage(const QString& message) {
    m_message->setText(message);
}

QString ProgressDialog::message() const {
    return m_message->text();
}

}  // namespace zorvi
