/*
 * Turns the empty state into a failure page by putting the message in the title label, restyling
 * it, and adding a hint line and a retry button. A click on the button travels through the base
 * class's actionTriggered() to retryRequested().
 */
#include "core/ui/error_pane.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/button.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

ErrorPane::ErrorPane(const QString& message, QWidget* parent) : EmptyState(u"cloud_off"_s, QString(), {}, parent) {
    // The message is the main text, in grey as the screens show failures.
    setTitle(message);
    // The base class keeps its title label private, so it is looked up among the child labels;
    // value(0) yields null if there are none.
    auto* title = findChildren<QLabel*>().value(0);
    if (title)
        Theme::setTextStyle(title, TextStyle::BodyLarge, Theme::colors().onSurfaceVariant);
    m_hint = Theme::label(QString(), TextStyle::BodySmall, Theme::colors().onSurfaceVariant, this);
    m_hint->setAlignment(Qt::AlignHCenter);
    m_hint->hide();
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Inserted before setAction() is called, so the button lands below the hint.
    column->insertWidget(column->count() - 1, m_hint);
    setAction(tr("Try again"), u"refresh"_s);
    connect(this, &EmptyState::actionTriggered, this, &ErrorPane::retryRequested);
}

void ErrorPane::setHint(const QString& hint) {
    m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty());
}

void ErrorPane::setRetrying(bool retrying) {
    actionButton()->setBusy(retrying);
    actionButton()->setEnabled(!retrying);
}

}  // namespace zorvi
