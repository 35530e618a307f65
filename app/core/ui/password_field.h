#pragma once

#include "core/ui/text_field.h"

class QAction;

namespace zorvi {

class IconButton;

// A text field for a password: bullets while hidden, and an eye at its end that shows or hides the text.
// The eye is reached with the mouse and, from inside the field, with its own key (Alt+F8, the key the
// desktop's own sign-in uses) or the field's context menu; it is no Tab stop, so Tab goes from one field to
// the next and nothing typed next lands on the eye.
class PasswordField : public TextField {
    Q_OBJECT
public:
    static constexpr QKeyCombination kToggleKey{Qt::AltModifier, Qt::Key_F8};

    explicit PasswordField(const QString& label, QWidget* parent = nullptr);

    bool isPasswordHidden() const { return m_hidden; }
    void setPasswordHidden(bool hidden);

    IconButton* visibilityButton() const { return m_eye; }
    // The show/hide action inside the field (its key and the context menu's entry).
    QAction* visibilityAction() const { return m_toggle; }

Q_SIGNALS:
    void passwordHiddenChanged(bool hidden);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateVisibility();

    IconButton* m_eye = nullptr;
    QAction* m_toggle = nullptr;
    bool m_hidden = true;
};

}  // namespace zorvi
