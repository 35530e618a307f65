/*
 * Builds the scrolling message pane and the two helpers it shares with the loading pane.
 * refreshablePaneContent() prepares the scroll area and opens a centred column, which the caller
 * fills and closes with its own stretch. The action button's state goes through setBusy(), which
 * the constructor also uses for the starting look, so text, spinner and enabled state change
 * together.
 */
#include "shells/student/widgets/refreshable_message.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/button.h"
#include "core/ui/icon_label.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"

namespace zorvi {

using namespace Qt::StringLiterals;

// Returns the content widget, owned by the scroll area, with a QVBoxLayout that already holds the
// top stretch. Callers add their widgets and then an equal stretch at the end; without that one
// the column would sit at the bottom instead of the middle.
QWidget* refreshablePaneContent(QScrollArea* area) {
    // Lets the content grow to the viewport, which gives the stretches space to share; when the
    // content is taller, the area scrolls.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(u"paneContent"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(12);
    column->addStretch(1);
    area->setWidget(content);
    return content;
}

// The label comes back without a layout of its own; adding it to the pane's column gives it a
// parent, which then deletes it.
QLabel* refreshHint() {
    auto* hint =
        Theme::label(u"You can also pull down to refresh."_s, TextStyle::BodySmall, PaletteColors::kInkDisabled);
    QFont font = hint->font();
    font.setPixelSize(11);
    hint->setFont(font);
    hint->setObjectName(u"refreshHint"_s);
    hint->setAlignment(Qt::AlignCenter);
    return hint;
}

RefreshableMessage::RefreshableMessage(const QString& iconName, QColor iconColor, const QString& message,
                                       std::function<void()> action, const QString& actionLabel, bool busy,
                                       QString secondaryLabel, std::function<void()> secondaryAction, QWidget* parent)
    : QScrollArea(parent), m_actionLabel(actionLabel) {
    setObjectName(u"refreshableMessage"_s);
    QWidget* content = refreshablePaneContent(this);
    auto* column = qobject_cast<QVBoxLayout*>(content->layout());
    // A default-constructed QColor is invalid, so passing {} as the colour, as the slot's empty
    // pane does, selects the faint grey.
    auto* icon = new IconLabel(iconName, iconColor.isValid() ? iconColor : PaletteColors::kIconFaint, 48);
    icon->setObjectName(u"paneIcon"_s);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    m_message = Theme::label(message, TextStyle::BodyLarge, PaletteColors::kInk);
    m_message->setObjectName(u"paneMessage"_s);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    column->addWidget(m_message);
    m_action = new Button(u"refresh"_s, actionLabel, Button::Variant::Filled);
    m_action->setObjectName(u"paneAction"_s);
    connect(m_action, &QPushButton::clicked, this, [this, action = std::move(action)] {
        // An empty action leaves the button visible but without effect, and a click during a
        // reload does not start a second one.
        if (!m_busy && action) {
            action();
        }
    });
    column->addWidget(m_action, 0, Qt::AlignHCenter);
    column->addWidget(refreshHint(), 0, Qt::AlignHCenter);
    // Both parts are required: a label alone would give a dead button, an action alone an unnamed
    // one. Otherwise m_secondary stays null.
    if (!secondaryLabel.isEmpty() && secondaryAction) {
        m_secondary = new Button(secondaryLabel, Button::Variant::Outlined);
        m_secondary->setObjectName(u"secondaryButton"_s);
        connect(m_secondary, &QPushButton::clicked, this, [secondary = std::move(secondaryAction)] { secondary(); });
        column->addWidget(m_secondary, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    // Needs m_action and m_actionLabel to be set, so it comes after the button is built.
    setBusy(busy);
}

void RefreshableMessage::setMessage(const QString& message) {
    m_message->setText(message);
}

QString RefreshableMessage::message() const {
    return m_message->text();
}

void RefreshableMessage::setBusy(bool busy) {
    m_busy = busy;
    m_action->setBusy(busy);
    // The idle label is kept in m_actionLabel because the busy text overwrites it on the button;
    // "Refresh" becomes "Trying…" and then "Refresh" again.
    m_action->setText(busy ? u"Trying…"_s : m_actionLabel);
    m_action->setEnabled(!busy);
}

}  // namespace zorvi
