#pragma once

#include <QStringList>
#include <QWidget>

namespace zorvi {

// text wrapped at width into at most maxLines lines, the last one taking the rest of the text cut with an
// ellipsis; hard line breaks start new lines. elided tells whether anything was cut.
QStringList elidedLines(const QString& text, const QFont& font, int width, int maxLines, bool* elided = nullptr);

// Plain text wrapped to at most maxLines lines, the last one cut with an ellipsis ("…"). The whole text is
// its tooltip when cut (shown as plain text, never as markup).
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, int maxLines = 1, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }
    void setAlignment(Qt::Alignment alignment);
    // True when the text did not fit at the current width.
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Wrapped {
        int width = -1;
        QStringList lines;
        bool elided = false;
    };
    // The lines shown at a width, the last one elided when the text is longer.
    QStringList linesFor(int width, bool* elided = nullptr) const;
    void forgetWrapping();

    QString m_text;
    // Wrapping shapes the text, and a layout pass asks for the same one or two widths many times over.
    mutable Wrapped m_wrapped[2];
    mutable int m_nextWrapped = 0;
    int m_maxLines = 1;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

}  // namespace zorvi
