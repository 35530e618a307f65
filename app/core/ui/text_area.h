#pragma once

#include "core/ui/field_frame.h"

class QPlainTextEdit;

namespace zorvi {

// A multi-line outlined text field (comments, reasons, messages): label, hint, a height of minLines that
// grows with the text up to maxLines (then it scrolls), an optional length cap, error or helper text.
// Tab moves the focus on instead of typing a tab.
class TextArea : public FieldFrame {
    Q_OBJECT
public:
    TextArea(const QString& label, int minLines = 3, int maxLines = 6, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setHint(const QString& hint);
    // At most maxLength characters; longer input is cut there. 0 for no cap.
    void setMaxLength(int maxLength);
    void setReadOnly(bool readOnly);

    QPlainTextEdit* editor() const { return m_edit; }

Q_SIGNALS:
    void textChanged(const QString& text);

private:
    void enforceCap();
    void updateHeight();

    QPlainTextEdit* m_edit = nullptr;
    int m_minLines;
    int m_maxLines;
    int m_maxLength = 0;
    bool m_enforcing = false;
};

}  // namespace zorvi
