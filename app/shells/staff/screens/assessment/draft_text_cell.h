#pragma once

#include <QRegularExpression>
#include <QWidget>
#include <functional>

namespace zorvi {

class FieldFrame;
class TextArea;
class TextField;

// An editor field tied to one value of the draft. Every keystroke reports the raw text; the field shows the
// draft's value again (as the draft normalised it) once the person leaves it, and never overwrites what is
// being typed while it has the focus.
class DraftTextCell : public QWidget {
    Q_OBJECT
public:
    using ValueFn = std::function<QString()>;
    using ChangeFn = std::function<void(const QString&)>;

    // lines > 1 gives a growing multi-line field.
    DraftTextCell(const QString& label, ValueFn value, ChangeFn onChange, int lines = 1, QWidget* parent = nullptr);

    void setHint(const QString& hint);
    // Only these characters can be typed (one-line fields).
    void setAllowedCharacters(const QRegularExpression& characterClass);

    QString text() const;
    // Shows the draft's value unless the person is typing here.
    void refresh();

    FieldFrame* frame() const;
    TextField* lineField() const { return m_line; }
    TextArea* areaField() const { return m_area; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setShown(const QString& text);
    void edited(const QString& text);

    ValueFn m_value;
    ChangeFn m_onChange;
    TextField* m_line = nullptr;
    TextArea* m_area = nullptr;
    bool m_updating = false;
};

}  // namespace zorvi
