#pragma once

#include "core/ui/alert_dialog.h"

namespace zorvi {

class CircularProgress;

// A dialog that cannot be dismissed (no Escape, no click outside) showing a spinner and a message while
// work runs. The caller closes it with finish() (or accept()/done()); ModalOverlay::closeAll closes it too.
class ProgressDialog : public AlertDialog {
    Q_OBJECT
public:
    ProgressDialog(QWidget* parent, const QString& message, const QString& title = {});

    void setMessage(const QString& message);
    QString message() const;
    void finish() { done(QDialog::Accepted); }

private:
    QLabel* m_message = nullptr;
};

}  // namespace zorvi
