/*
 * Stacks an icon, a title, a message and, on request, a button between two equal stretches that
 * keep the group vertically centred. The constructor makes the icon and both labels, so their
 * setters need no null checks, while the button exists only after the first setAction(). The
 * trailing stretch has to remain the last layout item, because later widgets are inserted just
 * before it.
 */
#include "core/ui/empty_state.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/button.h"
#include "core/ui/icon_label.h"
#include "core/ui/theme.h"

namespace zorvi {

EmptyState::EmptyState(const QString& iconName, const QString& title, const QString& message, QWidget* parent)
    : QWidget(parent) {
    const ColorScheme& c = Theme::colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    m_icon = new IconLabel(iconName, c.outline, 56, this);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_title = Theme::label(title, TextStyle::TitleMedium, c.onSurface, this);
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title);
    m_message = Theme::label(message, TextStyle::BodyMedium, c.onSurfaceVariant, this);
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setVisible(!message.isEmpty());
    column->addWidget(m_message);
    column->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void EmptyState::setIconName(const QString& name) {
    m_icon->setIconName(name);
}

void EmptyState::setTitle(const QString& title) {
    m_title->setText(title);
}

QString EmptyState::title() const {
    return m_title->text();
}

void EmptyState::setMessage(const QString& message) {
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

QString EmptyState::message() const {
    return m_message->text();
}

Button* EmptyState::setAction(const QString& label, const QString& iconName) {
    // The button is made and connected once; later calls only change its text and icon, so a click
    // is not reported twice and the returned pointer stays the same.
    if (!m_action) {
        m_action = new Button(iconName, label, Button::Variant::Outlined, this);
        auto* column = static_cast<QVBoxLayout*>(layout());
        // Stretch, icon, title, message and stretch make five items, so the button goes in at
        // index 4, ahead of the last stretch.
        column->insertWidget(column->count() - 1, m_action, 0, Qt::AlignHCenter);
        connect(m_action, &QPushButton::clicked, this, &EmptyState::actionTriggered);
    }
    m_action->setText(label);
    m_action->setIconName(iconName);
    return m_action;
}

}  // namespace zorvi
