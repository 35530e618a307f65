#pragma once

#include <QLabel>
#include <QList>
#include <utility>

namespace zorvi {

// A QLabel that remembers the sizes it has worked out until its text, font or style change. A layout asks a
// word-wrapping label for its height at many widths each time it settles, and QLabel lays out (and shapes) its
// whole text again for most of those questions; that was most of the cost of showing a page full of text.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    explicit TextLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    explicit TextLabel(const QString& text, QWidget* parent = nullptr) : QLabel(text, parent) {}

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;

private:
    // What the height depends on besides the font and the style, which come with events.
    struct Shape {
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        bool wordWrap = false;
        int margin = 0;
        int indent = 0;

        bool operator==(const Shape&) const = default;
    };
    Shape shape() const;
    // Drops what was remembered when the shape has changed since.
    void checkShape() const;
    void forget() const;

    mutable Shape m_shape;
    mutable QList<std::pair<int, int>> m_heights;  // width, height
    mutable QSize m_sizeHint;
    mutable QSize m_minimumSizeHint;
};

}  // namespace zorvi
