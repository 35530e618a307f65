#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

namespace zorvi {

class ProviderContainer;
class QuestionImage;

// A question's text in the staff corrections, read by the same parser as the student's pages: styled text
// blocks and images in a column. Images of an exam are looked up under its id (0 or less: none), those of a
// practice set under its scope; each is requested without the session's token, and one that fails shows a
// placeholder without a retry.
class StaffQuestionHtml : public QWidget {
    Q_OBJECT
public:
    StaffQuestionHtml(ProviderContainer& container, const QString& html, int pixelSize, double lineHeight,
                      int imageMaxHeight, qint64 examId, std::optional<QString> scope, QWidget* parent = nullptr);

    QList<QLabel*> textBlocks() const { return m_texts; }
    QList<QuestionImage*> images() const { return m_images; }

private:
    QList<QLabel*> m_texts;
    QList<QuestionImage*> m_images;
};

}  // namespace zorvi
