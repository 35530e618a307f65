#pragma once

#include <QCoroTask>

#include "core/ui/button.h"
#include "core/ui/modal_overlay.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace zorvi {

class IconLabel;

// A centred dialog: an optional icon, a title, a text, optional content, and a row of action buttons at
// the bottom right. Escape and a click outside reject it (unless not dismissible; a click outside not while a
// text box in it holds typed text); Enter presses the default action (the last one added with a filled variant,
// or one made default by the caller).
//
//     auto* dialog = new AlertDialog(this, u"Forgot your password?"_s, text);
//     dialog->addAction(u"Close"_s, QDialog::Rejected);
//     co_await showModal(dialog);
class AlertDialog : public ModalOverlay {
    Q_OBJECT
public:
    AlertDialog(QWidget* parent, const QString& title, const QString& text = {});

    void setTitle(const QString& title);
    QString title() const;
    // An empty text is hidden. The text is selectable plain text.
    void setText(const QString& text);
    QString text() const;
    // An icon of the icon font above the title.
    void setIconName(const QString& name);

    // Where extra content goes, between the text and the actions.
    QVBoxLayout* contentLayout() const { return m_content; }

    // An action button that closes the dialog with result (QDialog::Accepted, Rejected, or any number).
    Button* addAction(const QString& label, int result, Button::Variant variant = Button::Variant::Text);
    // An action button that does not close the dialog by itself; connect its clicked().
    Button* addButton(const QString& label, Button::Variant variant = Button::Variant::Text);
    QList<Button*> actions() const { return m_actions; }
    // Finds an action by its label (for tests and callers that kept no pointer).
    Button* action(const QString& label) const;

    // Width bounds of the panel (320 .. 560 by default).
    void setPanelWidth(int minimum, int maximum);

    // "Cancel" and confirmLabel (filled; red when destructive). True only when the confirm button was
    // pressed; "Cancel", Escape, a click outside, or the window closing give false.
    static QCoro::Task<bool> confirm(QWidget* parent, QString title, QString text, QString confirmLabel,
                                     bool destructive = false);
    // A message with one button that closes it (e.g. "Close").
    static QCoro::Task<> inform(QWidget* parent, QString title, QString text, QString closeLabel);

protected:
    QRect panelGeometry(const QRect& area) const override;

private:
    IconLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    QVBoxLayout* m_content = nullptr;
    QHBoxLayout* m_actionRow = nullptr;
    QList<Button*> m_actions;
    int m_minWidth = 320;
    int m_maxWidth = 560;
};

}  // namespace zorvi
