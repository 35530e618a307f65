#pragma once

#include <QLabel>
#include <QTextDocument>

#include "shells/shared/utils/question_markup.h"

namespace zorvi {

// One text block of a question, drawn from its own document rather than by QLabel: a sub- or superscript without
// a Unicode form is drawn at 0.7 of the base size, its middle on the middle of the line, then moved down 4 px
// (subscript) or up 6 px (superscript). Qt's own sub- and superscript shrink such text by another third and place
// it by their own measure. text() is the block's rich text, as a QLabel's would be.
class QuestionTextLabel : public QLabel {
    Q_OBJECT
public:
    QuestionTextLabel(const questionmarkup::TextPiece& runs, int pixelSize, double lineHeight,
                      QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    QSizeF layoutAt(qreal width) const;

    questionmarkup::TextPiece m_runs;
    int m_pixelSize;
    double m_lineHeight;
    mutable QTextDocument m_document;
};

}  // namespace zorvi
