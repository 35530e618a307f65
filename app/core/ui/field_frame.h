#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace zorvi {

class IconButton;
class IconLabel;

// The outlined box shared by the form fields (TextField, TextArea, DropDown): the label on the top border,
// an optional leading icon and prefix, the editor, trailing icon buttons, and under the box a helper text
// or, when set, an error text in the error colour (the border turns red too). The border is primary
// while the editor has the focus. The label rests inside the empty box and floats onto the border once
// the field has the focus or something to show.
class FieldFrame : public QWidget {
    Q_OBJECT
public:
    explicit FieldFrame(const QString& label, QWidget* parent = nullptr);
    ~FieldFrame() override;

    void setLabel(const QString& label);
    QString label() const { return m_label; }
    void setLeadingIcon(const QString& iconName);
    // Text shown before the editor's text ("₦ ").
    void setPrefix(const QString& prefix);
    // Text shown right after the editor ("/ 10"); empty hides it.
    void setSuffix(const QString& suffix);
    QString suffix() const;
    // Adds a round icon button at the right end (eye toggle, clear, calendar); the caller connects clicked(). One
    // that hides while it has the focus hands the focus to the field.
    IconButton* addTrailingAction(const QString& iconName, const QString& toolTip);
    // A decorative icon at the right end (a drop-down arrow).
    IconLabel* addTrailingIcon(const QString& iconName);

    // Shown under the box instead of the helper text; empty clears it.
    void setErrorText(const QString& error);
    QString errorText() const { return m_error; }
    bool hasError() const { return !m_error.isEmpty(); }
    // A help text under the box (at most two lines), hidden while an error shows.
    void setHelperText(const QString& helper);
    QString helperText() const { return m_helper; }

    // The label sits on the border (rather than inside the empty box).
    bool isLabelFloating() const { return m_floating; }
    // The keyboard focus is in the box (the editor or one of its buttons).
    bool hasFocusWithin() const;

protected:
    // The editing widget; placed inside the box. Subclasses call this once.
    void setEditor(QWidget* editor);
    QWidget* editor() const { return m_editor; }
    QWidget* box() const { return m_box; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Whether the editor shows something; a field that says no has its label rest inside the box.
    virtual bool hasContent() const { return true; }
    // Works out again where the label goes and repaints the box; subclasses call it when their content changes.
    void refreshLabel();
    // Told when the label starts or stops floating (a text field shows its hint only while it floats).
    virtual void labelFloatingChanged(bool floating) { Q_UNUSED(floating); }

private:
    void updateMessage();

    QString m_label;
    QString m_error;
    QString m_helper;
    QWidget* m_box = nullptr;
    QHBoxLayout* m_row = nullptr;
    IconLabel* m_leading = nullptr;
    QLabel* m_prefix = nullptr;
    QLabel* m_suffix = nullptr;
    QWidget* m_editor = nullptr;
    QLabel* m_message = nullptr;
    int m_trailingIndex = 0;
    bool m_floating = true;
    QMetaObject::Connection m_focusWatch;
};

// A submit refused by the form's own checks: the first of fields on screen (top to bottom, then left to right) that
// shows an error takes the focus and is brought into view once the page has made room for the messages, so the
// person sees why and can mend it there. For a submit only: a check made while the person types leaves the focus
// where it is. False when no shown field has an error.
bool revealFirstError(const QList<FieldFrame*>& fields);

}  // namespace zorvi
