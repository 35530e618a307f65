#pragma once

#include <optional>

#include "core/ui/alert_dialog.h"

namespace zorvi {

class TextField;

// A dialog that asks for one line of text: title, message, a field with a hint that has the focus,
// "Cancel" and a confirm button (red when destructive). Confirming with a blank text shows "Required"
// under the field and keeps the dialog open; the next change of the text clears it. Accepted dialogs
// hand back the trimmed text through value().
class TextPromptDialog : public AlertDialog {
    Q_OBJECT
public:
    TextPromptDialog(QWidget* parent, const QString& title, const QString& message, const QString& hint,
                     const QString& confirmLabel, bool destructive = false);

    // The trimmed text once accepted.
    QString value() const { return m_value; }
    TextField* field() const { return m_field; }

    void open() override;

    // The trimmed text, or nullopt when cancelled.
    static QCoro::Task<std::optional<QString>> prompt(QWidget* parent, QString title, QString message, QString hint,
                                                      QString confirmLabel, bool destructive = false);

private:
    void tryConfirm();

    TextField* m_field = nullptr;
    QString m_value;
};

}  // namespace zorvi
