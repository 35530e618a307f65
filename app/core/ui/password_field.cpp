/*
 * Keeps one hidden/shown state behind two controls, the eye button and a checkless toggle action.
 * Both go through setPasswordHidden(), which stores the state, lets updateVisibility() bring echo
 * mode, icon and texts in line, and then emits the signal. The event filter on the line edit puts
 * the same action into its context menu.
 */
#include "core/ui/password_field.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <memory>

#include "core/ui/icon_button.h"

using namespace Qt::StringLiterals;

namespace zorvi {

PasswordField::PasswordField(const QString& label, QWidget* parent) : TextField(label, {}, parent) {
    m_eye = addTrailingAction(u"visibility"_s, u"Show password"_s);
    m_eye->setObjectName(u"passwordVisibility"_s);
    m_eye->setFocusPolicy(Qt::NoFocus);
    connect(m_eye, &QToolButton::clicked, this, [this] { setPasswordHidden(!m_hidden); });

    m_toggle = new QAction(this);
    m_toggle->setShortcut(QKeySequence(kToggleKey));
    // This context fires only while a widget holding the action has focus, so two password fields
    // in one window don't compete for the key.
    m_toggle->setShortcutContext(Qt::WidgetShortcut);
    lineEdit()->addAction(m_toggle);
    connect(m_toggle, &QAction::triggered, this, [this] { setPasswordHidden(!m_hidden); });
    lineEdit()->installEventFilter(this);
    // Called directly because setPasswordHidden(true) would return early: m_hidden already starts
    // as true.
    updateVisibility();
}

void PasswordField::setPasswordHidden(bool hidden) {
    if (m_hidden == hidden)
        return;
    m_hidden = hidden;
    updateVisibility();
    Q_EMIT passwordHiddenChanged(hidden);
}

void PasswordField::updateVisibility() {
    setPasswordMode(m_hidden);
    const QString text = m_hidden ? u"Show password"_s : u"Hide password"_s;
    m_eye->setIconName(m_hidden ? u"visibility"_s : u"visibility_off"_s);
    m_eye->setToolTip(text);
    m_eye->setAccessibleName(text);
    m_eye->setAccessibleDescription(QKeySequence(kToggleKey).toString(QKeySequence::NativeText));
    m_toggle->setText(text);
}

bool PasswordField::eventFilter(QObject* watched, QEvent* event) {
    // The field's own menu, with the show/hide entry (and its key) under the editing entries.
    if (watched == lineEdit() && event->type() == QEvent::ContextMenu) {
        // The caller owns the returned menu, so it is deleted on leaving this block; m_toggle
        // belongs to the field and outlives it.
        std::unique_ptr<QMenu> menu(lineEdit()->createStandardContextMenu());
        menu->addSeparator();
        menu->addAction(m_toggle);
        menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
        // Consumes the event, or the line edit would open its own menu afterwards.
        return true;
    }
    return TextField::eventFilter(watched, event);
}

}  // namespace zorvi
