#pragma once

#include <QCoroTask>

#include "core/ui/alert_dialog.h"

namespace zorvi {

class ProviderContainer;
class TextField;

// Asks for a subject's name and adds it. The name is sent with its spaces tidied; a refusal keeps the dialog
// open with the reason under the field (its own checks' refusal also moves the focus there). While the name is sent,
// Escape and a click beside it leave the dialog open. On success the school's subject list is read again, the dialog
// closes and a snack bar says whether the subject was added or already existed.
class AddSubjectDialog : public AlertDialog {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 100;

    AddSubjectDialog(QWidget* parent, ProviderContainer& container);

    TextField* nameField() const { return m_name; }
    Button* addButton() const { return m_add; }
    Button* cancelButton() const { return m_cancel; }
    bool isBusy() const { return m_busy; }

    QCoro::Task<> submit();

    // The name as sent: trimmed, every inner run of white space made one space.
    static QString tidiedName(const QString& text);

private:
    void setBusy(bool busy);

    ProviderContainer& m_container;
    TextField* m_name = nullptr;
    Button* m_add = nullptr;
    Button* m_cancel = nullptr;
    bool m_busy = false;
};

// Shows the dialog over context's window; ends when it closes, however it was closed.
QCoro::Task<> showAddSubjectDialog(QWidget* context, ProviderContainer* container);

}  // namespace zorvi
