#pragma once

#include <QPushButton>

namespace zorvi {

class CircularProgress;

// A Material button: a rounded push button in one of the theme's variants, with an optional icon from the
// icon font and a busy state. Enter and Space press it when focused.
class Button : public QPushButton {
    Q_OBJECT
public:
    enum class Variant {
        Filled,          // primary background: the main action
        Tonal,           // secondary-container background
        Outlined,        // outline, primary text
        Text,            // text only
        Danger,          // error background: destructive confirmations
        Success,         // green background ("Done")
        OutlinedDanger,  // outline and text in the error colour: a destructive action that asks first
    };

    explicit Button(const QString& text, Variant variant = Variant::Filled, QWidget* parent = nullptr);
    Button(const QString& iconName, const QString& text, Variant variant, QWidget* parent = nullptr);

    // The label exactly as given: "&" is shown, never taken as a keyboard mnemonic marker.
    void setText(const QString& text);
    QString text() const;

    // Lets the label wrap onto up to `lines` lines at the button's width, the last one cut with an ellipsis
    // (the whole label is then the tooltip). 1, the default, keeps it on one line.
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }

    void setVariant(Variant variant);
    Variant variant() const { return m_variant; }

    // The icon font's name of the icon shown before the text; empty for none.
    void setIconName(const QString& name);
    QString iconName() const { return m_iconName; }

    // While busy a small spinner stands in place of the icon. Busy does not disable the button: callers
    // disable it (or not) themselves, as the screens decide. A focused button disabled as the person presses it
    // keeps the focus, ignoring keys, until enabled again (returnFocusOnceEnabled): a refused submit leaves it there.
    // Any other focused button that is disabled hands the focus to a neighbour.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    // The spinner shown while busy (for tests).
    CircularProgress* spinner() const { return m_spinner; }

    // A wrapping label may be squeezed: the label wraps and is cut instead.
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void refreshIcon();
    void refreshLabel();
    void placeSpinner();
    QColor contentColor() const;

    Variant m_variant = Variant::Filled;
    QString m_label;
    int m_maxLines = 1;
    QString m_iconName;
    bool m_busy = false;
    CircularProgress* m_spinner = nullptr;
};

}  // namespace zorvi
