#pragma once

#include <QColor>
#include <QWidget>

namespace zorvi {

// A circle (or rounded square) holding the first letter of a name in upper case: the first character
// as a reader sees it, also when it is made of several code points; "?" for a blank name.
class LetterAvatar : public QWidget {
    Q_OBJECT
public:
    enum class Shape { Circle, RoundedSquare };

    explicit LetterAvatar(const QString& name = {}, int size = 40, QWidget* parent = nullptr);

    // Shows initialFor(name).
    void setName(const QString& name);
    // Shows the given letters as they are (initials worked out by the caller); blank shows "?".
    void setLetters(const QString& letters);
    QString letters() const { return m_letters; }

    void setShape(Shape shape);
    // Secondary container and its on-colour by default.
    void setColors(const QColor& background, const QColor& foreground);
    void setDiameter(int size);

    // The first grapheme of the trimmed name in upper case, or "?" when the name is blank.
    static QString initialFor(const QString& name);

    QSize sizeHint() const override { return {m_size, m_size}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_letters;
    int m_size = 40;
    Shape m_shape = Shape::Circle;
    QColor m_background;
    QColor m_foreground;
};

}  // namespace zorvi
