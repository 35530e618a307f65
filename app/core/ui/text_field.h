#pragma once

#include <QRegularExpression>

#include "core/ui/field_frame.h"

class QLineEdit;

namespace zorvi {

// A one-line outlined text field: label, hint (placeholder), optional leading icon, prefix and trailing
// actions, error or helper text under it (see FieldFrame).
//
// Typing rules, applied to every edit (typing, pasting, deleting, setText):
// - setAllowedCharacters(re): characters that do not match re (one character each) are dropped;
// - setLeadingMatch(re): only the leading part of the text that matches re is kept ("^\d*\.?\d{0,2}");
// - setMaxLength(n): at most n characters; typing into a full field is refused, a longer paste is cut.
// The hint shows only while the label floats (focus or text), so it is never taken for a typed value.
// Password mode shows bullets ("•"). A click-to-open field is read-only and reports clicks (and
// Enter/Space) through clicked(): date and picker fields.
class TextField : public FieldFrame {
    Q_OBJECT
public:
    explicit TextField(const QString& label, const QString& hint = {}, QWidget* parent = nullptr);
    ~TextField() override;

    QString text() const;
    void setText(const QString& text);
    void setHint(const QString& hint);
    void setPasswordMode(bool hidden);
    bool isPasswordMode() const;
    void setReadOnly(bool readOnly);

    void setAllowedCharacters(const QRegularExpression& characterClass);
    void setLeadingMatch(const QRegularExpression& expression);
    void setMaxLength(int maxLength);
    int maxLength() const { return m_maxLength; }

    void setClickToOpen(bool clickToOpen);
    bool isClickToOpen() const { return m_clickToOpen; }

    QLineEdit* lineEdit() const { return m_edit; }

    // What the typing rules make of a text; oldText is the text before the edit (for the length cap).
    // Returns nullopt when the edit is refused.
    std::optional<QString> filtered(const QString& text, const QString& oldText) const;

Q_SIGNALS:
    // The text after the typing rules, on every change.
    void textChanged(const QString& text);
    // Enter pressed in the field.
    void submitted();
    // A click-to-open field was clicked (or Enter/Space pressed on it).
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool hasContent() const override;
    void labelFloatingChanged(bool floating) override;

private:
    void installRules();

    QLineEdit* m_edit = nullptr;
    QString m_hint;
    QRegularExpression m_allowed;
    QRegularExpression m_leading;
    int m_maxLength = 0;
    bool m_clickToOpen = false;
};

}  // namespace zorvi
