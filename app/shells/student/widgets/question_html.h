#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace zorvi {

class ProviderContainer;
class QuestionImage;

// The look of a question's plain text: size in pixels and line height as a factor.
struct QuestionTextStyle {
    int pixelSize = 14;
    double lineHeight = 1.35;
};

// The text of a question, option or correction, given as a small subset of HTML with inline images: blocks
// of styled text (bold, italic, underline, sub- and superscript, line and cell breaks) and images, in a
// column. Images of an exam are looked up under its id, those of a practice set under its standalone scope;
// they come from the app's image cache when prefetched.
class QuestionHtml : public QWidget {
    Q_OBJECT
public:
    QuestionHtml(ProviderContainer& container, QString html, QuestionTextStyle style, int imageMaxHeight,
                 std::optional<qint64> examId, std::optional<QString> standaloneScope, QWidget* parent = nullptr);

    // The text blocks and images shown, in order.
    QList<QLabel*> textBlocks() const { return m_texts; }
    QList<QuestionImage*> images() const { return m_images; }
    // The plain text shown, blocks joined by line breaks (for tests and accessibility).
    QString plainText() const;

private:
    QList<QLabel*> m_texts;
    QList<QuestionImage*> m_images;
};

}  // namespace zorvi
