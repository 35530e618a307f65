/*
 * Lays out a failure message beside a refresh button and passes the button's click on as
 * retryRequested(). It starts no load itself, so whoever listens to the signal must do the
 * reloading.
 */
#include "shells/staff/widgets/inline_retry.h"

#include <QHBoxLayout>

#include "core/ui/elided_label.h"
#include "core/ui/icon_button.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

InlineRetry::InlineRetry(const QString& message, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_message = new ElidedLabel(message, 2, this);
    Theme::setTextStyle(m_message, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    // Only the message has a stretch factor, so extra width goes to it while the button stays 32
    // by 32.
    row->addWidget(m_message, 1);
    m_retry = new IconButton(u"refresh"_s, tr("Try again"), this);
    m_retry->setFixedSize(32, 32);
    row->addWidget(m_retry, 0, Qt::AlignVCenter);
    connect(m_retry, &IconButton::clicked, this, &InlineRetry::retryRequested);
}

void InlineRetry::setMessage(const QString& message) {
    m_message->setText(message);
}

QString InlineRetry::message() const {
    return m_message->text();
}

}  // namespace zorvi
