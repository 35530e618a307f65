#pragma once

#include <optional>

#include "core/ui/alert_dialog.h"

namespace zorvi {

class FieldFrame;
class TextArea;
class TextField;

// A dialog that asks for a text: title, message, a field with a hint that has the focus, "Cancel" and a
// confirm button (red when destructive). The field is one line, or with minLines above 1 a text area that
// shows that many lines and grows by two more before it scrolls (Enter then starts a new line). Confirming
// with a blank text shows "Required" under the field and keeps the dialog open; the next change of the text
// clears it. Accepted dialogs hand back the trimmed text through value(). Once something is typed, only Escape
// and "Cancel" close it without a value: a click beside it does not.
class TextPromptDialog : public AlertDialog {
    Q_OBJECT
public:
    TextPromptDialog(QWidget* parent, const QString& title, const QString& message, const QString& hint,
                     const QString& confirmLabel, bool destructive = false, int minLines = 1);

    // The trimmed text once accepted.
    QString value() const { return m_value; }
    // The one-line field, or nullptr when the prompt has a text area.
    TextField* field() const { return m_field; }
    // The text area, or nullptr when the prompt has one line.
    TextArea* area() const { return m_area; }
    // Whichever of the two the prompt shows (its error text included).
    FieldFrame* input() const;

    void open() override;

    // The trimmed text, or nullopt when cancelled.
    static QCoro::Task<std::optional<QString>> prompt(QWidget* parent, QString title, QString message, QString hint,
                                                      QString confirmLabel, bool destructive = false, int minLines = 1);

private:
    void tryConfirm();
    QString text() const;

    TextField* m_field = nullptr;
    TextArea* m_area = nullptr;
    QString m_value;
};

}  // namespace zorvi
